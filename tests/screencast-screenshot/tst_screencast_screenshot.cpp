// The screenshot's canvas without an X server: the mosaic and its grid, mosaics
// and shapes in one history, sizes on a scaled display, the overlay's routing of
// pointer and keys, and the files a screenshot is saved as.

#include "canvas/CalloutShape.h"
#include "canvas/TextShape.h"
#include "screenshot/Mosaic.h"
#include "screenshot/ScreenshotCanvas.h"
#include "screenshot/ScreenshotFile.h"
#include "screenshot/SelectionOverlay.h"
#include "support/CanvasPictures.h"
#include "support/RecordedPictures.h"

#include <QHash>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using screencast::CalloutShape;
using screencast::Mosaic;
using screencast::MosaicBlockPx;
using screencast::MosaicBlocksAlong;
using screencast::ScreenshotCanvas;
using screencast::SelectionOverlay;
using screencast::TextShape;

namespace {

using Points = QVector<QPointF>;
using Rects = QVector<QRect>;

// MakeColorRef takes alpha first, then red, green and blue: (255, 255, 0, 0) is opaque red. The
// callout and text tests compare drawings made with these colours against shapes built with
// Qt::red and Qt::white, so the two spellings must stay equal.
const ColorRef kRed = MakeColorRef(255, 255, 0, 0);
const ColorRef kWhite = MakeColorRef(255, 255, 255, 255);
const QString kFont = QStringLiteral("DejaVu Sans");

// A picture in which every pixel differs from its neighbours, the same in every run.
QImage noise(QSize size, quint32 seed = 7)
{
    // The generator is seeded on each call, so two calls with the same size and seed give the same
    // picture.
    QRandomGenerator random(seed);
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // Writing a row as QRgb needs a format of 32 bits a pixel; Format_RGB32 also wants the top
        // byte at 0xff, which the mask below sets.
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return picture;
}

// Division rounding down for a positive divisor, where C++ rounds towards zero. With divisor 4, -1
// and -4 both give -1 and -5 gives -2; a plain -1 / 4 would be 0 and would join the blocks on
// either side of the origin.
int floorDiv(int value, int divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// A mosaic by its definition, pixel by pixel: each pixel of area becomes the
// rounded mean of the original pixels of its grid block that lie in area.
QImage mosaicByDefinition(const QImage& original, const QRect& area, int edge)
{
    // Means are read from original and written to result, so no pixel already averaged enters a
    // later mean.
    QImage result = original.copy();
    // Clipping to the picture keeps pixel() in range. An area wholly outside leaves an empty
    // rectangle, the loops do not run and the copy comes back unchanged.
    const QRect inside = area & original.rect();
    QHash<QPair<int, int>, QRgb> means;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QPair<int, int> key(floorDiv(x, edge), floorDiv(y, edge));
            // The first pixel met in a block computes its mean; the others of that block take it
            // from the hash.
            if (!means.contains(key)) {
                // A block at the rim is averaged over its part inside the area only. With edge 22
                // and the area (5, 7, 50, 33), block (0, 0) shrinks to x 5..21 and y 7..21, which
                // is 17 * 15 = 255 pixels.
                const QRect block = QRect(key.first * edge, key.second * edge, edge, edge) & inside;
                qint64 r = 0, g = 0, b = 0;
                for (int by = block.top(); by <= block.bottom(); ++by) {
                    for (int bx = block.left(); bx <= block.right(); ++bx) {
                        const QRgb pixel = original.pixel(bx, by);
                        r += qRed(pixel);
                        g += qGreen(pixel);
                        b += qBlue(pixel);
                    }
                }
                const qint64 n = qint64(block.width()) * block.height();
                // Adding n / 2 before dividing rounds to the nearest value, halves upwards: a sum
                // of 10 over 4 pixels gives (10 + 2) / 4 = 3, where plain division would give 2.
                means.insert(key, qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n)));
            }
            result.setPixel(x, y, means.value(key));
        }
    }
    return result;
}

// The first place two pictures differ, for a failure message.
QString firstDifference(const QImage& actual, const QImage& expected)
{
    // Sizes come first because the loops below read both pictures at coordinates taken from actual
    // alone.
    if (actual.size() != expected.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("(%1,%2): %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
        }
    }
    // An empty string means the pictures are equal; COMPARE_PICTURES relies on it.
    return QString();
}

// A macro, not a function, so that a failure is reported at the caller's line and QVERIFY2's
// return leaves the caller. The loop that runs once makes it a single statement and keeps the name
// difference local.
#define COMPARE_PICTURES(actual, expected)                                                                             \
    do {                                                                                                               \
        const QString difference = firstDifference((actual), (expected));                                              \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                                        \
    } while (false)

