/*
 * Runs the settings dialog: it loads stored recording, mouse, output and update settings into the
 * controls, reacts to choices that need a warning or a refill of another list, and stores the
 * result on OK or after the closing prompt. The constructor builds and connects the controls but
 * leaves most values to init, which must run before the dialog is used. Edits live in the controls
 * and two colour members until onSave writes them to RecordParameter, RySettings, Utils and
 * ScreenRecorder. The navigation buttons and the scroll position follow each other.
 */
#include "OptionDialog.h"

#include "FrameMASShotcut.h"
#include "ShortcutTool.h"
#include "foundation/SystemSettingsPanes.h"

#include "Log.h"
#include "RyAutoMoveScrollArea.h"
#include "RyColorDialog.h"
#include "RyComboboxViewItemDelegate.h"
#include "RyFileUtils.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "RySettings.h"
#include "engine/ScreenCast.h"
#include "foundation/DockAutoHide.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/Utils.h"
#include "recorder/AudioDriverManager.h"
#include "recorder/DeviceManager.h"
#include "recorder/RecordParameter.h"
#include "recorder/ScreenRecorder.h"
#include "ui_OptionDialog.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QScrollBar>
#include <QToolTip>

namespace {
const char* const kLogTag = "OptionDialog";

// The three preset swatches of both colour rows, in button order.
const char* const kPresetColors[] = { "#d9252b", "#ffb517", "#3788e4" };
// onRestor checks the first area swatch and the second click swatch by hand, so these two must
// stay equal to kPresetColors[0] and kPresetColors[1]. Otherwise the checked swatch and the colour
// to be stored would differ after a restore.
const char* const kDefaultAreaColor = "#d9252b";
const char* const kDefaultClickColor = "#ffb517";
const int kDefaultCodecQuality = RP_Quality_Middle;
const int kDefaultAudioQuality = RP_Quality_High;
// The fourth entry of the frame rates of every format but GIF.
const int kDefaultFrameRateRow = 3;
const int kGifDefaultFrameRateRow = 1;

// A list entry: the enum value it stands for and its text before translation.
struct ListEntry {
    int data;
    const char* text;
};

// The order here is the row order of the format list. Row 0 has a special part: onRestor selects
// it, onCheckIsSupport returns to it when a format is refused, and it stands in for a stored
// format the list lacks.
const QVector<ListEntry>& videoFormats()
{
    // QT_TRANSLATE_NOOP leaves the literal untranslated and only marks it for extraction;
    // entryText translates it at each use. The table can therefore be built once and still serve
    // after a language change.
    static const QVector<ListEntry> entries = {
        { RP_MOV, QT_TRANSLATE_NOOP("OptionDialog", "MOV") },
        { RP_MP4, QT_TRANSLATE_NOOP("OptionDialog", "MP4") },
        { RP_M4V, QT_TRANSLATE_NOOP("OptionDialog", "M4V") },
        { RP_GIF, QT_TRANSLATE_NOOP("OptionDialog", "Gif") },
    };
    return entries;
}

const QVector<ListEntry>& qualities()
{
    static const QVector<ListEntry> entries = {
        { RP_Quality_Lowest, QT_TRANSLATE_NOOP("OptionDialog", "Lowest") },
        { RP_Quality_Low, QT_TRANSLATE_NOOP("OptionDialog", "Low") },
        { RP_Quality_Middle, QT_TRANSLATE_NOOP("OptionDialog", "Middle") },
        { RP_Quality_High, QT_TRANSLATE_NOOP("OptionDialog", "High") },
        { RP_Quality_Highest, QT_TRANSLATE_NOOP("OptionDialog", "Highest") },
        { RP_Quality_Lossless, QT_TRANSLATE_NOOP("OptionDialog", "Lossless") },
    };
    return entries;
}

// RP_GIF stands here as well as among the video formats, with different text: "GIF" here, "Gif"
// there. A list must be filled and retranslated from the same table.
const QVector<ListEntry>& imageFormats()
{
    static const QVector<ListEntry> entries = {
        { RP_PNG, QT_TRANSLATE_NOOP("OptionDialog", "PNG") },
        { RP_JPG, QT_TRANSLATE_NOOP("OptionDialog", "JPG/JPEG") },
        { RP_BMP, QT_TRANSLATE_NOOP("OptionDialog", "BMP") },
        { RP_GIF, QT_TRANSLATE_NOOP("OptionDialog", "GIF") },
        { RP_TIFF, QT_TRANSLATE_NOOP("OptionDialog", "TIFF") },
    };
    return entries;
}

const QVector<ListEntry>& audioFormats()
{
    static const QVector<ListEntry> entries = {
        { RP_MP3, QT_TRANSLATE_NOOP("OptionDialog", "MP3") },
        { RP_M4A, QT_TRANSLATE_NOOP("OptionDialog", "M4A") },
        { RP_WMA, QT_TRANSLATE_NOOP("OptionDialog", "WMA") },
        { RP_CAF, QT_TRANSLATE_NOOP("OptionDialog", "CAF") },
        { RP_FLAC, QT_TRANSLATE_NOOP("OptionDialog", "FLAC") },
        { RP_OGG, QT_TRANSLATE_NOOP("OptionDialog", "OGG") },
        { RP_OPUS, QT_TRANSLATE_NOOP("OptionDialog", "OPUS") },
        { RP_WAV, QT_TRANSLATE_NOOP("OptionDialog", "WAV") },
    };
    return entries;
}

QString entryText(const ListEntry& entry)
{
    return QCoreApplication::translate("OptionDialog", entry.text);
}

QString frameRateText(int framesPerSecond)
{
    return QCoreApplication::translate("OptionDialog", "%1 fps").arg(framesPerSecond);
}

// Each row carries its enum value as item data, which is what rowOfData and selectedData work on,
// so the translated text never affects what is stored.
void addEntries(QComboBox* list, const QVector<ListEntry>& entries)
{
    for (const ListEntry& entry : entries)
        list->addItem(entryText(entry), entry.data);
}

// Matches rows by value and changes only their text, so the selection and the rows noted by
// getOriginalStatus stay valid. A row whose value is not in entries keeps its old text.
void retranslateEntries(QComboBox* list, const QVector<ListEntry>& entries)
{
    for (int row = 0; row < list->count(); ++row) {
        const int data = list->itemData(row).toInt();
        for (const ListEntry& entry : entries) {
            if (entry.data == data)
                list->setItemText(row, entryText(entry));
        }
    }
}

// The row of the entry standing for data; fallbackRow when none does.
int rowOfData(const QComboBox* list, int data, int fallbackRow)
{
    const int row = list->findData(data);
    return row >= 0 ? row : fallbackRow;
}

// The selected entry's value; fallback when nothing is selected (a list the engine left empty).
int selectedData(const QComboBox* list, int fallback)
{
    const QVariant data = list->currentData();
    return data.isValid() ? data.toInt() : fallback;
}

QString withForwardSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString swatchStyle(const QColor& color)
{
    return QStringLiteral("background-color:%1").arg(color.name());
}
} // namespace

