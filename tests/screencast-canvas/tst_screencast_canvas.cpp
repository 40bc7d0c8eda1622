// The recording's drawing canvas without an X server: what each tool draws,
// the undo model and what the program hears of it, callout numbers and text entry.

#include "canvas/CalloutShape.h"
#include "canvas/CanvasOverlay.h"
#include "canvas/ScreenCanvas.h"
#include "canvas/TextShape.h"
#include "support/CanvasPictures.h"

#include <QtTest>

using screencast::CalloutShape;
using screencast::CanvasOverlay;
using screencast::ScreenCanvas;
using screencast::TextShape;

namespace {

using Points = QVector<QPoint>;

// It starts at the origin, so a point has the same coordinates on the screen, in the overlay and
// in the picture. Every point the tests read has to lie inside these 200 by 150 pixels, as
// QImage::pixel() needs a valid position.
const QRect kArea(0, 0, 200, 150);
// Alpha comes first in MakeColorRef, then red, green and blue.
const ColorRef kRed = MakeColorRef(255, 255, 0, 0);
const ColorRef kWhite = MakeColorRef(255, 255, 255, 255);

// A canvas with the values the program passes for a tool, its notices taken
// from the start on (without the one it gets on being handed over).
struct Canvas {
    // The tool is started last, when pen, colours and font are already set. The pen size keeps its
    // meaning per tool: a line's width, a callout disc's radius, the eraser's width or the text
    // size.
    explicit Canvas(int shape, double penSize = 4)
    {
        canvas.setCallback(&notices);
        // setCallback() reports the current state at once. Dropping that notice lets the expected
        // lists in the tests begin with the first real step.
        notices.undoRedo.clear();
        canvas.setPenSize(penSize);
        canvas.setColor(kRed);
        canvas.setBackgroundColor(MakeColorRef(0x64, 255, 0, 0));
        canvas.setFontFamily(QStringLiteral("DejaVu Sans"));
        canvas.start(shape);
    }

    CanvasOverlay& overlay() { return canvas.overlay(); }
    const QImage& picture() const { return canvas.drawing().picture(); }
    // Even the faintest antialiased pixel counts as ink, which makes the checks for clear points
    // strict.
    bool inked(const QPoint& point) const { return qAlpha(picture().pixel(point)) > 0; }

    // The path needs at least one point, since its first and last are read without a check. A
    // single point gives a press and a release in the same place with no move between them.
    void drag(const Points& path)
    {
        QTest::mousePress(&overlay(), Qt::LeftButton, Qt::NoModifier, path.first());
        for (const QPoint& point : path.mid(1)) {
            // A move changes no button, hence NoButton, but the left one must be reported as held
            // for this to be a drag. sendEvent() returns only after the overlay has handled the
            // event.
            QMouseEvent move(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&overlay(), &move);
        }
        QTest::mouseRelease(&overlay(), Qt::LeftButton, Qt::NoModifier, path.last());
    }
    void click(const QPoint& point) { drag({ point }); }