// A screenshot canvas on a noise picture with the values the program passes,
// its notices taken from the start on.
struct Shot {
    explicit Shot(double sizeScale = 1.0, QSize size = QSize(200, 150))
        : original(noise(size))
        , canvas(original, sizeScale)
    {
        // The notices are emptied after the callback is set, so whatever registering it records
        // does not count among the steps a test compares.
        canvas.setCallback(&notices);
        notices.undoRedo.clear();
        canvas.setPenSize(4);
        canvas.setColor(kRed);
        canvas.setBackgroundColor(kWhite);
        canvas.setFontFamily(kFont);
    }

    void drag(const Points& path)
    {
        // The path needs at least one point. With exactly one there is no move, and press and
        // release at the same place make a click; several tests use that to place a callout or
        // open a text.
        canvas.press(path.first());
        for (const QPointF& point : path.mid(1))
            canvas.move(point);
        canvas.release(path.last());
    }
    // The drawing is transparent wherever no shape has left a mark, so any alpha above zero counts
    // as ink. Mosaics do not show up here, as they change the picture instead.
    bool inked(const QPoint& point) const { return qAlpha(canvas.drawing().picture().pixel(point)) > 0; }

    struct State {
        QImage picture;
        QImage drawing;
    };
    // Deep copies, so a kept state cannot change with the canvas's own pictures during later
    // steps.
    State state() const { return { canvas.picture().copy(), canvas.drawing().picture().copy() }; }

    // The order of these members matters: original is built before the canvas that is constructed
    // from it, and notices is destroyed after the canvas that was given its address.
    const QImage original;
    CanvasNotices notices;
    ScreenshotCanvas canvas;
};

// Mouse input as the window system hands it to a widget.
void send(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons held)
{
    // A move is caused by no button, so its button is NoButton, while held tells which buttons are
    // down after the event: the left one for a press or a drag, none for a release or a hover.
    QMouseEvent event(type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event may live on the stack and a test can
    // check the outcome straight away.
    QApplication::sendEvent(&widget, &event);
}

// The same gesture as Shot::drag, but sent through the widget in widget coordinates, so the
// overlay decides what reaches the canvas. A single point is again a click.
void dragOn(QWidget& widget, const QVector<QPoint>& path)
{
    send(widget, QEvent::MouseButtonPress, path.first(), Qt::LeftButton);
    for (const QPoint& point : path.mid(1))
        send(widget, QEvent::MouseMove, point, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, path.last(), Qt::NoButton);
}

// Only the press is sent. Characters need their text as well as the key code; Escape and Return
// are sent without any.
void key(QWidget& widget, int key, const QString& text = QString())
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &event);
}

// The selected display's overlay at widgetSize, its picture scale times larger,
// with a canvas attached and a selection made.
struct Overlay {
    Overlay(QSize widgetSize, double scale, const QImage& picture)
    {
        SelectionOverlay::Setup setup;
        // scale only sizes the generated picture: 200 x 150 at 2.0 gives 400 x 300. A caller
        // passing a picture of its own decides the size through that picture.
        setup.picture = picture.isNull() ? noise(widgetSize * scale) : picture;
        setup.selectable = true;
        setup.toDisplay = [](const QRect& r) { return CRect { double(r.left()), double(r.top()), 0, 0 }; };
        overlay = std::make_unique<SelectionOverlay>(std::move(setup));
        // The widget has its final size before its picture scale is read for the canvas and before
        // the selection is set.
        overlay->setGeometry(QRect(QPoint(0, 0), widgetSize));
        canvas = std::make_unique<ScreenshotCanvas>(overlay->picture(), overlay->pictureScale());
        canvas->setPenSize(4);
        canvas->setColor(kRed);
        canvas->setFontFamily(kFont);
        // The overlay gets a plain pointer; the canvas stays owned by this struct.
        overlay->attachCanvas(canvas.get());
        overlay->setSelection(kSelection);
    }

    const QImage& drawing() const { return canvas->drawing().picture(); }

    static constexpr QRect kSelection { 20, 20, 120, 80 }; // x 20..139, y 20..99
    std::unique_ptr<SelectionOverlay> overlay;
    std::unique_ptr<ScreenshotCanvas> canvas;
};

} // namespace

