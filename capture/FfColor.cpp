/*
 * Keeps the drawing tool, size and colours the user picks and tells its host about them. A click
 * on a tool goes through onStartCanvas, which sets m_currentTool and emits startCanvs; a later
 * change of size, colour, number or box mode emits it again through announce, and the host reads
 * the values back with the getters. A colour can come from a swatch, the spin boxes or the hex
 * field: it is copied into the other editors with their signals blocked, then applyColour stores
 * it for the pen or the background.
 */
#include "FfColor.h"

#include "RyProductInfo.h"
#include "foundation/Utils.h"
#include "ui_FfColor.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

namespace {
const int kSizeSteps = LineSize_Large + 1;
// Pen widths of the shapes Arrow (3) to Blur (10), one row per size step. 9 is no tool of the
// toolbar but keeps its column so that the row is indexed by shape.
const int kShapeWidths[kSizeSteps][Canvas_Blur - Canvas_Arrow + 1] = {
    { 2, 1, 1, 12, 1, 4, 1, 4 },
    { 4, 2, 2, 18, 2, 8, 2, 8 },
    { 8, 4, 4, 24, 4, 16, 4, 16 },
    { 16, 8, 8, 32, 8, 24, 8, 24 },
};
// Every other shape.
const int kOtherShapeWidths[kSizeSteps] = { 1, 2, 4, 8 };
const int kUnknownStepWidth = 1;

const int kSmallestFontSize = 10;
const int kLargestFontSize = 39;
const int kInitialFontSize = 16;
const int kHexDigits = 6;
// The preset swatches: the Qt::GlobalColor values from black to darkMagenta.
const int kFirstSwatchColour = Qt::black;
// Qt numbers black 2 and darkMagenta 17, so the palette has 16 swatches.
const int kLastSwatchColour = Qt::darkMagenta;
// The swatch's Qt::GlobalColor, as an int.
const char* const kSwatchColourProperty = "color";

QString backgroundStyle(const QColor& colour)
{
    return QStringLiteral("background-color:%1").arg(colour.name());
}
} // namespace

QString canvasFontFamily()
{
    const QString font = RyProductInfo::extendParam(QStringLiteral("fontFamily"), QStringLiteral("en"));
    return font.isEmpty() ? QStringLiteral("Tahoma") : font;
}

int getLineSize(CanvasShapes shape, Line_Size size)
{
    // The unsigned cast turns a negative step, such as the -1 that checkedId gives when no button
    // is checked, into a huge number, so one comparison catches both ends. Step 2 gives 8 for
    // Canvas_Arrow, 16 for Canvas_Blur and 4 for a shape outside that range.
    const auto step = static_cast<unsigned>(size);
    if (step >= kSizeSteps)
        return kUnknownStepWidth;
    if (shape >= Canvas_Arrow && shape <= Canvas_Blur)
        return kShapeWidths[step][shape - Canvas_Arrow];
    return kOtherShapeWidths[step];
}

