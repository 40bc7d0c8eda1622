/*
 * Lets the user edit a library of picture and text watermarks with a live preview and choose one,
 * or none, for recordings. List rows carry keys into m_workingCopy, while m_picEdit and m_textEdit
 * hold what the two pages show. An edit enters the working copy when its row is left, saved,
 * applied or closed, and replaceLibrary() hands that copy to WaterMarkDataManage. Changes to the
 * picture go through requestRender(), which lets one render run at a time. Add, browse and apply
 * start on delayed timers that exclude one another; apply and close wait for a running render.
 */
#include "DlgWatermarkManage.h"

#include "DlgScreenEditWaterMark.h"
#include "PictureImport.h"
#include "RyComboboxViewItemDelegate.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "RyResourceMgr.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "ShadowSetDlg.h"
#include "WaterMarkDataManage.h"
#include "WatermarkEditorFrame.h"
#include "WhaterMarkMenuListItem.h"
#include "capture/DlgSnapshot.h"
#include "foundation/DlgSetPermissions.h"
#include "foundation/Utils.h"
#include "platform/logging/Log.h"
#include "recorder/DeviceManager.h"
#include "ui_DlgWatermarkManage.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTabBar>
#include <QTimer>

namespace {

const char* const kLogTag = "DlgWatermarkManage";
// Delay between a click on add, browse or apply and its work. Starting an active timer restarts
// its count, so a double click leads to one action.
const int kDeferMs = 500;
// The size box lists each whole size from here to kLargestFontSize, so a row number is the size
// less 9: 24 points is row 15.
const int kSmallestFontSize = 9;
const int kLargestFontSize = 380;
// Weights from 58 up read as bold; a bold choice writes 75, a plain one 50.
const int kBoldFrom = 58;
const char* const kPictureFilter = "bmp*jpg*jpeg*png*tiff*svg";

// Margins [top, right, bottom, left] of each preset place; the margin is in recorded pixels.
const int kPresetMargins[9][4] = {
    { 60, -1, -1, 60 },
    { 60, -1, -1, -1 },
    { 60, 60, -1, -1 },
    { -1, -1, -1, 60 },
    { -1, -1, -1, -1 },
    { -1, 60, -1, -1 },
    { -1, -1, 60, 60 },
    { -1, -1, 60, -1 },
    { -1, 60, 60, -1 },
};

// Indexed by PosMode, as the margins above are. The texts are only marked for translation here;
// tr() looks them up at use, in the language set by then.
const char* const kPositionTexts[9] = {
    QT_TRANSLATE_NOOP("DlgWatermarkManage", "Top-left Display (Click the 9-Panel Grid to preset the position)"),
    QT_TRANSLATE_NOOP("DlgWatermarkManage", "Top-middle Display (Click the 9-Panel Grid to preset the position)"),
    QT_TRANSLATE_NOOP("DlgWatermarkManage", "Top-right Display (Click the 9-Panel Grid to preset the position)"),
    QT_TRANSLATE_NOOP("DlgWatermarkManage", "Left-middle Display (Click the 9-Panel Grid to preset the position)"),
    QT_TRANSLATE_NOOP("DlgWatermarkManage", "Center Display (Click the 9-Panel Grid to preset the position)"),
    QT_TRANSLATE_NOOP("DlgWatermarkManage", "Right-middle Display (Click the 9-Panel Grid to preset the position)"),
    QT_TRANSLATE_NOOP("DlgWatermarkManage", "Bottom-left Display (Click the 9-Panel Grid to preset the position)"),
    QT_TRANSLATE_NOOP("DlgWatermarkManage", "Bottom-middle Display (Click the 9-Panel Grid to preset the position)"),
    QT_TRANSLATE_NOOP("DlgWatermarkManage", "Bottom-right Display (Click the 9-Panel Grid to preset the position)"),
};

// The preset place that names margins: the first rule that holds decides.
DlgWatermarkManage::PosMode positionOf(const QList<int>& margins)
{
    // value() gives -1 for a missing entry, so a short list reads as unset sides and an empty one
    // as the centre. Corners must be tested before their single sides: { 60, 60, -1, -1 } would
    // otherwise stop at the top rule and read as top middle. Each row of kPresetMargins comes back
    // as its own place.
    const int top = margins.value(0, -1);
    const int right = margins.value(1, -1);
    const int bottom = margins.value(2, -1);
    const int left = margins.value(3, -1);
    if (top >= 0 && left >= 0)
        return DlgWatermarkManage::PosLeftTop;
    if (right >= 0 && top >= 0)
        return DlgWatermarkManage::PosRightTop;
    if (top >= 0)
        return DlgWatermarkManage::PosMiddleTop;
    if (left >= 0 && bottom >= 0)
        return DlgWatermarkManage::PosLeftBottom;
    if (bottom >= 0 && right >= 0)
        return DlgWatermarkManage::PosRightBottom;
    if (bottom >= 0)
        return DlgWatermarkManage::PosMiddleBottom;
    if (right >= 0)
        return DlgWatermarkManage::PosRightMiddle;
    if (left >= 0)
        return DlgWatermarkManage::PosLeftMiddle;
    return DlgWatermarkManage::PosCenter;
}

} // namespace