// Checks the screenshot code at three levels: the mosaic functions on their own, the canvas driven
// directly through Shot, and the overlay driven by widget events through Overlay, followed by
// saving to files. Qt Test runs each slot by itself, and a slot ending in _data fills the table of
// the slot with the same name, which then runs once per row. Every test builds its own fixture, so
// none depends on what another left behind. Expected pictures come from a separate reference, from
// shapes rendered alone or from states recorded earlier in the same test.
class TestScreenshot : public QObject {
    Q_OBJECT

private slots:
    void mosaic_averagesEachGridBlockInsideTheArea_data();
    void mosaic_averagesEachGridBlockInsideTheArea();
    void mosaicBrush_touchesTheBlocksNearTheStroke_data();
    void mosaicBrush_touchesTheBlocksNearTheStroke();
    void blurBrush_mosaicsWholeBlocksAndUndoesExactly();
    void boxBlur_mosaicsTheLastBoxOnly();
    void history_mixesShapesAndMosaicsAndClearsInOneStep();
    void eraser_bringsBackThePictureWithItsMosaics();
    void sizes_growWithTheDisplayScale_data();
    void sizes_growWithTheDisplayScale();
    void calloutAndText_drawnAndKeptForSaving();
    void overlay_drawsInPicturePixelsInsideTheSelection();
    void overlay_showsTheDrawingInsideTheSelectionOnly();
    void overlay_escapeEndsTheTextBeforeTheCapture();
    void overlay_dragSelectsAsFarAsThePointerWent_data();
    void overlay_dragSelectsAsFarAsThePointerWent();
    void save_writesEachTypeAtTheImageSize_data();
    void save_writesEachTypeAtTheImageSize();
    void save_failures_data();
    void save_failures();
};

void TestScreenshot::mosaic_averagesEachGridBlockInsideTheArea_data()
{
    QTest::addColumn<int>("strength");
    // The expected block edge is 2 * strength + 2 with the strength held to 1..20: 1 gives 4, 10
    // gives 22, and 25 counts as 20 and gives 42.
    QTest::addColumn<int>("edge");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area");

    QTest::newRow("strength 1, on the grid") << 1 << 4 << QSize(64, 48) << QRect(0, 0, 40, 40);
    QTest::newRow("strength 10, off the grid") << 10 << 22 << QSize(64, 48) << QRect(5, 7, 50, 33);
    // Only x 30..63 and y 20..47 of this area lie in the picture. With blocks of 42 that leaves
    // four parts, split at x 42 and y 42.
    QTest::newRow("strength 20, past the picture's edge") << 20 << 42 << QSize(64, 48) << QRect(30, 20, 100, 100);
    QTest::newRow("strength 20, the whole picture") << 20 << 42 << QSize(100, 90) << QRect(0, 0, 100, 90);
    QTest::newRow("strength 0 is 1") << 0 << 4 << QSize(64, 48) << QRect(3, 3, 20, 20);
    QTest::newRow("strength 25 is 20") << 25 << 42 << QSize(64, 48) << QRect(3, 3, 50, 40);
    QTest::newRow("off the picture: nothing") << 5 << 12 << QSize(64, 48) << QRect(70, 0, 20, 20);
}

void TestScreenshot::mosaic_averagesEachGridBlockInsideTheArea()
{
    QFETCH(int, strength);
    QFETCH(int, edge);
    QFETCH(QSize, size);
    QFETCH(QRect, area);

    // The edge is checked first, since the reference picture below is computed with it.
    QCOMPARE(MosaicBlockPx(strength), edge);
    const QImage original = noise(size);
    QImage picture = original.copy();
    Mosaic(picture, area, strength);
    COMPARE_PICTURES(picture, mosaicByDefinition(original, area, edge));
    // On the same grid a second pass finds every block uniform already: areas meet without a seam.
    const QImage once = picture.copy();
    Mosaic(picture, area.adjusted(-edge / 2, 0, 0, edge / 2) & area, strength);
    Mosaic(picture, area, strength);
    // The mean of equal values is that value again, rounding included: 255 pixels of 100 give
    // (25500 + 127) / 255 = 100. So repeated passes must leave the picture as it was.
    COMPARE_PICTURES(picture, once);
}

void TestScreenshot::mosaicBrush_touchesTheBlocksNearTheStroke_data()
{
    QTest::addColumn<QLineF>("segment");
    QTest::addColumn<double>("width");
    QTest::addColumn<Rects>("blocks");

    // Turns a block's column and row into its pixels for an edge of 10. Negative indexes are
    // valid, as the function under test knows no picture to clip to: block(0, -1) starts at y -10.
    // The stroke reaches half its width to each side, so the diagonal of width 1 leaves out block
    // (1, 0), whose nearest pixel centre (10.5, 9.5) is 0.71 px away.
    const auto block = [](int column, int row) { return QRect(column * 10, row * 10, 10, 10); };
    // The reach is 1 px. Block 5 begins at x 50 with its first pixel centre 0.5 px past the end,
    // so it counts; the rows above and below are 5.5 px away.
    QTest::newRow("a thin stroke: its row of blocks") << QLineF(
        5, 5, 50, 5) << 2.0 << Rects { block(0, 0), block(1, 0), block(2, 0), block(3, 0), block(4, 0), block(5, 0) };
    // 6 px around: 5.5 px to the blocks beside it, 7.8 px to the corners of those before its start.
    QTest::newRow("a wide stroke: the blocks around it too")
        << QLineF(5, 5, 12, 5) << 12.0
        << Rects { block(0, -1), block(1, -1), block(-1, 0), block(0, 0), block(1, 0), block(0, 1), block(1, 1) };
    // Start and end coincide, so the segment has no length or direction, yet the block holding the
    // point must still be found.
    QTest::newRow("a click: its block") << QLineF(15, 15, 15, 15) << 1.0 << Rects { block(1, 1) };
    // The diagonal passes through the blocks' corners, more than half a pixel from the centres beside it.
    QTest::newRow("a diagonal: only the blocks it crosses")
        << QLineF(0, 0, 39, 39) << 1.0 << Rects { block(0, 0), block(1, 1), block(2, 2), block(3, 3) };
}

