/*
 * Drives the drawing toolbar through its own widgets, found by object name, and checks what it
 * announces and what its getters then return. Two signals carry the announcements, one with a
 * shape number and one with a close flag; init() connects both to a text log, so a test can
 * compare their order and number as well as their values. A change to size, font or colour while a
 * tool is active is expected to announce that tool again. Each test gets a new toolbar, so tool,
 * colour and size start from their defaults.
 */
#include "capture/FfColor.h"
#include "platform/framework/RyResourceMgr.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TstFfColor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lineSizeTable_data();
    void lineSizeTable();

    void startsWithNoTool();
    void paletteHoldsSixteenSkinSizedSwatches();
    void choosingToolShowsItsSettings_data();
    void choosingToolShowsItsSettings();
    void clickingActiveToolPutsItDown();
    void switchingToolUnchecksThePrevious();
    void leavingEditing_data();
    void leavingEditing();

    void sizeStepReannounces_data();
    void sizeStepReannounces();
    void fontSizeReannounces();
    void swatchSetsPenColourOnce();
    void rgbSpinBoxSetsPenColour();
    void hexEntryAppliesAtSixDigits();
    void hexEntryRefusesNonHexDigit();
    void calloutEditsBackgroundUntilAnotherTool();
    void paletteTabsSwap();

    void canvasCalloutStepsQuietly();
    void boxSelectAnnouncesBoxBlur();
    void actionButtonsEmitTheirSignals();

private:
    // Finds a widget by type and name and aborts the run if there is none, so callers can use the
    // result without a null check. It searches the current m_palette and is therefore usable only
    // between init() and cleanup().
    template <typename T> T* part(const char* name) const
    {
        T* found = m_palette->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    void click(const char* name) const { part<QAbstractButton>(name)->click(); }
    // Gives the object name of the page a stack is showing, so that a test does not depend on the
    // order of the pages.
    QString page(const char* stack) const { return part<QStackedWidget>(stack)->currentWidget()->objectName(); }
    QAbstractButton* swatch(Qt::GlobalColor colour) const;

    // Rebuilt for each test and each data row; widgets found through part() must not be kept
    // beyond that.
    std::unique_ptr<FfColor> m_palette;
    // What the toolbar announced, in order: "start 3", "stop false".
    QStringList m_heard;
};

void TstFfColor::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(RyResourceMgr::setCurrentSkin(QStringLiteral("default")));
}

void TstFfColor::init()
{
    // The log is connected after construction, so signals sent by the constructor itself would not
    // be recorded, while those sent during show() are.
    m_palette = std::make_unique<FfColor>();
    m_heard.clear();
    connect(m_palette.get(), &FfColor::startCanvs, this,
        [this](int shape) { m_heard << QStringLiteral("start %1").arg(shape); });
    connect(m_palette.get(), &FfColor::stopCanvs, this,
        [this](bool closePalette) { m_heard << (closePalette ? "stop true" : "stop false"); });
    m_palette->show();
}

void TstFfColor::cleanup()
{
    m_palette.reset();
}

// The swatches share one object name and differ in their "color" property, which holds a
// Qt::GlobalColor number. The search compares that number and aborts when no swatch carries it.
QAbstractButton* TstFfColor::swatch(Qt::GlobalColor colour) const
{
    for (QToolButton* button : m_palette->findChildren<QToolButton*>(QStringLiteral("btnColor"))) {
        if (button->property("color").toInt() == colour)
            return button;
    }
    qFatal("no swatch for colour %d", colour);
    return nullptr;
}

