/*
 * Checks a bar level meter by its pixels: sample values go in through setVolume(), the widget is
 * grabbed into an image, and the red runs along a row or column show where the bars are and how
 * high they stand. setVolume() also writes the scaled levels back into the caller's array, which
 * tells whether a value was read at all. A flag shared by the whole process can blank the bars, so
 * it is reset before every test. Colours, gradient stops and bar layout are set through string
 * properties, as a style sheet would set them.
 */
#include "RyResourceMgr.h"
#include "foundation/widgets/CustomLEDFrame.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {
// Holds the default layout, whose last bar ends at column 283.
const int kMeterWidth = 300;
const int kMeterHeight = 80;
// A full bar covers rows 0 .. kMeterHeight - 2.
const int kFullBarBottom = kMeterHeight - 2;
// Two values per bar, as a caller of setVolume supplies them.
const int kLevelCount = 2 * CustomLEDFrame::kBarCount;

// Both ends are inclusive, so { 5, 8 } is four pixels.
struct Span {
    int first;
    int last;
};
// QCOMPARE needs this for single spans as well as for vectors of them.
bool operator==(const Span& a, const Span& b)
{
    return a.first == b.first && a.last == b.last;
}
// QCOMPARE finds this through the argument's namespace and prints spans as "5..8" on failure. The
// returned string is heap-allocated and QtTest frees it.
char* toString(const Span& span)
{
    return QTest::toString(QStringLiteral("%1..%2").arg(span.first).arg(span.last));
}

// A meter of a fixed size whose bars are plain red, so filled pixels are easy to tell apart.
std::unique_ptr<CustomLEDFrame> redMeter(int width = kMeterWidth)
{
    auto meter = std::make_unique<CustomLEDFrame>();
    meter->resize(width, kMeterHeight);
    // The number of colours has to match the number of stops, two and two here; otherwise the
    // gradient falls back to black and white and no red pixel is found.
    meter->setProperty("rectColor", "#ff0000,#ff0000");
    meter->setProperty("colorGradient", "0,1");
    return meter;
}

// Returned as a modifiable array because setVolume() overwrites the elements it reads.
std::vector<float> uniformLevels(float sample)
{
    return std::vector<float>(kLevelCount, sample);
}

void setAll(CustomLEDFrame& meter, float sample)
{
    // A local array, so the levels written back are dropped. Tests that check them call
    // setVolume() themselves.
    std::vector<float> values = uniformLevels(sample);
    meter.setVolume(kLevelCount, values.data());
}

bool isRed(const QColor& pixel)
{
    return pixel.red() > 200 && pixel.green() < 50 && pixel.blue() < 50;
}

// The runs of red pixels along one row, left to right.
QVector<Span> redColumns(const QImage& image, int row)
{
    QVector<Span> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (!isRed(image.pixelColor(x, row)))
            continue;
        // A red pixel right after the last run extends it; after a gap it opens a new one. Red at
        // 5, 6, 7, 8 and 10 gives { 5, 8 } and { 10, 10 }.
        if (!runs.isEmpty() && runs.last().last == x - 1)
            runs.last().last = x;
        else
            runs.append({ x, x });
    }
    return runs;
}

// The red rows of one column as one span; {-1, -1} when there are none, {-2, -2} when they have gaps.
Span redRows(const QImage& image, int column)
{
    Span rows { -1, -1 };
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        if (!isRed(image.pixelColor(column, y)))
            continue;
        if (rows.first < 0)
            rows.first = y;
        rows.last = y;
        ++count;
    }
    // Rows without gaps number last - first + 1. Red at rows 30 and 32 alone counts 2 against a
    // span of 3, so the gap is reported.
    if (count > 0 && count != rows.last - rows.first + 1)
        return { -2, -2 };
    return rows;
}