void TestScreenshot::mosaicBrush_touchesTheBlocksNearTheStroke()
{
    QFETCH(QLineF, segment);
    QFETCH(double, width);
    QFETCH(Rects, blocks);

    Rects touched = MosaicBlocksAlong(segment, width, 10);
    const auto byPlace = [](const QRect& a, const QRect& b) {
        return std::make_pair(a.top(), a.left()) < std::make_pair(b.top(), b.left());
    };
    // Both lists are sorted by row, then column, because the order in which blocks are returned
    // does not matter. A block returned twice would still fail the comparison.
    std::sort(touched.begin(), touched.end(), byPlace);
    std::sort(blocks.begin(), blocks.end(), byPlace);
    QCOMPARE(touched, blocks);
}

void TestScreenshot::blurBrush_mosaicsWholeBlocksAndUndoesExactly()
{
    // The first strength is 10 (blocks of 22) until the program says otherwise.
    Shot shot;
    // A thin pen keeps the stroke inside one row of blocks: it runs at y 30..31, well within y
    // 22..43.
    shot.canvas.setPenSize(2);
    shot.canvas.start(Canvas_Blur);
    QVERIFY(shot.canvas.draws());
    shot.drag({ { 30, 30 }, { 60, 31 }, { 100, 30 } });

    // Whole blocks of the grid from the picture's corner, however the stroke lies in them.
    QImage expected = shot.original.copy();
    // Columns 1 to 4 cover x 22..109, which holds the stroke from x 30 to 100; column 0 ends at x
    // 21 and column 5 starts at x 110.
    for (int column = 1; column <= 4; ++column)
        Mosaic(expected, QRect(column * 22, 22, 22, 22), 10);
    COMPARE_PICTURES(shot.canvas.picture(), expected);
    QVERIFY(shot.canvas.drawing().isEmpty()); // the picture itself changed, not the drawing

    shot.canvas.undo();
    COMPARE_PICTURES(shot.canvas.picture(), shot.original);
    shot.canvas.redo();
    COMPARE_PICTURES(shot.canvas.picture(), expected);
    // Each pair says whether undo and redo are possible. The stroke of three points gives a single
    // notice and a single step, then undo and redo give one each.
    QCOMPARE(shot.notices.undoRedo, (QList<UndoRedo> { { true, false }, { false, true }, { true, false } }));
}

void TestScreenshot::boxBlur_mosaicsTheLastBoxOnly()
{
    Shot shot;
    shot.canvas.setBlurStrength(3); // blocks of 8
    shot.canvas.start(Canvas_BoxBlur);
    // The box grows past where it ends: what it covered on the way comes back.
    shot.drag({ { 13, 7 }, { 120, 90 }, { 150, 130 }, { 70, 50 } });
    // A QRect made from two points includes both, so the pixel of the release belongs to the box:
    // x 13..70 and y 7..50, 58 x 44 pixels.
    const QRect box(QPoint(13, 7), QPoint(70, 50));
    COMPARE_PICTURES(shot.canvas.picture(), mosaicByDefinition(shot.original, box, 8));

    shot.canvas.undo();
    COMPARE_PICTURES(shot.canvas.picture(), shot.original);
    // A click is no box and no step.
    shot.canvas.redo();
    // Emptied after the redo, so that only a notice caused by the click could appear.
    shot.notices.undoRedo.clear();
    shot.drag({ { 100, 100 } });
    QVERIFY(shot.notices.undoRedo.isEmpty());
    COMPARE_PICTURES(shot.canvas.picture(), mosaicByDefinition(shot.original, box, 8));
}

