/*
 * Fills a list with the windows the engine finds, turns the user's choice into window ids and
 * draws the matching live picture through the composite. The choice lives in m_selectedId in
 * single mode and in m_checkedIds in the two check-box modes, and it outlasts the rows, which are
 * thrown away on each rebuild. A timer tick redraws the picture while the chosen windows pass the
 * visibility check and rebuilds the list otherwise. Settings are written only on accept. Where the
 * modes are unavailable, the timer never starts and the tip page is shown instead.
 */
#include "DlgLockWindow.h"

#include "CompositedImage.h"
#include "Log.h"
#include "RecordParameter.h"
#include "WindowListManger.h"
#include "engine/EngineFunctions.h"
#include "foundation/Utils.h"
#include "platform/session/DesktopSession.h"
#include "ui_DlgLockWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int kRefreshIntervalMs = 2000;

// Translates the recording mode into the composite's option, so that the picture follows the same
// rule as the recording. A mode outside the three gives WindowListOption_None.
WindowListOption listOption(int mode)
{
    switch (mode) {
    case WindowModle_Single:
        return WindowListOption_Single;
    case WindowModle_Exclude:
        return WindowListOption_Exclude;
    case WindowModle_Multiple:
        return WindowListOption_Include;
    default:
        return WindowListOption_None;
    }
}

} // namespace

// Starts in the mode stored by the last accepted choice. No mode button is checked here:
// initModeSelected does that and emits showRegionBox, so the owner connects to the signal first
// and then calls it.
DlgLockWindow::DlgLockWindow(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui_DlgLockWindow>())
    , m_modesAvailable(!desktopsession::ScreenThroughPortal())
    , m_mode(RecordParameter::instance()->getWindowModle())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    // Needs the view made by setupUi and must precede initWindowList, which returns early without
    // a composite holder.
    intiComposited();

    for (QAbstractButton* button : { m_ui->btnSingle, m_ui->btnInclude, m_ui->btnExclude })
        connect(button, &QAbstractButton::clicked, this, &DlgLockWindow::onChangeModle);
    connect(m_ui->listWdgWindow, &QListWidget::itemSelectionChanged, this, &DlgLockWindow::onSelectChange);
    connect(m_ui->btnFrash, &QAbstractButton::clicked, this, &DlgLockWindow::initWindowList);
    connect(m_ui->btnRecord, &QAbstractButton::clicked, this, &DlgLockWindow::onAccept);
    connect(m_ui->btnCancel, &QAbstractButton::clicked, this, &QDialog::reject);

    // Created even when the modes are unavailable, because the destructor stops it without a null
    // check.
    m_refreshTimer = new QTimer(this);
    connect(m_refreshTimer, &QTimer::timeout, this, &DlgLockWindow::onTimerOut);
    if (m_modesAvailable) {
        initWindowList();
        m_refreshTimer->start(kRefreshIntervalMs);
    } else {
        showModesUnavailable();
    }

    postCreateDerivedDialog(true, false, nullptr);
    Utils::setTopWindowLevel(this, false);
}

DlgLockWindow::~DlgLockWindow()
{
    m_refreshTimer->stop();
    // The composite draws into the form's view: it goes while the view still exists.
    m_composited.reset();
}

QString DlgLockWindow::windowModesNeedX11()
{
    return tr("Recording a single window, multiple windows or all but some windows needs an X11 session: on Wayland "
              "the desktop does not show other programs' windows to this program.\n"
              "To use these modes, log out and choose an \"X11\" or \"Xorg\" session at the login screen. To record "
              "the screen now, use the Video Recorder.");
}

// Clears all three buttons before checking the one for m_mode. setChecked does not emit clicked,
// so this never leads back into onChangeModle. The region box is wanted for the two check-box
// modes and not for single mode; an unknown mode leaves the buttons clear and emits nothing.
void DlgLockWindow::initModeSelected()
{
    for (QAbstractButton* button : { m_ui->btnSingle, m_ui->btnInclude, m_ui->btnExclude })
        button->setChecked(false);
    if (!m_modesAvailable) {
        emit showRegionBox(false);
        return;
    }
    switch (m_mode) {
    case WindowModle_Single:
        m_ui->btnSingle->setChecked(true);
        emit showRegionBox(false);
        break;
    case WindowModle_Exclude:
        m_ui->btnExclude->setChecked(true);
        emit showRegionBox(true);
        break;
    case WindowModle_Multiple:
        m_ui->btnInclude->setChecked(true);
        emit showRegionBox(true);
        break;
    default:
        return;
    }
    applyListMode();
}

QString DlgLockWindow::getWindowName() const
{
    return m_windowName;
}