    // Declared before the canvas, so it is built first and destroyed last: the canvas keeps a
    // pointer to it.
    CanvasNotices notices;
    ScreenCanvas canvas { kArea };
};

// What a shape alone looks like on a transparent picture of the canvas's size.
template <class Shape> QImage pictureOf(const Shape& shape)
{
    // The two arguments select the overload from the support header, so this does not call itself.
    return pictureOf(kArea.size(), shape);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table, and the test of
// the same name then runs once per row. Each run builds its own Canvas, so no drawing or undo step
// carries over.
class TestCanvas : public QObject {
    Q_OBJECT

private slots:
    void shapes_paintWhereDrawn_data();
    void shapes_paintWhereDrawn();
    void undoRedoClear_areStepsTheProgramHears();
    void callout_showsTheNumberAfterTheProgramsCount();
    void eraser_clearsWhatItCrossesUndoably();
    void text_typedKeptOrDropped_data();
    void text_typedKeptOrDropped();
    void overlay_drawsOnlyWhileAToolDraws_data();
    void overlay_drawsOnlyWhileAToolDraws();
    void overlay_isShapedToTheDrawing();
};

// Each row must stream its values in the order and with the exact types of the columns.
void TestCanvas::shapes_paintWhereDrawn_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<Points>("path");
    QTest::addColumn<Points>("inked"); // in the pen colour
    QTest::addColumn<Points>("clear");
    QTest::addColumn<bool>("kept");

    // The middle point is only passed through. A shape set by its two ends must ignore it: the
    // line from (20,20) to (80,60) is at (50,40) halfway, so that point is red while (50,50) stays
    // clear.
    const Points box { { 20, 20 }, { 50, 50 }, { 80, 60 } };
    QTest::newRow("rectangle: an outline")
        << int(Canvas_Rect) << box << Points { { 20, 40 }, { 50, 20 }, { 80, 40 }, { 50, 60 }, { 20, 20 } }
        << Points { { 50, 40 }, { 10, 10 }, { 90, 70 } } << true;
    // The ellipse touches the box at the middle of each side and leaves the corners free, so
    // (21,21) and (79,59) tell it from a rectangle. The clear centre shows that the background
    // colour is not used as a fill.
    QTest::newRow("ellipse: inside the box")
        << int(Canvas_Ellipse) << box << Points { { 20, 40 }, { 50, 20 }, { 80, 40 }, { 50, 60 } }
        << Points { { 50, 40 }, { 21, 21 }, { 79, 59 } } << true;
    QTest::newRow("line") << int(Canvas_Line) << box << Points { { 20, 20 }, { 50, 40 }, { 80, 60 } }
                          << Points { { 20, 60 }, { 80, 20 }, { 50, 50 } } << true;
    // Pen 4: the shaft is 4 wide, the head 22 long and 15 wide at its base.
    QTest::newRow("arrow: a filled head at the end") << int(Canvas_Arrow) << Points { { 20, 40 }, { 120, 40 } }
                                                     << Points { { 30, 40 }, { 114, 40 }, { 102, 44 }, { 102, 36 } }
                                                     << Points { { 30, 45 }, { 125, 40 }, { 105, 49 } } << true;
    // Here the middle point does count. (35,35) and (65,35) lie halfway along the two strokes,
    // while (50,20) would be inked if only the ends were joined.
    QTest::newRow("brush: along the pointer")
        << int(Canvas_Brush) << Points { { 20, 20 }, { 50, 50 }, { 80, 20 } }
        << Points { { 35, 35 }, { 50, 50 }, { 65, 35 } } << Points { { 50, 20 }, { 50, 60 } } << true;
    // A pen 4 wide reaches about 2 pixels from the click, so (64,64) is outside the dot.
    QTest::newRow("brush: a click is a dot")
        << int(Canvas_Brush) << Points { { 60, 60 } } << Points { { 60, 60 } } << Points { { 64, 64 } } << true;
    // A box without any extent is dropped on release: no ink, no undo step and so no notice.
    QTest::newRow("rectangle: a click is nothing")
        << int(Canvas_Rect) << Points { { 60, 60 } } << Points {} << Points { { 60, 60 } } << false;
}

void TestCanvas::shapes_paintWhereDrawn()
{
    QFETCH(int, shape);
    QFETCH(Points, path);
    QFETCH(Points, inked);
    QFETCH(Points, clear);
    QFETCH(bool, kept);

    Canvas canvas(shape);
    canvas.drag(path);
    for (const QPoint& point : inked)
        QVERIFY2(isRed(canvas.picture().pixel(point)),
            qPrintable(QStringLiteral("(%1,%2) is not red: %3")
                           .arg(point.x())
                           .arg(point.y())
                           .arg(canvas.picture().pixel(point), 8, 16)));
    for (const QPoint& point : clear)
        QVERIFY2(!canvas.inked(point), qPrintable(QStringLiteral("(%1,%2) is drawn").arg(point.x()).arg(point.y())));
    // A kept shape gives exactly one notice, undo possible and redo not. The outer brackets stop
    // the preprocessor from splitting the braced list at its commas.
    QCOMPARE(canvas.notices.undoRedo, (kept ? QList<UndoRedo> { { true, false } } : QList<UndoRedo>()));
}

void TestCanvas::undoRedoClear_areStepsTheProgramHears()
{
    Canvas canvas(Canvas_Rect);
    const QPoint first(20, 20); // on the first box's edge
    const QPoint second(120, 100); // on the second's
    canvas.drag({ { 20, 20 }, { 60, 60 } });
    canvas.drag({ { 100, 80 }, { 120, 100 } });
    // Two boxes but one notice: the program hears only of a change in the pair, and after the
    // second box it is still undo yes, redo no.
    QCOMPARE(canvas.notices.undoRedo, (QList<UndoRedo> { { true, false } }));

    canvas.canvas.undo();
    QVERIFY(canvas.inked(first));
    QVERIFY(!canvas.inked(second));
    canvas.canvas.undo();
    QVERIFY(!canvas.inked(first));
    canvas.canvas.undo(); // nothing left to undo
    canvas.canvas.redo();
    QVERIFY(canvas.inked(first));
    QVERIFY(!canvas.inked(second));
    // After the boxes' own notice, the first undo gives {true, true} and the second {false, true}.
    // The third changes nothing and is silent, and the redo gives {true, true} again.
    QCOMPARE(canvas.notices.undoRedo,
        (QList<UndoRedo> { { true, false }, { true, true }, { false, true }, { true, true } }));

    // A new shape ends what could be redone.
    canvas.notices.undoRedo.clear();
    canvas.drag({ { 140, 20 }, { 180, 60 } });
    QCOMPARE(canvas.notices.undoRedo, (QList<UndoRedo> { { true, false } }));
    // The second box had been undone before the new shape was drawn, and must not come back with
    // it.
    QVERIFY(!canvas.inked(second));

    // Clearing is one step of its own, so a single undo brings back both shapes and a redo removes
    // them together.
    canvas.canvas.clear();
    QVERIFY(!canvas.inked(first));
    QVERIFY(!canvas.inked({ 140, 20 }));
    canvas.canvas.undo();
    QVERIFY(canvas.inked(first));
    QVERIFY(canvas.inked({ 140, 20 }));
    canvas.canvas.redo();
    QVERIFY(!canvas.inked(first));
    // The new shape gave {true, false}. Clearing left that pair as it was and so added no notice;
    // the undo and the redo account for the other two.
    QCOMPARE(canvas.notices.undoRedo, (QList<UndoRedo> { { true, false }, { true, true }, { true, false } }));

    // Clearing nothing is no step.
    canvas.notices.undoRedo.clear();
    canvas.canvas.clear();
    // This undo must take back the earlier clear. If clearing the empty picture had counted as a
    // step, only that step would be undone and the first box would still be missing.
    canvas.canvas.undo();
    QVERIFY(canvas.inked(first));
    QCOMPARE(canvas.notices.undoRedo, (QList<UndoRedo> { { true, true } }));

    // A callback handed over hears at once where things stand.
    CanvasNotices later;
    canvas.canvas.setCallback(&later);
    QCOMPARE(later.undoRedo, (QList<UndoRedo> { { true, true } }));
}

// The number handed over is the count so far, so the next callout shows one more: 0 gives 1, and 7
// gives 8.
void TestCanvas::callout_showsTheNumberAfterTheProgramsCount()
{
    // What the program passes for a callout: pen = the number's colour, fill = the disc's.
    Canvas canvas(Canvas_None, 12);
    canvas.canvas.setColor(kWhite);
    canvas.canvas.setBackgroundColor(kRed);
    canvas.canvas.setNumber(0); // the palette shows 1
    canvas.canvas.start(Canvas_Number);
    const QPoint centre(50, 50);
    canvas.click(centre);
    QCOMPARE(canvas.notices.numbers, QList<int> { 1 });
    // Draws the expected callout alone with the same centre, size, colours and font, so that whole
    // pictures can be compared. The font must match the one set in Canvas.
    const auto callout = [&](int number) {
        return pictureOf(CalloutShape(centre, number, 12, Qt::white, Qt::red, QStringLiteral("DejaVu Sans")));
    };
    QCOMPARE(canvas.picture(), callout(1));
    // Guards the comparison above: it would prove nothing if every number looked the same.
    QVERIFY(callout(1) != callout(2));
    // The radius is 12, so 10 pixels to the right of the centre is still disc and 14 is outside.
    QVERIFY(isRed(canvas.picture().pixel(centre + QPoint(10, 0)))); // the disc, 24 across
    QVERIFY(!canvas.inked(centre + QPoint(14, 0)));

    canvas.click({ 150, 50 });
    // Each callout placed reports its own number, and the next one counts on without another
    // setNumber().
    QCOMPARE(canvas.notices.numbers, (QList<int> { 1, 2 }));
    // The user set the palette to 8: the program hands over 7.
    canvas.canvas.setNumber(7);
    canvas.canvas.start(Canvas_Number);
    canvas.click({ 100, 100 });
    QCOMPARE(canvas.notices.numbers, (QList<int> { 1, 2, 8 }));
    // Three callouts, but the pair changed only with the first.
    QCOMPARE(canvas.notices.undoRedo, (QList<UndoRedo> { { true, false } }));
}

void TestCanvas::eraser_clearsWhatItCrossesUndoably()
{
    // The size of 8 holds for the eraser and for the line drawn later. Erasing along x = 100
    // clears about 96 to 104, so 97 is gone while 90 and 110 keep their ink.
    Canvas canvas(Canvas_Eraser, 8);
    canvas.drag({ { 100, 20 }, { 100, 120 } });
    QCOMPARE(canvas.notices.undoRedo, QList<UndoRedo> {}); // nothing to erase: no step

    canvas.canvas.start(Canvas_Line);
    canvas.drag({ { 20, 70 }, { 180, 70 } });
    canvas.canvas.start(Canvas_Eraser);
    canvas.drag({ { 100, 20 }, { 100, 120 } });
    QVERIFY(!canvas.inked({ 100, 70 }));
    QVERIFY(!canvas.inked({ 97, 70 }));
    QVERIFY(isRed(canvas.picture().pixel(90, 70)));
    QVERIFY(isRed(canvas.picture().pixel(110, 70)));

    canvas.canvas.undo();
    QVERIFY(isRed(canvas.picture().pixel(100, 70)));
    // The line gives the first notice. Erasing is a step too but leaves the pair unchanged, so the
    // second notice comes from the undo.
    QCOMPARE(canvas.notices.undoRedo, (QList<UndoRedo> { { true, false }, { true, true } }));
}

// The ways in which a text being typed can come to an end.
enum class TextEnd { Enter, Escape, ClickElsewhere, Stop, OtherTool, Undo };
// Lets the enum travel through a test table, which stores its values by meta type. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(TextEnd)

void TestCanvas::text_typedKeptOrDropped_data()
{
    QTest::addColumn<QString>("typed"); // "\b" is Backspace
    QTest::addColumn<TextEnd>("end");
    QTest::addColumn<QString>("kept"); // empty: nothing

    QTest::newRow("Enter keeps") << "Hi" << TextEnd::Enter << "Hi";
    QTest::newRow("Backspace takes the last character") << "abc\b" << TextEnd::Enter << "ab";
    QTest::newRow("Backspace on nothing") << "\ba" << TextEnd::Enter << "a";
    QTest::newRow("Escape drops") << "Hi" << TextEnd::Escape << "";
    QTest::newRow("empty text is nothing") << "" << TextEnd::Enter << "";
    QTest::newRow("a click elsewhere keeps") << "Hi" << TextEnd::ClickElsewhere << "Hi";
    QTest::newRow("stop keeps") << "Hi" << TextEnd::Stop << "Hi";
    QTest::newRow("another tool keeps") << "Hi" << TextEnd::OtherTool << "Hi";
    QTest::newRow("undo keeps, then takes it back") << "Hi" << TextEnd::Undo << "";
}

// A click opens the entry, the keys fill it and one of the endings closes it. The result must
// equal the kept text drawn alone, so a caret left behind would fail the test too.
void TestCanvas::text_typedKeptOrDropped()
{
    QFETCH(QString, typed);
    QFETCH(TextEnd, end);
    QFETCH(QString, kept);

    Canvas canvas(Canvas_Text, 16);
    const QPoint topLeft(20, 30);
    canvas.click(topLeft);
    // Characters go one at a time because Backspace has to arrive as a key press of its own, not
    // as text.
    for (const QChar c : typed) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(&canvas.overlay(), Qt::Key_Backspace);
        else
            QTest::keyClicks(&canvas.overlay(), QString(c));
    }
    QVERIFY(canvas.picture() != pictureOf(TextShape(topLeft, 16, Qt::red, QString()))); // the caret at least
    QCOMPARE(canvas.notices.undoRedo, QList<UndoRedo> {}); // no step while typing

