/*
 * Checks the rules behind window listing, window pictures, region dragging, pixel conversion and
 * tip text on hand-made values, so no live window is needed. Table-driven tests pair a `_data`
 * slot, which fills named columns, with a slot of the same name that Qt Test runs once per row and
 * that reads the columns back with QFETCH. The helpers build a window that passes every filter,
 * and a row then changes the one fact it is about. Expected values are written as literals, so a
 * change of rule shows up as a failing row.
 */
#include "region/BoxGeometry.h"
#include "region/ScreenPixels.h"
#include "screenshot/ZoomTipText.h"
#include "windows/WindowComposition.h"
#include "windows/WindowSelection.h"

#include <QPainter>
#include <QtTest>

using screencast::BoxDragRules;
using screencast::BoxHandle;
using screencast::ScreenScale;
using screencast::TopLevelWindow;
using screencast::WindowRole;

namespace {

// Differs from the default pid 200 in shownWindow(), so a window counts as another program's
// unless a test passes this pid.
constexpr int kOwnPid = 100;
const CRect kScreen { 0, 0, 1920, 1080 };

// Gives a viewable 400 x 300 window of another program, inside kScreen. CRect holds edges, not a
// size: left 100, top 100, right 500, bottom 400.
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

// Reduces items to their ids, so one comparison checks both membership and order.
QVector<quint32> ids(const QVector<WindowItem>& items)
{
    QVector<quint32> found;
    for (const WindowItem& item : items)
        found.append(item.id);
    return found;
}

} // namespace

// QTest::addColumn and QFETCH need these types known to Qt's meta-type system. The macro has to
// stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(TopLevelWindow)
Q_DECLARE_METATYPE(BoxHandle)
Q_DECLARE_METATYPE(ScreenScale)

class TestWindowRules : public QObject {
    Q_OBJECT

private slots:
    // Which window each enumeration kind takes.
    void kindsSelectTheirWindows_data()
    {
        // One window per row, then one flag per enumeration kind saying whether that kind takes
        // it.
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
        // The left edge 2000 lies beyond the screen's right edge 1920, so nothing of the window is
        // on the screen.
        offScreen.bounds = CRect { 2000, 100, 2400, 400 };
        TopLevelWindow small = shownWindow(1);
        // 73 - 10 = 63 pixels wide, one less than the minimum of 64 that the drag tests use. Such
        // a window stays recordable but is not offered as a single window.
        small.bounds = CRect { 10, 10, 73, 200 };
        TopLevelWindow empty = shownWindow(1);
        // Left equals right and top equals bottom, so both sides are 0. Only the list of all
        // top-level windows keeps it.
        empty.bounds = CRect { 10, 10, 10, 10 };

        QTest::newRow("another program's normal window") << shownWindow(1) << true << true << true;
        QTest::newRow("a dialog") << shownWindow(1, WindowRole::Dialog) << true << true << true;
        QTest::newRow("this program's window") << own << false << true << false;
        QTest::newRow("a tool window") << shownWindow(1, WindowRole::Auxiliary) << false << true << false;
        // The one row that even the list of all top-level windows leaves out.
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
        // The input holds one window, so the result's size is 0 or 1 and compares directly with
        // the flag turned into an int.
        QCOMPARE(screencast::SelectWindows(windows, WindowFind_Recordable, kScreen, kOwnPid).size(), int(recordable));
        QCOMPARE(screencast::SelectWindows(windows, WindowFind_AllTopLevel, kScreen, kOwnPid).size(), int(allTopLevel));
        QCOMPARE(
            screencast::SelectWindows(windows, WindowFind_SingleWindow, kScreen, kOwnPid).size(), int(singleWindow));
        // A kind value outside the three above selects nothing, whatever the window is like.
        QVERIFY(screencast::SelectWindows(windows, 2, kScreen, kOwnPid).isEmpty());
    }