OptionDialog::OptionDialog(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui_OptionDialog>())
{
    m_ui->setupUi(this);
    ensurePolished();
    setWindowFlags(windowFlags() & Qt::WindowCloseButtonHint);

    createButtonGroups();
    // Labels and the page's content widget have no clicked signal, so their mouse releases, and
    // the content's resizes, are picked up in eventFilter.
    for (QWidget* watched : std::initializer_list<QWidget*> {
             m_ui->lblSysDisplay, m_ui->lblSysSound, m_ui->scrollAreaWidgetContents, m_ui->lblAboutAudioDriver })
        watched->installEventFilter(this);

    m_ui->frmRetina->hide();
    connectControls();

    fillQualities(m_ui->cbVideoQuality);
    fillQualities(m_ui->cbAudioQuality);

    setUpFloatBarOptions();
    setUpFolderRows();

    // Mode 3 is the one this box stands for: onSave writes 3 when it is checked and 1 when it is
    // not. init sets only whether the box is enabled.
    m_ui->chbUpdateOnExit->setChecked(RySettings::updateMode() == 3);
    connect(m_ui->chbAutoUpdates, &QCheckBox::stateChanged, this, &OptionDialog::onAutoUpdateChanged);

    initCmbDelegate();
    hideUnavailableControls();

    // QSlider emits actionTriggered before its value takes on the new position; the queued
    // connection lets onSetSpeakDelay read the updated value. Setting the slider in code does not
    // emit this signal, so the spin box can move it without an echo.
    connect(
        m_ui->sliderSpeakDelay, &QSlider::actionTriggered, this, &OptionDialog::onSetSpeakDelay, Qt::QueuedConnection);
    connect(
        m_ui->spSpeakDelay, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &OptionDialog::onSetslSpeakDelay);

    postCreateDerivedDialog(true, false, nullptr);
    Utils::setTopWindowLevel(this, false);
    for (QComboBox* list : { m_ui->cmbImgFormat, m_ui->cbType, m_ui->cbVideoCodec, m_ui->cbVideoQuality,
             m_ui->cbVideoFrameRate, m_ui->cbAudioFormat, m_ui->cbAudioQuality })
        Utils::setTopWindowLevel(list->view()->window(), false);
}

// QButtonGroup is exclusive by default: checking one button unchecks the others of its group, and
// initSelectColorBtn, checkWhichGroup and onRestor rely on this. The mouse effect buttons are in
// no group here, so setMouseChecked and onMouseClickHandle clear them by hand.
void OptionDialog::createButtonGroups()
{
    m_areaColorGroup = new QButtonGroup(this);
    for (QAbstractButton* swatch : { m_ui->btnArea1, m_ui->btnArea2, m_ui->btnArea3, m_ui->btnAreaChoose })
        m_areaColorGroup->addButton(swatch);
    m_clickColorGroup = new QButtonGroup(this);
    for (QAbstractButton* swatch : { m_ui->btnClick1, m_ui->btnClick2, m_ui->btnClick3, m_ui->btnClickChoose })
        m_clickColorGroup->addButton(swatch);
    m_navigationGroup = new QButtonGroup(this);
    for (QAbstractButton* button :
        { m_ui->btnRecording, m_ui->btnMouse, m_ui->btnHotkeys, m_ui->btnOutput, m_ui->btnSystem })
        m_navigationGroup->addButton(button);
}

void OptionDialog::connectControls()
{
    connect(m_ui->btnRestor, &QPushButton::clicked, this, &OptionDialog::onRestor);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &OptionDialog::accept);
    for (QAbstractButton* effect : { m_ui->btnMouseNone, m_ui->btnMouseClick, m_ui->btnMouseFlash })
        connect(effect, &QAbstractButton::clicked, this, &OptionDialog::onMouseClickHandle);
    // currentIndexChanged fires for changes made in code too, which is why the methods that refill
    // these four lists block their signals, while onRestor lets the checks run.
    connect(m_ui->cbType, qOverload<int>(&QComboBox::currentIndexChanged), this, &OptionDialog::onCheckIsSupport);
    connect(
        m_ui->cbVideoCodec, qOverload<int>(&QComboBox::currentIndexChanged), this, &OptionDialog::onCheckVideoCodes);
    connect(
        m_ui->cbVideoFrameRate, qOverload<int>(&QComboBox::currentIndexChanged), this, &OptionDialog::onCheckFrameRate);
    connect(
        m_ui->cbAudioFormat, qOverload<int>(&QComboBox::currentIndexChanged), this, &OptionDialog::onCheckAudioFormat);
    // clicked reports clicks and not setChecked, so init and onRestor, which set the box in code,
    // set the frame's enabled state themselves.
    connect(m_ui->chbCursor, &QCheckBox::clicked, m_ui->frmMouseContent, &QWidget::setEnabled);
    for (QAbstractButton* button : m_navigationGroup->buttons())
        connect(button, &QAbstractButton::clicked, this, &OptionDialog::showWidget);
    connect(m_clickColorGroup, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this,
        &OptionDialog::onSelectColor);
    connect(m_areaColorGroup, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this,
        &OptionDialog::onSelectColor);
    connect(m_ui->btnCursor, &QToolButton::clicked, this, &OptionDialog::showSystemCursorDlg);
    connect(m_ui->chbMoveRegion, &QCheckBox::clicked, this,
        [this] { QToolTip::showText(m_ui->chbMoveRegion->mapToGlobal(QPoint(0, 0)), m_ui->chbMoveRegion->toolTip()); });
    connect(m_ui->scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &OptionDialog::checkWhichGroup);
    // Wheel, keys and the scroll bar itself act through the bar's actions; bringing a section into view does not.
    connect(m_ui->scrollArea->verticalScrollBar(), &QScrollBar::actionTriggered, this,
        [this] { m_keepPageInView = false; });
    connect(m_ui->btnRetinaHelp, &QToolButton::clicked, this, &OptionDialog::onRetinaHelp);
    m_ui->btnRecording->setChecked(true);
}

void OptionDialog::setUpFloatBarOptions()
{
    m_ui->chbOnlyMini->hide();
    m_ui->chbExcludeFloatBar->setChecked(false);
    connect(m_ui->chbExcludeFloatBar, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked) {
            Utils::showMacWindowMessage(MsgType_Info, this,
                tr("If you computer is poorly configured, using this feature will result in a decline in recording performance. Do you want to use it?"),
                MsgButton_Ok);
        }
    });
}

