/*
 * Drives the colour palette popup, and the frame whose button opens it, much as a user would, and
 * checks what they show, what they emit and where they are placed; further cases stretch a picture
 * cut in nine. A popup takes its buttons from the palette file when it is built, so a case calls
 * usePalette first and constructs the popup or frame afterwards. The palette file and the modal
 * answerer are process-wide, so both are reset after each run of a case. Buttons are found by
 * object name and told apart by their "color" property, which makes those names part of what the
 * cases rely on.
 */
#include "RyModalAnswerer.h"
#include "RyResourceMgr.h"
#include "RySettings.h"
#include "TestFiles.h"
#include "foundation/Utils.h"
#include "watermark/NinePatch.h"
#include "watermark/PicClrFrm.h"
#include "watermark/PickClrDlg.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
// The palette of most cases: two rows of three cells, the last one the "more" button's.
const QByteArray kSmallPalette
    = R"({"row": 2, "col": 3, "clrTab": [["#FF0000", "#00ff00", "#0000ff"], ["#ffffff", "#000000"]]})";

// "row,col:name" of every swatch and "row,col:more" of the "more" button, in grid order.
QStringList gridCells(const PickClrDlg* popup)
{
    // The layout has to exist even when the palette gives no button: such rows expect a count of 0
    // and so an empty list.
    const auto* grid = popup->findChild<QGridLayout*>(QStringLiteral("gridLayout"));
    QStringList cells;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, col = 0, rowSpan = 0, colSpan = 0;
        // Items come in the order they were added, so the cell has to be asked for; the expected
        // lists thereby fix the order of adding too, row by row with "more" last.
        grid->getItemPosition(i, &row, &col, &rowSpan, &colSpan);
        const QWidget* button = grid->itemAt(i)->widget();
        // The property is reported as text, not as a colour, so the spelling in the file shows:
        // "#FF0000" stays in capitals.
        const QString what = button->objectName() == QLatin1String("btnMore") ? QStringLiteral("more")
                                                                              : button->property("color").toString();
        cells << QStringLiteral("%1,%2:%3").arg(row).arg(col).arg(what);
    }
    return cells;
}

QList<QToolButton*> swatches(const PickClrDlg* popup)
{
    return popup->findChildren<QToolButton*>(QStringLiteral("btnColor"));
}

// The text must match exactly, so colour has to be spelled as in the palette file: "#0000ff" is
// found, "#0000FF" is not. Without a match the result is nullptr.
QToolButton* swatchOf(const PickClrDlg* popup, const QString& colour)
{
    for (QToolButton* swatch : swatches(popup)) {
        if (swatch->property("color").toString() == colour)
            return swatch;
    }
    return nullptr;
}

// Gives a list and not a single colour, so that a mark left behind on an earlier swatch shows up
// as a second entry.
QStringList checkedColours(const PickClrDlg* popup)
{
    QStringList colours;
    for (const QToolButton* swatch : swatches(popup)) {
        if (swatch->isChecked())
            colours << swatch->property("color").toString();
    }
    return colours;
}

// Delivers the event at once, past the window system, so its effect can be checked on the next
// line. The local position is worked out from where the widget stands at that moment, which
// matters once a drag has moved it. buttons is the state after the event: left while held down,
// none from the release on.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, widget->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A picture in nine colours, one per slice of 20-pixel corners, with a dot near each outer corner.
QPixmap ninePatchFixture()
{
    // Indexed by row, then column: red, blue, dark red and dark blue are the corners, magenta the
    // centre. As no colour occurs twice, a slice drawn in the wrong place is noticed.
    const QColor colours[3][3] = {
        { Qt::red, Qt::green, Qt::blue },
        { Qt::cyan, Qt::magenta, Qt::yellow },
        { Qt::darkRed, Qt::darkGreen, Qt::darkBlue },
    };
    const int bounds[] = { 0, 20, 40, 60 };
    QPixmap pixmap(60, 60);
    QPainter painter(&pixmap);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // A QRect made from two points includes the second one, hence the - 1: the centre
            // spans (20, 20) to (39, 39).
            painter.fillRect(QRect(QPoint(bounds[col], bounds[row]), QPoint(bounds[col + 1] - 1, bounds[row + 1] - 1)),
                colours[row][col]);
        }
    }
    // A corner of one colour looks the same when scaled; the dot would move or spread. Each dot
    // lies 5 pixels in from the outer edges, 54 being 59 - 5.
    for (const QPoint& dot : { QPoint(5, 5), QPoint(54, 5), QPoint(5, 54), QPoint(54, 54) })
        painter.fillRect(QRect(dot, QSize(1, 1)), Qt::white);
    return pixmap;
}
} // namespace