// Builds the widgets and the window only. Signals, timers and library rows come with onInitUI(),
// which has to run before the dialog is used: even closeEvent() asks the timers created there.
DlgWatermarkManage::DlgWatermarkManage(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui_DlgWatermarkManage>())
{
    // onUILoadWaterMarkData() chooses the editor by this flag and not by the page shown, so the
    // text edit must carry it from the start.
    m_textEdit.m_bPic = false;
    m_ui->setupUi(this);
    m_picEdit.m_strWaterMarkName = tr("Picture Watermark");
    m_textEdit.m_strWaterMarkName = tr("Text Watermark");

    setWindowFlags(Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    ensurePolished(); // the skin's colours for the delegates below
    setFocusPolicy(Qt::ClickFocus);

    // The popup rows in the skin's colours; each delegate belongs to its combo box.
    for (QComboBox* combo : { m_ui->cbFontName, m_ui->cbFontSize }) {
        auto* delegate = new RyComboboxViewItemDelegate(combo);
        delegate->setColors(m_colorHover, m_colorNormal, m_colorBacHover, m_colorBacNormal);
        combo->setItemDelegate(delegate);
    }
    // A scrolling list rather than a menu covering the screen: the box holds 372 sizes.
    m_ui->cbFontSize->setStyleSheet(QStringLiteral("QComboBox{combobox-popup:0;}"));

    for (QWidget* widget : std::initializer_list<QWidget*> {
             m_ui->spTransparency, m_ui->spTransparency2, m_ui->listWidget, m_ui->listWidget2 })
        widget->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_ui->tabWidget->tabBar()->hide();

    postCreateDerivedDialog(false, false, nullptr);
    Utils::setTopWindowLevel(this, false);
    // The drop-down lists open in windows of their own, so they need the same level setting as the
    // dialog.
    Utils::setTopWindowLevel(m_ui->cbFontName->view()->window(), false);
    Utils::setTopWindowLevel(m_ui->cbFontSize->view()->window(), false);
}

DlgWatermarkManage::~DlgWatermarkManage()
{
    // Hiding ends a rename in place, which reports to this dialog: it must still be whole then.
    hide();
    // Pictures imported for edits that were then given up are named by no library record and are
    // deleted here.
    removeUnusedPictures();
}

// The order matters: position buttons, timers and font rows must exist before
// onInitWaterMarkListUI() shows the first records, which checks the buttons, looks up the fonts
// and asks for a render. Meant to run once, since a second call would connect the signals twice.
void DlgWatermarkManage::onInitUI()
{
    m_ui->frmShow->disEnableRectItem();
    m_ui->frmShow2->disEnableRectItem();
    m_ui->frmPicClr->setAlign(true);
    for (QToolButton* button : { m_ui->btnFontBold, m_ui->btnFontItalic, m_ui->btnFontTU, m_ui->btnFontTS })
        button->setCheckable(true);

    connect(m_ui->btnClose, &QToolButton::clicked, this, &QWidget::close);
    for (QToolButton* page : { m_ui->btnUsePng, m_ui->btnUseText, m_ui->btnNoWater })
        connect(page, &QToolButton::clicked, this, &DlgWatermarkManage::onChangeTabPage);
    connect(m_ui->frmPicClr, &PicClrFrm::sigSelColor, this, &DlgWatermarkManage::onSelColor);
    connect(m_ui->btnFontTS, &QToolButton::clicked, this, &DlgWatermarkManage::onBtnFontTSClicked);
    connect(m_ui->btnFontTU, &QToolButton::clicked, this, &DlgWatermarkManage::onBtnFontTUClicked);
    connect(m_ui->btnFontBold, &QToolButton::clicked, this, &DlgWatermarkManage::onBtnFontBoldClicked);
    connect(m_ui->btnFontItalic, &QToolButton::clicked, this, &DlgWatermarkManage::onBtnFontItalicClicked);
    for (QToolButton* add : { m_ui->btnAdd, m_ui->btnAdd2 })
        connect(add, &QToolButton::clicked, this, &DlgWatermarkManage::onBtnAddClicked);
    for (QToolButton* remove : { m_ui->btnDelete, m_ui->btnDelete2 })
        connect(remove, &QToolButton::clicked, this, &DlgWatermarkManage::onBtnDeleteClicked);
    connect(m_ui->btnReset, &QToolButton::clicked, this, &DlgWatermarkManage::onBtnResetClicked);
    connect(m_ui->btnSave, &QToolButton::clicked, this, &DlgWatermarkManage::onBtnSaveClicked);
    connect(m_ui->btnApply, &QToolButton::clicked, this, &DlgWatermarkManage::onBtnApplyClicked);
    for (QToolButton* preview : { m_ui->btnPreview, m_ui->btnPreview2 })
        connect(preview, &QToolButton::clicked, this, &DlgWatermarkManage::onBtnPreviewClicked);
    for (WatermarkEditorFrame* frame : { m_ui->frmShow, m_ui->frmShow2 })
        connect(frame, &WatermarkEditorFrame::itemSizeLoaded, this, &DlgWatermarkManage::onItemSizeLoaded);

    // Both lists follow the order of PosMode, row by row from the top left, so a mode is also the
    // index of its button.
    m_picPosButtons = { m_ui->btnLT, m_ui->btnMT, m_ui->btnRT, m_ui->btnLM, m_ui->btnMM, m_ui->btnRM, m_ui->btnLB,
        m_ui->btnMB, m_ui->btnRB };
    m_textPosButtons = { m_ui->btnLT2, m_ui->btnMT2, m_ui->btnRT2, m_ui->btnLM2, m_ui->btnMM2, m_ui->btnRM2,
        m_ui->btnLB2, m_ui->btnMB2, m_ui->btnRB2 };
    for (int mode = PosLeftTop; mode <= PosRightBottom; ++mode) {
        for (QToolButton* button : { m_picPosButtons.at(mode), m_textPosButtons.at(mode) }) {
            button->setCheckable(true);
            m_posButtons.insert(button, PosMode(mode));
            connect(button, &QToolButton::clicked, this, &DlgWatermarkManage::onPosSetClicked);
        }
    }
    connect(m_ui->btnPicBrowse, &QToolButton::clicked, this, &DlgWatermarkManage::onBtnPicBrowseClicked);

    // These timers repeat by default: each handler stops its own first, or it would run again
    // every 500 ms.
    m_addTimer = new QTimer(this);
    m_applyTimer = new QTimer(this);
    m_browseTimer = new QTimer(this);
    connect(m_addTimer, &QTimer::timeout, this, &DlgWatermarkManage::onTimerAdd);
    connect(m_applyTimer, &QTimer::timeout, this, &DlgWatermarkManage::onTimerApply);
    connect(m_browseTimer, &QTimer::timeout, this, &DlgWatermarkManage::onTimerBrowse);

    readFontNameList();
    readFontSizeList();
    for (QSpinBox* opacity : { m_ui->spTransparency, m_ui->spTransparency2 }) {
        opacity->setRange(0, 100);
        opacity->setValue(100);
    }
    // Keys start out equal to the positions in the library, so the current index serves as a key
    // here; -1 stands for no watermark.
    m_chosenKey = WaterMarkDataManage::instance()->m_nCurIndex;
    onInitWaterMarkListUI();

    // Connected only now, so that filling the editors above ran none of the edit handlers.
    connect(m_ui->cbFontName, &QComboBox::currentTextChanged, this, &DlgWatermarkManage::onFontNameIndexChanged);
    connect(m_ui->cbFontSize, &QComboBox::currentTextChanged, this, &DlgWatermarkManage::onFontSizeIndexChanged);
    for (QSpinBox* opacity : { m_ui->spTransparency, m_ui->spTransparency2 })
        connect(opacity, qOverload<int>(&QSpinBox::valueChanged), this, &DlgWatermarkManage::onSpTransparency);
    connect(m_ui->textEdit, &QTextEdit::textChanged, this, &DlgWatermarkManage::onWatermarkTextEdited);
    m_shadowDlg = new ShadowSetDlg(this);
    connect(m_shadowDlg, &ShadowSetDlg::sigImgChanged, this, &DlgWatermarkManage::onShowShadowChanged);
    for (QPushButton* shadow : { m_ui->btnShadow, m_ui->btnShadow2 })
        connect(shadow, &QPushButton::clicked, this, &DlgWatermarkManage::onShowShadowSetDlg);
    m_ui->textEdit->installEventFilter(this);
}

void DlgWatermarkManage::readFontNameList()
{
    m_ui->cbFontName->addItems(QFontDatabase().families());
    int preferred = m_ui->cbFontName->findText(QStringLiteral("Tahoma"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Without it, the family the default font resolves to: what a new text watermark is drawn in.
    if (preferred < 0)
        preferred = m_ui->cbFontName->findText(QFontInfo(QFont()).family(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (preferred >= 0)
        m_ui->cbFontName->setCurrentIndex(preferred);
}

void DlgWatermarkManage::readFontSizeList()
{
    for (int size = kSmallestFontSize; size <= kLargestFontSize; ++size)
        m_ui->cbFontSize->addItem(QStringLiteral("%1").arg(size));
}

void DlgWatermarkManage::onInitWaterMarkListUI()
{
    WaterMarkDataManage* manager = WaterMarkDataManage::instance();
    // Keys are handed out upwards from 0 and not used again, so a deletion leaves a gap. With five
    // records the keys are 0 to 4 and the first added row gets 5, even if row 3 was deleted
    // before.
    m_nextDataIndex = 0;
    m_ui->listWidget->onEditUILoadData(true);
    m_ui->listWidget2->onEditUILoadData(false);
    m_workingCopy.clear();
    for (const WaterMarkData& record : qAsConst(manager->m_lstWaterMarkData))
        m_workingCopy.insert(m_nextDataIndex++, record);

    QToolButton* startPage = m_ui->btnNoWater;
    const int chosen = manager->m_nCurIndex;
    // -1 opens the page without a watermark, and an index outside the library opens the picture
    // page. The page opened first counts as loaded; the other is filled again on its first
    // showing.
    if (chosen != -1) {
        const bool picture = chosen >= 0 && chosen < manager->m_lstWaterMarkData.size()
            ? manager->m_lstWaterMarkData.at(chosen).m_bPic
            : true;
        startPage = picture ? m_ui->btnUsePng : m_ui->btnUseText;
        (picture ? m_picPageLoaded : m_textPageLoaded) = true;
    }
    onChangeTabPageByBtn(startPage);

    // Both edits are loaded whichever page is open, because onSaveAllData() stores both: an edit
    // left blank would overwrite the record of its selected row.
    onUILoadWaterMarkData(recordFor(m_ui->listWidget->getCurDataIndex(), true));
    onUILoadWaterMarkData(recordFor(m_ui->listWidget2->getCurDataIndex(), false));

    // Connected after the rows are filled, so that a selection made during loading does not store
    // a blank edit over a record.
    for (WMCustomListWidget* list : { m_ui->listWidget, m_ui->listWidget2 }) {
        connect(
            list, &WMCustomListWidget::sigPopViewListItemClicked, this, &DlgWatermarkManage::onPopViewListItemClicked);
        connect(list, &WMCustomListWidget::sgWaterMarkNameChenged, this, &DlgWatermarkManage::onWaterMarkNameChenged);
    }
    // Key 0 on the picture page and key 1 on the text page cannot be deleted; onBtnDeleteClicked()
    // checks the same two keys.
    m_ui->btnDelete->setEnabled(m_ui->listWidget->getCurDataIndex() != 0);
    m_ui->btnDelete2->setEnabled(m_ui->listWidget2->getCurDataIndex() != 1);
}

WaterMarkData DlgWatermarkManage::defaultRecord(bool picture) const
{
    WaterMarkData record;
    record.m_bPic = picture;
    record.m_strWaterMarkName = picture ? tr("Picture Watermark") : tr("Text Watermark");
    return record;
}

// A key without a record, such as that of a row just added or the -1 of a list without a
// selection, gives a default record of the kind asked for.
WaterMarkData DlgWatermarkManage::recordFor(int key, bool picture) const
{
    return m_workingCopy.contains(key) ? m_workingCopy.value(key) : defaultRecord(picture);
}

void DlgWatermarkManage::onChangeTabPageByBtn(QToolButton* button)
{
    // The clicked button is set as well, so clicking the open page's button again leaves it
    // checked.
    for (QToolButton* page : { m_ui->btnUsePng, m_ui->btnUseText, m_ui->btnNoWater })
        page->setChecked(page == button);
    if (button == m_ui->btnUsePng)
        m_ui->tabWidget->setCurrentWidget(m_ui->tabPng);
    else if (button == m_ui->btnUseText)
        m_ui->tabWidget->setCurrentWidget(m_ui->tabText);
    else
        m_ui->tabWidget->setCurrentWidget(m_ui->tabNo);
    const bool editing = isPicturePage() || isTextPage();
    m_ui->btnReset->setVisible(editing);
    m_ui->btnSave->setVisible(editing);
    if (editing)
        updateBottomButtons();
}

void DlgWatermarkManage::onChangeTabPage()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!button)
        return;
    onChangeTabPageByBtn(button);
    // A page shown for the first time gets its editor filled again, now with its real sizes.
    if (isPicturePage() && !m_picPageLoaded) {
        m_picPageLoaded = true;
        onUILoadWaterMarkData(m_picEdit);
    } else if (isTextPage() && !m_textPageLoaded) {
        m_textPageLoaded = true;
        onUILoadWaterMarkData(m_textEdit);
    }
}

void DlgWatermarkManage::onUILoadWaterMarkData(int index)
{
    onUILoadWaterMarkData(recordFor(index, !isTextPage()));
}

// Makes data the current edit of its kind, fills that editor and asks for a render. The working
// copy is not touched: a caller that wants to keep the previous edit must store it before calling.
void DlgWatermarkManage::onUILoadWaterMarkData(const WaterMarkData& data)
{
    const WaterMarkData record = data; // data may be one of the edits overwritten here
    if (!record.m_bPic) {
        m_textEdit = record;
        {
            // Showing the record is no edit of it: the handlers would reset its size and font.
            const QSignalBlocker text(m_ui->textEdit);
            const QSignalBlocker family(m_ui->cbFontName);
            const QSignalBlocker size(m_ui->cbFontSize);
            const QSignalBlocker opacity(m_ui->spTransparency2);
            m_ui->textEdit->setPlainText(record.m_strWatermarkText);
            m_ui->frmPicClr->setClr(record.m_clrTextWatermark);
            m_ui->cbFontName->setCurrentIndex(fontFamilyIndex(record.m_font));
            // 24 points select row 15. A font sized in pixels reports -1, which gives -10 and is
            // held to row 0; 400 points would give 391 and is held to the last row, 371.
            m_ui->cbFontSize->setCurrentIndex(
                qBound(0, record.m_font.pointSize() - kSmallestFontSize, m_ui->cbFontSize->count() - 1));
            m_ui->btnFontBold->setChecked(record.m_font.weight() >= kBoldFrom);
            m_ui->btnFontItalic->setChecked(record.m_font.style() != QFont::StyleNormal);
            m_ui->btnFontTU->setChecked(record.m_font.underline());
            m_ui->btnFontTS->setChecked(record.m_font.strikeOut());
            m_ui->spTransparency2->setValue(record.m_nOpacity);
        }
        // An empty text is not remembered, so m_lastText always has something to put back once a
        // text has been seen.
        if (!record.m_strWatermarkText.isEmpty())
            m_lastText = record.m_strWatermarkText;
        updateShadowButton(false);
        // The path for the preview is read from m_textEdit after this call, since the call works
        // on the edit and not on the local record.
        WaterMarkDataManage::instance()->generateTextMarkFile(&m_textEdit);
        m_ui->frmShow2->onSetMaterialInfo(m_textEdit.m_strWaterMarkPath, &m_textEdit);
    } else {
        m_picEdit = record;
        m_ui->frmShow->onSetMaterialInfo(m_picEdit.m_strWaterMarkPath, &m_picEdit);
        {
            const QSignalBlocker opacity(m_ui->spTransparency);
            m_ui->spTransparency->setValue(record.m_nOpacity);
        }
        updateShadowButton(true);
    }
    onChangPosMode();
    requestRender(false);
    updateBottomButtons();
}

// Returns the row for a font's family, trying the stored name first. Row 0 is the last resort, so
// the box shows a family even when neither name is listed.
int DlgWatermarkManage::fontFamilyIndex(const QFont& font) const
{
    const Qt::MatchFlags exact = Qt::MatchExactly | Qt::MatchCaseSensitive;
    int index = m_ui->cbFontName->findText(font.family(), exact);
    // A family the system lacks, or a generic one, is drawn in the family it resolves to.
    if (index < 0)
        index = m_ui->cbFontName->findText(QFontInfo(font).family(), exact);
    return qMax(index, 0);
}

void DlgWatermarkManage::updateShadowButton(bool picture)
{
    const WaterMarkData& edit = picture ? m_picEdit : m_textEdit;
    (picture ? m_ui->btnShadow : m_ui->btnShadow2)->setText(edit.m_shadowParam.m_bShadow ? tr("Shadow") : tr("None"));
}

// Reset looks at the current row alone, while Save also looks at the whole working copy: after an
// edited row is left, its change is stored there and only Save stays enabled for it.
void DlgWatermarkManage::updateBottomButtons()
{
    const bool changed = isChangedCurEdit();
    m_ui->btnSave->setEnabled(changed || isChangedEditForAll());
    m_ui->btnReset->setEnabled(changed);
}

// Draws the text anew and keeps the size chosen for it. textEditChanged() drops that size first,
// so use this one when the content is merely being put back.
void DlgWatermarkManage::refreshTextPicture()
{
    WaterMarkDataManage::instance()->generateTextMarkFile(&m_textEdit);
    m_ui->frmShow2->onSetMaterialInfo(m_textEdit.m_strWaterMarkPath, &m_textEdit);
    requestRender(false);
}

// Common end of the handlers for text, font and colour; they change m_textEdit first, because the
// picture is drawn from it here.
void DlgWatermarkManage::textEditChanged()
{
    m_textEdit.m_ItemSize = QSize(-1, -1); // a new text takes its picture's own size
    refreshTextPicture();
    updateBottomButtons();
}

void DlgWatermarkManage::onSelColor(QColor clr)
{
    m_textEdit.m_clrTextWatermark = clr;
    textEditChanged();
}

void DlgWatermarkManage::onBtnFontTSClicked()
{
    m_textEdit.m_font.setStrikeOut(m_ui->btnFontTS->isChecked());
    textEditChanged();
}

void DlgWatermarkManage::onBtnFontTUClicked()
{
    m_textEdit.m_font.setUnderline(m_ui->btnFontTU->isChecked());
    textEditChanged();
}

void DlgWatermarkManage::onBtnFontBoldClicked()
{
    m_textEdit.m_font.setWeight(m_ui->btnFontBold->isChecked() ? QFont::Bold : QFont::Normal);
    textEditChanged();
}

void DlgWatermarkManage::onBtnFontItalicClicked()
{
    m_textEdit.m_font.setStyle(m_ui->btnFontItalic->isChecked() ? QFont::StyleItalic : QFont::StyleNormal);
    textEditChanged();
}

void DlgWatermarkManage::onFontNameIndexChanged(const QString& qsFontName)
{
    if (qsFontName.isEmpty())
        return;
    m_textEdit.m_font.setFamily(qsFontName);
    textEditChanged();
}

void DlgWatermarkManage::onFontSizeIndexChanged(const QString& qsSize)
{
    // toInt() gives 0 for an empty or non-numeric text, which falls below the smallest size and
    // leaves the font as it was.
    const int size = qsSize.toInt();
    if (size < kSmallestFontSize)
        return;
    m_textEdit.m_font.setPointSize(size);
    textEditChanged();
}

void DlgWatermarkManage::onWatermarkTextEdited()
{
    const QString text = m_ui->textEdit->toPlainText();
    // The empty text goes into the edit as well, so the preview follows the typing; m_lastText
    // keeps the last real one for the moment the field is left, saved or applied.
    m_textEdit.m_strWatermarkText = text;
    if (!text.isEmpty())
        m_lastText = text;
    textEditChanged();
}

// Serves both opacity boxes, so the passed value is ignored and the box of the open page is read
// instead.
void DlgWatermarkManage::onSpTransparency(int)
{
    currentEdit().m_nOpacity = (isPicturePage() ? m_ui->spTransparency : m_ui->spTransparency2)->value();
    requestRender(false);
    updateBottomButtons();
}

void DlgWatermarkManage::onShowShadowSetDlg()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    // The popup receives pointers to this thumbnail and to the edit's shadow settings. It is shown
    // without waiting, so both have to be members that outlive this handler.
    m_sourceThumb = currentPreview()->getOrgItemThumbDraw();
    m_shadowDlg->setShadowParam(&currentEdit().m_shadowParam, &m_sourceThumb);
    WaterMarkDataManage::setPosShowDlg(m_shadowDlg, button, button->rect());
    m_shadowDlg->show();
    m_shadowDlg->activateWindow();
    updateShadowButton(isPicturePage());
    updateBottomButtons();
}

void DlgWatermarkManage::onShowShadowChanged()
{
    // The button names the shadow's state: it follows the popup's switch.
    updateShadowButton(isPicturePage());
    requestRender(false);
    updateBottomButtons();
}

void DlgWatermarkManage::onWaterMarkNameChenged(const QString& name)
{
    currentEdit().m_strWaterMarkName = name;
    updateBottomButtons();
}

// Starts a render, or notes that one more is needed. Three edits during one render set the same
// flag three times and cause a single repeat. The wait box follows the latest request, also for
// that repeat.
void DlgWatermarkManage::requestRender(bool showWaitBox)
{
    m_showWaitBox = showWaitBox;
    if (m_renderRunning) {
        m_renderPending = true;
        return;
    }
    if (m_closeWaiting || m_applyWaiting)
        return;
    // Set when the render is scheduled, not when it begins, so that requests within the 1 ms delay
    // do not schedule a second one.
    m_renderRunning = true;
    QTimer::singleShot(1, this, &DlgWatermarkManage::onApplyImgEditParamDelay);
}

// The choice to save stays in force for later renders, also those asked for through
// requestRender() alone, until this is called again.
void DlgWatermarkManage::onApplyImgEditParam(bool bShowDlg, bool bSaveImg)
{
    m_saveRendered = bSaveImg;
    requestRender(bShowDlg);
}

void DlgWatermarkManage::onApplyImgEditParamDelay()
{
    // Edits that arrive while a render waits on its thread leave one repeat, of their latest state.
    for (;;) {
        m_renderRunning = true;
        // Taken anew on each pass, since the page or its picture may have changed while the last
        // render waited.
        m_sourceThumb = currentPreview()->getOrgItemThumbDraw();
        const bool hasPicture = !m_sourceThumb.isNull();
        (isPicturePage() ? m_ui->btnPreview : m_ui->btnPreview2)->setEnabled(hasPicture);
        (isPicturePage() ? m_ui->frmPosSet : m_ui->frmPosSet2)->setEnabled(hasPicture);
        // Without a picture there is nothing to render, and a pending repeat is dropped below.
        if (!hasPicture)
            break;
        onApplyImgEditParamThread(m_showWaitBox, m_saveRendered);
        if (!m_renderPending)
            break;
        // Cleared before the next pass, so that only edits arriving during that pass ask for yet
        // another.
        m_renderPending = false;
    }
    m_renderPending = false;
    m_renderRunning = false;
    // Closing goes before applying. Both were put off while m_renderRunning was set, and this is
    // the place that resumes them, so each way out of the loop has to come through here.
    if (m_closeWaiting) {
        m_closeWaiting = false;
        reject();
    } else if (m_applyWaiting) {
        m_applyWaiting = false;
        // Keeps the rule that one timer runs at a time: if an add or a browse has been started
        // meanwhile, the waiting apply is dropped.
        if (!m_addTimer->isActive() && !m_browseTimer->isActive())
            m_applyTimer->start(kDeferMs);
    }
}

void DlgWatermarkManage::onApplyImgEditParamThread(bool bShowDlg, bool bSaveImg)
{
    // The page may change while the render waits: the result goes where the render began.
    WatermarkEditorFrame* preview = currentPreview();
    QImage image = WaterMarkDataManage::instance()->onApplyImgEditParamThread(
        &currentEdit(), bSaveImg, bShowDlg ? this : nullptr);
    // A render without a result leaves the plain source picture in the preview.
    if (image.isNull())
        image = m_sourceThumb;
    preview->setItemThumbDraw(image);
}

// Works in two halves whose order matters: first the edit of the row left is stored under
// oldIndex, then the new row's record replaces that edit. An oldIndex of -1 means that no row was
// left.
void DlgWatermarkManage::onPopViewListItemClicked(int index, const QString&, int oldIndex)
{
    if (oldIndex != -1) {
        // The row left keeps its edit, also a new watermark never stored yet.
        isCanSaveCurEdit();
        if (!m_workingCopy.contains(oldIndex) || isEditChanged(currentEdit(), oldIndex))
            storeEdit(oldIndex, currentEdit());
    }
    onUILoadWaterMarkData(index);
    currentDeleteButton()->setEnabled(index != (isPicturePage() ? 0 : 1));
}

void DlgWatermarkManage::onBtnAddClicked()
{
    if (m_applyTimer->isActive() || m_browseTimer->isActive())
        return;
    m_addTimer->start(kDeferMs);
}

// Stores the current edit, then adds a row under a fresh key. The new record is shown but not yet
// in m_workingCopy, which is how isEditChanged() recognises a watermark never stored.
void DlgWatermarkManage::onTimerAdd()
{
    m_addTimer->stop();
    if (isChangedCurEdit()) {
        isCanSaveCurEdit();
        storeEdit(currentList()->getCurDataIndex(), currentEdit());
    }
    const bool picture = isPicturePage();
    WaterMarkData record = defaultRecord(picture);
    // The number is the row's key, not a count: with m_nextDataIndex at 5 a text row is named
    // "Text Watermark 5", however many rows there are.
    record.m_strWaterMarkName += QStringLiteral(" %1").arg(m_nextDataIndex);
    WMCustomListWidget* list = currentList();
    list->addCheckBoxItem(m_nextDataIndex, record.m_strWaterMarkName, true, WhaterMarkMenuListItem::EditableRow);
    if (!picture)
        list->setCurItemNameEditing();
    ++m_nextDataIndex;
    onUILoadWaterMarkData(record);
    currentDeleteButton()->setEnabled(true);
    // Called directly, without the delay. If no picture is picked the added row stays, with its
    // default record.
    if (picture)
        onTimerBrowse();
}

void DlgWatermarkManage::onBtnPicBrowseClicked()
{
    if (m_applyTimer->isActive() || m_addTimer->isActive())
        return;
    m_browseTimer->start(kDeferMs);
}

void DlgWatermarkManage::onTimerBrowse()
{
    // Does nothing when onTimerAdd() calls, as the timer is not running then.
    m_browseTimer->stop();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!onSaveLineEditFile(
            QString::fromLatin1(kPictureFilter), QString::fromLatin1(SettingsKeys::kWatermarkLastSelection), pictures))
        return;
    // An invalid size makes the new picture take its own size instead of the one set for the
    // picture before it.
    m_picEdit.m_ItemSize = QSize(-1, -1);
    m_ui->frmShow->onSetMaterialInfo(m_picEdit.m_strWaterMarkPath, &m_picEdit);
    requestRender(true);
    m_ui->btnSave->setEnabled(true);
    m_ui->btnReset->setEnabled(true);
}

bool DlgWatermarkManage::onSaveLineEditFile(const QString& filter, const QString& key, const QString& defaultFolder)
{
    // Held in a local because constData() points into it and is used again at the end, after the
    // file dialog has closed.
    const QByteArray settingKey = key.toLatin1();
    QString chosen = Settings::stored(settingKey.constData()).value_or(defaultFolder).toString();
    const QString old = m_picEdit.m_strWaterMarkPath;
    Utils::showNativeFileDialogGetFile(chosen, tr("Select File(s)"), filter, this);
    // Picking the picture already in use counts as no choice, so it is not imported again and its
    // size and placement stay.
    if (chosen.isEmpty() || chosen == old || !QFileInfo::exists(chosen))
        return false;

    const QString target
        = WaterMarkDataManage::getWaterMarkPngSavePath(false, QStringLiteral("WaterMark"), QFileInfo(chosen).suffix());
    const PictureImport::Result imported = PictureImport::import(chosen, target);
    if (!imported.readable) {
        RyMessageBox box(this);
        Utils::setTopWindowLevel(&box, false);
        box.setLabelInfo(tr("Failed to load the picture. Please check whether the picture is standard."));
        box.setMsgTitle(RyProductInfo::productName());
        box.setIcon(RyMessageBox::Warning);
        box.setWindowModality(Qt::WindowModal);
        box.exec();
        return false;
    }
    // Both may end unused: removed once no saved watermark names them.
    m_releasedPictures.insert(old);
    m_releasedPictures.insert(imported.path);
    // The edit names the imported copy and not the file picked. This and the setting below come
    // after the check of the import, so an unreadable file changes neither.
    m_picEdit.m_strWaterMarkPath = imported.path;
    Settings::set(settingKey.constData(), chosen);
    return true;
}

void DlgWatermarkManage::onBtnDeleteClicked()
{
    if (m_addTimer->isActive())
        return;
    WMCustomListWidget* list = currentList();
    const int index = list->getCurDataIndex();
    // Refuses the two fixed rows here as well, whatever state the button is in.
    if (index == -1 || index == (isPicturePage() ? 0 : 1))
        return;
    // take() removes the record and yields its path. The file itself stays until the library no
    // longer names it, because the deletion is undone if the dialog closes without saving. A row
    // never stored has no record here, but its imports were released when they were picked.
    if (m_workingCopy.contains(index))
        m_releasedPictures.insert(m_workingCopy.take(index).m_strWaterMarkPath);
    list->onRemoveItem(index);
    updateBottomButtons();
}

void DlgWatermarkManage::onBtnResetClicked()
{
    // Goes back to the working copy, not to the saved library: a change stored by leaving the row
    // survives a reset. A row never stored returns to the default record, whose name has no
    // number.
    const WaterMarkData record = recordFor(currentList()->getCurDataIndex(), isPicturePage());
    currentList()->setCurItemText(record.m_strWaterMarkName);
    onUILoadWaterMarkData(record);
}

// Puts the last text back if the text page's field is empty, and returns true in either case.
// Callers run it before they store or compare the edit, so that an emptied text is not kept.
bool DlgWatermarkManage::isCanSaveCurEdit()
{
    if (isTextPage() && m_ui->textEdit->toPlainText().isEmpty() && !m_lastText.isEmpty()) {
        {
            // Blocked because onWatermarkTextEdited() would reset the watermark's size, though its
            // text is only being restored.
            const QSignalBlocker blocker(m_ui->textEdit);
            m_ui->textEdit->setPlainText(m_lastText);
        }
        m_textEdit.m_strWatermarkText = m_lastText;
        // The preview, and so the picture Apply saves, shows the text kept.
        refreshTextPicture();
    }
    return true;
}

void DlgWatermarkManage::storeEdit(int key, const WaterMarkData& edit)
{
    // A list without rows has no key: its edit belongs to no watermark.
    if (key != -1)
        m_workingCopy.insert(key, edit);
}

// Stores the edits of both pages, also the one not shown. Afterwards isChangedEditForAll() alone
// tells whether anything differs from the library.
void DlgWatermarkManage::onSaveAllData()
{
    storeEdit(m_ui->listWidget->getCurDataIndex(), m_picEdit);
    storeEdit(m_ui->listWidget2->getCurDataIndex(), m_textEdit);
}

void DlgWatermarkManage::onBtnSaveClicked()
{
    isCanSaveCurEdit();
    onSaveAllData();
    // Saving does not choose the row on screen: the watermark chosen so far stays, and is rendered
    // anew if its record changed.
    replaceLibrary(m_chosenKey, true);
    m_libraryChanged = true;
    m_ui->btnSave->setEnabled(false);
    m_ui->btnReset->setEnabled(false);
}

void DlgWatermarkManage::onBtnApplyClicked()
{
    if (m_addTimer->isActive() || m_browseTimer->isActive())
        return;
    m_applyTimer->start(kDeferMs);
}

void DlgWatermarkManage::onTimerApply()
{
    m_applyTimer->stop();
    // Must come before the check for a running render: restoring a text starts one, and the apply
    // then waits for the picture with that text. On the second run the field is no longer empty
    // and nothing is started.
    isCanSaveCurEdit();
    if (m_renderRunning) {
        m_applyWaiting = true; // the render starts this timer again when it ends
        return;
    }
    onSaveAllData();
    // closeEvent() clears m_applied before it starts this timer. The library is then saved with
    // the earlier choice kept, rather than switched to the row on screen.
    if (!m_applied) {
        replaceLibrary(m_chosenKey, true);
        accept();
        return;
    }
    // Applying on the page without a watermark stores the edits and records -1, so no watermark is
    // chosen.
    if (!isPicturePage() && !isTextPage()) {
        m_appliedIndex = -1;
        replaceLibrary(-1, false);
        accept();
        return;
    }
    // The preview's finished picture is reused, which is why a running render had to end first.
    QImage edited = currentPreview()->getEditItemThumbDraw();
    if (edited.isNull())
        QFile::remove(WaterMarkDataManage::cachePicturePath()); // rendered again, or found missing, when used
    else
        WaterMarkDataManage::instance()->onSaveImgEditedThread(&edited, this);
    const int key = currentList()->getCurDataIndex();
    if (key == -1) {
        accept();
        return;
    }
    // The cache picture now holds the applied watermark: no other render.
    replaceLibrary(key, false);
    // The position among the keys, not the key itself: with keys 0, 1 and 4 left, applying key 4
    // gives index 2.
    m_appliedIndex = m_workingCopy.keys().indexOf(key);
    accept();
}

// Replaces the library by the working copy and stores which record is chosen. Pass renderChosen as
// false when the cache picture already matches the choice or none is chosen.
void DlgWatermarkManage::replaceLibrary(int chosenKey, bool renderChosen)
{
    WaterMarkDataManage* manager = WaterMarkDataManage::instance();
    // Copied before the next assignment, because the old record is compared with the new one
    // further down.
    const QList<WaterMarkData> before = manager->m_lstWaterMarkData;
    const int oldIndex = manager->m_nCurIndex;
    manager->m_lstWaterMarkData = m_workingCopy.values(); // in key order
    m_chosenKey = chosenKey;
    // A chosen watermark that was deleted is not among the keys: indexOf() gives -1, the same as
    // no watermark.
    const int newIndex = chosenKey == -1 ? -1 : m_workingCopy.keys().indexOf(chosenKey);
    manager->m_nCurIndex = newIndex;
    Settings::set(SettingsKeys::kWatermarkIndex, newIndex);
    // The cache picture is what recordings burn in: it follows the chosen watermark's record.
    const bool unchanged = newIndex == oldIndex && oldIndex >= 0 && oldIndex < before.size()
        && before.at(oldIndex) == manager->m_lstWaterMarkData.at(newIndex);
    // The index is part of the comparison, so a shift alone causes a render: with keys 0 to 3 and
    // key 3 chosen, deleting key 2 moves the choice from 3 to 2 and it is rendered again, though
    // its record is the same.
    if (renderChosen && newIndex >= 0 && !unchanged)
        manager->saveCurWaterMarkEditImg(newIndex);
    removeUnusedPictures();
}

// Deletes the released pictures that no library record names. Run it after the library has been
// replaced, as it looks at the saved records and not at the working copy. A path still named stays
// in the set for the next call.
void DlgWatermarkManage::removeUnusedPictures()
{
    const QList<WaterMarkData>& library = WaterMarkDataManage::instance()->m_lstWaterMarkData;
    for (auto it = m_releasedPictures.begin(); it != m_releasedPictures.end();) {
        const QString& path = *it;
        const bool named = std::any_of(library.begin(), library.end(),
            [&](const WaterMarkData& record) { return record.m_strWaterMarkPath == path; });
        if (named) {
            ++it;
            continue;
        }
        // Comes before erase(), which would leave the reference path pointing at a removed
        // element.
        WaterMarkDataManage::removeWaterMarkPngPath(path);
        it = m_releasedPictures.erase(it);
    }
}

// For a row never stored, a picture counts as changed at once, but a text only when its field
// holds something, so an empty new text does not enable Save.
bool DlgWatermarkManage::isEditChanged(const WaterMarkData& edit, int key) const
{
    if (!m_workingCopy.contains(key))
        return edit.m_bPic || !m_ui->textEdit->toPlainText().isEmpty();
    return edit != m_workingCopy.value(key);
}

bool DlgWatermarkManage::isChangedCurEdit()
{
    const int key = currentList()->getCurDataIndex();
    return key != -1 && isEditChanged(currentEdit(), key);
}

bool DlgWatermarkManage::isChangedEditForAll() const
{
    // Compares the lists in order, so added and deleted rows count as changes too.
    return m_workingCopy.values() != WaterMarkDataManage::instance()->m_lstWaterMarkData;
}

void DlgWatermarkManage::closeEvent(QCloseEvent* event)
{
    // An action is about to run on this dialog, so the close is refused and the user has to ask
    // again.
    if (isAnyTimerActive()) {
        event->ignore();
        return;
    }
    // Done before the question, so that edits still in the fields count. After Cancel they stay in
    // the working copy, and Reset no longer undoes them.
    onSaveAllData();
    if (isChangedEditForAll()) {
        RyMessageBox box(this);
        Utils::setTopWindowLevel(&box, false);
        box.setLabelInfo(tr("You have changed some settings. Do you want to save the changes before exiting?"));
        box.setMsgTitle(RyProductInfo::productName());
        box.setIcon(RyMessageBox::Question);
        box.setButtons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        box.setDefaultButton(QDialogButtonBox::Yes);
        box.setWindowModality(Qt::WindowModal);
        const int answer = box.exec();
        if (answer == QDialogButtonBox::Yes) {
            // Makes onTimerApply() save without changing the choice. If a render is running when
            // the timer fires, the save waits for its end.
            m_applied = false;
            m_applyTimer->start(kDeferMs); // saves the working copy and accepts
            event->accept();
            return;
        }
        // Any answer but Yes or No, such as dismissing the box, keeps the dialog open. No goes on
        // below and leaves the library as it is.
        if (answer != QDialogButtonBox::No) {
            event->ignore();
            return;
        }
    }
    m_applied = false;
    if (m_renderRunning) {
        // The dialog cannot end here, since the render still on the stack goes on using its edit
        // and its preview.
        m_closeWaiting = true; // the render rejects the dialog when it ends
        event->ignore();
        return;
    }
    event->accept();
    reject();
}

void DlgWatermarkManage::keyPressEvent(QKeyEvent* event)
{
    // No default button: Return does nothing, Escape asks as closing does.
    if (event->key() == Qt::Key_Escape && !m_editorHost)
        close();
}

bool DlgWatermarkManage::eventFilter(QObject* watched, QEvent* event)
{
    // Signals are not blocked here, unlike in isCanSaveCurEdit(), so the restored text goes
    // through the usual edit handler, which also resets the size. The event is passed on, so the
    // field loses focus as usual.
    if (watched == m_ui->textEdit && event->type() == QEvent::FocusOut && m_ui->textEdit->toPlainText().isEmpty()
        && !m_lastText.isEmpty())
        m_ui->textEdit->setPlainText(m_lastText); // stored through onWatermarkTextEdited
    return RyDialogBase::eventFilter(watched, event);
}

void DlgWatermarkManage::onChangPosModeLableInfo(const QList<int>& margins, bool bPic)
{
    (bPic ? m_ui->labPosInfo : m_ui->labPosInfo2)->setText(tr(kPositionTexts[positionOf(margins)]));
}

// Shows the place named by the edit's margins, on the open page only. Free margins light a button
// as well: { 15, -1, -1, 200 } checks top left.
void DlgWatermarkManage::onChangPosMode()
{
    if (!isPicturePage() && !isTextPage())
        return;
    const bool picture = isPicturePage();
    const QList<int>& margins = currentEdit().m_lstMargin;
    onChangPosModeLableInfo(margins, picture);
    const PosMode mode = positionOf(margins);
    const QList<QToolButton*>& buttons = picture ? m_picPosButtons : m_textPosButtons;
    for (int i = 0; i < buttons.size(); ++i)
        buttons.at(i)->setChecked(i == mode);
}

void DlgWatermarkManage::onPosModeChanged(PosMode mode, QList<int>& margins)
{
    margins.clear();
    // Top right, for example, gives { 60, 60, -1, -1 }; -1 leaves a side unset.
    for (int margin : kPresetMargins[mode])
        margins.append(margin);
}

void DlgWatermarkManage::onPosSetClicked()
{
    auto* button = qobject_cast<QToolButton*>(sender());
    if (!m_posButtons.contains(button))
        return;
    const bool picture = isPicturePage();
    // A reference into the edit, so filling it changes the watermark itself. The margins are not
    // painted into the preview, and no render is asked for.
    QList<int>& margins = (picture ? m_picEdit : m_textEdit).m_lstMargin;
    onPosModeChanged(m_posButtons.value(button), margins);
    onChangPosModeLableInfo(margins, picture);
    for (QToolButton* other : picture ? m_picPosButtons : m_textPosButtons)
        other->setChecked(other == button);
    updateBottomButtons();
}

void DlgWatermarkManage::onItemSizeLoaded(bool bPic, int w, int h)
{
    // The frame gets a border of 30 pixels in total per direction, scaled with the display: a
    // width of 200 at zoom 1.5 gives 245. The label shows the size without it.
    const double zoom = RyResourceMgr::getZoomDPI();
    (bPic ? m_ui->frmShow : m_ui->frmShow2)->setFixedSize(int(w + 30 * zoom), int(h + 30 * zoom));
    if (bPic)
        m_ui->label->setText(tr("Size: %1px * %2px").arg(w).arg(h));
}

void DlgWatermarkManage::show()
{
    // During placement the dialog is hidden, and the placement window is shown in its stead.
    if (m_editorHost)
        m_editorHost->show();
    else
        RyDialogBase::show();
}

// Begins the placement on a real piece of screen: hide, let the user pick a region, open the
// editor over it, then show the dialog again. Each way out after hide() has to reach
// showAgainAfterPlacement(), or the dialog stays hidden.
void DlgWatermarkManage::onBtnPreviewClicked()
{
    if (isAnyTimerActive())
        return;
    const Permission_Result permission = DeviceManager::instance()->isPermissionScreenCapture();
    if (permission != Permission_Authorized) {
        DlgSetPermissions guide(this);
        guide.setshowGuide(Privacy_ScreenCapture, permission == Permission_NotDetermined);
        guide.setWindowModality(Qt::WindowModal);
        guide.show();
        guide.exec();
        return;
    }
    // Hidden before the capture is made, so that the dialog does not cover the region to be
    // picked.
    hide();
    m_captureDlg = new DlgSnapshot(this, true);
    // Queued because the handler deletes the sender, which must not happen while its signal is
    // still being emitted.
    connect(m_captureDlg, &DlgSnapshot::cusSnapshotSave, this, &DlgWatermarkManage::onGetCusRectDlgBg,
        Qt::QueuedConnection);
    if (!m_captureDlg->createImageCapture()) {
        delete m_captureDlg.data();
        showAgainAfterPlacement();
    }
}

void DlgWatermarkManage::onGetCusRectDlgBg(const QString& strPath, const QRect& rcSelect)
{
    delete m_captureDlg.data();
    if (strPath.isEmpty()) {
        // The pick was cancelled, or its picture could not be saved.
        showAgainAfterPlacement();
        return;
    }
    Log(kLogTag, 1, "m_strPreviewCapPath:%s", qUtf8Printable(strPath));
    m_capturePath = strPath;
    m_captureRect = rcSelect;
    // Lets this handler return before the modal editor starts its own event loop.
    QTimer::singleShot(1, this, &DlgWatermarkManage::onShowCusRectDlg);
}

void DlgWatermarkManage::onShowCusRectDlg()
{
    Log(kLogTag, 1, "onShowCusRectDlg");
    // Page, edit and preview are settled before the editor runs, so its result goes back to the
    // watermark it was opened for.
    const bool picture = isPicturePage();
    WaterMarkData& edit = currentEdit();
    WatermarkEditorFrame* preview = currentPreview();
    {
        DlgScreenEditWaterMark host(this);
        // Points to a local object and is cleared before that object goes. While it is set, show()
        // brings up the editor and Escape does not close the dialog.
        m_editorHost = &host;
        WatermarkEditorFrame* editor = host.getScreenEditWaterMarkFrame();
        editor->setBackGroundImg(m_capturePath, m_captureRect);
        // A region smaller than the editor's least size lies in the middle of the editor, which
        // is centred on it, so the capture stays over the screen it shows.
        QRect geometry(QPoint(), host.sizeHint().expandedTo(m_captureRect.size()));
        // With a least size of 400 x 300, a capture of 200 x 100 at (500, 300) puts the editor at
        // (400, 200), 100 pixels beyond the capture on each side.
        geometry.moveCenter(m_captureRect.center());
        host.setGeometry(geometry);
        editor->onSetMaterialInfo(preview->getImgEditParam(), &edit);
        host.showModal();
        host.exec();
        m_editorHost = nullptr;
    }
    // The editor wrote the placement into the edit, whichever way it closed.
    if (edit.m_ItemSize.width() >= 0 && edit.m_ItemSize.height() >= 0) {
        // Skipped while the size is still -1, which means the picture's own size applies.
        onItemSizeLoaded(picture, edit.m_ItemSize.width(), edit.m_ItemSize.height());
        // Runs from the event loop, after the frame has been given its new size above.
        QTimer::singleShot(1, preview, &WatermarkEditorFrame::onCalculationRect);
    }
    onChangPosMode();
    updateBottomButtons();
    showAgainAfterPlacement();
}

void DlgWatermarkManage::showAgainAfterPlacement()
{
    // Hiding ended whatever exec() ran the dialog: it stays modal on its own until it finishes.
    setWindowModality(Qt::ApplicationModal);
    RyDialogBase::show();
    raise();
    activateWindow();
}

// Used by closing and preview, which must not start while an add, browse or apply is due.
bool DlgWatermarkManage::isAnyTimerActive() const
{
    return m_addTimer->isActive() || m_applyTimer->isActive() || m_browseTimer->isActive();
}

bool DlgWatermarkManage::isPicturePage() const
{
    return m_ui->tabWidget->currentWidget() == m_ui->tabPng;
}

bool DlgWatermarkManage::isTextPage() const
{
    return m_ui->tabWidget->currentWidget() == m_ui->tabText;
}

// The page without a watermark counts as text here and in the three helpers below, so callers for
// which that matters check the page first.
WaterMarkData& DlgWatermarkManage::currentEdit()
{
    return isPicturePage() ? m_picEdit : m_textEdit;
}

WMCustomListWidget* DlgWatermarkManage::currentList() const
{
    return isPicturePage() ? m_ui->listWidget : m_ui->listWidget2;
}

WatermarkEditorFrame* DlgWatermarkManage::currentPreview() const
{
    return isPicturePage() ? m_ui->frmShow : m_ui->frmShow2;
}

QToolButton* DlgWatermarkManage::currentDeleteButton() const
{
    return isPicturePage() ? m_ui->btnDelete : m_ui->btnDelete2;
}