// The folder boxes only show the folders; the buttons beside them change and open them.
void OptionDialog::setUpFolderRows()
{
    // Disabled boxes cannot be typed in, so their text comes from init, onRestor and browseFolder,
    // and browseFolder lets in only a folder that passes the write test.
    for (QLineEdit* folder : { m_ui->edtSaveFile, m_ui->edtSnapshotFile, m_ui->edtTempFilePath })
        folder->setEnabled(false);
    connect(m_ui->btnOutputFolderBrowse, &QPushButton::clicked, this, &OptionDialog::onOutputFolderBrowseClicked);
    connect(m_ui->btnSnapshotBrowse, &QPushButton::clicked, this, &OptionDialog::onSnapBrowseClicked);
    connect(m_ui->btnTempFileBrowse, &QPushButton::clicked, this, &OptionDialog::onTempBrowseClicked);
    connect(m_ui->btnSaveFileOpen, &QToolButton::clicked, this, &OptionDialog::onOpenVideoPath);
    connect(m_ui->btnSnapshotFileOpen, &QToolButton::clicked, this, &OptionDialog::onOpenSnapshotPath);
    connect(m_ui->btnTempFileOpen, &QToolButton::clicked, this, &OptionDialog::onOpenTempPath);
}

void OptionDialog::hideUnavailableControls()
{
    // Some hidden controls still take part in loading and saving: init sets the two boxes and the
    // radio buttons, and onSave writes them back, so hiding them does not by itself lose a stored
    // value.
    for (QWidget* hidden : std::initializer_list<QWidget*> {
             m_ui->chbHidePannel, m_ui->chbHideIcon, m_ui->rdbExit, m_ui->rdbMinimize, m_ui->label_8, m_ui->cmbRetina })
        hidden->hide();
    // Only where the desktop has a setting to hide its panels or dock; a hidden box keeps its stored value.
    m_ui->chbAutoHide->setVisible(DockAutoHide().isAvailable());
    // The links to the desktop's settings are offered only where a settings program is installed.
    m_ui->btnCursor->setVisible(bool(SystemSettingsPanes::commandFor(SystemSettingsPanes::Mouse)));
    m_ui->lblSysSound->setVisible(bool(SystemSettingsPanes::commandFor(SystemSettingsPanes::Sound)));
    m_ui->lblSysDisplay->setVisible(bool(SystemSettingsPanes::commandFor(SystemSettingsPanes::Displays)));
}

OptionDialog::~OptionDialog()
{
    releaseCmbDelegate();
}

// Only notes the page; showEvent scrolls to it. Call this before showing the dialog: on a visible
// one it has no effect until the content resizes with m_keepPageInView still set, or the dialog is
// shown again.
void OptionDialog::showSettingPage(int page)
{
    m_page = page;
}

// Loads the stored values in an order the lists depend on: the video format first, then
// onCheckIsSupport, which fills the frame rates and codecs for it, then the stored quality and
// rate, and getOriginalStatus last so that it notes the loaded rows.
void OptionDialog::init()
{
    // Keeps onCheckIsSupport from showing the GIF size notice for a format that was merely loaded;
    // that method clears the flag once it has filled the lists.
    m_loading = true;
    RecordParameter* parameters = RecordParameter::instance();
    m_normalColor = parameters->getMouseNormalColor();
    m_clickColor = parameters->getMouseClickColor();

    setMouseChecked(parameters->getMouseclick());
    m_ui->chbCursor->setChecked(parameters->isMouseEnable());
    m_ui->frmMouseContent->setEnabled(m_ui->chbCursor->isChecked());
    m_ui->chbIndicate->setChecked(parameters->isMouseAlwaysShow());
    initSelectColorBtn();

    m_ui->chbBeep->setChecked(parameters->isBeep());
    m_ui->chbCountdown->setChecked(parameters->isCountDown());
    m_ui->chbFollowTheme->hide();
    m_ui->chbFollowTheme->setChecked(parameters->isFollowTheme());
    m_ui->chbShowBoundary->setChecked(parameters->isShowBoundary());
    m_ui->chbHideFloatBar->setChecked(parameters->isHideFloat());
    m_ui->chbMoveRegion->setChecked(parameters->getMoveRegion());
    m_ui->chbHideIcon->setChecked(parameters->isHideDesktop());
    m_ui->chbAutoHide->setChecked(parameters->isHideTaskbar());
    m_ui->chbHidePannel->setChecked(parameters->isHideMainWhenScreenshot());
    // The box means the opposite of the stored flag, here and in onSave: a stored auto-save of
    // true leaves it unchecked.
    m_ui->chbAutoPerview->setChecked(!parameters->isAutoSave());
    m_ui->chbOnlyMini->setChecked(parameters->isMini());
    m_ui->chbExcludeFloatBar->setChecked(parameters->isExcludeFloatBar());
    // Left out, the windows show what lies beneath them only where the desktop keeps that picture.
    m_ui->lblExcludeFloatBarBlack->setVisible(!LeftOutWindowsShowDesktop());
    if (parameters->isCloseWhenClose())
        m_ui->rdbExit->setChecked(true);
    else
        m_ui->rdbMinimize->setChecked(true);

    fillVideoFormats();
    // Called by hand because fillVideoFormats blocks the signal that would run it. Without this
    // call the codec and frame-rate lists would not match the format.
    onCheckIsSupport(m_ui->cbType->currentIndex());
    fillAudioFormats();
    fillImageFormats();

    m_ui->edtSaveFile->setText(Utils::getVideoOutputPath());
    m_ui->edtSnapshotFile->setText(Utils::getSnapshotPath());
    m_ui->edtTempFilePath->setText(Utils::getRecorderTmpRoot());

    m_ui->cbVideoQuality->setCurrentIndex(rowOfData(m_ui->cbVideoQuality, parameters->getVideoQuality(), 0));
    m_ui->cbAudioQuality->setCurrentIndex(rowOfData(m_ui->cbAudioQuality, parameters->getAudioQuality(), 0));
    {
        // The refill has left the default row selected, so the stored rate is looked up only now:
        // 60 gives row 4 of the video rates. The blocker keeps onCheckFrameRate from warning about
        // a loaded rate.
        const QSignalBlocker blocker(m_ui->cbVideoFrameRate);
        m_ui->cbVideoFrameRate->setCurrentIndex(rowOfData(m_ui->cbVideoFrameRate, parameters->getVideoFrameRate(), 0));
    }

    m_ui->chbAutoUpdates->setChecked(RySettings::appAutoUpdateEnabled());
    // stateChanged does not fire when the box already had this state, so the dependent box is set
    // here as well.
    m_ui->chbUpdateOnExit->setEnabled(m_ui->chbAutoUpdates->isChecked());
    m_ui->spSpeakDelay->setValue(parameters->getSpeakerDelay());

    getOriginalStatus();
}