// When the engine gives no composite this is only logged. The holder itself still exists, so the
// m_composited checks elsewhere pass and the list keeps working.
void DlgLockWindow::intiComposited()
{
    m_composited = std::make_unique<CompositedImage>();
    m_composited->composite = scCreateWindowCompositedImage(m_ui->imageViewWidget);
    if (!m_composited->composite)
        Log("DlgLockWindow", 2, "no live picture of the window recording");
}

// Rebuilds the rows from a fresh search and then restores the choice by id, since row numbers may
// shift between searches. The tip page is set first; onSelectChange or onChbStateChange switches
// to the picture once there is something to show.
void DlgLockWindow::initWindowList()
{
    m_ui->stackedWidget->setCurrentWidget(m_ui->pageTip);
    if (!m_composited)
        return;
    // Gives up the old list before the search runs, not after it.
    m_composited->windows = nullptr;
    m_composited->windows
        = scFindWindow(m_mode == WindowModle_Single ? WindowFind_SingleWindow : WindowFind_Recordable);

    // The list is rebuilt every few seconds while nothing is chosen: the user keeps the place.
    QListWidget* list = m_ui->listWdgWindow;
    const int scrollPosition = list->verticalScrollBar()->value();
    const int currentId = list->currentItem() ? list->currentItem()->data(Qt::UserRole).toInt() : 0;
    applyListMode();
    {
        // Emptying a list with a selected row would otherwise run onSelectChange in the middle of
        // the rebuild, and that rewrites m_selectedId, which the loop below still needs.
        const QSignalBlocker blocker(list);
        list->clear();
        CWindowListObject* windows = m_composited->windows.get();
        const int count = windows ? windows->count() : 0;
        for (int i = 0; i < count; ++i) {
            const WindowItem window = windows->item(i);
            appendRow(int(window.id), window.windowName.isEmpty() ? window.ownerName : window.windowName);
        }
    }

    for (int row = 0; row < list->count(); ++row) {
        const int id = rowId(row);
        // The list's signals are live again here, so selecting the row runs onSelectChange, which
        // draws the picture and shows its page. With m_selectedId 42 and rows 17, 42, 58, row 1 is
        // selected; if 42 has closed, no row is and the tip page stays.
        if (m_mode == WindowModle_Single) {
            if (id == m_selectedId)
                list->setCurrentRow(row);
            continue;
        }
        if (auto* box = qobject_cast<QCheckBox*>(list->itemWidget(list->item(row)))) {
            // One picture for the whole restored choice, drawn below.
            const QSignalBlocker boxBlocker(box);
            box->setChecked(m_checkedIds.contains(id));
        }
        // NoUpdate moves only the keyboard position; rows with check boxes are not selectable.
        if (id != 0 && id == currentId)
            list->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    }
    // Comes after setCurrentRow, which may scroll its row into view.
    list->verticalScrollBar()->setValue(scrollPosition);
    // Draws once for all restored boxes and drops closed windows from the choice: with 17 and 42
    // checked and 42 gone, m_checkedIds becomes 17 alone. In single mode it merely empties
    // m_checkedIds.
    onChbStateChange();
}

// Finds the new mode from sender(), so it has to be run by a click on one of the three buttons.
void DlgLockWindow::onChangeModle()
{
    int mode = 0;
    if (sender() == m_ui->btnSingle)
        mode = WindowModle_Single;
    else if (sender() == m_ui->btnExclude)
        mode = WindowModle_Exclude;
    else if (sender() == m_ui->btnInclude)
        mode = WindowModle_Multiple;
    if (mode == m_mode) {
        // The click unchecked the active mode's button.
        if (auto* button = qobject_cast<QAbstractButton*>(sender()))
            button->setChecked(true);
        return;
    }
    // The mode is set before the rebuild, because the search, the selection mode and the kind of
    // row all depend on it. The checked ids are dropped, as windows picked to be left out must not
    // turn into windows to record. m_selectedId is kept, so single mode can find its window again.
    m_mode = mode;
    m_checkedIds.clear();
    initWindowList();
    initModeSelected();
}

// Follows the selected row in single mode. The name is taken from the row's text, so a long one is
// stored in its shortened form.
void DlgLockWindow::onSelectChange()
{
    if (m_mode != WindowModle_Single)
        return;
    m_selectedId = 0;
    if (QListWidgetItem* current = m_ui->listWdgWindow->currentItem()) {
        m_selectedId = current->data(Qt::UserRole).toInt();
        m_windowName = current->text();
        if (m_composited)
            m_composited->ShowCompositedImage(WindowListOption_Single, { m_selectedId });
    }
    m_ui->stackedWidget->setCurrentWidget(m_ui->pageView);
}