    switch (end) {
    case TextEnd::Enter:
        QTest::keyClick(&canvas.overlay(), Qt::Key_Return);
        break;
    case TextEnd::Escape:
        QTest::keyClick(&canvas.overlay(), Qt::Key_Escape);
        break;
    case TextEnd::ClickElsewhere:
        canvas.click({ 150, 120 });
        break;
    // Nothing to do here, as the stop() after the switch is the ending under test.
    case TextEnd::Stop:
        break;
    case TextEnd::OtherTool:
        canvas.canvas.start(Canvas_Rect);
        break;
    case TextEnd::Undo:
        canvas.canvas.undo();
        break;
    }
    // Stopping ends a new text begun elsewhere, which is empty and adds nothing.
    canvas.canvas.stop();
    TextShape expected(topLeft, 16, Qt::red, QStringLiteral("DejaVu Sans"));
    expected.type(kept);
    QCOMPARE(canvas.picture(), pictureOf(expected));
    // Undo is the odd case: it first keeps the text as a step and then takes it back. The program
    // hears of that, though nothing is kept and nothing is left to undo.
    const bool stepped = !kept.isEmpty() || end == TextEnd::Undo;
    QCOMPARE(canvas.canvas.drawing().canUndo(), !kept.isEmpty());
    QCOMPARE(canvas.notices.undoRedo.isEmpty(), !stepped);
}