void OptionDialog::fillVideoFormats()
{
    // The blocker covers clear and addItem too, since both can change the current row and would
    // run onCheckIsSupport on a half-filled list.
    const QSignalBlocker blocker(m_ui->cbType);
    m_ui->cbType->clear();
    addEntries(m_ui->cbType, videoFormats());
    m_ui->cbType->setCurrentIndex(rowOfData(m_ui->cbType, RecordParameter::instance()->usedVideoFmt(), 0));
}

void OptionDialog::fillAudioFormats()
{
    // Blocked so that loading a stored OGG or OPUS does not bring up the message of
    // onCheckAudioFormat.
    const QSignalBlocker blocker(m_ui->cbAudioFormat);
    m_ui->cbAudioFormat->clear();
    addEntries(m_ui->cbAudioFormat, audioFormats());
    // A stored format the list lacks shows the default, so OK never stores a format of no entry.
    const int defaultRow = m_ui->cbAudioFormat->findData(RP_MP3);
    m_ui->cbAudioFormat->setCurrentIndex(
        rowOfData(m_ui->cbAudioFormat, RecordParameter::instance()->usedAudioFmt(), defaultRow));
    m_lastAudioFormat = m_ui->cbAudioFormat->currentData().toInt();
}

void OptionDialog::fillImageFormats()
{
    m_ui->cmbImgFormat->clear();
    addEntries(m_ui->cmbImgFormat, imageFormats());
    const int defaultRow = m_ui->cmbImgFormat->findData(RP_PNG);
    m_ui->cmbImgFormat->setCurrentIndex(
        rowOfData(m_ui->cmbImgFormat, RecordParameter::instance()->usedImgFmt(), defaultRow));
}

void OptionDialog::fillQualities(QComboBox* list)
{
    list->clear();
    addEntries(list, qualities());
}

// Replaces the rates and selects the default: row 1 of the GIF rates, 4 fps, or row 3 of the
// others, 30 fps. The caller must block the list's signals, or clearing and refilling would run
// onCheckFrameRate for rows the user did not choose.
void OptionDialog::fillFrameRates(bool gif)
{
    static const int kGifRates[] = { 3, 4, 5, 6, 7, 8 };
    static const int kVideoRates[] = { 20, 24, 25, 30, 60 };
    m_ui->cbVideoFrameRate->clear();
    if (gif) {
        for (int rate : kGifRates)
            m_ui->cbVideoFrameRate->addItem(frameRateText(rate), rate);
        m_ui->cbVideoFrameRate->setCurrentIndex(kGifDefaultFrameRateRow);
    } else {
        for (int rate : kVideoRates)
            m_ui->cbVideoFrameRate->addItem(frameRateText(rate), rate);
        m_ui->cbVideoFrameRate->setCurrentIndex(kDefaultFrameRateRow);
    }
}

// retranslateUi knows nothing of rows added in code, so changeEvent calls this after it. Frame
// rate texts are rebuilt from the numbers kept as item data.
void OptionDialog::retranslateLists()
{
    retranslateEntries(m_ui->cbType, videoFormats());
    retranslateEntries(m_ui->cbAudioFormat, audioFormats());
    retranslateEntries(m_ui->cmbImgFormat, imageFormats());
    retranslateEntries(m_ui->cbVideoQuality, qualities());
    retranslateEntries(m_ui->cbAudioQuality, qualities());
    for (int row = 0; row < m_ui->cbVideoFrameRate->count(); ++row)
        m_ui->cbVideoFrameRate->setItemText(row, frameRateText(m_ui->cbVideoFrameRate->itemData(row).toInt()));
}

// Notes row numbers, so it must run after the lists are filled and their stored values selected.
// querySavingModification compares against them, and rows noted too early would report a false
// change or miss a real one.
void OptionDialog::getOriginalStatus()
{
    m_originalAudioFormatIndex = m_ui->cbAudioFormat->currentIndex();
    m_originalVideoQualityIndex = m_ui->cbVideoQuality->currentIndex();
    m_originalFrameRateIndex = m_ui->cbVideoFrameRate->currentIndex();
    m_originalImageFormatIndex = m_ui->cmbImgFormat->currentIndex();
    m_originalVideoFormatIndex = m_ui->cbType->currentIndex();
}

// Runs in the constructor and again at each show, so the delegates take the colour members as they
// are at that moment.
void OptionDialog::initCmbDelegate()
{
    // Must come first: after the loop the slots hold the new delegates, which would then be the
    // ones released.
    releaseCmbDelegate();
    const std::array<QComboBox*, 7> lists = { m_ui->cbType, m_ui->cbAudioFormat, m_ui->cbVideoCodec,
        m_ui->cbAudioQuality, m_ui->cbVideoFrameRate, m_ui->cbVideoQuality, m_ui->cmbImgFormat };
    for (size_t i = 0; i < lists.size(); ++i) {
        auto* delegate = new RyComboboxViewItemDelegate(lists[i]);
        delegate->setColors(m_colorHover, m_colorNormal, m_colorBacHover, m_colorBacNormal);
        lists[i]->setItemDelegate(delegate);
        m_delegates[i] = delegate;
    }
}

void OptionDialog::releaseCmbDelegate()
{
    // A painter may still be in use by its list's popup: it goes once control returns to the loop.
    for (RyComboboxViewItemDelegate*& delegate : m_delegates) {
        if (delegate)
            delegate->deleteLater();
        // The loop variable is a reference, so this clears the stored pointer and a second call
        // finds nothing to release.
        delegate = nullptr;
    }
}

void OptionDialog::initLogFile()
{
    SetLogfile(QDir::toNativeSeparators(Utils::getAppLogPath()).toUtf8().constData());
    SetLogLevel(0);
}

void OptionDialog::accept()
{
    onSave();
    RyDialogBase::accept();
}

// With neither of the two buttons checked the result is RP_MouseClick_None, so a mode that
// setMouseChecked does not know is stored as none at the next save.
int OptionDialog::getMouseChecked() const
{
    if (m_ui->btnMouseClick->isChecked())
        return RP_MouseClick_Show;
    if (m_ui->btnMouseFlash->isChecked())
        return RP_MouseClick_Blink;
    return RP_MouseClick_None;
}

// Falls back to the none button for any mode it does not know. setChecked emits no clicked signal,
// so onMouseClickHandle does not run and the visibility of the click colour row has to be set
// here.
void OptionDialog::setMouseChecked(int mode)
{
    m_ui->btnMouseClick->setChecked(mode == RP_MouseClick_Show);
    m_ui->btnMouseFlash->setChecked(mode == RP_MouseClick_Blink);
    m_ui->btnMouseNone->setChecked(mode != RP_MouseClick_Show && mode != RP_MouseClick_Blink);
    m_ui->frmClickColor->setVisible(mode == RP_MouseClick_Blink);
}