FfColor::FfColor(QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui_FfColor>())
{
    m_ui->setupUi(this);
    // The skin sets the swatch size, which the palette reads.
    ensurePolished();

    for (int size = kSmallestFontSize; size <= kLargestFontSize; ++size)
        m_ui->cmbFontSize->addItem(QString::number(size));
    m_ui->cmbFontSize->setCurrentText(QString::number(kInitialFontSize));
    Utils::setTopWindowLevel(m_ui->cmbFontSize->view(), false);

    m_toolButtons = new QButtonGroup(this);
    // Not exclusive: clicking the active tool puts it down and leaves no tool checked.
    m_toolButtons->setExclusive(false);
    // Each button's id is its CanvasShapes value, which onStartCanvas casts back. A new tool
    // button needs its shape as the id here.
    m_toolButtons->addButton(m_ui->btnRect, Canvas_Rect);
    m_toolButtons->addButton(m_ui->btnEclips, Canvas_Ellipse);
    m_toolButtons->addButton(m_ui->btnArrow, Canvas_Arrow);
    m_toolButtons->addButton(m_ui->btnBrush, Canvas_Brush);
    m_toolButtons->addButton(m_ui->btnLine, Canvas_Line);
    m_toolButtons->addButton(m_ui->btnNumber, Canvas_Number);
    m_toolButtons->addButton(m_ui->btnText, Canvas_Text);
    m_toolButtons->addButton(m_ui->btnErase, Canvas_Eraser);
    m_toolButtons->addButton(m_ui->btnBlur, Canvas_Blur);

    // Exclusive by default, and Slim is checked from the start, so checkedId gives a Line_Size
    // value for getPainterSize.
    m_sizeButtons = new QButtonGroup(this);
    m_sizeButtons->addButton(m_ui->btnSlim, LineSize_Slim);
    m_sizeButtons->addButton(m_ui->btnMid, LineSize_Middle);
    m_sizeButtons->addButton(m_ui->btnThick, LineSize_Thick);
    m_sizeButtons->addButton(m_ui->btnLarge, LineSize_Large);
    m_ui->btnSlim->setChecked(true);

    m_colourTargets = new QButtonGroup(this);
    m_colourTargets->addButton(m_ui->btnFontColor);
    m_colourTargets->addButton(m_ui->btnBackgroundColor);
    m_ui->btnFontColor->setChecked(true);

    // Fewer than six digits count as unfinished input, so the field takes them while the user
    // types; onLineEdited waits for the sixth.
    m_ui->edtColor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[A-Fa-f0-9]{6}$")), m_ui->edtColor));
    keepPlacesOfToolSettings();
    m_ui->swSizeType->setCurrentWidget(m_ui->pageNomal);
    m_ui->swBrushType->setCurrentWidget(m_ui->pageColor);
    m_ui->sbFromNumber->hide();
    m_ui->btnFontColor->hide();
    m_ui->btnBackgroundColor->hide();
    m_ui->frmArug->setCurrentWidget(m_ui->pageNoEdit);
    showPersetColor();
    buildPalette();
    // Comes last, so that setting the starting values above announces nothing to the host.
    connectControls();
}

FfColor::~FfColor() = default;

void FfColor::keepPlacesOfToolSettings()
{
    // The hosts place the toolbar by its edges: were it to grow when a tool shows its settings,
    // the buttons would move away under the pointer. A hidden setting keeps its room instead.
    for (QWidget* setting : std::initializer_list<QWidget*> { m_ui->sbFromNumber, m_ui->lblColor, m_ui->btnFontColor,
             m_ui->btnBackgroundColor, m_ui->sliderBlur, m_ui->btnBoxSelect }) {
        QSizePolicy policy = setting->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        setting->setSizePolicy(policy);
    }
}

void FfColor::buildPalette()
{
    auto* swatches = new QButtonGroup(this);
    for (int globalColour = kFirstSwatchColour; globalColour <= kLastSwatchColour; ++globalColour) {
        const QColor colour(static_cast<Qt::GlobalColor>(globalColour));
        auto* swatch = new QToolButton(m_ui->frmPersetColor);
        swatch->setObjectName(QStringLiteral("btnColor"));
        swatch->setStyleSheet(backgroundStyle(colour));
        swatch->setFixedSize(m_colorBtnWidth, m_colorBtnHeight);
        // onSwatchClicked rebuilds the colour from this number rather than from the style sheet.
        swatch->setProperty(kSwatchColourProperty, globalColour);
        swatch->setFocusPolicy(Qt::NoFocus);
        swatch->setCheckable(true);
        swatch->setChecked(colour == m_penColor);
        swatches->addButton(swatch);
        m_ui->frmPersetColor->layout()->addWidget(swatch);
    }
    connect(swatches, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this, &FfColor::onSwatchClicked);

    showPenSwatch();
    m_ui->btnFontColor->setStyleSheet(backgroundStyle(m_penColor));
    m_ui->btnBackgroundColor->setStyleSheet(backgroundStyle(m_backgroundColor));
    showInSpinBoxes(m_penColor);
    showInHexField(m_penColor);
}

void FfColor::connectControls()
{
    connect(m_toolButtons, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this, &FfColor::onStartCanvas);
    connect(
        m_colourTargets, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this, &FfColor::checkSetWichColor);
    connect(m_ui->btnRedo, &QPushButton::clicked, this, &FfColor::redo);
    connect(m_ui->btnUndo, &QPushButton::clicked, this, &FfColor::undo);
    connect(m_ui->btnClear, &QPushButton::clicked, this, &FfColor::clear);
    connect(m_ui->btnQuitEdit, &QPushButton::clicked, this, &FfColor::onQuitEdit);
    // announce takes no arguments, so Qt drops what these signals carry; the new values are read
    // from the widgets when the host asks.
    connect(m_sizeButtons, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this, &FfColor::announce);
    connect(m_ui->cmbFontSize, &QComboBox::currentTextChanged, this, &FfColor::announce);
    connect(m_ui->sbFromNumber, qOverload<int>(&QSpinBox::valueChanged), this, &FfColor::announce);
    connect(m_ui->btnBoxSelect, &QToolButton::clicked, this, &FfColor::announce);
    connect(m_ui->btnPersetColor, &QToolButton::clicked, this, &FfColor::showPersetColor);
    connect(m_ui->btnCustomColor, &QToolButton::clicked, this, &FfColor::showCustomColor);
    for (QSpinBox* component : { m_ui->sbRed, m_ui->sbGreen, m_ui->sbBlue })
        connect(component, qOverload<int>(&QSpinBox::valueChanged), this, &FfColor::setColor);
    connect(m_ui->edtColor, &QLineEdit::textChanged, this, &FfColor::onLineEdited);
    // Forwarded directly, without announce, so moving the slider does not start the tool again.
    connect(m_ui->sliderBlur, &QSlider::valueChanged, this, &FfColor::blurChanged);
}