void TstFfColor::lineSizeTable_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("width");
    // A row names a shape, a size step from 0 (slim) to 3 (large) and the expected width in the
    // table.
    QTest::newRow("arrow slim, first column") << 3 << 0 << 2;
    QTest::newRow("callout large") << 6 << 3 << 32;
    QTest::newRow("eraser middle") << 8 << 1 << 8;
    QTest::newRow("unused shape 9 thick") << 9 << 2 << 4;
    QTest::newRow("blur large, last column") << 10 << 3 << 24;
    // Shapes without a row of their own share a default row, whose large step is 8. The box blur
    // is one of them, although the plain blur has its own row with 24 for the same step.
    QTest::newRow("rectangle uses the default row") << 1 << 3 << 8;
    QTest::newRow("box blur uses the default row") << 11 << 3 << 8;
    QTest::newRow("no tool slim") << 0 << 0 << 1;
    // A step outside 0 to 3 gives 1 for a callout as well, rather than the callout's nearest
    // width.
    QTest::newRow("step past large") << 6 << 4 << 1;
    QTest::newRow("negative step") << 6 << -1 << 1;
}

void TstFfColor::lineSizeTable()
{
    QFETCH(int, shape);
    QFETCH(int, step);
    QFETCH(int, width);
    // The casts let the table be asked for values that no enumerator needs to cover, such as step
    // -1 or 4.
    QCOMPARE(getLineSize(static_cast<CanvasShapes>(shape), static_cast<Line_Size>(step)), width);
}

void TstFfColor::startsWithNoTool()
{
    QCOMPARE(m_palette->getColor(), QColor(Qt::red));
    QCOMPARE(m_palette->getBackgroundColor(), QColor(Qt::white));
    // With no tool and the slim step, the width comes from the default row of the table: shape 0,
    // step 0 gives 1.
    QCOMPARE(m_palette->getPainterSize(), 1);
    QCOMPARE(m_palette->getFontSize(), 16);
    QCOMPARE(m_palette->getBlurValue(), 10);
    QCOMPARE(m_palette->numberNumber(), 0);
    QCOMPARE(m_palette->getCanvsType(), Canvas_None);

    QCOMPARE(page("frmArug"), QStringLiteral("pageNoEdit"));
    QCOMPARE(part<QLabel>("label_6")->text(), QStringLiteral("Select a tool to start to draw!"));
    // No tool button may start checked, whereas the slim size button does: a size is selected at
    // every moment, a tool need not be.
    for (QToolButton* button : part<QFrame>("frmEditBtn")->findChildren<QToolButton*>())
        QVERIFY2(!button->isChecked(), qPrintable(button->objectName()));
    QVERIFY(part<QToolButton>("btnSlim")->isChecked());
    QVERIFY(!part<QSpinBox>("sbFromNumber")->isVisible());

    auto* fontSizes = part<QComboBox>("cmbFontSize");
    // The sizes run from 10 to 39 without a gap, which makes 30 entries with the last at index 29.
    QCOMPARE(fontSizes->count(), 30);
    QCOMPARE(fontSizes->itemText(0), QStringLiteral("10"));
    QCOMPARE(fontSizes->itemText(29), QStringLiteral("39"));
    // The hex field and the three spin boxes show the same starting colour, red, as ff0000 and as
    // 255, 0, 0.
    QCOMPARE(part<QLineEdit>("edtColor")->text(), QStringLiteral("ff0000"));
    QCOMPARE(part<QSpinBox>("sbRed")->value(), 255);
    QCOMPARE(part<QSpinBox>("sbGreen")->value(), 0);
    QCOMPARE(part<QSpinBox>("sbBlue")->value(), 0);
    QVERIFY(m_heard.isEmpty());
}

void TstFfColor::paletteHoldsSixteenSkinSizedSwatches()
{
    // findChildren returns the buttons in child order, so the first and last entries also pin down
    // the order of the palette.
    const QList<QToolButton*> swatches = m_palette->findChildren<QToolButton*>(QStringLiteral("btnColor"));
    QCOMPARE(swatches.size(), 16);
    QCOMPARE(swatches.first()->property("color").toInt(), int(Qt::black));
    QCOMPARE(swatches.last()->property("color").toInt(), int(Qt::darkMagenta));
    // The skin's size, not the built-in 10 x 10: the skin was read before the swatches were made.
    QVERIFY(m_palette->colorBtnWidth() != 10);
    for (QToolButton* button : swatches) {
        QCOMPARE(button->size(), QSize(m_palette->colorBtnWidth(), m_palette->colorBtnHeight()));
        // Compares the checked state with identity to the red swatch, so it fails both when red is
        // unchecked and when another swatch is checked too.
        QCOMPARE(button->isChecked(), button == swatch(Qt::red));
    }
}