    void itemsKeepOrderAndFacts()
    {
        // Ids go in as 9, 7, so sorting by id would show up as 7, 9. Desktop -1 must reach the
        // item unchanged.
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
        // The temporary painter ends with this statement, so the image is free to be read
        // afterwards. QRect takes a size where CRect takes edges: 10 + 100 = 110 and 20 + 50 = 70,
        // the front window's right and bottom.
        QPainter(&screen).fillRect(QRect(10, 20, 100, 50), Qt::red);
        const QVector<TopLevelWindow> windows { front, back };
        const QRect display(0, 0, 400, 300);

        // A single window's picture is cropped to its bounds: 110 - 10 by 70 - 20 gives 100 x 50.
        // Picture pixel (50, 25) is screen pixel (60, 45), inside the red area.
        const QImage single
            = screencast::ComposeWindowPicture(screen, display, windows, WindowListOption_Single, { 1 }, {});
        QCOMPARE(single.size(), QSize(100, 50));
        QCOMPARE(single.pixelColor(50, 25), QColor(Qt::red));

        // Excluding keeps the display's size and coordinates. (250, 150) lies in window 2 and
        // turns black, (50, 40) in window 1 stays red, and (350, 10) is bare desktop and stays
        // white.
        const QImage excluded
            = screencast::ComposeWindowPicture(screen, display, windows, WindowListOption_Exclude, {}, { 2 });
        QCOMPARE(excluded.size(), display.size());
        QCOMPARE(excluded.pixelColor(250, 150), QColor(Qt::black));
        QCOMPARE(excluded.pixelColor(50, 40), QColor(Qt::red));
        QCOMPARE(excluded.pixelColor(350, 10), QColor(Qt::white));

        // Including is the reverse: window 2 keeps its pixels and the rest, here the red front
        // window, is black.
        const QImage included
            = screencast::ComposeWindowPicture(screen, display, windows, WindowListOption_Include, { 2 }, {});
        QCOMPARE(included.pixelColor(250, 150), QColor(Qt::white));
        QCOMPARE(included.pixelColor(50, 40), QColor(Qt::black));

        // Id 3 is not among the windows, so there is nothing to crop and the result is a null
        // image.
        QVERIFY(
            screencast::ComposeWindowPicture(screen, display, windows, WindowListOption_Single, { 3 }, {}).isNull());
    }

    // Where a window in front covers a shown window, the screen holds the front window's pixels:
    // the picture shows a plain area there, never them.
    void coveredPartOfAWindowIsPlain_data()
    {
        // Held as an int, since the option's enum has no meta-type declaration here; the test
        // casts it back.
        QTest::addColumn<int>("option");
        QTest::addColumn<QVector<quint32>>("included");
        QTest::addColumn<bool>("frontMinimised");
        QTest::addColumn<QPoint>("spot"); // in the picture, where the front window lies over the back one
        QTest::addColumn<QColor>("expected");

        // Taken from the composing code's own constant, so the rows hold whichever colour it is.
        const QColor covered = QColor(screencast::kCoveredWindowColour);
        const QVector<quint32> back { 2 };
        // The windows overlap at x 60 to 110, y 40 to 70. A single picture starts at the back
        // window's corner (60, 40), so spot (20, 10) is screen pixel (80, 50), inside the overlap.
        QTest::newRow("single") << int(WindowListOption_Single) << back << false << QPoint(20, 10) << covered;
        // A minimised window covers nothing: what the screen shows there is the back window.
        QTest::newRow("single, front minimised")
            << int(WindowListOption_Single) << back << true << QPoint(20, 10) << QColor(Qt::red);
        // An include picture keeps display coordinates, so the same screen pixel is now written
        // (80, 50) directly.
        QTest::newRow("include") << int(WindowListOption_Include) << back << false << QPoint(80, 50) << covered;
        QTest::newRow("include both: the front one shows")
            << int(WindowListOption_Include) << QVector<quint32> { 2, 1 } << false << QPoint(80, 50) << QColor(Qt::red);
    }

    void coveredPartOfAWindowIsPlain()
    {
        QFETCH(int, option);
        QFETCH(QVector<quint32>, included);
        QFETCH(bool, frontMinimised);
        QFETCH(QPoint, spot);
        QFETCH(QColor, expected);

        QImage screen(400, 300, QImage::Format_RGB32);
        screen.fill(Qt::white);
        QPainter(&screen).fillRect(QRect(10, 20, 100, 50), Qt::red);
        TopLevelWindow front = shownWindow(1);
        front.bounds = CRect { 10, 20, 110, 70 };
        front.minimised = frontMinimised;
        TopLevelWindow back = shownWindow(2);
        back.bounds = CRect { 60, 40, 260, 140 };

        // Windows are passed front first; that order decides which one covers the other.
        const QImage picture = screencast::ComposeWindowPicture(
            screen, QRect(0, 0, 400, 300), { front, back }, WindowListOption(option), included, {});
        QCOMPARE(picture.pixelColor(spot), expected);
        // Outside the front window the back one shows as it is.
        const QPoint uncovered = option == WindowListOption_Single ? QPoint(150, 80) : QPoint(210, 120);
        // Both points are screen pixel (210, 120), since 60 + 150 = 210 and 40 + 80 = 120. It is
        // right of and below the front window, whose edges are 110 and 70.
        QCOMPARE(picture.pixelColor(uncovered), QColor(Qt::white));
    }