void FfColor::setHasBlur(bool hasBlur)
{
    m_ui->btnBlur->setVisible(hasBlur);
}

int FfColor::getFontSize() const
{
    return m_ui->cmbFontSize->currentText().toInt();
}

int FfColor::getPainterSize() const
{
    return getLineSize(m_currentTool, static_cast<Line_Size>(m_sizeButtons->checkedId()));
}

int FfColor::numberNumber() const
{
    // One less than the box shows: a box at 1 gives 0, and after one step up it gives 1.
    return m_ui->sbFromNumber->value() - 1;
}

int FfColor::getBlurValue() const
{
    return m_ui->sliderBlur->value();
}

void FfColor::setStopCanvs()
{
    // Emits no stopCanvs, so a host can reset the toolbar without being called back.
    showNoTool();
}

void FfColor::setNumberNumber(int)
{
    // The argument is unused: the box moves on from its own value. Its signal is blocked because
    // valueChanged would reach announce and start the tool again after each number.
    const QSignalBlocker quiet(m_ui->sbFromNumber);
    m_ui->sbFromNumber->stepUp();
    m_ui->sbFromNumber->clearFocus();
}

void FfColor::onStartCanvas(QAbstractButton* toolButton)
{
    const auto tool = static_cast<CanvasShapes>(m_toolButtons->id(toolButton));
    const bool callout = tool == Canvas_Number;
    const bool blur = tool == Canvas_Blur;

    m_ui->frmArug->setCurrentWidget(m_ui->pageArug);
    m_ui->swSizeType->setCurrentWidget(tool == Canvas_Text ? m_ui->pageFont : m_ui->pageNomal);
    // The eraser shares the blur page but has no use for its controls; the slider and the box
    // button are hidden for it further down.
    m_ui->swBrushType->setCurrentWidget(blur || tool == Canvas_Eraser ? m_ui->pageBlur : m_ui->pageColor);
    m_ui->sbFromNumber->setVisible(callout);
    m_ui->btnFontColor->setVisible(callout);
    m_ui->btnBackgroundColor->setVisible(callout);
    m_ui->lblColor->setVisible(!callout);
    m_ui->sliderBlur->setVisible(blur);
    m_ui->btnBoxSelect->setVisible(blur);
    // Blur therefore starts as Canvas_Blur and not as Canvas_BoxBlur. setChecked emits no clicked
    // signal, so this announces nothing.
    m_ui->btnBoxSelect->setChecked(false);
    // Only the callout edits its background colour; every tool starts on the pen colour.
    m_ui->btnFontColor->click();
    if (m_lastToolButton)
        m_lastToolButton->setChecked(false);
    // Updated before the test below, so that showNoTool unchecks the button just clicked.
    m_lastToolButton = toolButton;

    // Clicking Rect with no tool active makes it the current tool and emits startCanvs; clicking
    // it a second time lands here, puts it down and emits stopCanvs.
    if (tool == m_currentTool) {
        showNoTool();
        emit stopCanvs(false);
        return;
    }
    m_currentTool = tool;
    // Needed although the click has already checked the button: after a tool was put down,
    // m_lastToolButton may be this same button, and the lines above have just unchecked it.
    toolButton->setChecked(true);
    emit startCanvs(tool);
}

void FfColor::announce()
{
    // With no tool active this sends Canvas_None, so a host has to expect that value.
    emit startCanvs(announcedShape());
}

void FfColor::checkSetWichColor(QAbstractButton* clicked)
{
    // Chooses which colour applyColour changes next; the stored colours and the editors stay as
    // they are.
    m_colourTargetIsPen = clicked == m_ui->btnFontColor;
}