// The last two columns tell whether the parts special to callouts and to blurring are visible; for
// the other tools both are hidden.
void TstFfColor::choosingToolShowsItsSettings_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("sizePage");
    QTest::addColumn<QString>("brushPage");
    QTest::addColumn<bool>("calloutParts");
    QTest::addColumn<bool>("blurParts");
    QTest::newRow("rectangle") << "btnRect" << 1 << "pageNomal"
                               << "pageColor" << false << false;
    QTest::newRow("ellipse") << "btnEclips" << 2 << "pageNomal"
                             << "pageColor" << false << false;
    QTest::newRow("arrow") << "btnArrow" << 3 << "pageNomal"
                           << "pageColor" << false << false;
    QTest::newRow("brush") << "btnBrush" << 4 << "pageNomal"
                           << "pageColor" << false << false;
    QTest::newRow("line") << "btnLine" << 5 << "pageNomal"
                          << "pageColor" << false << false;
    QTest::newRow("callout") << "btnNumber" << 6 << "pageNomal"
                             << "pageColor" << true << false;
    QTest::newRow("text") << "btnText" << 7 << "pageFont"
                          << "pageColor" << false << false;
    QTest::newRow("eraser") << "btnErase" << 8 << "pageNomal"
                            << "pageBlur" << false << false;
    QTest::newRow("blur") << "btnBlur" << 10 << "pageNomal"
                          << "pageBlur" << false << true;
}

void TstFfColor::choosingToolShowsItsSettings()
{
    QFETCH(QString, button);
    QFETCH(int, shape);
    QFETCH(QString, sizePage);
    QFETCH(QString, brushPage);
    QFETCH(bool, calloutParts);
    QFETCH(bool, blurParts);

    // The text behind qPrintable() lives until the end of this statement, which is long enough
    // because click() looks the button up before it returns.
    click(qPrintable(button));

    // Exactly one announcement is allowed: showing the settings pages must not trigger a second
    // one.
    QCOMPARE(m_heard, QStringList { QStringLiteral("start %1").arg(shape) });
    QCOMPARE(int(m_palette->getCanvsType()), shape);
    QVERIFY(part<QToolButton>(qPrintable(button))->isChecked());
    QCOMPARE(page("frmArug"), QStringLiteral("pageArug"));
    QCOMPARE(page("swSizeType"), sizePage);
    QCOMPARE(page("swBrushType"), brushPage);
    QCOMPARE(part<QSpinBox>("sbFromNumber")->isVisible(), calloutParts);
    QCOMPARE(part<QToolButton>("btnFontColor")->isVisible(), calloutParts);
    QCOMPARE(part<QToolButton>("btnBackgroundColor")->isVisible(), calloutParts);
    // The plain colour label gives way to the font and background colour buttons for a callout, so
    // it is expected on the colour page only for the other tools.
    QCOMPARE(part<QLabel>("lblColor")->isVisible(), brushPage == "pageColor" && !calloutParts);
    QCOMPARE(part<QSlider>("sliderBlur")->isVisible(), blurParts);
    QCOMPARE(part<QToolButton>("btnBoxSelect")->isVisible(), blurParts);
}

void TstFfColor::clickingActiveToolPutsItDown()
{
    click("btnNumber");
    click("btnNumber");

    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(m_heard, (QStringList { "start 6", "stop false" }));
    QCOMPARE(m_palette->getCanvsType(), Canvas_None);
    QVERIFY(!part<QToolButton>("btnNumber")->isChecked());
    QCOMPARE(page("frmArug"), QStringLiteral("pageNoEdit"));
    QVERIFY(!part<QSpinBox>("sbFromNumber")->isVisible());

    // The tool must be usable again after it was put down, so the third click has to announce a
    // start, not another stop.
    m_heard.clear();
    click("btnNumber");
    QCOMPARE(m_heard, QStringList { "start 6" });
    QVERIFY(part<QToolButton>("btnNumber")->isChecked());
}