    // Dragging the region box: a 400 x 300 box at (100, 100) on a 1920 x 1080 display.
    void dragBoxFollowsTheHandle_data()
    {
        // The ratio is width over height, and 0.0 leaves both sides free.
        QTest::addColumn<BoxHandle>("handle");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QRect>("expected");

        // 100 + 50 = 150 and 100 - 20 = 80. The next row clamps each axis on its own: x stops at
        // 0, y at 1080 - 300 = 780, and the size is kept.
        QTest::newRow("move") << BoxHandle::Move << QPoint(50, -20) << 0.0 << QRect(150, 80, 400, 300);
        QTest::newRow("move stops at the display's edge")
            << BoxHandle::Move << QPoint(-500, 2000) << 0.0 << QRect(0, 780, 400, 300);
        // A side handle ignores movement along its own edge, so the 99 down has no effect.
        QTest::newRow("right edge") << BoxHandle::Right << QPoint(30, 99) << 0.0 << QRect(100, 100, 430, 300);
        // The opposite corner (500, 400) stays put: 500 - 90 = 410 wide and 400 - 120 = 280 high.
        QTest::newRow("top-left corner") << BoxHandle::TopLeft << QPoint(-10, 20) << 0.0 << QRect(90, 120, 410, 280);
        // The right edge stays at 500 and the width stops at 64, so the left edge ends at 500 - 64
        // = 436.
        QTest::newRow("never below the minimum, never inside out")
            << BoxHandle::Left << QPoint(900, 0) << 0.0 << QRect(436, 100, 64, 300);
        // The box's corner stays at (100, 100), leaving 1920 - 100 = 1820 by 1080 - 100 = 980.
        QTest::newRow("not past the display")
            << BoxHandle::BottomRight << QPoint(5000, 5000) << 0.0 << QRect(100, 100, 1820, 980);
        // The width becomes 480, and the height follows as 480 / (4/3) = 360, growing downwards.
        QTest::newRow("ratio: the width leads on a side handle")
            << BoxHandle::Right << QPoint(80, 0) << 4.0 / 3.0 << QRect(100, 100, 480, 360);
        // The height becomes 360 with the bottom kept at 400, so the top moves to 40. The width
        // follows as 480 from an unchanged left edge.
        QTest::newRow("ratio: the height leads on the top handle")
            << BoxHandle::Top << QPoint(0, -60) << 4.0 / 3.0 << QRect(100, 40, 480, 360);
        // A width of 410 is a change of 10, a height of 360 one of 60, so the height sets the
        // size.
        QTest::newRow("ratio: the larger change leads on a corner")
            << BoxHandle::BottomRight << QPoint(10, 60) << 4.0 / 3.0 << QRect(100, 100, 480, 360);
        // The height is capped at 980, and the width follows as 980 * 4/3, rounded to 1307.
        QTest::newRow("ratio: the display's edge limits both sides")
            << BoxHandle::BottomRight << QPoint(0, 2000) << 4.0 / 3.0 << QRect(100, 100, 1307, 980);
        // Both sides must reach 64. A width of 64 would give a height of 48, so the height takes
        // the minimum and the width becomes 64 * 4/3, rounded to 85.
        QTest::newRow("ratio: the minimum keeps the ratio")
            << BoxHandle::Right << QPoint(-1000, 0) << 4.0 / 3.0 << QRect(100, 100, 85, 64);
    }

    void dragBoxFollowsTheHandle()
    {
        QFETCH(BoxHandle, handle);
        QFETCH(QPoint, delta);
        QFETCH(double, ratio);
        QFETCH(QRect, expected);

        const BoxDragRules rules { QRect(0, 0, 1920, 1080), 64, ratio };
        QCOMPARE(screencast::DragBox(QRect(100, 100, 400, 300), handle, delta, rules), expected);
    }

