// Screenshots through the real program and engine under Xvfb: a region of a known window selected
// with the pointer, shapes, a callout, a text and a mosaic drawn with the pointer and keyboard,
// then Save through the save panel into the recordings list, Copy read back by another process,
// and Pin.

#include "RoadTestSupport.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "Xdotool.h"
#include "app/AppStartup.h"
#include "app/MainWindow.h"
#include "app/MainWindowBase.h"
#include "capture/DlgSnapshot.h"
#include "foundation/HistoryFileUtils.h"
#include "foundation/widgets/DlgPaintToScreen.h"
#include "support/ShownWindows.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Where the known window stands, and the region dragged over it (screen pixels).
const QRect kPatternArea(300, 200, 1100, 650);
const QPoint kDragFrom(500, 300);
const QPoint kDragTo(1100, 700);

// Thin vertical stripes of changing colour: a mosaic over them is plain to see.
class PatternWindow : public QWidget {
public:
    PatternWindow()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
    {
        setGeometry(kPatternArea);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int x = 0; x < width(); x += 3)
            painter.fillRect(x, 0, 3, height(), QColor::fromHsv((x * 7) % 360, 90, 120 + (x / 3) % 2 * 100));
    }
};

QPoint inSelection(int x, int y)
{
    return kDragFrom + QPoint(x, y);
}

bool drag(const QPoint& from, const QPoint& to)
{
    const auto number = [](int value) { return QString::number(value); };
    const bool dragged = xdotool({ "mousemove", number(from.x()), number(from.y()), "mousedown", "1", "mousemove",
        number((from.x() + to.x()) / 2), number((from.y() + to.y()) / 2), "mousemove", number(to.x()), number(to.y()),
        "mouseup", "1" });
    QTest::qWait(100);
    return dragged;
}

bool clickAt(const QPoint& at)
{
    return xdotool({ "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1" });
}

// A real click in the middle of a widget: it reaches the widget only when nothing covers it.
bool realClick(QWidget* widget)
{
    return widget && widget->isVisible() && clickAt(widget->mapToGlobal(widget->rect().center()));
}

// The share of horizontally neighbouring pixels within area that are equal.
double equalNeighbours(const QImage& picture, const QRect& area)
{
    int equal = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x < area.right(); ++x) {
            ++all;
            if (picture.pixel(x, y) == picture.pixel(x + 1, y))
                ++equal;
        }
    }
    return all ? double(equal) / all : 0.0;
}

// How many pixels within area are clearly red, also where an edge is blended with the stripes
// below it: the stripes are too pale to be.
int redPixels(const QImage& picture, const QRect& area)
{
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.red() - std::max(pixel.green(), pixel.blue()) > 100)
                ++red;
        }
    }
    return red;
}

} // namespace

class TstScreenshotRoadX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editedScreenshotIsSavedAndListed();
    void copiedScreenshotIsOnTheClipboard();
    void pinnedScreenshotStaysOnTheScreen();

private:
    void build();
    template <class T = QWidget> T* find(const char* name) const { return panelChild<T>(m_frame.get(), name); }
    // Opens the screenshot from its tile and drags the region; the toolbar that comes.
    DlgSnapshot* selectRegion();
    QAbstractButton* tool(DlgSnapshot* toolbar, const char* name) const
    {
        return child<QAbstractButton>(toolbar, name);
    }

    QTemporaryDir m_work;
    std::unique_ptr<PatternWindow> m_pattern;
    std::unique_ptr<MainWindowBase> m_frame;
};

void TstScreenshotRoadX11::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
    m_pattern = std::make_unique<PatternWindow>();
    m_pattern->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pattern.get()));
}