// Switching goes straight from one start to the next; no stop is announced in between.
void TstFfColor::switchingToolUnchecksThePrevious()
{
    click("btnRect");
    click("btnArrow");

    QCOMPARE(m_heard, (QStringList { "start 1", "start 3" }));
    QVERIFY(!part<QToolButton>("btnRect")->isChecked());
    QVERIFY(part<QToolButton>("btnArrow")->isChecked());
}

void TstFfColor::leavingEditing_data()
{
    QTest::addColumn<QString>("toolBefore");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QStringList>("heard");
    // The exit button first puts the tool down and then asks to close the palette, and it sends
    // both signals even when no tool was active.
    const QStringList bothStops { "stop false", "stop true" };
    QTest::newRow("exit button, tool active") << "btnRect" << true << bothStops;
    QTest::newRow("exit button, no tool") << QString() << true << bothStops;
    // When the host itself ends the editing through setStopCanvs(), the toolbar resets without a
    // signal, since the host needs no telling.
    QTest::newRow("host stops, tool active") << "btnRect" << false << QStringList();
}

void TstFfColor::leavingEditing()
{
    QFETCH(QString, toolBefore);
    QFETCH(bool, byButton);
    QFETCH(QStringList, heard);
    if (!toolBefore.isEmpty())
        click(qPrintable(toolBefore));
    // Drops the start announced while preparing, so the comparison below sees only what leaving
    // causes.
    m_heard.clear();

    if (byButton)
        click("btnQuitEdit");
    else
        m_palette->setStopCanvs();

    QCOMPARE(m_heard, heard);
    QCOMPARE(m_palette->getCanvsType(), Canvas_None);
    QCOMPARE(page("frmArug"), QStringLiteral("pageNoEdit"));
    QVERIFY(!part<QToolButton>("btnRect")->isChecked());
}

void TstFfColor::sizeStepReannounces_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("sizeButton");
    QTest::addColumn<int>("width");
    QTest::newRow("arrow large") << "btnArrow"
                                 << "btnLarge" << 16;
    QTest::newRow("callout middle") << "btnNumber"
                                    << "btnMid" << 18;
    QTest::newRow("eraser thick") << "btnErase"
                                  << "btnThick" << 16;
    // The rectangle takes its width from the default row of the table, so large gives 8, where the
    // arrow gets 16.
    QTest::newRow("rectangle large") << "btnRect"
                                     << "btnLarge" << 8;
}

void TstFfColor::sizeStepReannounces()
{
    QFETCH(QString, tool);
    QFETCH(QString, sizeButton);
    QFETCH(int, width);
    click(qPrintable(tool));
    // The announcement of the tool click is kept as the expected text, because the size click must
    // repeat the very same one.
    const QString start = m_heard.value(0);

    click(qPrintable(sizeButton));

    QCOMPARE(m_heard, (QStringList { start, start }));
    QCOMPARE(m_palette->getPainterSize(), width);
    QVERIFY(part<QToolButton>(qPrintable(sizeButton))->isChecked());
    // The slim button was checked at the start; it must give way, since one size holds at a time.
    QVERIFY(!part<QToolButton>("btnSlim")->isChecked());
}

void TstFfColor::fontSizeReannounces()
{
    click("btnText");
    // 24 differs from the starting size of 16, so this is a real change and the text tool is
    // announced a second time.
    part<QComboBox>("cmbFontSize")->setCurrentText(QStringLiteral("24"));

    QCOMPARE(m_heard, (QStringList { "start 7", "start 7" }));
    QCOMPARE(m_palette->getFontSize(), 24);
}