void TestScreenshot::history_mixesShapesAndMosaicsAndClearsInOneStep()
{
    Shot shot;
    // states[i] is the canvas after i steps, with the untouched capture at 0. Four steps follow,
    // so the list ends with five entries.
    QVector<Shot::State> states { shot.state() };
    shot.canvas.start(Canvas_Rect);
    shot.drag({ { 20, 20 }, { 90, 70 } });
    states << shot.state();
    shot.canvas.setBlurStrength(2);
    shot.canvas.start(Canvas_BoxBlur);
    shot.drag({ { 50, 40 }, { 150, 120 } });
    states << shot.state();
    shot.canvas.setPenSize(6);
    shot.canvas.start(Canvas_Blur); // across the box's mosaic
    // The stroke overlaps the box on purpose: undoing it has to bring back the box's mosaic there,
    // not the captured pixels, which only works if steps are undone in reverse order.
    shot.drag({ { 10, 100 }, { 100, 104 }, { 190, 100 } });
    states << shot.state();
    shot.canvas.start(Canvas_Line);
    shot.drag({ { 0, 140 }, { 199, 10 } });
    states << shot.state();
    // Without this check a step that did nothing would let the undo and redo comparisons below
    // pass without proving anything.
    for (int step = 1; step < states.size(); ++step)
        QVERIFY2(states[step].picture != states[step - 1].picture || states[step].drawing != states[step - 1].drawing,
            qPrintable(QStringLiteral("step %1 changed nothing").arg(step)));

    // Compares both layers, since a shape changes the drawing and a mosaic the picture. A failed
    // comparison returns from the lambda only, so the test is marked as failed but goes on to its
    // next step.
    const auto check = [&](const Shot::State& expected) {
        COMPARE_PICTURES(shot.canvas.picture(), expected.picture);
        COMPARE_PICTURES(shot.canvas.drawing().picture(), expected.drawing);
    };
    // The last entry is the present state, so the first undo is compared with the one before it:
    // indexes 3, 2, 1, 0.
    for (int step = states.size() - 2; step >= 0; --step) {
        shot.canvas.undo();
        check(states[step]);
    }
    for (int step = 1; step < states.size(); ++step) {
        shot.canvas.redo();
        check(states[step]);
    }

    // Clearing takes shapes and mosaics back to the captured picture, as one step.
    shot.notices.undoRedo.clear();
    shot.canvas.clear();
    check(states.first());
    shot.canvas.undo();
    check(states.last());
    shot.canvas.redo();
    check(states.first());
    // Three actions but two notices, because a notice comes only when the pair changes. Before the
    // clear it was already { true, false } and the clear leaves it so; undo makes redo possible
    // and redo takes that away again.
    QCOMPARE(shot.notices.undoRedo, (QList<UndoRedo> { { true, true }, { true, false } }));
    // Undone past the clear, the steps before it still undo one by one.
    shot.canvas.undo();
    // The first undo takes back the clear, the second the line, which leaves the state before the
    // last entry.
    shot.canvas.undo();
    check(states[states.size() - 2]);
}

void TestScreenshot::eraser_bringsBackThePictureWithItsMosaics()
{
    Shot shot;
    shot.canvas.start(Canvas_Line);
    shot.drag({ { 10, 60 }, { 190, 60 } });
    shot.canvas.setBlurStrength(4);
    shot.canvas.start(Canvas_BoxBlur);
    shot.drag({ { 80, 40 }, { 130, 80 } });
    shot.canvas.setPenSize(10);
    shot.canvas.start(Canvas_Eraser);
    // The eraser crosses the line at x 100, inside the box. With a pen of 10 it removes only a few
    // pixels to each side, so the line at x 150 must remain.
    shot.drag({ { 100, 50 }, { 100, 70 } });

    const QPoint erased(100, 60);
    QVERIFY(!shot.inked(erased));
    QVERIFY(shot.inked({ 150, 60 }));
    // The area starts at the picture's corner, so coordinates in the composed image are those of
    // the picture. At the erased spot it must show the mosaic, neither the red line nor the
    // captured pixel.
    const QImage saved = shot.canvas.composed(QRect(0, 0, 200, 150));
    QCOMPARE(saved.pixel(erased), shot.canvas.picture().pixel(erased));
    QVERIFY(saved.pixel(erased) != shot.original.pixel(erased));
}

void TestScreenshot::sizes_growWithTheDisplayScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("rowInked"); // 3.5 px from the line's middle

    QTest::newRow("standard display: 4 px wide") << 1.0 << false;
    QTest::newRow("twice the pixels: 8 px wide") << 2.0 << true;
}

void TestScreenshot::sizes_growWithTheDisplayScale()
{
    QFETCH(double, scale);
    QFETCH(bool, rowInked);

    // The picture stays at 200 x 150 for both scales: the scale multiplies the pen size, not the
    // coordinates.
    Shot shot(scale);
    shot.canvas.start(Canvas_Line);
    shot.drag({ { 10, 50 }, { 190, 50 } });
    // The line's middle is y 50 and a pixel's centre lies half a pixel further down. Row 51 is 1.5
    // px away and inked at both scales, row 53 is 3.5 px away and needs the half width of 4, and
    // row 56 at 6.5 px is clear of both.
    QVERIFY(shot.inked({ 100, 51 }));
    QCOMPARE(shot.inked({ 100, 53 }), rowInked);
    QVERIFY(!shot.inked({ 100, 56 }));
}