void FfColor::onSwatchClicked(QAbstractButton* swatch)
{
    const QColor colour(static_cast<Qt::GlobalColor>(swatch->property(kSwatchColourProperty).toInt()));
    // Both editors are filled silently, so a swatch click leads to the single announcement in
    // applyColour.
    showInSpinBoxes(colour);
    showInHexField(colour);
    applyColour(colour);
}

void FfColor::setColor()
{
    // Any of the three boxes leads here, and all three are read: 255, 128 and 0 put ff8000 into
    // the hex field.
    const QColor colour(m_ui->sbRed->value(), m_ui->sbGreen->value(), m_ui->sbBlue->value());
    showInHexField(colour);
    applyColour(colour);
}

void FfColor::onLineEdited(const QString& text)
{
    // The validator lets only hex digits in; a colour needs all of them.
    if (text.size() < kHexDigits)
        return;
    const QColor colour(QLatin1Char('#') + text);
    // The hex field itself is not rewritten, so the cursor and the letter case stay as typed.
    showInSpinBoxes(colour);
    applyColour(colour);
}

void FfColor::showPersetColor()
{
    m_ui->swColor->setCurrentWidget(m_ui->pagePerset);
    // Just the button leading to the other colour page is shown, so the pair works as a switch.
    m_ui->btnCustomColor->show();
    m_ui->btnPersetColor->hide();
}

void FfColor::showCustomColor()
{
    m_ui->swColor->setCurrentWidget(m_ui->pageCustom);
    m_ui->btnCustomColor->hide();
    m_ui->btnPersetColor->show();
}

void FfColor::onQuitEdit()
{
    // Sent while the tool is still current, as a plain stop; the second signal, with true, follows
    // once the toolbar is reset and is the one that marks quitting.
    emit stopCanvs(false);
    showNoTool();
    emit stopCanvs(true);
}

void FfColor::showNoTool()
{
    // m_lastToolButton keeps pointing at the unchecked button; whether a tool is active is told by
    // m_currentTool alone.
    if (m_lastToolButton)
        m_lastToolButton->setChecked(false);
    m_ui->frmArug->setCurrentWidget(m_ui->pageNoEdit);
    // It sits beside the callout button, outside the tool settings that the hint replaces.
    m_ui->sbFromNumber->hide();
    m_currentTool = Canvas_None;
}

int FfColor::announcedShape() const
{
    // Box mode has no tool button of its own. m_currentTool stays Canvas_Blur, so getPainterSize
    // still uses the blur width and a second click on Blur still puts the tool down.
    if (m_currentTool == Canvas_Blur && m_ui->btnBoxSelect->isChecked())
        return Canvas_BoxBlur;
    return m_currentTool;
}

void FfColor::applyColour(const QColor& colour)
{
    if (m_colourTargetIsPen) {
        m_penColor = colour;
        m_ui->btnFontColor->setStyleSheet(backgroundStyle(colour));
        showPenSwatch();
    } else {
        m_backgroundColor = colour;
        m_ui->btnBackgroundColor->setStyleSheet(backgroundStyle(colour));
    }
    // Passes the new colour to a tool in use, since the host reads colours when startCanvs
    // arrives.
    announce();
}

// The editors show the colour without reporting it back: one change, one announcement.
void FfColor::showInSpinBoxes(const QColor& colour)
{
    // Unblocked, each setValue would run setColor with a half-changed colour: going from black to
    // white, the first step would announce 255, 0, 0.
    const QSignalBlocker quietRed(m_ui->sbRed);
    const QSignalBlocker quietGreen(m_ui->sbGreen);
    const QSignalBlocker quietBlue(m_ui->sbBlue);
    m_ui->sbRed->setValue(colour.red());
    m_ui->sbGreen->setValue(colour.green());
    m_ui->sbBlue->setValue(colour.blue());
}

void FfColor::showInHexField(const QColor& colour)
{
    const QSignalBlocker quiet(m_ui->edtColor);
    // name() gives the form #rrggbb; the field holds the six digits without the #, which
    // onLineEdited puts back.
    m_ui->edtColor->setText(colour.name().mid(1));
}

void FfColor::showPenSwatch()
{
    // lblColor shows the pen colour for tools other than the callout, for which onStartCanvas
    // shows the two colour buttons instead.
    QPixmap swatch(m_ui->lblColor->size());
    swatch.fill(m_penColor);
    m_ui->lblColor->setPixmap(swatch);
}