void TstFfColor::swatchSetsPenColourOnce()
{
    click("btnBrush");
    swatch(Qt::blue)->click();

    // One change, one announcement: the editors follow the colour without reporting back.
    QCOMPARE(m_heard, (QStringList { "start 4", "start 4" }));
    // The pen colour is checked first, then the places that mirror it: swatch, hex field, spin
    // boxes and preview label.
    QCOMPARE(m_palette->getColor(), QColor(Qt::blue));
    QVERIFY(swatch(Qt::blue)->isChecked());
    QVERIFY(!swatch(Qt::red)->isChecked());
    QCOMPARE(part<QLineEdit>("edtColor")->text(), QStringLiteral("0000ff"));
    QCOMPARE(part<QSpinBox>("sbRed")->value(), 0);
    QCOMPARE(part<QSpinBox>("sbBlue")->value(), 255);
    QCOMPARE(part<QLabel>("lblColor")->pixmap(Qt::ReturnByValue).toImage().pixelColor(0, 0), QColor(Qt::blue));
}

void TstFfColor::rgbSpinBoxSetsPenColour()
{
    click("btnLine");
    click("btnCustomColor");
    // Only green moves; red stays at 255 and blue at 0. Since 128 is 0x80, the hex field must read
    // ff8000.
    part<QSpinBox>("sbGreen")->setValue(128);

    QCOMPARE(m_heard, (QStringList { "start 5", "start 5" }));
    QCOMPARE(m_palette->getColor(), QColor(255, 128, 0));
    QCOMPARE(part<QLineEdit>("edtColor")->text(), QStringLiteral("ff8000"));
}

void TstFfColor::hexEntryAppliesAtSixDigits()
{
    click("btnRect");
    click("btnCustomColor");
    auto* hex = part<QLineEdit>("edtColor");
    hex->clear();
    // Emptying the field is preparation. The log is reset after it, so what follows is caused by
    // typing alone.
    m_heard.clear();

    QTest::keyClicks(hex, QStringLiteral("12345"));
    // Five digits are not yet a colour: the pen stays red and nothing is announced until the sixth
    // arrives.
    QCOMPARE(m_palette->getColor(), QColor(Qt::red));
    QVERIFY(m_heard.isEmpty());

    QTest::keyClicks(hex, QStringLiteral("6"));
    QCOMPARE(m_palette->getColor(), QColor(0x12, 0x34, 0x56));
    QCOMPARE(m_heard, QStringList { "start 1" });
    QCOMPARE(part<QSpinBox>("sbRed")->value(), 0x12);
    QCOMPARE(part<QSpinBox>("sbGreen")->value(), 0x34);
    QCOMPARE(part<QSpinBox>("sbBlue")->value(), 0x56);
    // The colour is also shown in the field being typed into, so this checks that the typed text
    // survives the update.
    QCOMPARE(hex->text(), QStringLiteral("123456"));
}

void TstFfColor::hexEntryRefusesNonHexDigit()
{
    click("btnRect");
    click("btnCustomColor");
    auto* hex = part<QLineEdit>("edtColor");
    hex->clear();

    QTest::keyClicks(hex, QStringLiteral("12345g"));

    // The refused letter leaves five digits, one short of a colour, so the pen keeps its red.
    QCOMPARE(hex->text(), QStringLiteral("12345"));
    QCOMPARE(m_palette->getColor(), QColor(Qt::red));
}

void TstFfColor::calloutEditsBackgroundUntilAnotherTool()
{
    click("btnNumber");
    // A callout starts on its font colour, which is the pen colour; the background is edited only
    // after its own button is clicked.
    QVERIFY(part<QToolButton>("btnFontColor")->isChecked());
    QVERIFY(!part<QLabel>("lblColor")->isVisible());

    click("btnBackgroundColor");
    swatch(Qt::green)->click();
    // The swatch changes the colour chosen for editing and leaves the other alone: the background
    // turns green, the pen stays red.
    QCOMPARE(m_palette->getBackgroundColor(), QColor(Qt::green));
    QCOMPARE(m_palette->getColor(), QColor(Qt::red));
    QCOMPARE(m_heard, (QStringList { "start 6", "start 6" }));

    // Any other tool draws with the pen colour, so colour edits go back to it.
    click("btnRect");
    swatch(Qt::blue)->click();
    QCOMPARE(m_palette->getColor(), QColor(Qt::blue));
    QCOMPARE(m_palette->getBackgroundColor(), QColor(Qt::green));
    QVERIFY(!part<QToolButton>("btnBackgroundColor")->isVisible());
}