void TestScreenshot::calloutAndText_drawnAndKeptForSaving()
{
    // What the program passes for a callout: the number's colour as the pen, the disc's as the background.
    Shot shot;
    shot.canvas.setPenSize(12);
    shot.canvas.setColor(kWhite);
    shot.canvas.setBackgroundColor(kRed);
    // The canvas counts up before it draws: set to 0, the first click places a 1 and reports 1.
    shot.canvas.setNumber(0);
    shot.canvas.start(Canvas_Number);
    const QPointF centre(50, 50);
    shot.drag({ centre });
    QCOMPARE(shot.notices.numbers, QList<int> { 1 });
    QCOMPARE(shot.canvas.drawing().picture(),
        pictureOf(QSize(200, 150), CalloutShape(centre, 1, 12, Qt::white, Qt::red, kFont)));

    // Composed: the picture cut to the area with the drawing in place over it.
    const QRect area(30, 30, 60, 40);
    const QImage composed = shot.canvas.composed(area);
    QCOMPARE(composed.size(), area.size());
    // Composed pixels count from the area's corner, so (60, 50) becomes (30, 20). It lies 10 px
    // right of the centre, in the disc but beside the digit; (85, 65) below is outside the disc
    // and shows the bare picture.
    QVERIFY(isRed(composed.pixel(QPoint(60, 50) - area.topLeft()))); // the disc
    QCOMPARE(composed.pixel(QPoint(85, 65) - area.topLeft()), shot.original.pixel(85, 65));

    // A text still typed is kept when the canvas finishes, as before saving.
    shot.canvas.undo();
    shot.canvas.setPenSize(16);
    shot.canvas.setColor(kRed);
    shot.canvas.start(Canvas_Text);
    shot.drag({ { 20, 30 } });
    QVERIFY(shot.canvas.typing());
    QVERIFY(shot.canvas.key(Qt::Key_H, QStringLiteral("H")));
    QVERIFY(shot.canvas.key(Qt::Key_I, QStringLiteral("i")));
    // finish() both ends the typing and keeps the text, so the drawing has to match a text shape
    // that was given "Hi" in one piece.
    shot.canvas.finish();
    QVERIFY(!shot.canvas.typing());
    TextShape text({ 20, 30 }, 16, Qt::red, kFont);
    text.type(QStringLiteral("Hi"));
    QCOMPARE(shot.canvas.drawing().picture(), pictureOf(QSize(200, 150), text));
}

void TestScreenshot::overlay_drawsInPicturePixelsInsideTheSelection()
{
    // A display scaled by two: the picture has twice the widget's pixels each way.
    Overlay view(QSize(200, 150), 2.0, QImage());
    SelectionOverlay& overlay = *view.overlay;
    QSignalSpy resized(&overlay, &SelectionOverlay::selectionResized);
    view.canvas->start(Canvas_Rect);

    // Widget points are doubled on their way to the canvas: (40, 40) becomes (80, 80) and (100,
    // 80) becomes (200, 160). The pen grows from 4 to 8 in the same way.
    dragOn(overlay, { { 40, 40 }, { 70, 60 }, { 100, 80 } });
    QVERIFY(isRed(view.drawing().pixel(80, 120))); // the box from (80,80) to (200,160), pen 8
    // This is the bottom side of the box; the next two points are its middle, which stays
    // unfilled, and a spot left of it.
    QVERIFY(isRed(view.drawing().pixel(140, 160)));
    QCOMPARE(qAlpha(view.drawing().pixel(140, 120)), 0);
    QCOMPARE(qAlpha(view.drawing().pixel(50, 120)), 0);
    QCOMPARE(overlay.selection(), Overlay::kSelection);

    // With a tool, a press outside the selection neither draws nor moves it.
    const QImage drawn = view.drawing().copy();
    dragOn(overlay, { { 5, 5 }, { 60, 60 } });
    dragOn(overlay, { { 141, 101 }, { 170, 120 } }); // the outer half of its corner handle
    QCOMPARE(view.drawing(), drawn);
    QCOMPARE(overlay.selection(), Overlay::kSelection);
    QCOMPARE(resized.count(), 0);
    // No button is held, so this is hovering: the cursor shows a cross where a press would draw
    // and an arrow outside the selection, where it would not.
    send(overlay, QEvent::MouseMove, { 60, 60 }, Qt::NoButton);
    QCOMPARE(overlay.cursor().shape(), Qt::CrossCursor);
    send(overlay, QEvent::MouseMove, { 5, 5 }, Qt::NoButton);
    QCOMPARE(overlay.cursor().shape(), Qt::ArrowCursor);

    // Without one, the handles resize the selection again and nothing is drawn.
    view.canvas->stop();
    dragOn(overlay, { { 141, 101 }, { 170, 120 } });
    QCOMPARE(view.drawing(), drawn);
    QVERIFY(resized.count() > 0);
    // The corner moves by as much as the pointer did and does not jump to it: (139, 99) plus (29,
    // 19) is (168, 118), though the pointer ended at (170, 120).
    QCOMPARE(overlay.selection().bottomRight(), QPoint(168, 118));
}

