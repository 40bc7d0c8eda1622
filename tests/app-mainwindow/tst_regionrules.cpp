/*
 * Checks the arithmetic that sizes and places a recording region on a display, and the bar next to
 * it. Each test takes its rows from the function of the same name ending in _data, which Qt Test
 * calls first, so a new case is a new row. The rows hold plain pixel values with the display's
 * origin at the top left, and nothing is carried from one test to another.
 */
#include "recorder/RegionRules.h"

#include <QtTest>

class TstRegionRules : public QObject {
    Q_OBJECT
private slots:
    void centring_data();
    void centring();
    void restoredRegion_data();
    void restoredRegion();
    void lockedSize_data();
    void lockedSize();
    void regionForDisplay_data();
    void controlBarPosition_data();
    void controlBarPosition();
    void regionForDisplay();
};

void TstRegionRules::centring_data()
{
    QTest::addColumn<QSize>("display");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("middle");
    QTest::addColumn<QPoint>("centrePoint");
    // The two centrings differ by a pixel here: half the spare width is (1920 - 1280) / 2 = 320,
    // which the second expects as it is and the first expects plus one, 321.
    QTest::newRow("even in even") << QSize(1920, 1080) << QSize(1280, 720) << QPoint(321, 181) << QPoint(320, 180);
    // With an odd size the half is cut down before the one is added: (1920 - 641) / 2 gives 639,
    // so the first expects 640 and the second 639.
    QTest::newRow("odd in even") << QSize(1920, 1080) << QSize(641, 481) << QPoint(640, 300) << QPoint(639, 299);
    // An even display's own size would hang one pixel off its right and bottom edges.
    QTest::newRow("whole display") << QSize(1280, 800) << QSize(1280, 800) << QPoint(0, 0) << QPoint(0, 0);
}

void TstRegionRules::centring()
{
    QFETCH(QSize, display);
    QFETCH(QSize, size);
    QFETCH(QPoint, middle);
    QFETCH(QPoint, centrePoint);
    QCOMPARE(RegionRules::centredInDisplay(display, size), QRect(middle, size));
    QCOMPARE(RegionRules::centredOnDisplayCentre(display, size), QRect(centrePoint, size));
}

void TstRegionRules::restoredRegion_data()
{
    QTest::addColumn<QSize>("display");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("expected");
    const QSize fullHd(1920, 1080);
    QTest::newRow("nothing stored") << fullHd << 1.0 << QRect() << QRect(321, 181, 1280, 720);
    QTest::newRow("usable region kept") << fullHd << 1.0 << QRect(10, 20, 300, 200) << QRect(10, 20, 300, 200);
    // Only the failing axis gets the default size, but both are centred again: the kept height of
    // 200 lands at (1080 - 200) / 2 + 1 = 441, not at its stored top of 20.
    QTest::newRow("left of the display: default width, centred, height kept")
        << fullHd << 1.0 << QRect(-5, 20, 300, 200) << QRect(321, 441, 1280, 200);
    // A width of 63 is refused, one below the 64 that lockedSize_data expects as the shortest
    // edge.
    QTest::newRow("too narrow") << fullHd << 1.0 << QRect(0, 0, 63, 200) << QRect(321, 441, 1280, 200);
    QTest::newRow("leaves the bottom: default height, width kept")
        << fullHd << 1.0 << QRect(100, 900, 300, 200) << QRect(811, 181, 300, 720);
    QTest::newRow("small display takes its own size") << QSize(1024, 600) << 1.0 << QRect() << QRect(0, 0, 1024, 600);
    // The default grows with the pixel ratio: 1280 x 720 becomes 2560 x 1440, whose left edge is
    // (2880 - 2560) / 2 + 1 = 161.
    QTest::newRow("dense screen") << QSize(2880, 1800) << 2.0 << QRect() << QRect(161, 181, 2560, 1440);
    // A dense default must stay on a display smaller than itself.
    QTest::newRow("dense default limited to the display") << fullHd << 2.0 << QRect() << QRect(0, 0, 1920, 1080);
    QTest::newRow("dense repair limited to the display")
        << fullHd << 2.0 << QRect(-10, 0, 200, 200) << QRect(0, 441, 1920, 200);
}

void TstRegionRules::restoredRegion()
{
    QFETCH(QSize, display);
    QFETCH(qreal, ratio);
    QFETCH(QRect, stored);
    QFETCH(QRect, expected);
    const QRect region = RegionRules::restoredRegion(stored, display, ratio);
    QCOMPARE(region, expected);
    QVERIFY(region.left() >= 0 && region.top() >= 0);
}