// Works only as a slot, since sender() tells which button was pressed; called outside a signal it
// would clear all three buttons and hide the colour row.
void OptionDialog::onMouseClickHandle()
{
    auto* clicked = qobject_cast<QAbstractButton*>(sender());
    for (QAbstractButton* effect : { m_ui->btnMouseNone, m_ui->btnMouseClick, m_ui->btnMouseFlash }) {
        if (effect != clicked)
            effect->setChecked(false);
    }
    m_ui->frmClickColor->setVisible(clicked == m_ui->btnMouseFlash);
}

// Checks the swatch that matches each colour member, or the choose button, painted in that colour,
// if none does. With m_clickColor at #ffb517 the second comparison matches and btnClick2 is
// checked. The swatches must be passed in the order of kPresetColors, as preset counts along with
// them.
void OptionDialog::initSelectColorBtn()
{
    const auto selectRow
        = [](const QColor& color, std::initializer_list<QAbstractButton*> presets, QAbstractButton* choose) {
              int preset = 0;
              for (QAbstractButton* swatch : presets) {
                  if (color == QColor(kPresetColors[preset++])) {
                      swatch->setChecked(true);
                      return;
                  }
              }
              choose->setChecked(true);
              choose->setStyleSheet(swatchStyle(color));
          };
    selectRow(m_normalColor, { m_ui->btnArea1, m_ui->btnArea2, m_ui->btnArea3 }, m_ui->btnAreaChoose);
    selectRow(m_clickColor, { m_ui->btnClick1, m_ui->btnClick2, m_ui->btnClick3 }, m_ui->btnClickChoose);
}

// Serves both rows, telling them apart by object name: btnClick3 sets m_clickColor to
// kPresetColors[2], #3788e4, and btnArea1 sets m_normalColor to kPresetColors[0], #d9252b.
// Renaming these buttons in the form breaks the match.
void OptionDialog::onSelectColor(QAbstractButton* btn)
{
    const QString name = btn->objectName();
    QColor& color = name.startsWith(QLatin1String("btnClick")) ? m_clickColor : m_normalColor;
    if (name.endsWith(QLatin1String("Choose"))) {
        RyColorDialog dialog(color, this);
        dialog.setWindowModality(Qt::WindowModal);
        if (dialog.exec() != QDialog::Accepted) {
            // The click has already moved the check mark to the choose button; this moves it back
            // to the button of the unchanged colour.
            initSelectColorBtn();
            return;
        }
        color = dialog.selectedColor();
        btn->setStyleSheet(swatchStyle(color));
        return;
    }
    for (int preset = 0; preset < 3; ++preset) {
        if (name.endsWith(QString::number(preset + 1)))
            color = QColor(kPresetColors[preset]);
    }
}

void OptionDialog::showSystemCursorDlg()
{
    SystemSettingsPanes::open(SystemSettingsPanes::Mouse);
}

void OptionDialog::onAutoUpdateChanged(int nState)
{
    m_ui->chbUpdateOnExit->setEnabled(nState == Qt::Checked);
}

void OptionDialog::onRetinaHelp()
{
    Utils::showMacWindowMessage(MsgType_Info, this, tr("Retina screen mode prompt message"), MsgButton_Ok);
}

void OptionDialog::showWidget()
{
    // The user has chosen where to look: the page asked for at opening no longer holds the view.
    m_keepPageInView = false;
    showSection(qobject_cast<QAbstractButton*>(sender()));
}

// A null button scrolls nowhere and checks nothing. Otherwise the page moves only as far as it
// takes to bring the section into view.
void OptionDialog::showSection(QAbstractButton* button)
{
    for (QAbstractButton* other : m_navigationGroup->buttons())
        other->setChecked(false);
    const std::pair<QAbstractButton*, QWidget*> sections[] = {
        { m_ui->btnRecording, m_ui->gbRecording },
        { m_ui->btnMouse, m_ui->gbMouse },
        { m_ui->btnHotkeys, m_ui->gbHotkeys },
        { m_ui->btnOutput, m_ui->gbOutput },
        { m_ui->btnSystem, m_ui->gbSystem },
    };
    for (const auto& [sectionButton, section] : sections) {
        if (sectionButton == button)
            m_ui->scrollArea->ensureWidgetVisible(section, 0, 0);
    }
    // Must come after the scrolling: moving the bar runs checkWhichGroup, which marks the section
    // at the top of the view, and that need not be the one asked for, as with a last section too
    // short to reach the top.
    if (button)
        button->setChecked(true);
}

// Null means that no page was asked for, and the callers then leave the scroll position alone.
QAbstractButton* OptionDialog::pageButton() const
{
    switch (m_page) {
    case SettingPage_Mouse:
        return m_ui->btnMouse;
    case SettingPage_Output:
        return m_ui->btnOutput;
    case SettingPage_Hotkey:
        return m_ui->btnHotkeys;
    case SettingPage_Record:
        return m_ui->btnRecording;
    default:
        return nullptr;
    }
}

void OptionDialog::checkWhichGroup()
{
    const QScrollBar* bar = m_ui->scrollArea->verticalScrollBar();
    // The page's top margin lies above the first section.
    if (bar->value() == bar->minimum()) {
        m_ui->btnRecording->setChecked(true);
        return;
    }
    // The bar's value is the distance scrolled, and so the content's y coordinate at the top edge
    // of the view: an area 600 wide, scrolled to 350, tests the point 300, 350.
    const QPoint topCentre(m_ui->scrollArea->width() / 2, bar->value());
    const QWidget* atTop = m_ui->scrollAreaWidgetContents->childAt(topCentre);
    // The point lies on bare page, such as a gap between sections, so the button marked before
    // stays marked.
    if (!atTop)
        return;
    const std::pair<QWidget*, QAbstractButton*> sections[] = {
        { m_ui->gbRecording, m_ui->btnRecording },
        { m_ui->gbMouse, m_ui->btnMouse },
        { m_ui->gbHotkeys, m_ui->btnHotkeys },
        { m_ui->gbOutput, m_ui->btnOutput },
        { m_ui->gbSystem, m_ui->btnSystem },
    };
    for (const auto& [section, button] : sections) {
        // childAt returns the innermost widget, such as a label inside the section, hence the
        // ancestor test.
        if (section == atTop || section->isAncestorOf(atTop)) {
            button->setChecked(true);
            return;
        }
    }
}