void TestCanvas::overlay_drawsOnlyWhileAToolDraws_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("draws");

    QTest::newRow("rectangle") << int(Canvas_Rect) << false << true;
    QTest::newRow("rectangle, stopped") << int(Canvas_Rect) << true << false;
    QTest::newRow("no tool") << int(Canvas_None) << false << false;
    // The control bar offers no blur while recording.
    QTest::newRow("blur") << int(Canvas_Blur) << false << false;
    QTest::newRow("box blur") << int(Canvas_BoxBlur) << false << false;
}

// Three signs have to agree: whether the overlay takes input, whether a drag leaves ink and
// whether it leaves an undo step.
void TestCanvas::overlay_drawsOnlyWhileAToolDraws()
{
    QFETCH(int, shape);
    QFETCH(bool, stopped);
    QFETCH(bool, draws);

    Canvas canvas(shape);
    if (stopped)
        canvas.canvas.stop();
    QCOMPARE(canvas.overlay().takesInput(), draws);
    // These events go straight to the widget, past the window system, so they arrive even when it
    // takes no input. The canvas itself has to ignore them.
    canvas.drag({ { 20, 20 }, { 80, 60 } });
    QCOMPARE(canvas.inked({ 20, 20 }), draws);
    QCOMPARE(canvas.canvas.drawing().canUndo(), draws);
}

void TestCanvas::overlay_isShapedToTheDrawing()
{
    // No compositing manager here: the window shows exactly the drawn pixels.
    Canvas canvas(Canvas_Rect);
    QVERIFY(canvas.overlay().shownRegion().isEmpty());
    canvas.drag({ { 20, 20 }, { 80, 60 } });
    // (20,40) is on the left edge and (50,60) on the bottom one. (50,40) is in the hollow middle,
    // which must not belong to the window's shape.
    const QRegion shown = canvas.overlay().shownRegion();
    QVERIFY(shown.contains(QPoint(20, 40)));
    QVERIFY(shown.contains(QPoint(50, 60)));
    QVERIFY(!shown.contains(QPoint(50, 40)));
    QVERIFY(!shown.contains(QPoint(10, 10)));
    canvas.canvas.undo();
    // The shape has to shrink on an undo as well as grow on a drawing.
    QVERIFY(canvas.overlay().shownRegion().isEmpty());
}

QTEST_MAIN(TestCanvas)
#include "tst_screencast_canvas.moc"
