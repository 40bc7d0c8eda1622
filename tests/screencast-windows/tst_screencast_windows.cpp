/*
 * Runs the engine against a live X server, with windows made by the test itself or by separate X
 * clients. initTestCase() opens the engine for all tests and cleanupTestCase() closes it. Mapping,
 * placing and stacking happen asynchronously, so tests poll with the QTRY macros before they check
 * the rest directly. The last test moves the engine to a private server and has to bring it back.
 */
#include "RectPrinting.h"
#include "XTestWindow.h"
#include "engine/ScreenCast.h"

#include <QProcess>
#include <QWidget>
#include <QtTest>

#include <unistd.h>

namespace {

// Enumerates anew on each call, which lets callers poll it. A missing list reads as an empty one.
QVector<WindowItem> listWindows(int kind)
{
    QVector<WindowItem> items;
    CBasePtr<CWindowListObject> list = scFindWindow(kind);
    if (!list)
        return items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i));
    return items;
}

// Returns the first match in list order, so a title should be unique among the windows on the
// display.
std::optional<WindowItem> findByTitle(int kind, const QString& title)
{
    for (const WindowItem& item : listWindows(kind)) {
        if (item.windowName == title)
            return item;
    }
    return std::nullopt;
}

// Looks by id, for windows whose title may not be unique.
bool listed(int kind, quint32 id)
{
    for (const WindowItem& item : listWindows(kind)) {
        if (item.id == id)
            return true;
    }
    return false;
}

// A display of its own with no window manager, for the fallback to the root's children.
class BareXServer {
public:
    // Tries display numbers 150 to 199, skipping those whose socket file exists, and keeps the
    // first on which Xvfb starts. m_display stays empty until then, which is also the loop's
    // condition.
    BareXServer()
    {
        for (int number = 150; number < 200 && m_display.isEmpty(); ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            const QString display = QStringLiteral(":%1").arg(number);
            m_server.start(QStringLiteral("Xvfb"), { display, "-screen", "0", "800x600x24", "-nolisten", "tcp" });
            if (m_server.waitForStarted())
                m_display = display;
        }
        // A started process may not accept connections yet, so this waits for its socket. mid(1)
        // drops the colon: ":150" gives X150.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("/tmp/.X11-unix/X") + m_display.mid(1)), 10000);
    }
    ~BareXServer()
    {
        // Waits for the exit, so the QProcess member is not destroyed while its program still
        // runs.
        m_server.terminate();
        m_server.waitForFinished();
    }
    QByteArray display() const { return m_display.toLocal8Bit(); }

private:
    QProcess m_server;
    QString m_display;
};

} // namespace

class TestWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(scInitialize(nullptr), 0); }
    void cleanupTestCase() { scUninitialize(); }

    void ownWindowIsFoundWhileShownAndNotAfterItHides()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Webcam Recorder"));
        window.setGeometry(300, 200, 320, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const quint32 id = quint32(window.winId());

        // Exposure does not guarantee that the window is listed yet, hence the polling before the
        // result is dereferenced.
        QTRY_VERIFY(findByTitle(WindowFind_AllTopLevel, "Webcam Recorder").has_value());
        const WindowItem found = *findByTitle(WindowFind_AllTopLevel, "Webcam Recorder");
        QCOMPARE(found.id, id);
        QCOMPARE(found.processId, int(QCoreApplication::applicationPid()));
        QVERIFY(!found.ownerName.isEmpty());
        QVERIFY2(!listed(WindowFind_Recordable, id), "the program's own windows are not offered to record");
        QVERIFY(!listed(WindowFind_SingleWindow, id));
        QVERIFY(IsWindowVisible(id));
        // The rectangle is the client area without the frame: 300 + 320 = 620 and 200 + 240 = 440.
        QTRY_COMPARE(GetWindowRect(id), (CRect { 300, 200, 620, 440 }));

        window.hide();
        QTRY_VERIFY(!findByTitle(WindowFind_AllTopLevel, "Webcam Recorder").has_value());
        QVERIFY(!IsWindowVisible(id));
    }

    void anotherProgramsWindowCarriesItsOwnerAndPid()
    {
        // The byte array holds two null-terminated strings, and the second is expected as the
        // owner name. Pid 4242 is simply what the test window is given, and the engine must report
        // it.
        XTestWindow other(nullptr, QRect(50, 60, 400, 300), "Other Tool — ünïcode",
            QByteArrayLiteral("othertool\0Othertool\0"), 4242);
        QVERIFY(other.isOpen());
        other.map();

        QTRY_VERIFY(listed(WindowFind_Recordable, other.id()));
        const WindowItem item = *findByTitle(WindowFind_Recordable, QString::fromUtf8("Other Tool — ünïcode"));
        QCOMPARE(item.id, other.id());
        QCOMPARE(item.ownerName, QStringLiteral("Othertool"));
        QCOMPARE(item.processId, 4242);
        QVERIFY(listed(WindowFind_SingleWindow, other.id()));
        // The window manager places the frame; the client keeps its size.
        const CRect rect = GetWindowRect(other.id());
        QCOMPARE(rect.right - rect.left, 400.0);
        QCOMPARE(rect.bottom - rect.top, 300.0);

        // The front window comes first.
        QWidget front;
        front.setWindowTitle(QStringLiteral("front"));
        front.setGeometry(100, 100, 200, 200);
        front.show();
        front.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&front));
        // Stacking changes after activateWindow() returns, so this polls; the emptiness check
        // keeps first() valid.
        QTRY_VERIFY(!listWindows(WindowFind_AllTopLevel).isEmpty()
            && listWindows(WindowFind_AllTopLevel).first().id == quint32(front.winId()));

        // Minimised: still a top-level window, no longer visible or recordable.
        QProcess::execute(QStringLiteral("xdotool"), { "windowminimize", QString::number(other.id()) });
        // Minimising goes through the window manager. Once this wait succeeds, the two list checks
        // can be made at once.
        QTRY_VERIFY(!IsWindowVisible(other.id()));
        QVERIFY(!listed(WindowFind_Recordable, other.id()));
        QVERIFY(listed(WindowFind_AllTopLevel, other.id()));
    }

    void unknownWindowsAnswerEmpty()
    {
        // Neither 0 nor 0x7ffffff0 is the id of a window here; both must give an empty rectangle
        // rather than an error.
        QCOMPARE(GetWindowRect(0), CRect());
        QVERIFY(!IsWindowVisible(0));
        QCOMPARE(GetWindowRect(0x7ffffff0), CRect());
        QVERIFY(!IsWindowVisible(0x7ffffff0));
        CBasePtr<CWindowListObject> list = scFindWindow(WindowFind_Recordable);
        QVERIFY(list);
        // Indexes just outside the range, -1 and count(), give an item with id 0.
        QCOMPARE(list->item(-1).id, quint32(0));
        QCOMPARE(list->item(list->count()).id, quint32(0));
    }

    void compositedPictureShowsWhatTheOptionRecords()
    {
        XTestWindow other(nullptr, QRect(40, 40, 300, 200), "composited", QByteArrayLiteral("comp\0Comp\0"), 4545);
        other.map();
        QTRY_VERIFY(IsWindowVisible(other.id()));
        QWidget view;
        // Placed away from the other window, so that the view does not cover what it is to show.
        view.setGeometry(1200, 600, 400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        CBasePtr<CWindowCompositedImageObject> composite = scCreateWindowCompositedImage(&view);
        QVERIFY(composite);
        // The lists are set through free functions, not the composite object, so they are emptied
        // before this test fills them.
        IncludeWindowClear();
        ExcludeWindowClear();
        IncludeWindowAdd(other.id());
        composite->redraw(WindowListOption_Single);
        // The window alone fills the view's width (it is wider than high), white as it is drawn.
        const QImage single = view.grab().toImage();
        // 300 x 200 scaled to 400 wide is about 267 high, so bars can appear only above and below.
        // White at x 5 shows that the sides are filled.
        QCOMPARE(single.pixelColor(200, 150), QColor(Qt::white));
        QCOMPARE(single.pixelColor(5, 150), QColor(Qt::white));

        ExcludeWindowAdd(other.id());
        composite->redraw(WindowListOption_Exclude);
        const QImage excluded = view.grab().toImage();
        // The whole display shrunk into the view: the excluded window's place is black.
        const QPoint windowInView(int((GetWindowRect(other.id()).left + 150) * 400 / 1920),
            int((GetWindowRect(other.id()).top + 100) * 400 / 1920) + (300 - 225) / 2);
        // The point is the window's middle, half of 300 x 200, scaled by 400 / 1920. A 1080 high
        // display shrinks to 225, which leaves a bar of 37 above it. A window at (40, 40) would
        // give (39, 66).
        QCOMPARE(excluded.pixelColor(windowInView), QColor(Qt::black));

        // Dropping the reference must also remove the child widgets placed in the view.
        composite = nullptr;
        QVERIFY(view.findChildren<QWidget*>().isEmpty());
    }

    void withoutWindowManagerTheRootsChildrenAreListed()
    {
        // Declared before the windows so that it is destroyed after them, while their connections
        // still need the server.
        BareXServer bare;
        const QByteArray mainDisplay = qgetenv("DISPLAY");
        XTestWindow shown(bare.display(), QRect(10, 10, 200, 100), "bare shown", QByteArrayLiteral("bare\0Bare\0"), 77);
        XTestWindow unmapped(
            bare.display(), QRect(10, 10, 200, 100), "bare unmapped", QByteArrayLiteral("bare\0Bare\0"), 77);
        QVERIFY(shown.isOpen() && unmapped.isOpen());
        shown.map();

        // The engine connects to the X server DISPLAY names when it is opened.
        const auto reopenEngine = [] {
            scUninitialize();
            return scInitialize(nullptr) == 0;
        };
        qputenv("DISPLAY", bare.display());
        QVERIFY(reopenEngine());
        // Results are only gathered here and compared after the main display is back. A failing
        // check returns from the test at once, which would leave later calls on the private
        // server.
        const QVector<WindowItem> items = listWindows(WindowFind_Recordable);
        const bool visible = IsWindowVisible(shown.id());
        qputenv("DISPLAY", mainDisplay);
        QVERIFY(reopenEngine());

        // Of two windows alike but for mapping and title, only the mapped one is listed.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().id, shown.id());
        QCOMPARE(items.first().windowName, QStringLiteral("bare shown"));
        QCOMPARE(items.first().processId, 77);
        QVERIFY(visible);
    }
};

// Creates a full QApplication, which the QWidget windows above require.
QTEST_MAIN(TestWindows)
#include "tst_screencast_windows.moc"