// QtTest calls initTestCase once, then runs each case once per row of its _data partner, with
// cleanup after every row.
class TstColourPalette : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void paletteFile_data();
    void paletteFile();
    void failedReadIsRetried_data();
    void failedReadIsRetried();
    void setClrMarksTheSwatch_data();
    void setClrMarksTheSwatch();
    void swatchClickPicksTheColour();
    void moreColours_data();
    void moreColours();
    void closingOnlyHides();
    void placement_data();
    void placement();
    void skinGivesTheBackground();
    void ninePatch_data();
    void ninePatch();
    void ninePatchWithoutPicture_data();
    void ninePatchWithoutPicture();
    void draggingMovesThePopup();

private:
    // Points the popups at a palette file with this content; a null content leaves no file.
    void usePalette(const QByteArray& content);

    // Holds the settings and the palette file; both are deleted with the test object.
    QTemporaryDir m_work;
};

void TstColourPalette::initTestCase()
{
    // Has to come before the skin is chosen, as the skin's files are under the resource path
    // :/skins.
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_work.isValid());
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    QVERIFY(RyResourceMgr::setCurrentSkin(QStringLiteral("default")));
}

void TstColourPalette::cleanup()
{
    // moreColours installs an answerer that refers to a local list. Clearing it here keeps it from
    // being called once that list is gone, even if a failed check left the case early.
    RyModalAnswerer::clearAnswerer();
    PickClrDlg::setPaletteFile(QString());
}

void TstColourPalette::usePalette(const QByteArray& content)
{
    const QString path = m_work.filePath(QStringLiteral("clrsTab.json"));
    // The cases share this path, so the file of an earlier row has to go first, or a row that
    // wants no file would find it.
    QFile::remove(path);
    // isNull and not isEmpty: QByteArray() asks for no file, while an empty array that is not null
    // would be written as an empty file.
    if (!content.isNull())
        testfiles::writeFile(path, content);
    // Comes last, when the file is in its final state. A palette that was read is kept, so
    // rewriting the file alone would not bring in new colours.
    PickClrDlg::setPaletteFile(path);
}