void TestScreenshot::overlay_showsTheDrawingInsideTheSelectionOnly()
{
    QImage grey(200, 150, QImage::Format_RGB32);
    // An even grey lets a pixel on the line's path be compared with one away from it; in a noise
    // picture they would differ anyway.
    grey.fill(QColor(128, 128, 128));
    Overlay view(QSize(200, 150), 1.0, grey);
    view.canvas->start(Canvas_Line);
    dragOn(*view.overlay, { { 60, 60 }, { 180, 60 } }); // leaves the selection at x 140

    // grab() paints the widget into a pixmap, so this is what a user would see, dimming included,
    // and not the canvas's own drawing.
    QImage shown = view.overlay->grab().toImage();
    QVERIFY(isRed(shown.pixel(100, 60)));
    QCOMPARE(shown.pixel(170, 60), shown.pixel(170, 30)); // dimmed grey, as beside the line
    QVERIFY(!isRed(shown.pixel(170, 60)));

    // The drawing stays where it is on the picture when the selection grows over it.
    view.overlay->setSelection(QRect(20, 20, 180, 80));
    shown = view.overlay->grab().toImage();
    QVERIFY(isRed(shown.pixel(170, 60)));
}

void TestScreenshot::overlay_escapeEndsTheTextBeforeTheCapture()
{
    Overlay view(QSize(200, 150), 1.0, QImage());
    QSignalSpy cancelled(view.overlay.get(), &SelectionOverlay::cancelled);
    view.canvas->start(Canvas_Text);
    dragOn(*view.overlay, { { 40, 40 } });
    QVERIFY(view.canvas->typing());
    key(*view.overlay, Qt::Key_H, QStringLiteral("H"));
    // While a text is open, Escape goes to the text and drops it. The overlay must not report a
    // cancelled capture, and nothing may stay on the drawing.
    key(*view.overlay, Qt::Key_Escape);
    QVERIFY(!view.canvas->typing());
    QCOMPARE(cancelled.count(), 0);
    QVERIFY(view.canvas->drawing().isEmpty());

    dragOn(*view.overlay, { { 40, 40 } });
    key(*view.overlay, Qt::Key_H, QStringLiteral("H"));
    // Return ends the text and keeps it. With no text open any more, the next Escape reaches the
    // overlay and cancels the capture.
    key(*view.overlay, Qt::Key_Return);
    QVERIFY(!view.canvas->drawing().isEmpty());
    key(*view.overlay, Qt::Key_Escape);
    QCOMPARE(cancelled.count(), 1);
}

void TestScreenshot::overlay_dragSelectsAsFarAsThePointerWent_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("selected");
    // The size is the distance the pointer travelled, not the count of pixels from first to last:
    // 180 - 20 = 160 wide and 130 - 10 = 120 high.
    QTest::newRow("down and right") << QPoint(20, 10) << QPoint(180, 130) << QRect(20, 10, 160, 120);
    QTest::newRow("up and left") << QPoint(180, 130) << QPoint(20, 10) << QRect(20, 10, 160, 120);
    QTest::newRow("odd sides") << QPoint(21, 11) << QPoint(182, 132) << QRect(21, 11, 161, 121);
    // The far corner is held to the 200 x 150 widget, which leaves 200 - 150 = 50 and 150 - 100 =
    // 50.
    QTest::newRow("past the edge") << QPoint(150, 100) << QPoint(250, 190) << QRect(150, 100, 50, 50);
}

void TestScreenshot::overlay_dragSelectsAsFarAsThePointerWent()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, selected);
    // Built by hand because the Overlay fixture already sets a selection, and here the drag has to
    // make the first one.
    SelectionOverlay::Setup setup;
    setup.picture = noise(QSize(200, 150));
    setup.selectable = true;
    setup.toDisplay = [](const QRect& r) { return CRect { double(r.left()), double(r.top()), 0, 0 }; };
    SelectionOverlay overlay(std::move(setup));
    overlay.setGeometry(0, 0, 200, 150);
    QSignalSpy completed(&overlay, &SelectionOverlay::selectionCompleted);
    // The midpoint gives the drag a real move between press and release; the selection must be
    // completed once, not on each move.
    dragOn(overlay, { from, (from + to) / 2, to });
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.first().first().toRect(), selected);
}