    void handleAtFindsCornersEdgesAndInside()
    {
        // The last argument below is the reach in pixels around an edge, which counts both outside
        // and inside the box.
        const QRect box(100, 100, 200, 100); // right 299, bottom 199
        // 2 left of the left edge and 3 below the top one: within reach of both, so the corner
        // wins over either edge.
        QCOMPARE(screencast::HandleAt(box, QPoint(98, 103), 4), BoxHandle::TopLeft);
        QCOMPARE(screencast::HandleAt(box, QPoint(301, 199), 4), BoxHandle::BottomRight);
        QCOMPARE(screencast::HandleAt(box, QPoint(200, 97), 4), BoxHandle::Top);
        QCOMPARE(screencast::HandleAt(box, QPoint(299, 150), 4), BoxHandle::Right);
        QCOMPARE(screencast::HandleAt(box, QPoint(200, 150), 4), BoxHandle::Move);
        // 10 above the top edge is beyond the reach of 4, and outside the box, so nothing is hit.
        QCOMPARE(screencast::HandleAt(box, QPoint(200, 90), 4), BoxHandle::None);
    }

    // Widget and screen pixels on displays that Qt scales: a display keeps its origin, its size scales.
    void pixelsConvertOnTheDisplayTheyAreOn_data()
    {
        QTest::addColumn<QVector<ScreenScale>>("screens");
        QTest::addColumn<CRect>("screenRect");
        QTest::addColumn<QRect>("widgetRect");

        // Two 1920 x 1080 displays side by side, each at twice the density.
        const QVector<ScreenScale> doubled { { QRect(0, 0, 960, 540), 2.0 }, { QRect(1920, 0, 960, 540), 2.0 } };
        // On a display at the origin each value is halved: 200 / 2 = 100, and a width of 400
        // becomes 200.
        QTest::newRow("first display") << doubled << CRect { 200, 100, 600, 300 } << QRect(100, 50, 200, 100);
        // Only the distance from the display's origin scales: 1920 + (2000 - 1920) / 2 = 1960. The
        // row after it works the same way: 1920 + 1080 / 2 = 2460.
        QTest::newRow("second display, near its origin")
            << doubled << CRect { 2000, 100, 2400, 300 } << QRect(1960, 50, 200, 100);
        // Past the second display's width in widget pixels, still on it in screen pixels.
        QTest::newRow("second display, far from its origin")
            << doubled << CRect { 3000, 100, 3400, 300 } << QRect(2460, 50, 200, 100);
        // The primary display on the right, a scaled one left of it.
        const QVector<ScreenScale> primaryRight { { QRect(1920, 0, 1920, 1080), 1.0 }, { QRect(0, 0, 960, 540), 2.0 } };
        // x 1000 is beyond the left display's 960 widget pixels but within its 1920 screen pixels,
        // so the display must be chosen by its screen size.
        QTest::newRow("scaled display left of the primary")
            << primaryRight << CRect { 1000, 100, 1400, 300 } << QRect(500, 50, 200, 100);
        QTest::newRow("unscaled primary") << primaryRight << CRect { 2000, 10, 2100, 60 } << QRect(2000, 10, 100, 50);
    }

    void pixelsConvertOnTheDisplayTheyAreOn()
    {
        QFETCH(QVector<ScreenScale>, screens);
        QFETCH(CRect, screenRect);
        QFETCH(QRect, widgetRect);
        // Each row is checked in both directions; the coordinates are chosen to divide evenly, so
        // the way back is exact.
        QCOMPARE(screencast::ToWidgetPixels(screenRect, screens), widgetRect);
        QVERIFY(screencast::ToScreenPixels(widgetRect, screens) == screenRect);
    }

    void zoomTipFillsOnlyItsNumbers_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");

        // The numbers fill the placeholders in the order width, height, left, top.
        QTest::newRow("the program's format") << "%d x %d\nLeft:%d Top:%d"
                                              << "640 x 480\nLeft:10 Top:20";
        QTest::newRow("empty: the default") << ""
                                            << "640 x 480\nLeft:10 Top:20";
        QTest::newRow("fewer numbers") << "%d wide"
                                       << "640 wide";
        // Four numbers fill four placeholders, and the fifth stays as written.
        QTest::newRow("more placeholders than numbers") << "%d %d %d %d %d"
                                                        << "640 480 10 20 %d";
        // Only %d is replaced. Under printf, %s and %n would each expect a pointer argument, which
        // a tip does not have.
        QTest::newRow("other conversions stay text") << "%s %d %n"
                                                     << "%s 640 %n";
    }

    void zoomTipFillsOnlyItsNumbers()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(screencast::FormatZoomTip(format, 640, 480, 10, 20), expected);
    }
};

// Runs with a QCoreApplication: painting on a QImage as done here needs no display connection.
QTEST_GUILESS_MAIN(TestWindowRules)
#include "tst_screencast_window_rules.moc"