void TstScreenshotRoadX11::init()
{
    RySettings::setStorePath(m_work.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
    QFile::remove(RySettings::storePath());
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), true);
    QVERIFY(QDir().mkpath(m_work.filePath(QStringLiteral("shots"))));
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        if (request.kind == RyModalRequest::SaveFile) {
            const QString name = QFileInfo(request.value).fileName();
            return RyModalAnswer { int(QDialog::Accepted), m_work.filePath(QStringLiteral("shots/")) + name, {} };
        }
        if (request.kind == RyModalRequest::MessageBox)
            return RyModalAnswer { int(QDialogButtonBox::Ok), QString(), {} };
        return std::nullopt;
    });
}

void TstScreenshotRoadX11::cleanup()
{
    m_frame.reset();
    RyModalAnswerer::clearAnswerer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstScreenshotRoadX11::build()
{
    m_frame = std::make_unique<MainWindowBase>();
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

DlgSnapshot* TstScreenshotRoadX11::selectRegion()
{
    build();
    QTest::mouseClick(find("frmChoseSnap"), Qt::LeftButton);
    // The frozen screen is up where the drag starts.
    const bool frozen
        = QTest::qWaitFor([] { return xserver::reachableAt(shownTopLevel(QStringLiteral("Selection")), kDragFrom); },
            xserver::kTimeoutMs);
    if (!frozen)
        return nullptr;
    drag(kDragFrom, kDragTo);
    DlgSnapshot* toolbar = nullptr;
    if (!QTest::qWaitFor([&] { return (toolbar = topLevel<DlgSnapshot>()) != nullptr; }))
        return nullptr;
    // The window manager takes the toolbar in.
    if (!xserver::waitUntilReachable(toolbar))
        return nullptr;
    return toolbar;
}

void TstScreenshotRoadX11::editedScreenshotIsSavedAndListed()
{
    DlgSnapshot* toolbar = selectRegion();
    QVERIFY(toolbar);
    // Right-aligned just below the region.
    QTRY_VERIFY(qAbs(toolbar->frameGeometry().right() - kDragTo.x()) < 30);
    QVERIFY(qAbs(toolbar->geometry().top() - kDragTo.y()) < 40);

    // Every tool is chosen with a real click: it lands only while the toolbar is above the overlay.
    QVERIFY(realClick(tool(toolbar, "btnRect")));
    QTRY_VERIFY(tool(toolbar, "btnRect")->isChecked());
    QVERIFY(drag(inSelection(40, 40), inSelection(200, 160)));

    QVERIFY(realClick(tool(toolbar, "btnArrow")));
    QTRY_VERIFY(tool(toolbar, "btnArrow")->isChecked());
    QVERIFY(drag(inSelection(260, 60), inSelection(400, 150)));

    QVERIFY(realClick(tool(toolbar, "btnNumber")));
    QTRY_VERIFY(tool(toolbar, "btnNumber")->isChecked());
    QVERIFY(clickAt(inSelection(100, 280)));
    // The canvas placed callout 1 and the toolbar offers 2 next.
    QTRY_COMPARE(child<QSpinBox>(toolbar, "sbFromNumber")->value(), 2);

    QVERIFY(realClick(tool(toolbar, "btnText")));
    QTRY_VERIFY(tool(toolbar, "btnText")->isChecked());
    QVERIFY(clickAt(inSelection(250, 250)));
    QVERIFY(xdotool({ "type", "--delay", "30", "HELLO" }));
    QVERIFY(xdotool({ "key", "Return" }));

    // Undo takes the text away, Redo brings it back.
    QVERIFY(realClick(tool(toolbar, "btnUndo")));
    QVERIFY(realClick(tool(toolbar, "btnRedo")));

    QVERIFY(realClick(tool(toolbar, "btnBlur")));
    QTRY_VERIFY(tool(toolbar, "btnBlur")->isChecked());
    QVERIFY(realClick(tool(toolbar, "btnBoxSelect")));
    QTRY_VERIFY(tool(toolbar, "btnBoxSelect")->isChecked());
    QVERIFY(drag(inSelection(420, 220), inSelection(580, 380)));

    QPointer<DlgSnapshot> watched(toolbar);
    QVERIFY(realClick(tool(toolbar, "btnSaveToDisc")));
    QTRY_VERIFY(!watched);

    const QList<HistoryFileUtils::HistoryFile> history = HistoryFileUtils::savefileHistroy();
    QCOMPARE(history.size(), 1);
    const QString saved = history.at(0).filePath;
    QVERIFY(saved.startsWith(m_work.filePath(QStringLiteral("shots/Snapshot_"))));
    const QImage picture(saved);
    QVERIFY(!picture.isNull());
    const QSize selection(kDragTo.x() - kDragFrom.x(), kDragTo.y() - kDragFrom.y());
    QVERIFY2(qAbs(picture.width() - selection.width()) <= 1 && qAbs(picture.height() - selection.height()) <= 1,
        qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())));
    QCOMPARE(history.at(0).resolution, QStringLiteral("%1*%2").arg(picture.width()).arg(picture.height()));

    // The rectangle's red outline where it was drawn, the arrow's red stroke, the red callout
    // disc, the text in red.
    QVERIFY(redPixels(picture, QRect(38, 60, 5, 60)) >= 60);
    QVERIFY(redPixels(picture, QRect(300, 70, 60, 60)) > 40);
    QVERIFY(redPixels(picture, QRect(90, 270, 20, 20)) > 200);
    QVERIFY(redPixels(picture, QRect(250, 250, 80, 30)) > 40);
    // Nothing red where nothing was drawn.
    QCOMPARE(redPixels(picture, QRect(20, 320, 150, 60)), 0);
    // Outside the shapes, the window as it was: thin stripes. Inside the mosaic, wide blocks.
    QVERIFY(equalNeighbours(picture, QRect(430, 20, 150, 150)) < 0.8);
    QVERIFY(equalNeighbours(picture, QRect(425, 225, 150, 150)) > 0.9);
    QVERIFY(!QDir(m_work.filePath(QStringLiteral("tmp")))
                 .entryList(QStringList { "Snapshot_*" }, QDir::Files, QDir::Name)
                 .size());
}