bool near(const QColor& pixel, const QColor& expected)
{
    // Black to white over 80 rows changes by about 3 per row, so 8 allows for an end pixel lying
    // one or two rows inside the gradient.
    const int tolerance = 8;
    return qAbs(pixel.red() - expected.red()) <= tolerance && qAbs(pixel.green() - expected.green()) <= tolerance
        && qAbs(pixel.blue() - expected.blue()) <= tolerance;
}

// Installed as an event filter, it counts paint events and passes them on, so the meter still
// paints normally.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

// Lets Span travel through QVariant, which addColumn() and QFETCH rely on. It has to stand outside
// the unnamed namespace and before the first use.
Q_DECLARE_METATYPE(Span)

class TstWidgetsMeter : public QObject {
    Q_OBJECT
private slots:
    void init();

    void layout_data();
    void layout();
    void levels_data();
    void levels();
    void gradientStops_data();
    void gradientStops();
    void propertyReads_data();
    void propertyReads();
    void nothingToShowChangesNothing_data();
    void nothingToShowChangesNothing();
    void shortArrayFillsOnlyBarsWithData_data();
    void shortArrayFillsOnlyBarsWithData();
    void finishedFlagHidesBarsOnce();
    void skinColoursBarsGreenToRed();
};

void TstWidgetsMeter::init()
{
    // The flag is shared by every meter in the process.
    CustomLEDFrame::startRecord();
}

// Bars start at column 5 and repeat every width + spacing - 1 columns. The defaults, 4 and 2, give
// a step of 5, so the last of 56 bars starts at 5 + 55 * 5 = 280. Width 3 with spacing 4 gives a
// step of 6 and a last start of 335.
void TstWidgetsMeter::layout_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("spacing");
    QTest::addColumn<QVector<Span>>("firstBars");
    QTest::addColumn<Span>("lastBar");

    QTest::newRow("defaults") << QString() << QString() << QVector<Span> { { 5, 8 }, { 10, 13 }, { 15, 18 } }
                              << Span { 280, 283 };
    QTest::newRow("width 2, spacing 3") << "2"
                                        << "3" << QVector<Span> { { 5, 6 }, { 9, 10 }, { 13, 14 } }
                                        << Span { 225, 226 };
    QTest::newRow("width 3, spacing 4") << "3"
                                        << "4" << QVector<Span> { { 5, 7 }, { 11, 13 }, { 17, 19 } }
                                        << Span { 335, 337 };
}

void TstWidgetsMeter::layout()
{
    QFETCH(QString, width);
    QFETCH(QString, spacing);
    QFETCH(QVector<Span>, firstBars);
    QFETCH(Span, lastBar);

    // The widest layout in the table ends at column 337, beyond the usual width.
    auto meter = redMeter(400);
    // A null string means that the property is not written and the meter's default applies.
    if (!width.isNull())
        meter->setProperty("volumeWidth", width);
    if (!spacing.isNull())
        meter->setProperty("volumeSpacing", spacing);
    setAll(*meter, 1.0f);

    // Full bars all cross the middle row, so one row shows the whole layout.
    const QVector<Span> bars = redColumns(meter->grab().toImage(), kMeterHeight / 2);
    QCOMPARE(bars.size(), CustomLEDFrame::kBarCount);
    QCOMPARE(bars.mid(0, firstBars.size()), firstBars);
    QCOMPARE(bars.last(), lastBar);

    // A new layout starts with empty bars.
    meter->setProperty("volumeWidth", "4");
    // This holds in the "defaults" row too, where 4 is already the width.
    QVERIFY(redColumns(meter->grab().toImage(), kMeterHeight / 2).isEmpty());
}