// The tab button shown is the one leading to the other page, so the two buttons trade places with
// each switch.
void TstFfColor::paletteTabsSwap()
{
    click("btnRect");
    QCOMPARE(page("swColor"), QStringLiteral("pagePerset"));
    QVERIFY(part<QToolButton>("btnCustomColor")->isVisible());
    QVERIFY(!part<QToolButton>("btnPersetColor")->isVisible());

    click("btnCustomColor");
    QCOMPARE(page("swColor"), QStringLiteral("pageCustom"));
    QVERIFY(!part<QToolButton>("btnCustomColor")->isVisible());
    QVERIFY(part<QToolButton>("btnPersetColor")->isVisible());

    click("btnPersetColor");
    QCOMPARE(page("swColor"), QStringLiteral("pagePerset"));
}

void TstFfColor::canvasCalloutStepsQuietly()
{
    click("btnNumber");
    auto* number = part<QSpinBox>("sbFromNumber");

    // The argument is not taken as the new value: each call moves the count on by one. Two calls
    // with 7 take it from 0 to 2, and the spin box shows one more, 3.
    m_palette->setNumberNumber(7);
    m_palette->setNumberNumber(7);
    QCOMPARE(number->value(), 3);
    QCOMPARE(m_palette->numberNumber(), 2);
    // Still only the first click is logged. The count came from the canvas, so announcing it would
    // send the canvas its own news.
    QCOMPARE(m_heard, QStringList { "start 6" });

    // The user's own edit is a change the canvas must hear of.
    QTest::keyClick(number, Qt::Key_Up);
    // The key press takes the box from 3 to 4 and the count from 2 to 3, and this time the callout
    // is announced again.
    QCOMPARE(m_palette->numberNumber(), 3);
    QCOMPARE(m_heard, (QStringList { "start 6", "start 6" }));
}

void TstFfColor::boxSelectAnnouncesBoxBlur()
{
    click("btnBlur");
    click("btnBoxSelect");
    QCOMPARE(m_heard, (QStringList { "start 10", "start 11" }));
    // The box is a mode of the blur tool: the signal carries 11, but the current type stays the
    // plain blur.
    QCOMPARE(m_palette->getCanvsType(), Canvas_Blur);
    // The widths also follow the blur row, 4 for slim and 24 for large. The box's own number would
    // fall to the default row and give 8 for large.
    QCOMPARE(m_palette->getPainterSize(), 4);

    // A size change keeps the canvas on the box, as the checked button says.
    click("btnLarge");
    QCOMPARE(m_heard.last(), QStringLiteral("start 11"));
    QCOMPARE(m_palette->getPainterSize(), 24);

    click("btnBoxSelect");
    QCOMPARE(m_heard.last(), QStringLiteral("start 10"));

    // The box is switched on once more, so that the change to the eraser has a checked button to
    // clear.
    click("btnBoxSelect");
    click("btnErase");
    QCOMPARE(m_heard.last(), QStringLiteral("start 8"));
    QVERIFY(!part<QToolButton>("btnBoxSelect")->isChecked());
}

void TstFfColor::actionButtonsEmitTheirSignals()
{
    QSignalSpy undo(m_palette.get(), &FfColor::undo);
    QSignalSpy redo(m_palette.get(), &FfColor::redo);
    QSignalSpy clear(m_palette.get(), &FfColor::clear);

    click("btnUndo");
    click("btnUndo");
    click("btnRedo");
    click("btnClear");

    // Two clicks must give two signals: the button passes on each click and does not hold a state.
    QCOMPARE(undo.count(), 2);
    QCOMPARE(redo.count(), 1);
    QCOMPARE(clear.count(), 1);
    // These actions are commands to the canvas, not a choice of tool, so neither a start nor a
    // stop may be logged.
    QVERIFY(m_heard.isEmpty());
}

QTEST_MAIN(TstFfColor)
#include "tst_ffcolor.moc"