void TstScreenshotRoadX11::copiedScreenshotIsOnTheClipboard()
{
    DlgSnapshot* toolbar = selectRegion();
    QVERIFY(toolbar);
    QPointer<DlgSnapshot> watched(toolbar);
    QVERIFY(realClick(tool(toolbar, "btnCopy")));
    QTRY_VERIFY(!watched);

    // Another program reads the picture while this one serves it.
    QProcess reader;
    reader.start(QStringLiteral("xclip"),
        { QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"),
            QStringLiteral("-o") });
    QVERIFY(reader.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 10000));
    QCOMPARE(reader.exitCode(), 0);
    const QImage copied = QImage::fromData(reader.readAllStandardOutput(), "PNG");
    QVERIFY(qAbs(copied.width() - (kDragTo.x() - kDragFrom.x())) <= 1);
    QVERIFY(qAbs(copied.height() - (kDragTo.y() - kDragFrom.y())) <= 1);
    QVERIFY(equalNeighbours(copied, QRect(20, 20, 150, 150)) < 0.8);
}

void TstScreenshotRoadX11::pinnedScreenshotStaysOnTheScreen()
{
    DlgSnapshot* toolbar = selectRegion();
    QVERIFY(toolbar);
    QVERIFY(realClick(tool(toolbar, "btnPainToScreen")));
    DlgPaintToScreen* pinned = nullptr;
    QTRY_VERIFY((pinned = topLevel<DlgPaintToScreen>()) != nullptr);
    QVERIFY(qAbs(pinned->width() - (kDragTo.x() - kDragFrom.x() + 18)) <= 1);
    QVERIFY(QTest::qWaitForWindowExposed(pinned));
    QTest::qWait(200);
    QVERIFY(m_frame->isVisible());
    QPointer<DlgPaintToScreen> watched(pinned);
    pinned->close();
    QTRY_VERIFY(!watched || !watched->isVisible());
}

QTEST_MAIN(TstScreenshotRoadX11)
#include "tst_screenshotroad_x11.moc"