// The level is five times the sample's size, capped at 1, and the bar's top is 80 minus the level
// times 80 in whole pixels. For 0.0625 that is 0.3125, 25 pixels, top row 55. For 0.0078125 it is
// 3.125 pixels, cut to 3, top row 77. For 0.001 it is 0.4 pixels, cut to none.
void TstWidgetsMeter::levels_data()
{
    QTest::addColumn<float>("sample");
    QTest::addColumn<Span>("rows");
    QTest::addColumn<float>("writtenBack");

    const Span empty { -1, -1 };
    const Span full { 0, kFullBarBottom };
    QTest::newRow("silence") << 0.0f << empty << 0.0f;
    QTest::newRow("less than a pixel") << 0.001f << empty << 0.005f;
    QTest::newRow("part of a pixel stands on the same row") << 0.0078125f << Span { 77, kFullBarBottom } << 0.0390625f;
    QTest::newRow("low") << 0.0625f << Span { 55, kFullBarBottom } << 0.3125f;
    QTest::newRow("middle") << 0.125f << Span { 30, kFullBarBottom } << 0.625f;
    QTest::newRow("0.2 fills") << 0.2f << full << 1.0f;
    QTest::newRow("above 0.2 fills") << 0.9f << full << 1.0f;
    QTest::newRow("negative counts by size") << -0.125f << Span { 30, kFullBarBottom } << 0.625f;
    QTest::newRow("not a number is silence") << std::nanf("") << empty << 0.0f;
    QTest::newRow("infinity fills") << INFINITY << full << 1.0f;
}

void TstWidgetsMeter::levels()
{
    QFETCH(float, sample);
    QFETCH(Span, rows);
    QFETCH(float, writtenBack);

    auto meter = redMeter();
    std::vector<float> values = uniformLevels(sample);
    meter->setVolume(kLevelCount, values.data());

    const QImage image = meter->grab().toImage();
    // Columns 6 and 281 are the second columns of the first bar (5 to 8) and the last one (280 to
    // 283).
    QCOMPARE(redRows(image, 6), rows);
    QCOMPARE(redRows(image, 281), rows);
    QCOMPARE(values[0], writtenBack);
    // Element 110 = 2 * 55 is the first value of the last bar's pair.
    QCOMPARE(values[110], writtenBack);
}

// A gradient uses its colours when there are as many as there are stops. Colour writes add up, so
// two writes of two colours need four stops; with "0,1" they fall back to black and white.
void TstWidgetsMeter::gradientStops_data()
{
    QTest::addColumn<QStringList>("colourWrites");
    QTest::addColumn<QString>("stops");
    QTest::addColumn<QColor>("bottom");
    QTest::addColumn<QColor>("top");

    // Without stops of its own a gradient runs from black to white.
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    QTest::newRow("two colours, two stops")
        << QStringList { "#ff0000,#0000ff" } << "0,1" << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("three colours, two stops") << QStringList { "#ff0000,#00ff00,#0000ff" } << "0,1" << black << white;
    QTest::newRow("colours appended to four, four stops") << QStringList { "#ff0000,#00ff00", "#ff0000,#00ff00" }
                                                          << "0,0.2,0.6,0.9" << QColor(Qt::red) << QColor(Qt::green);
    QTest::newRow("colours appended to four, two stops")
        << QStringList { "#ff0000,#00ff00", "#ff0000,#00ff00" } << "0,1" << black << white;
    QTest::newRow("no colours, no stops") << QStringList() << QString() << black << white;
}

void TstWidgetsMeter::gradientStops()
{
    QFETCH(QStringList, colourWrites);
    QFETCH(QString, stops);
    QFETCH(QColor, bottom);
    QFETCH(QColor, top);

    CustomLEDFrame meter;
    meter.resize(kMeterWidth, kMeterHeight);
    for (const QString& colours : colourWrites)
        meter.setProperty("rectColor", colours);
    if (!stops.isNull())
        meter.setProperty("colorGradient", stops);
    // Full bars reach both ends of the gradient, so the first and last colours can be read off one
    // column.
    setAll(meter, 1.0f);

    const QImage image = meter.grab().toImage();
    for (const int column : { 6, 281 }) {
        const QColor bottomPixel = image.pixelColor(column, kFullBarBottom);
        QVERIFY2(near(bottomPixel, bottom), qPrintable(bottomPixel.name()));
        const QColor topPixel = image.pixelColor(column, 0);
        QVERIFY2(near(topPixel, top), qPrintable(topPixel.name()));
    }
}