bool OptionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->scrollAreaWidgetContents && event->type() == QEvent::Resize) {
        // The page grows after the first layout: the section asked for stays in view until the user
        // scrolls or navigates.
        if (m_keepPageInView && pageButton())
            showSection(pageButton());
        return false;
    }
    // The filter sees the wheel before the page has scrolled; the bar's valueChanged runs the same
    // check again if the position changes.
    if (event->type() == QEvent::Wheel)
        checkWhichGroup();
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_ui->lblSysSound)
            SystemSettingsPanes::open(SystemSettingsPanes::Sound);
        else if (watched == m_ui->lblSysDisplay)
            SystemSettingsPanes::open(SystemSettingsPanes::Displays);
        else if (watched == m_ui->lblAboutAudioDriver) {
            // Lives on the stack: exec holds this call until the window is closed, and the object
            // is destroyed after that.
            AudioDriverManager plugin(this, 1);
            plugin.setWindowModality(Qt::WindowModal);
            plugin.show();
            plugin.exec();
        } else if (watched == m_ui->scrollAreaWidgetContents)
            m_ui->frmMASShortcut->setCellDisenabled();
    }
    return RyDialogBase::eventFilter(watched, event);
}

void OptionDialog::showEvent(QShowEvent* event)
{
    // Set before the first scroll, because the page may still grow after this point; eventFilter
    // then repeats the scroll for as long as the flag stands.
    m_keepPageInView = true;
    if (pageButton())
        showSection(pageButton());
    RyDialogBase::showEvent(event);
    initCmbDelegate();
}

void OptionDialog::changeEvent(QEvent* event)
{
    RyDialogBase::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        retranslateLists();
    }
}

void OptionDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves as Cancel does, through the prompt, so edits are never dropped unasked.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // close() leads to closeEvent, whereas QDialog's own handling of Escape rejects at once.
        close();
        return;
    }
    RyDialogBase::keyPressEvent(event);
}

// A No covers both a refusal to save and a dialog without detected changes, which
// querySavingModification reports without asking. Yes saves and closes, and any other answer, such
// as Cancel, keeps the dialog open with its edits.
void OptionDialog::closeEvent(QCloseEvent* event)
{
    const int answer = querySavingModification();
    if (answer == QDialogButtonBox::No) {
        reject();
        return;
    }
    if (answer != QDialogButtonBox::Yes) {
        event->ignore();
        return;
    }
    onSave();
    RyDialogBase::closeEvent(event);
}

int OptionDialog::querySavingModification()
{
    const RecordParameter* parameters = RecordParameter::instance();
    // The codec is compared by value because its list is refilled for each format and the same row
    // can mean another codec; an empty codec list yields the stored type and so counts as
    // unchanged. The other lists here are compared by the rows getOriginalStatus noted. The delay
    // is cut to a whole number first, so 2.7 against a stored 2 is no change.
    const bool changed = m_ui->edtSaveFile->text() != Utils::getVideoOutputPath()
        || m_ui->edtSnapshotFile->text() != Utils::getSnapshotPath()
        || m_ui->edtTempFilePath->text() != Utils::getRecorderTmpRoot()
        || m_ui->cbAudioFormat->currentIndex() != m_originalAudioFormatIndex
        || selectedData(m_ui->cbVideoCodec, parameters->getVideoCodecType()) != parameters->getVideoCodecType()
        || m_ui->cbVideoQuality->currentIndex() != m_originalVideoQualityIndex
        || m_ui->cbVideoFrameRate->currentIndex() != m_originalFrameRateIndex
        || m_ui->cmbImgFormat->currentIndex() != m_originalImageFormatIndex
        || m_ui->cbType->currentIndex() != m_originalVideoFormatIndex
        || m_ui->chbBeep->isChecked() != parameters->isBeep()
        || m_ui->chbAutoPerview->isChecked() != !parameters->isAutoSave()
        || m_ui->chbCountdown->isChecked() != parameters->isCountDown()
        || m_ui->chbFollowTheme->isChecked() != parameters->isFollowTheme()
        || m_ui->chbShowBoundary->isChecked() != parameters->isShowBoundary()
        || m_ui->chbHideFloatBar->isChecked() != parameters->isHideFloat()
        || m_ui->chbMoveRegion->isChecked() != parameters->getMoveRegion()
        || m_ui->chbHideIcon->isChecked() != parameters->isHideDesktop()
        || m_ui->chbAutoHide->isChecked() != parameters->isHideTaskbar()
        || getMouseChecked() != parameters->getMouseclick()
        || m_ui->chbExcludeFloatBar->isChecked() != parameters->isExcludeFloatBar()
        || m_ui->chbHidePannel->isChecked() != parameters->isHideMainWhenScreenshot()
        || m_ui->chbCursor->isChecked() != parameters->isMouseEnable()
        || m_ui->chbUpdateOnExit->isChecked() != (RySettings::updateMode() == 3)
        || m_ui->chbOnlyMini->isChecked() != parameters->isMini()
        || m_ui->rdbExit->isChecked() != parameters->isCloseWhenClose()
        || int(m_ui->spSpeakDelay->value()) != parameters->getSpeakerDelay();
    if (!changed)
        return QDialogButtonBox::No;
    Log(kLogTag, 1, "%d,%d", int(parameters->isExcludeFloatBar()), int(m_ui->chbExcludeFloatBar->isChecked()));
    return Utils::showMacWindowMessage(MsgType_Question, this,
        tr("You have changed some settings. Do you want to save the changes before exiting?"), MsgButton_YesNoCancel);
}