// Each row pairs a file's content with the buttons expected from it. "row" and "col" set the size
// of the grid and the table is cut to fit; "more" is at (row - 1, col - 1), so 3 rows of 2 columns
// put it at 2,1.
void TstColourPalette::paletteFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("two rows, more in the last cell")
        << kSmallPalette
        << QStringList { "0,0:#FF0000", "0,1:#00ff00", "0,2:#0000ff", "1,0:#ffffff", "1,1:#000000", "1,2:more" };
    // With a single grid row, #444444 has no place, and #333333 would fall on 0,2, which belongs
    // to "more".
    QTest::newRow("rows and columns beyond the grid are left out")
        << QByteArray(R"({"row": 1, "col": 3, "clrTab": [["#111111", "#222222", "#333333"], ["#444444"]]})")
        << QStringList { "0,0:#111111", "0,1:#222222", "0,2:more" };
    QTest::newRow("a short table leaves cells empty")
        << QByteArray(R"({"row": 3, "col": 2, "clrTab": [["#111111"]]})") << QStringList { "0,0:#111111", "2,1:more" };
    QTest::newRow("a colour in the last cell gives way to more")
        << QByteArray(R"({"row": 1, "col": 2, "clrTab": [["#111111", "#222222"]]})")
        << QStringList { "0,0:#111111", "0,1:more" };
    // An entry that is skipped still uses up its column: #112233 is second in the table and stays
    // at 0,1.
    QTest::newRow("entries that are no colour leave their cells empty")
        << QByteArray(R"({"row": 1, "col": 5, "clrTab": [[7, "#112233", "not a colour", ""]]})")
        << QStringList { "0,1:#112233", "0,4:more" };
    // The same holds for rows: #222222 stays in row 1 and does not move up.
    QTest::newRow("a row that is no array is empty")
        << QByteArray(R"({"row": 2, "col": 2, "clrTab": ["#111111", ["#222222"]]})")
        << QStringList { "1,0:#222222", "1,1:more" };
    // The rest is appended piece by piece because a QByteArray made from a literal ends at the
    // first NUL. If "garbage" were parsed too, the text would not be valid JSON and there would be
    // no button.
    QTest::newRow("the text ends at a NUL byte")
        << QByteArray(R"({"row": 1, "col": 2, "clrTab": [["#111111"]]})").append('\0').append("garbage")
        << QStringList { "0,0:#111111", "0,1:more" };
    // A valid file with a size but no colours still gives "more", unlike a file that cannot be
    // parsed.
    QTest::newRow("no colour table: more alone") << QByteArray(R"({"row": 2, "col": 3})") << QStringList { "1,2:more" };
    QTest::newRow("colour table that is no array: more alone")
        << QByteArray(R"({"row": 2, "col": 3, "clrTab": "#ff0000"})") << QStringList { "1,2:more" };
    QTest::newRow("no rows: no more") << QByteArray(R"({"row": 0, "col": 3, "clrTab": [["#111111"]]})")
                                      << QStringList {};
    QTest::newRow("no columns: no more") << QByteArray(R"({"row": 2, "col": 0, "clrTab": [["#111111"]]})")
                                         << QStringList {};
    // The brackets are not all closed, so the whole text fails to parse and even the readable
    // #111111 gives no swatch.
    QTest::newRow("malformed file") << QByteArray(R"({"row": 2, "col": 3, "clrTab": [["#111111"])") << QStringList {};
    QTest::newRow("missing file") << QByteArray() << QStringList {};
}

// Swatches fill the grid row by row, as far as both the grid and the table reach; the last cell
// is the "more" button's. A file that gives no grid gives no button at all.
void TstColourPalette::paletteFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, cells);
    usePalette(content);

    const PickClrDlg popup(nullptr);

    QCOMPARE(gridCells(&popup), cells);
}

void TstColourPalette::failedReadIsRetried_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("malformed file") << QByteArray("not JSON");
    QTest::newRow("missing file") << QByteArray();
}

// A palette is read once per process, but only once it gave colours: a failed read is tried again
// by the next popup.
void TstColourPalette::failedReadIsRetried()
{
    QFETCH(QByteArray, content);
    usePalette(content);
    // The popups of this case live side by side, so the grid of the second can still be compared
    // after the file has changed again.
    const auto broken = std::make_unique<PickClrDlg>(nullptr);
    QVERIFY(gridCells(broken.get()).isEmpty());

    // The path is the same and setPaletteFile is not called again, so the new popup has to retry
    // the read by itself.
    testfiles::writeFile(m_work.filePath(QStringLiteral("clrsTab.json")), kSmallPalette);
    const auto mended = std::make_unique<PickClrDlg>(nullptr);
    // Two rows of three cells, less the one for "more", leave 5 swatches.
    QCOMPARE(swatches(mended.get()).size(), 5);

    // If this file were read, the grid would hold "0,1:more" alone; equal grids therefore show
    // that the palette read before is still in use.
    testfiles::writeFile(m_work.filePath(QStringLiteral("clrsTab.json")), R"({"row": 1, "col": 2})");
    const auto later = std::make_unique<PickClrDlg>(nullptr);
    QCOMPARE(gridCells(later.get()), gridCells(mended.get()));
}

// An invalid second colour means that setClr is called only once.
void TstColourPalette::setClrMarksTheSwatch_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<QStringList>("checked");
    // QColor names this colour "#ff0000" while the palette has "#FF0000", so comparing the exact
    // text would mark nothing.
    QTest::newRow("any letter case") << QColor(Qt::red) << QColor() << QStringList { "#FF0000" };
    QTest::newRow("a second colour moves the mark") << QColor(Qt::red) << QColor(Qt::blue) << QStringList { "#0000ff" };
    QTest::newRow("an unknown colour keeps the mark")
        << QColor(Qt::blue) << QColor("#123456") << QStringList { "#0000ff" };
    QTest::newRow("an unknown colour marks nothing") << QColor("#123456") << QColor() << QStringList {};
}

void TstColourPalette::setClrMarksTheSwatch()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(QStringList, checked);
    usePalette(kSmallPalette);
    PickClrDlg popup(nullptr);
    // setClr shows a colour that the program already has and is not a choice by the user, so it
    // must not emit sigSelColor.
    QSignalSpy picked(&popup, &PickClrDlg::sigSelColor);

    popup.setClr(first);
    if (second.isValid())
        popup.setClr(second);

    QCOMPARE(checkedColours(&popup), checked);
    QCOMPARE(picked.count(), 0);
}

// A swatch is a choice at once: the colour button shows it and passes it on, and the popup stays
// open for another try.
void TstColourPalette::swatchClickPicksTheColour()
{
    usePalette(kSmallPalette);
    QWidget window;
    auto* frame = new PicClrFrm(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* button = frame->findChild<QToolButton*>(QStringLiteral("btnCurClr"));
    auto* popup = frame->findChild<PickClrDlg*>();
    QSignalSpy picked(frame, &PicClrFrm::sigSelColor);
    // Set while the popup is still closed: the check after the click shows that opening it also
    // marks the frame's current colour.
    frame->setClr(Qt::red);

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(popup->isVisible());
    QCOMPARE(checkedColours(popup), QStringList { "#FF0000" });
    QTest::mouseClick(swatchOf(popup, "#0000ff"), Qt::LeftButton);

    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.first().first().value<QColor>(), QColor(Qt::blue));
    QCOMPARE(button->styleSheet(), QStringLiteral("background-color:#0000ff"));
    QCOMPARE(checkedColours(popup), QStringList { "#0000ff" });
    QVERIFY(popup->isVisible());
}

// An invalid emitted colour means that no signal is expected.
void TstColourPalette::moreColours_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QColor>("emitted");
    QTest::newRow("accepted") << int(QDialog::Accepted) << QColor("#123456");
    QTest::newRow("cancelled") << int(QDialog::Rejected) << QColor();
}

// "More" asks the full colour dialog, starting from the current colour.
void TstColourPalette::moreColours()
{
    QFETCH(int, result);
    QFETCH(QColor, emitted);
    usePalette(kSmallPalette);
    PicClrFrm frame(nullptr);
    frame.setClr(QColor("#00ff00"));
    QList<RyModalRequest> asked;
    // Answers in place of the modal dialog, which would otherwise block the case, and records what
    // was asked. It hands back #123456 for a cancelled dialog too, so that row shows that the
    // result code decides and not the presence of a colour.
    RyModalAnswerer::setAnswerer([&asked, result](const RyModalRequest& request) {
        asked << request;
        return std::optional<RyModalAnswer>(RyModalAnswer { result, QStringLiteral("#123456"), {} });
    });
    auto* popup = frame.findChild<PickClrDlg*>();
    QSignalSpy picked(&frame, &PicClrFrm::sigSelColor);

    QTest::mouseClick(frame.findChild<QToolButton*>(QStringLiteral("btnCurClr")), Qt::LeftButton);
    QTest::mouseClick(popup->findChild<QToolButton*>(QStringLiteral("btnMore")), Qt::LeftButton);

    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, RyModalRequest::Color);
    // Compared as colours, so the spelling used in the request does not matter.
    QCOMPARE(QColor(asked.first().value), QColor("#00ff00"));
    QCOMPARE(picked.count(), emitted.isValid() ? 1 : 0);
    if (emitted.isValid())
        QCOMPARE(picked.first().first().value<QColor>(), emitted);
    // After a cancel the button must still show the #00ff00 set at the start.
    QCOMPARE(frame.findChild<QToolButton*>(QStringLiteral("btnCurClr"))->styleSheet(),
        QStringLiteral("background-color:%1").arg(emitted.isValid() ? emitted.name() : QStringLiteral("#00ff00")));
}

// A click outside closes the popup: that hides it and is no rejection.
void TstColourPalette::closingOnlyHides()
{
    usePalette(kSmallPalette);
    PickClrDlg popup(nullptr);
    // QDialog's own close handling rejects a visible dialog, which emits finished. A hidden popup
    // with a count of 0 shows that this path is not taken.
    QSignalSpy finished(&popup, &QDialog::finished);
    popup.show();

    QVERIFY(popup.close());

    QVERIFY(!popup.isVisible());
    QCOMPARE(finished.count(), 0);
}

void TstColourPalette::placement_data()
{
    // The screen's size is not known here: rectangles near its right and bottom edges are given
    // as distances from them, as is the popup's expected place.
    QTest::addColumn<bool>("align");
    QTest::addColumn<QRect>("fromEdges");
    QTest::addColumn<QPoint>("expected");
    // Has to match the size that placement gives its popup.
    const QSize popup(100, 80);
    const QRect middle(300, 200, 40, 20);
    // The right edges meet, 300 + 40 - 100 = 240, and the popup's top is the rectangle's bottom,
    // 200 + 20 = 220.
    QTest::newRow("unaligned: right-aligned under") << false << middle << QPoint(240, 220);
    // The rectangle ends 10 pixels before both edges (-50 + 40 and -30 + 20). The popup starts
    // there although it is 80 high, so without alignment it is not kept on the screen.
    QTest::newRow("unaligned near the edges: still under")
        << false << QRect(-50, -30, 40, 20) << QPoint(-10 - popup.width(), -10);
    QTest::newRow("aligned: left-aligned under") << true << middle << QPoint(300, 220);
    // Left-aligned, the popup would have 50 pixels for its width of 100, so its right edge goes to
    // the rectangle's, at -10.
    QTest::newRow("aligned, no room across: right-aligned under")
        << true << QRect(-50, 200, 40, 20) << QPoint(-10 - popup.width(), 220);
    // Below the rectangle 10 pixels are left for a height of 80, so the popup's bottom goes to the
    // rectangle's top: -30 - 80 = -110.
    QTest::newRow("aligned, no room below: above")
        << true << QRect(300, -30, 40, 20) << QPoint(300, -30 - popup.height());
    QTest::newRow("aligned, no room at all: above, right-aligned")
        << true << QRect(-50, -30, 40, 20) << QPoint(-10 - popup.width(), -30 - popup.height());
}

// Negative coordinates of fromEdges and expected count from the screen's right and bottom edges.
void TstColourPalette::placement()
{
    QFETCH(bool, align);
    QFETCH(QRect, fromEdges);
    QFETCH(QPoint, expected);
    const QRect screen = Utils::screenGeometry();
    // Gives the middle rectangle room on all sides: a popup under it reaches at most 300 + 100 =
    // 400 across and 220 + 80 = 300 down.
    QVERIFY(screen.width() > 500 && screen.height() > 400);
    // Each coordinate is converted by itself: on a screen 1920 wide, -50 becomes 1870, while 300
    // stays as it is.
    const auto onScreen = [&screen](QPoint point) {
        return QPoint(point.x() < 0 ? screen.width() + point.x() : point.x(),
            point.y() < 0 ? screen.height() + point.y() : point.y());
    };
    QWidget anchor;
    // The anchor covers the screen, so on a screen that starts at (0, 0) a point has the same
    // numbers in the anchor and on the screen.
    anchor.setGeometry(screen);
    QWidget popup;
    popup.resize(100, 80);
    // No row expects (7, 7), so a popup still found there was not moved.
    popup.move(7, 7);
    usePalette(kSmallPalette);
    PicClrFrm frame(nullptr);
    frame.setAlign(align);

    frame.setPosMVFontEditDlg(&popup, &anchor, QRect(onScreen(fromEdges.topLeft()), fromEdges.size()));
    QCOMPARE(popup.pos(), onScreen(expected));
    QCOMPARE(popup.size(), QSize(100, 80));

    popup.move(7, 7);
    // With an empty rectangle or without an anchor there is nothing to place the popup by, and it
    // has to stay where it is.
    frame.setPosMVFontEditDlg(&popup, &anchor, QRect());
    frame.setPosMVFontEditDlg(&popup, nullptr, QRect(300, 200, 40, 20));
    QCOMPARE(popup.pos(), QPoint(7, 7));
}

// The skin's style sheet gives the popup its background picture.
void TstColourPalette::skinGivesTheBackground()
{
    usePalette(kSmallPalette);
    const PickClrDlg popup(nullptr);

    QCOMPARE(popup.clrBg(), QImage(QStringLiteral(":/skins/default/watermark/palette_bg.svg")));
    // Two null images compare equal, so without this check a picture missing on both sides would
    // pass.
    QVERIFY(!popup.clrBg().isNull());
}

// The sizes go down to 40 by 40, where two corners of 20 fill each direction and nothing is left
// to stretch.
void TstColourPalette::ninePatch_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wider and taller") << QSize(300, 200);
    QTest::newRow("as large as the picture") << QSize(60, 60);
    QTest::newRow("only the corners") << QSize(40, 40);
}

// The corners come out as drawn; the edges stretch along their length, the centre both ways.
void TstColourPalette::ninePatch()
{
    QFETCH(QSize, size);
    const QPixmap source = ninePatchFixture();
    const QImage from = source.toImage();

    const QImage result = NinePatch(&source, 20, 20, size.width(), size.height()).toImage();

    QCOMPARE(result.size(), size);
    const int w = size.width();
    const int h = size.height();
    // Every pixel of each corner, the dots included.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            QCOMPARE(result.pixelColor(x, y), from.pixelColor(x, y));
            // The far corners start at 40 in the 60-pixel picture and at w - 20 in the result,
            // which is column 280 for a width of 300.
            QCOMPARE(result.pixelColor(w - 20 + x, y), from.pixelColor(40 + x, y));
            QCOMPARE(result.pixelColor(x, h - 20 + y), from.pixelColor(x, 40 + y));
            QCOMPARE(result.pixelColor(w - 20 + x, h - 20 + y), from.pixelColor(40 + x, 40 + y));
        }
    }
    // At a width of 40 the corners touch: the stretched part would run from 20 to w - 21 = 19, so
    // there is no such pixel to check.
    if (w <= 40)
        return;
    // The first and last pixel of each stretched piece.
    for (int x : { 20, w - 21 }) {
        // For a width of 300 these are columns 20 and 279, right next to the corners. Smooth
        // scaling across a slice border would mix neighbouring colours here, so pure ones show
        // that each slice is stretched by itself.
        QCOMPARE(result.pixelColor(x, 0), QColor(Qt::green));
        QCOMPARE(result.pixelColor(x, 20), QColor(Qt::magenta));
        QCOMPARE(result.pixelColor(x, h - 21), QColor(Qt::magenta));
        QCOMPARE(result.pixelColor(x, h - 1), QColor(Qt::darkGreen));
    }
    for (int y : { 20, h - 21 }) {
        QCOMPARE(result.pixelColor(0, y), QColor(Qt::cyan));
        QCOMPARE(result.pixelColor(w - 1, y), QColor(Qt::yellow));
    }
}