// Reading a list property gives its last entry, not the whole list: after "0,0.25" the stops read
// "0.25". With nothing written, colours read as an empty string and stops as "1".
void TstWidgetsMeter::propertyReads_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("read");

    QTest::newRow("no colour") << QByteArray("rectColor") << QStringList() << QString();
    QTest::newRow("colour by name") << QByteArray("rectColor") << QStringList { "red" } << "#ff0000";
    QTest::newRow("last appended colour")
        << QByteArray("rectColor") << QStringList { "#ff0000,#00ff00", "blue, #ffff00" } << "#ffff00";
    QTest::newRow("no stop") << QByteArray("colorGradient") << QStringList() << "1";
    QTest::newRow("last stop") << QByteArray("colorGradient") << QStringList { "0,0.25" } << "0.25";
    QTest::newRow("stop to six digits") << QByteArray("colorGradient") << QStringList { "0.333333333" } << "0.333333";
    QTest::newRow("default spacing") << QByteArray("volumeSpacing") << QStringList() << "2";
    QTest::newRow("spacing") << QByteArray("volumeSpacing") << QStringList { "7" } << "7";
    // Text that is not a number is taken as 0 and does not keep the previous spacing.
    QTest::newRow("spacing not a number") << QByteArray("volumeSpacing") << QStringList { "wide" } << "0";
    QTest::newRow("default width") << QByteArray("volumeWidth") << QStringList() << "4";
    QTest::newRow("width") << QByteArray("volumeWidth") << QStringList { "6" } << "6";
}

void TstWidgetsMeter::propertyReads()
{
    QFETCH(QByteArray, property);
    QFETCH(QStringList, writes);
    QFETCH(QString, read);

    CustomLEDFrame meter;
    // setProperty() returns true only for a property declared by the class, so a misspelt name
    // fails here and does not quietly create a dynamic property.
    for (const QString& value : writes)
        QVERIFY(meter.setProperty(property, value));
    QCOMPARE(meter.property(property).toString(), read);
}

void TstWidgetsMeter::nothingToShowChangesNothing_data()
{
    QTest::addColumn<bool>("withArray");
    QTest::addColumn<int>("count");

    QTest::newRow("no array") << false << kLevelCount;
    QTest::newRow("count 0") << true << 0;
    QTest::newRow("negative count") << true << -4;
}

void TstWidgetsMeter::nothingToShowChangesNothing()
{
    QFETCH(bool, withArray);
    QFETCH(int, count);

    auto meter = redMeter();
    PaintCounter counter;
    meter->installEventFilter(&counter);
    meter->show();
    QVERIFY(QTest::qWaitForWindowExposed(meter.get()));
    // Full bars to start from, so a meter that wrongly cleared itself would differ from the
    // earlier image.
    setAll(*meter, 0.2f);
    QCoreApplication::processEvents();
    // Proves that the counter sees paints before a count of zero is taken as evidence.
    QVERIFY(counter.paints > 0);
    const QImage before = meter->grab().toImage();

    // Reset after the grab above, since grabbing paints the widget as well. For the same reason
    // the count is compared before the next grab.
    counter.paints = 0;
    std::vector<float> values = uniformLevels(0.1f);
    meter->setVolume(count, withArray ? values.data() : nullptr);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);
    // An array that had been read would now hold 0.1 * 5 = 0.5.
    QCOMPARE(values[0], 0.1f);
    QCOMPARE(meter->grab().toImage(), before);
}

void TstWidgetsMeter::shortArrayFillsOnlyBarsWithData_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("filledBars");

    // Each bar takes a pair of values, and a final half pair still fills its bar: 5 values fill 3
    // bars, and one short of the full count fills them all.
    QTest::newRow("one value") << 1 << 1;
    QTest::newRow("odd count") << 5 << 3;
    QTest::newRow("even count") << 6 << 3;
    QTest::newRow("all but the last pair's second") << kLevelCount - 1 << CustomLEDFrame::kBarCount;
}