// Runs from accept, and from closeEvent after a Yes. The lists read through selectedData pass the
// stored value as fallback, so one without a selection leaves its setting as it was.
void OptionDialog::onSave()
{
    RecordParameter* parameters = RecordParameter::instance();
    Utils::setVideoOutputPath(m_ui->edtSaveFile->text());
    Utils::setSnapshotPath(m_ui->edtSnapshotFile->text());
    ScreenRecorder::instance()->setTmpFilePath(m_ui->edtTempFilePath->text());
    RySettings::setAppAutoUpdateEnabled(m_ui->chbAutoUpdates->isChecked());

    parameters->setVideoOpt(selectedData(m_ui->cbVideoFrameRate, parameters->getVideoFrameRate()),
        RP_CodecType(selectedData(m_ui->cbVideoCodec, parameters->getVideoCodecType())),
        RP_CodecQuality(selectedData(m_ui->cbVideoQuality, parameters->getVideoQuality())));
    parameters->setUsedVideoFmt(RP_Format(selectedData(m_ui->cbType, parameters->usedVideoFmt())));
    parameters->setUsedAudioFmt(RP_Format(selectedData(m_ui->cbAudioFormat, parameters->usedAudioFmt())));
    parameters->setAudioQuality(RP_CodecQuality(selectedData(m_ui->cbAudioQuality, parameters->getAudioQuality())));

    parameters->setMouseRecorder(m_ui->chbCursor->isChecked());
    parameters->setMouseShow(m_ui->chbIndicate->isChecked());
    // The click colour is passed first and the normal colour second.
    parameters->setMouseColor(m_clickColor, m_normalColor);
    parameters->setMouseClick(RP_MouseClick(getMouseChecked()));

    parameters->setMoveRegion(m_ui->chbMoveRegion->isChecked());
    parameters->setAutoSave(!m_ui->chbAutoPerview->isChecked());
    parameters->setMini(m_ui->chbOnlyMini->isChecked());
    parameters->setExcludeFloatBar(m_ui->chbExcludeFloatBar->isChecked());
    parameters->setBeep(m_ui->chbBeep->isChecked());
    parameters->setHideFloat(m_ui->chbHideFloatBar->isChecked());
    parameters->setHideDesktop(m_ui->chbHideIcon->isChecked());
    parameters->setHideTaskbar(m_ui->chbAutoHide->isChecked());
    parameters->setHideMainWhenScreenshot(m_ui->chbHidePannel->isChecked());
    parameters->setCountDown(m_ui->chbCountdown->isChecked());
    parameters->setShowBoundary(m_ui->chbShowBoundary->isChecked());
    parameters->setCloseWhenClose(m_ui->rdbExit->isChecked());

    parameters->setUsedImgFmt(RP_Format(selectedData(m_ui->cmbImgFormat, parameters->usedImgFmt())));
    parameters->setRetinaMode(m_ui->cmbRetina->currentIndex());
    parameters->setFollowTheme(m_ui->chbFollowTheme->isChecked());
    RySettings::setUpdateMode(m_ui->chbUpdateOnExit->isChecked() ? 3 : 1);
    parameters->setSpeakerDelay(int(m_ui->spSpeakDelay->value()));
}

// Puts defaults into the dialog's controls and colour members, which are stored only when onSave
// runs. Signals are not blocked, so a changed list runs the same checks as a user's choice and may
// show their messages.
void OptionDialog::onRestor()
{
    // setChecked does not emit buttonClicked, so onSelectColor does not run and the colour members
    // are set separately below.
    m_ui->btnClick2->setChecked(true);
    m_ui->btnClickChoose->setStyleSheet(swatchStyle(Qt::white));
    m_ui->btnArea1->setChecked(true);
    m_ui->btnAreaChoose->setStyleSheet(swatchStyle(Qt::white));
    m_normalColor = QColor(kDefaultAreaColor);
    m_clickColor = QColor(kDefaultClickColor);

    m_ui->chbCursor->setChecked(true);
    m_ui->frmMouseContent->setEnabled(true);
    m_ui->chbIndicate->setChecked(false);
    setMouseChecked(RP_MouseClick_None);

    // The format goes first: when it changes, onCheckIsSupport refills the codecs and selects the
    // stored one, which would undo a codec row set earlier. Row 0 is MOV.
    m_ui->cbType->setCurrentIndex(0);
    m_ui->cbVideoCodec->setCurrentIndex(0);
    m_ui->cbVideoFrameRate->setCurrentIndex(kDefaultFrameRateRow);
    m_ui->cbVideoQuality->setCurrentIndex(rowOfData(m_ui->cbVideoQuality, kDefaultCodecQuality, 0));
    m_ui->cbAudioQuality->setCurrentIndex(rowOfData(m_ui->cbAudioQuality, kDefaultAudioQuality, 0));
    m_ui->cbAudioFormat->setCurrentIndex(rowOfData(m_ui->cbAudioFormat, RP_MP3, 0));

    m_ui->edtSaveFile->setText(Utils::getOriginalVideoOutputPath());
    m_ui->edtSnapshotFile->setText(Utils::getOriginalSnapshotPath());
    m_ui->edtTempFilePath->setText(Utils::getOriginalRecorderTmpPath());

    m_ui->chbBeep->setChecked(false);
    m_ui->chbCountdown->setChecked(true);
    m_ui->chbShowBoundary->setChecked(true);
    for (QCheckBox* box : { m_ui->chbHideFloatBar, m_ui->chbMoveRegion, m_ui->chbHideIcon, m_ui->chbAutoHide })
        box->setChecked(false);
    for (QCheckBox* box : { m_ui->chbHidePannel, m_ui->chbAutoPerview, m_ui->chbAutoUpdates })
        box->setChecked(true);
    m_ui->cmbImgFormat->setCurrentIndex(0);
    m_ui->chbOnlyMini->setChecked(true);
    m_ui->chbExcludeFloatBar->setChecked(false);
    m_ui->rdbMinimize->setChecked(true);

    m_ui->frmMASShortcut->setDefaulKeyCode(true);
    m_ui->frmMASShortcut->setCellDisenabled();

    m_ui->chbUpdateOnExit->setChecked(false);
    m_ui->chbFollowTheme->setChecked(false);
}

// Brings the frame rates and codecs in line with the format; called by the list's signal, by init
// and by itself for row 0. An unsupported format is replaced by row 0. If row 0 is unsupported
// too, the method stops after the message and the dependent lists keep their content.
void OptionDialog::onCheckIsSupport(int nIndxe)
{
    const auto format = RP_Format(m_ui->cbType->itemData(nIndxe).toInt());
    if (!Utils::suportVidoeType(format)) {
        Utils::showMacWindowMessage(MsgType_Warning, this,
            tr("We detected your computer system parameters don't support '%1' recording. You can restart the program or use other format to retry.")
                .arg(m_ui->cbType->currentText()),
            MsgButton_Ok);
        {
            // The call below handles row 0 itself, so the signal is blocked to avoid doing the
            // same work, and showing a message, twice.
            const QSignalBlocker blocker(m_ui->cbType);
            m_ui->cbType->setCurrentIndex(0);
        }
        // The codec and frame-rate lists must belong to the format now shown.
        if (nIndxe != 0)
            onCheckIsSupport(0);
        return;
    }

    {
        const QSignalBlocker blocker(m_ui->cbVideoFrameRate);
        if (format == RP_GIF && !m_loading) {
            Utils::showMacWindowMessage(MsgType_Warning, this,
                tr("The recorded file size is limited to 400 MB if you choose GIF format."), MsgButton_Ok);
        }
        // This selects the default rate, so a change of format drops the rate chosen before: going
        // from MP4 at 60 fps to MOV gives 30 fps.
        fillFrameRates(format == RP_GIF);
    }

    // QMap iterates in ascending key order, so the rows follow the values of RP_CodecType and row
    // 0 is the lowest one offered.
    const QMap<RP_CodecType, QString> codecs = Utils::getSupportCodecs(format);
    // Holds to the end of the method, covering the refill and the selection, so onCheckVideoCodes
    // does not ask about a codec the user has not picked.
    const QSignalBlocker blocker(m_ui->cbVideoCodec);
    m_ui->cbVideoCodec->clear();
    for (auto codec = codecs.constBegin(); codec != codecs.constEnd(); ++codec)
        m_ui->cbVideoCodec->addItem(codec.value(), int(codec.key()));
    // Selects the stored codec, not the one shown last, if the new format offers it, and row 0
    // otherwise.
    m_ui->cbVideoCodec->setCurrentIndex(
        rowOfData(m_ui->cbVideoCodec, RecordParameter::instance()->getVideoCodecType(), 0));
    m_lastVideoCodec = m_ui->cbVideoCodec->currentData().toInt();
    // Loading ends with the first supported format; later choices of GIF show the size notice.
    m_loading = false;
}