void TestScreenshot::save_writesEachTypeAtTheImageSize_data()
{
    QTest::addColumn<int>("imageType");
    // The first bytes of the file prove its format. "GIF8" is shared by both GIF versions, and
    // "II*" marks a little-endian TIFF.
    QTest::addColumn<QByteArray>("magic");

    QTest::newRow("PNG") << int(ImageFile_PNG) << QByteArray("\x89PNG");
    QTest::newRow("JPEG") << int(ImageFile_JPG) << QByteArray("\xff\xd8\xff");
    QTest::newRow("BMP") << int(ImageFile_BMP) << QByteArray("BM");
    QTest::newRow("GIF") << int(ImageFile_GIF) << QByteArray("GIF8");
    QTest::newRow("TIFF") << int(ImageFile_TIFF) << QByteArray("II*");
    QTest::newRow("the second JPEG") << int(ImageFile_JPG2) << QByteArray("\xff\xd8\xff");
}

void TestScreenshot::save_writesEachTypeAtTheImageSize()
{
    QFETCH(int, imageType);
    QFETCH(QByteArray, magic);

    // An odd size, red on the left, blue on the right.
    QImage image(63, 47, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so painting is over before the
    // image is saved. Red fills x 0..29 and blue the rest.
    QPainter(&image).fillRect(0, 0, 30, 47, Qt::red);
    QTemporaryDir folder;
    // The name has no extension, so the format can only come from imageType.
    const QString path = folder.filePath(QStringLiteral("shot"));
    QCOMPARE(screencast::SaveScreenshot(image, imageType, path), 0);

    // Declared after folder, so the file is closed before the temporary folder is removed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(magic.size()), magic);
    const QImage decoded = lastPicture(path);
    QCOMPARE(decoded.size(), image.size());
    // JPEG loses detail and GIF is limited to a palette, so each channel may be off by up to 39.
    const auto near = [](QRgb actual, QRgb expected) {
        return qAbs(qRed(actual) - qRed(expected)) < 40 && qAbs(qGreen(actual) - qGreen(expected)) < 40
            && qAbs(qBlue(actual) - qBlue(expected)) < 40;
    };
    // Both samples lie 20 px from the colour border at x 30, where JPEG could blend the two sides.
    QVERIFY(near(decoded.pixel(10, 20), qRgb(255, 0, 0)));
    QVERIFY(near(decoded.pixel(50, 20), qRgb(0, 0, 255)));
}

void TestScreenshot::save_failures_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("imageType");
    QTest::addColumn<QString>("path"); // %1: a folder with a regular file "file" in it
    QTest::addColumn<int>("result");

    // Each row breaks one thing and keeps the others valid, so the result code can only come from
    // that fault.
    QTest::newRow("nothing selected") << false << 0 << "%1/a.png" << int(screencast::ScreenshotSave_NothingSelected);
    QTest::newRow("type 6") << true << 6 << "%1/a.png" << int(screencast::ScreenshotSave_UnknownType);
    QTest::newRow("type -1") << true << -1 << "%1/a.png" << int(screencast::ScreenshotSave_UnknownType);
    QTest::newRow("under a regular file") << true << 0 << "%1/file/a.png" << int(screencast::ScreenshotSave_NotWritten);
    QTest::newRow("no such folder") << true << 2 << "%1/none/a.bmp" << int(screencast::ScreenshotSave_NotWritten);
    // On Linux /dev/full can be opened, but writes to it fail as on a full disk. The error
    // therefore shows up only while writing, not on opening.
    QTest::newRow("a full disk") << true << 0 << "/dev/full" << int(screencast::ScreenshotSave_NotWritten);
}

void TestScreenshot::save_failures()
{
    QFETCH(bool, selected);
    QFETCH(int, imageType);
    QFETCH(QString, path);
    QFETCH(int, result);

    QTemporaryDir folder;
    QFile regular(folder.filePath(QStringLiteral("file")));
    // Opening for writing creates the empty file that one row uses as if it were a folder.
    QVERIFY(regular.open(QIODevice::WriteOnly));
    regular.close();
    // A null image stands for a screenshot with nothing selected.
    const QImage image = selected ? noise(QSize(40, 30)) : QImage();
    // Only paths holding the placeholder go through arg(), which warns when there is none to
    // replace; "/dev/full" is used as it is.
    const QString target = path.contains(QLatin1String("%1")) ? path.arg(folder.path()) : path;
    QCOMPARE(screencast::SaveScreenshot(image, imageType, target), result);
}

// QTEST_MAIN supplies the application object that the widgets, fonts and sendEvent need. The moc
// output is included below because the Q_OBJECT class is defined in this source file, not in a
// header.
QTEST_MAIN(TestScreenshot)
#include "tst_screencast_screenshot.moc"