void TstWidgetsMeter::shortArrayFillsOnlyBarsWithData()
{
    QFETCH(int, count);
    QFETCH(int, filledBars);

    auto meter = redMeter();
    // Filling every bar first shows that bars without new data are emptied and do not keep their
    // old level.
    setAll(*meter, 1.0f);
    // Values past count would fill their bars if they were read.
    std::vector<float> values = uniformLevels(0.5f);
    meter->setVolume(count, values.data());

    const QImage image = meter->grab().toImage();
    for (int bar = 0; bar < CustomLEDFrame::kBarCount; ++bar) {
        const Span expected = bar < filledBars ? Span { 0, kFullBarBottom } : Span { -1, -1 };
        // Column 5 + 5 * bar + 1 is the second column of a bar in the default layout: bar 2 covers
        // 15 to 18 and is sampled at 16.
        QCOMPARE(redRows(image, 5 + 5 * bar + 1), expected);
    }
    for (int element = 0; element < kLevelCount; ++element) {
        // The first value of each pair is read and scaled, 0.5 * 5 capped to 1.0. With a count of
        // 5, elements 0, 2 and 4 change; 1, 3 and those from 5 on stay as they were.
        const bool read = element < count && element % 2 == 0;
        QCOMPARE(values[element], read ? 1.0f : 0.5f);
    }
}

void TstWidgetsMeter::finishedFlagHidesBarsOnce()
{
    auto meter = redMeter();
    setAll(*meter, 1.0f);
    const Span full { 0, kFullBarBottom };
    QCOMPARE(redRows(meter->grab().toImage(), 6), full);

    CustomLEDFrame::finishRecord();
    std::vector<float> values = uniformLevels(0.1f);
    meter->setVolume(kLevelCount, values.data());
    // While the flag is set, setVolume() leaves the array alone, and the next paint draws no bars
    // although they were full.
    QCOMPARE(values[0], 0.1f);
    QCOMPARE(redColumns(meter->grab().toImage(), kMeterHeight / 2).size(), 0);

    // That paint cleared the flag: levels are taken again.
    meter->setVolume(kLevelCount, values.data());
    // The same array is passed again, still at 0.1, and now becomes 0.5. Half of 80 pixels puts
    // the bar's top at row 40.
    QCOMPARE(values[0], 0.5f);
    const QImage image = meter->grab().toImage();
    QCOMPARE(redColumns(image, kFullBarBottom).size(), CustomLEDFrame::kBarCount);
    QCOMPARE(redRows(image, 6), (Span { 40, kFullBarBottom }));

    // Starting a recording clears the flag without a paint.
    CustomLEDFrame::finishRecord();
    CustomLEDFrame::startRecord();
    setAll(*meter, 0.0f);
    QCOMPARE(redRows(meter->grab().toImage(), 6), (Span { -1, -1 }));
}

void TstWidgetsMeter::skinColoursBarsGreenToRed()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(RyResourceMgr::setCurrentSkin("default"));
    CustomLEDFrame meter;
    meter.resize(kMeterWidth, kMeterHeight);
    // Applies the application's style sheet to the meter without showing it. This must happen
    // before the sheet is cleared, and the colours it set have to outlast that.
    meter.ensurePolished();
    qApp->setStyleSheet(QString()); // the other tests set their own colours
    setAll(meter, 1.0f);

    const QImage image = meter.grab().toImage();
    const QColor bottom = image.pixelColor(6, kFullBarBottom);
    QVERIFY2(near(bottom, QColor("#2ecc40")), qPrintable(bottom.name()));
    const QColor top = image.pixelColor(6, 0);
    // The low end is green and the high end red, so a full bar shows both skin colours at its two
    // ends.
    QVERIFY2(near(top, QColor("#ff4136")), qPrintable(top.name()));
}

QTEST_MAIN(TstWidgetsMeter)
#include "tst_widgets_meter.moc"