void TstRegionRules::lockedSize_data()
{
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("widthLeads");
    QTest::addColumn<QSize>("expected");
    const double wide = 1920.0 / 1080.0;
    QTest::newRow("width leads") << QSize(1280, 1080) << wide << true << QSize(1280, 720);
    QTest::newRow("height leads") << QSize(1920, 720) << wide << false << QSize(1280, 720);
    // 600 * 1920 / 1080 is about 1066.67; the fraction is dropped, not rounded.
    QTest::newRow("height leads, truncated") << QSize(1920, 600) << wide << false << QSize(1066, 600);
    // The following edge would leave the 1920 x 1080 display: it stops at the display and the
    // leading edge follows it, so the ratio holds.
    QTest::newRow("following height limited") << QSize(1920, 100) << 0.5 << true << QSize(540, 1080);
    QTest::newRow("following width limited") << QSize(100, 1080) << 4.0 << false << QSize(1920, 480);
    // 100 / 20 gives a height of 5, which is raised to 64; the width then follows it, 64 * 20 =
    // 1280, so the leading edge gives way here too.
    QTest::newRow("following edge not below the minimum") << QSize(100, 100) << 20.0 << true << QSize(1280, 64);
}

void TstRegionRules::lockedSize()
{
    QFETCH(QSize, requested);
    QFETCH(double, ratio);
    QFETCH(bool, widthLeads);
    QFETCH(QSize, expected);
    QCOMPARE(RegionRules::lockedSize(requested, ratio, widthLeads, QSize(1920, 1080)), expected);
}

void TstRegionRules::regionForDisplay_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QSize>("display");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("same size keeps it at the origin")
        << QRect(100, 100, 1920, 1080) << QSize(1920, 1080) << true << QRect(0, 0, 1920, 1080);
    // Centred by plain halves, (1920 - 640) / 2 = 640, without the extra pixel centredInDisplay
    // adds.
    QTest::newRow("smaller is centred") << QRect(0, 0, 640, 480) << QSize(1920, 1080) << true
                                        << QRect(640, 300, 640, 480);
    QTest::newRow("larger becomes the display")
        << QRect(0, 0, 1920, 1080) << QSize(1280, 800) << false << QRect(0, 0, 1280, 800);
}

void TstRegionRules::regionForDisplay()
{
    QFETCH(QRect, region);
    QFETCH(QSize, display);
    QFETCH(bool, fits);
    QFETCH(QRect, expected);
    // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
    // fails the row.
    bool regionFits = !fits;
    QCOMPARE(RegionRules::regionForDisplay(region, display, &regionFits), expected);
    QCOMPARE(regionFits, fits);
}

void TstRegionRules::controlBarPosition_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("followsMouse");
    QTest::addColumn<QPoint>("bar");
    // QRect's right and bottom are the last pixels inside, so 100 + 800 ends at 899 and 100 + 600
    // at 699. The gap is 5 and the bar 700 x 44.
    QTest::newRow("room below") << QRect(100, 100, 800, 600) << false << QPoint(899 - 700, 699 + 5);
    // Below, the bar would end at 1039 + 5 + 44 = 1088, past the display's height of 1080.
    QTest::newRow("no room below: above") << QRect(100, 500, 800, 540) << false << QPoint(899 - 700, 500 - 5 - 44);
    QTest::newRow("whole display: inside the top") << QRect(0, 0, 1920, 1080) << false << QPoint(1919 - 700, 5);
    QTest::newRow("narrow region at the left edge") << QRect(0, 100, 300, 200) << false << QPoint(0, 299 + 5);
    QTest::newRow("following the mouse: top right corner")
        << QRect(100, 100, 800, 600) << true << QPoint(1919 - 700, 5);
}

// The bar goes below the region, else above it, else inside its top; right-aligned with the
// region but never left of the display.
void TstRegionRules::controlBarPosition()
{
    QFETCH(QRect, region);
    QFETCH(bool, followsMouse);
    QFETCH(QPoint, bar);
    QCOMPARE(RegionRules::controlBarPosition(region, QRect(0, 0, 1920, 1080), QSize(700, 44), followsMouse), bar);
}

QTEST_GUILESS_MAIN(TstRegionRules)
#include "tst_regionrules.moc"