// Until this point a mode change lives only in m_mode, so a cancelled dialog leaves the stored
// settings as they were.
void DlgLockWindow::onAccept()
{
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setWindowRecord(true);
    parameters->setWindowModle(m_mode);
    parameters->setWindowList(m_mode == WindowModle_Single ? QList<int> { m_selectedId } : checkedRows());
    accept();
}

void DlgLockWindow::onChbStateChange()
{
    m_checkedIds = checkedRows();
    if (m_mode == WindowModle_Single)
        return;
    if (m_composited)
        m_composited->ShowCompositedImage(listOption(m_mode), m_checkedIds);
    // Nothing checked means an empty recording when only checked windows are taken, so the tip is
    // shown. When checked windows are left out, it means everything is taken, and the picture
    // stays.
    const bool nothingToShow = m_checkedIds.isEmpty() && m_mode == WindowModle_Multiple;
    m_ui->stackedWidget->setCurrentWidget(nothingToShow ? m_ui->pageTip : m_ui->pageView);
}

// Redraws without touching the rows while the choice passes the check, and otherwise searches
// again, which is also how newly opened windows get into the list.
void DlgLockWindow::onTimerOut()
{
    if (!m_composited)
        return;
    WindowListManger* windows = WindowListManger::instance();
    if (m_mode == WindowModle_Single) {
        if (windows->chechWindowVisible({ m_selectedId }, true))
            m_composited->ShowCompositedImage(WindowListOption_Single, { m_selectedId });
        else
            initWindowList();
        return;
    }
    if (windows->chechWindowVisible(m_checkedIds, false))
        m_composited->ShowCompositedImage(listOption(m_mode), m_checkedIds);
    else
        initWindowList();
}

// Closing from the title bar ends like Cancel, with nothing written to the settings.
void DlgLockWindow::closeEvent(QCloseEvent* event)
{
    reject();
    RyDialogBase::closeEvent(event);
}

void DlgLockWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // retranslateUi puts the form's own text back into the label, so the X11 notice has to be
        // set after it.
        if (!m_modesAvailable)
            m_ui->lblTip->setText(windowModesNeedX11());
    }
    RyDialogBase::changeEvent(event);
}

// With these controls disabled and the timer not started, no click or tick reaches initWindowList,
// so the tip page stays in front.
void DlgLockWindow::showModesUnavailable()
{
    Log("DlgLockWindow", 1, "window modes need an X11 session: the picker only says so");
    for (QWidget* control : std::initializer_list<QWidget*> {
             m_ui->btnSingle, m_ui->btnInclude, m_ui->btnExclude, m_ui->listWdgWindow, m_ui->btnFrash })
        control->setEnabled(false);
    m_ui->lblTip->setText(windowModesNeedX11());
    m_ui->stackedWidget->setCurrentWidget(m_ui->pageTip);
}

void DlgLockWindow::applyListMode()
{
    m_ui->listWdgWindow->setSelectionMode(
        m_mode == WindowModle_Single ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
}

// Adds one row that carries its window id in Qt::UserRole, where rowId and onSelectChange read it.
// Names wider than m_elideItem lose their middle: at 260 pixels, a 400-pixel name is cut and one
// of exactly 260 is shown whole. The tool tip keeps the full name.
void DlgLockWindow::appendRow(int id, const QString& name)
{
    const QFontMetrics metrics = fontMetrics();
    const QString shown
        = metrics.horizontalAdvance(name) > m_elideItem ? metrics.elidedText(name, Qt::ElideMiddle, m_elideItem) : name;
    auto* item = new QListWidgetItem(m_ui->listWdgWindow);
    item->setData(Qt::UserRole, id);
    item->setToolTip(name);
    if (m_mode == WindowModle_Single) {
        item->setText(shown);
        return;
    }
    auto* box = new QCheckBox(shown);
    box->setToolTip(name);
    connect(box, &QCheckBox::stateChanged, this, &DlgLockWindow::onChbStateChange);
    // The list takes ownership of the box, so clear() deletes it together with its row.
    m_ui->listWdgWindow->setItemWidget(item, box);
}

// The row must exist: item() returns null outside 0 to count() - 1.
int DlgLockWindow::rowId(int row) const
{
    return m_ui->listWdgWindow->item(row)->data(Qt::UserRole).toInt();
}

// Rows without a check box are skipped, so the result is empty in single mode.
QList<int> DlgLockWindow::checkedRows() const
{
    QList<int> ids;
    const QListWidget* list = m_ui->listWdgWindow;
    for (int row = 0; row < list->count(); ++row) {
        const auto* box = qobject_cast<QCheckBox*>(list->itemWidget(list->item(row)));
        if (box && box->isChecked())
            ids.append(rowId(row));
    }
    return ids;
}
