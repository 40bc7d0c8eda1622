#include "platform/screencast/windows/WindowComposition.h"
#include "platform/screencast/windows/WindowSelection.h"

#include <QPainter>
#include <QtTest>

using screencast::TopLevelWindow;
using screencast::WindowRole;

namespace {

constexpr int kOwnPid = 100;
const CRect kScreen { 0, 0, 1920, 1080 };

TopLevelWindow shownWindow(quint32 id, WindowRole role = WindowRole::Normal, int pid = 200)
{
    TopLevelWindow window;
    window.id = id;
    window.title = QStringLiteral("window %1").arg(id);
    window.owner = QStringLiteral("Owner");
    window.processId = pid;
    window.bounds = CRect { 100, 100, 500, 400 };
    window.viewable = true;
    window.role = role;
    return window;
}

QVector<quint32> ids(const QVector<WindowItem>& items)
{
    QVector<quint32> found;
    for (const WindowItem& item : items)
        found.append(item.id);
    return found;
}

} // namespace

Q_DECLARE_METATYPE(TopLevelWindow)

class TestWindowRules : public QObject {
    Q_OBJECT

private slots:
    // Which window each enumeration kind takes.
    void kindsSelectTheirWindows_data()
    {
        QTest::addColumn<TopLevelWindow>("window");
        QTest::addColumn<bool>("recordable");
        QTest::addColumn<bool>("allTopLevel");
        QTest::addColumn<bool>("singleWindow");

        TopLevelWindow own = shownWindow(1, WindowRole::Normal, kOwnPid);
        TopLevelWindow minimised = shownWindow(1);
        minimised.minimised = true;
        TopLevelWindow unmapped = shownWindow(1);
        unmapped.viewable = false;
        TopLevelWindow otherDesktop = shownWindow(1);
        otherDesktop.onCurrentDesktop = false;
        TopLevelWindow offScreen = shownWindow(1);
        offScreen.bounds = CRect { 2000, 100, 2400, 400 };
        TopLevelWindow small = shownWindow(1);
        small.bounds = CRect { 10, 10, 73, 200 };
        TopLevelWindow empty = shownWindow(1);
        empty.bounds = CRect { 10, 10, 10, 10 };

        QTest::newRow("another program's normal window") << shownWindow(1) << true << true << true;
        QTest::newRow("a dialog") << shownWindow(1, WindowRole::Dialog) << true << true << true;
        QTest::newRow("this program's window") << own << true << true << false;
        QTest::newRow("a tool window") << shownWindow(1, WindowRole::Auxiliary) << false << true << false;
        QTest::newRow("a dock") << shownWindow(1, WindowRole::Panel) << false << false << false;
        QTest::newRow("minimised") << minimised << false << true << false;
        QTest::newRow("unmapped") << unmapped << false << true << false;
        QTest::newRow("on another desktop") << otherDesktop << false << true << false;
        QTest::newRow("off the screen") << offScreen << false << true << false;
        QTest::newRow("narrower than a recording") << small << true << true << false;
        QTest::newRow("without area") << empty << false << true << false;
    }

    void kindsSelectTheirWindows()
    {
        QFETCH(TopLevelWindow, window);
        QFETCH(bool, recordable);
        QFETCH(bool, allTopLevel);
        QFETCH(bool, singleWindow);

        const QVector<TopLevelWindow> windows { window };
        QCOMPARE(screencast::SelectWindows(windows, WindowFind_Recordable, kScreen, kOwnPid).size(), int(recordable));
        QCOMPARE(screencast::SelectWindows(windows, WindowFind_AllTopLevel, kScreen, kOwnPid).size(), int(allTopLevel));
        QCOMPARE(
            screencast::SelectWindows(windows, WindowFind_SingleWindow, kScreen, kOwnPid).size(), int(singleWindow));
        QVERIFY(screencast::SelectWindows(windows, 2, kScreen, kOwnPid).isEmpty());
    }

    void itemsKeepOrderAndFacts()
    {
        TopLevelWindow second = shownWindow(7);
        second.desktop = -1;
        const QVector<WindowItem> items
            = screencast::SelectWindows({ shownWindow(9), second }, WindowFind_Recordable, kScreen, kOwnPid);
        QCOMPARE(ids(items), (QVector<quint32> { 9, 7 }));
        QCOMPARE(items.at(1).windowName, QStringLiteral("window 7"));
        QCOMPARE(items.at(1).ownerName, QStringLiteral("Owner"));
        QCOMPARE(items.at(1).processId, 200);
        QCOMPARE(items.at(1).desktop, -1);
    }

    // The preview shows what each window option records.
    void compositionFollowsTheOption()
    {
        QImage screen(400, 300, QImage::Format_RGB32);
        screen.fill(Qt::white);
        TopLevelWindow front = shownWindow(1);
        front.bounds = CRect { 10, 20, 110, 70 };
        TopLevelWindow back = shownWindow(2);
        back.bounds = CRect { 200, 100, 300, 200 };
        QPainter(&screen).fillRect(QRect(10, 20, 100, 50), Qt::red);
        const QVector<TopLevelWindow> windows { front, back };
        const QRect display(0, 0, 400, 300);

        const QImage single
            = screencast::ComposeWindowPicture(screen, display, windows, WindowListOption_Single, { 1 }, {});
        QCOMPARE(single.size(), QSize(100, 50));
        QCOMPARE(single.pixelColor(50, 25), QColor(Qt::red));

        const QImage excluded
            = screencast::ComposeWindowPicture(screen, display, windows, WindowListOption_Exclude, {}, { 2 });
        QCOMPARE(excluded.size(), display.size());
        QCOMPARE(excluded.pixelColor(250, 150), QColor(Qt::black));
        QCOMPARE(excluded.pixelColor(50, 40), QColor(Qt::red));
        QCOMPARE(excluded.pixelColor(350, 10), QColor(Qt::white));

        const QImage included
            = screencast::ComposeWindowPicture(screen, display, windows, WindowListOption_Include, { 2 }, {});
        QCOMPARE(included.pixelColor(250, 150), QColor(Qt::white));
        QCOMPARE(included.pixelColor(50, 40), QColor(Qt::black));

        QVERIFY(
            screencast::ComposeWindowPicture(screen, display, windows, WindowListOption_Single, { 3 }, {}).isNull());
    }
};

QTEST_GUILESS_MAIN(TestWindowRules)
#include "tst_screencast_window_rules.moc"