void TstColourPalette::ninePatchWithoutPicture_data()
{
    QTest::addColumn<bool>("hasSource");
    QTest::addColumn<QSize>("sourceSize");
    QTest::newRow("no pixmap") << false << QSize();
    QTest::newRow("null pixmap") << true << QSize();
    // One short direction is enough: the height of 60 would do, but two corners need 40 pixels
    // across and there are 30.
    QTest::newRow("smaller than its corners") << true << QSize(30, 60);
}

// Nothing to stretch gives a transparent pixmap of the size asked.
void TstColourPalette::ninePatchWithoutPicture()
{
    QFETCH(bool, hasSource);
    QFETCH(QSize, sourceSize);
    // A default QSize is invalid and makes a null pixmap, which is what the second row needs; such
    // a pixmap is not filled.
    QPixmap source(sourceSize);
    if (!sourceSize.isEmpty())
        source.fill(Qt::red);

    // The source is opaque red where it has pixels, so a part of it drawn at a sampled point would
    // show in the alpha value.
    const QImage result = NinePatch(hasSource ? &source : nullptr, 20, 20, 90, 70).toImage();

    QCOMPARE(result.size(), QSize(90, 70));
    QCOMPARE(result.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(result.pixelColor(45, 35).alpha(), 0);
    QCOMPARE(result.pixelColor(89, 69).alpha(), 0);
}

// The popup follows the mouse by the distance it travels while the left button is down.
void TstColourPalette::draggingMovesThePopup()
{
    usePalette(kSmallPalette);
    PickClrDlg popup(nullptr);
    popup.move(200, 150);
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    // Read back once the window is up, as a window manager may put it elsewhere than move asked.
    const QPoint start = popup.pos();
    const QPoint grip = popup.mapToGlobal(QPoint(2, 2));

    sendMouse(&popup, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    sendMouse(&popup, QEvent::MouseMove, grip + QPoint(30, 40), Qt::LeftButton);
    QCOMPARE(popup.pos(), start + QPoint(30, 40));
    // The distance counts from the press and not from the last event: the mouse goes (-40, -35)
    // from its previous point, yet the popup ends at start + (-10, 5).
    sendMouse(&popup, QEvent::MouseMove, grip + QPoint(-10, 5), Qt::LeftButton);
    QCOMPARE(popup.pos(), start + QPoint(-10, 5));
    sendMouse(&popup, QEvent::MouseButtonRelease, grip + QPoint(-10, 5), Qt::NoButton);
    // With the button up, a far move must leave the popup at the place where it was dropped.
    sendMouse(&popup, QEvent::MouseMove, grip + QPoint(100, 100), Qt::NoButton);

    QCOMPARE(popup.pos(), start + QPoint(-10, 5));
}

QTEST_MAIN(TstColourPalette)
#include "tst_colourpalette.moc"