// m_lastVideoCodec still holds the codec in force before this choice, and Cancel goes back to it.
// Codecs outside the two questions keep the preset answer and pass straight through.
void OptionDialog::onCheckVideoCodes(int nIndex)
{
    const int codec = m_ui->cbVideoCodec->itemData(nIndex).toInt();
    int answer = QDialogButtonBox::Ok;
    if (codec == RP_ProRes422 || codec == RP_ProRes4444) {
        answer = Utils::showMacWindowMessage(MsgType_Warning, this,
            tr("Apple ProRes is a lossless video code provided by Apple.\nUsing this video code can help you achieve the optimal image quality for the output video. It provides great materials for later video editing. But meanwhile, the video file will be extremely large, which is not easy to transfer and share.\nClick \"OK\" to apply the Apple ProRes code."),
            MsgButton_OkCancel);
    } else if (codec == RP_HEVC) {
        answer = Utils::showMacWindowMessage(MsgType_Warning, this,
            tr("Higher computer configurations are required to use the HEVC code. If not, there may be some delays. Click \"OK\" to apply this code."),
            MsgButton_OkCancel);
    }
    if (answer == QDialogButtonBox::Cancel) {
        // Without the blocker, going back to a ProRes or HEVC codec would ask its question in
        // turn.
        const QSignalBlocker blocker(m_ui->cbVideoCodec);
        m_ui->cbVideoCodec->setCurrentIndex(rowOfData(m_ui->cbVideoCodec, m_lastVideoCodec, 0));
    }
    // Read from the list again, since a cancelled choice has changed the row by now.
    m_lastVideoCodec = m_ui->cbVideoCodec->currentData().toInt();
}

// Only warns; the choice of 60 fps stands.
void OptionDialog::onCheckFrameRate(int nIndex)
{
    if (m_ui->cbVideoFrameRate->itemData(nIndex).toInt() == 60) {
        Utils::showMacWindowMessage(MsgType_Warning, this,
            tr("Recording 60 frames of video requires a very high computer configuration. If the computer configuration is not high enough, the recorded video frame rate will be less than 60 frames, and the smoothness of the video may be affected."),
            MsgButton_Ok);
    }
}

// Where the processor is not x86-64, OGG and OPUS are taken back: with MP3 shown before, choosing
// OGG brings the message and returns the list to MP3.
void OptionDialog::onCheckAudioFormat(int index)
{
    const int format = m_ui->cbAudioFormat->itemData(index).toInt();
    if ((format == RP_OGG || format == RP_OPUS) && !DeviceManager::instance()->isX86_64()) {
        Utils::showMacWindowMessage(MsgType_Warning, this,
            tr("This audio format is about to be compatible with the new ARM processor, so stay tuned."), MsgButton_Ok);
        const QSignalBlocker blocker(m_ui->cbAudioFormat);
        m_ui->cbAudioFormat->setCurrentIndex(rowOfData(m_ui->cbAudioFormat, m_lastAudioFormat, 0));
    }
    m_lastAudioFormat = m_ui->cbAudioFormat->currentData().toInt();
}

// Opens the folder now shown in the box, which may not have been saved yet; the two methods below
// do the same for their boxes.
void OptionDialog::onOpenVideoPath()
{
    OSServiceUtils::openFileFolder(withForwardSlashes(m_ui->edtSaveFile->text()), false, false, this);
}

void OptionDialog::onOpenSnapshotPath()
{
    OSServiceUtils::openFileFolder(withForwardSlashes(m_ui->edtSnapshotFile->text()), false, false, this);
}

void OptionDialog::onOpenTempPath()
{
    OSServiceUtils::openFileFolder(withForwardSlashes(m_ui->edtTempFilePath->text()), false, false, this);
}

void OptionDialog::onOutputFolderBrowseClicked()
{
    browseFolder(m_ui->edtSaveFile, tr("Select Output Folder"), false);
}

void OptionDialog::onSnapBrowseClicked()
{
    browseFolder(m_ui->edtSnapshotFile, tr("Select Output Folder"), false);
}

void OptionDialog::onTempBrowseClicked()
{
    browseFolder(m_ui->edtTempFilePath, tr("Select Temporary Folder"), true);
}

// Shared by the three browse buttons. The box changes only after the folder passes the write test,
// and the choice is stored only by onSave.
void OptionDialog::browseFolder(QLineEdit* edit, const QString& title, bool temporaryFolder)
{
    // Serves as both starting point and result: if it is empty after the call, the box keeps its
    // text.
    QString folder = withForwardSlashes(edit->text());
    Utils::showNativeFileDialogGetDir(folder, title, this);
    if (folder.isEmpty())
        return;
    folder = RyFileUtils::makeOSLikePath(folder);
    if (RyFileUtils::isFolderPathWritable(folder)) {
        edit->setText(folder);
        return;
    }
    const QString refusal = tr("\"%1\" is not writable, please select another one.").arg(folder);
    if (temporaryFolder) {
        RyMessageBox::information(this, RyProductInfo::productName(QString()), refusal, QDialogButtonBox::Ok,
            QDialogButtonBox::NoButton, QDialogButtonBox::Cancel, false);
    } else {
        Utils::showMacWindowMessage(MsgType_Info, this, refusal, MsgButton_Ok);
    }
}

// Reads the slider itself because the argument of actionTriggered is the kind of action, not a
// value. The blocker keeps the new spin box value from going back to the slider.
void OptionDialog::onSetSpeakDelay(int)
{
    const QSignalBlocker blocker(m_ui->spSpeakDelay);
    m_ui->spSpeakDelay->setValue(m_ui->sliderSpeakDelay->value());
}

// Drops the fraction for the slider: 2.7 puts it at 2 while the spin box keeps 2.7. setValue emits
// no actionTriggered, so onSetSpeakDelay does not then cut the box to 2.
void OptionDialog::onSetslSpeakDelay(double d)
{
    m_ui->sliderSpeakDelay->setValue(int(d));
}
