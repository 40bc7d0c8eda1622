/*
 * Runs a strip of controls that open the recordings window, the duration menu, the scheduler and
 * the watermark menu. Duration, task and watermark each have a pair of buttons, one for on and one
 * for off, of which showPair() leaves one visible. Tasks and watermarks come in through switch
 * objects that may be absent, and the handlers that open their windows return early without them.
 * Watermark choices run through onPopViewListItemClicked(), which brings buttons, menu and
 * settings into line.
 */
#include "RecordHistoryTool.h"

#include "FfTimeSetting.h"
#include "RecordHistoryDlg.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "RyResourceMgr.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "foundation/widgets/CustomMenu.h"
#include "foundation/widgets/UIHelper.h"
#include "recorder/RecordParameter.h"
#include "ui_RecordHistoryTool.h"

#include <QDialog>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidgetAction>

namespace {
// Room the watermark button keeps beside its text, in unscaled pixels.
constexpr int kElideMargin = 35;
// The render of a chosen watermark waits for the drop-down to close.
constexpr int kRenderDelayMs = 1;

void showPair(QPushButton* on, QPushButton* off, bool isOn)
{
    // Hide first: showing a child lays its window out at once, and with both buttons shown for
    // a moment the window would widen and stay wide.
    (isOn ? off : on)->hide();
    (isOn ? on : off)->show();
}
} // namespace

RecordHistoryTool::RecordHistoryTool(QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui::RecordHistoryTool>())
{
    m_ui->setupUi(this);
    m_timeSetting = new FfTimeSetting(this);
    connect(m_timeSetting, &FfTimeSetting::statusChanged, this, &RecordHistoryTool::onCheckDurationState);

    SignalsTransfer* hub = SignalsTransfer::instance();
    connect(hub, &SignalsTransfer::showHistory, this, &RecordHistoryTool::onShowHistory);

    m_durationMenu = new CustomMenu(this);
    auto* action = new QWidgetAction(m_durationMenu);
    action->setDefaultWidget(m_timeSetting);
    m_durationMenu->addAction(action);

    connect(m_ui->btnTimeDuration, &QPushButton::clicked, this, &RecordHistoryTool::onShowDurationMenu);
    connect(m_ui->btnTimeDurationOff, &QPushButton::clicked, this, &RecordHistoryTool::onShowDurationMenu);
    connect(m_ui->btnTask, &QPushButton::clicked, this, &RecordHistoryTool::onShowTaskDlg);
    connect(m_ui->btnTaskOff, &QPushButton::clicked, this, &RecordHistoryTool::onShowTaskDlg);
    connect(m_ui->btnWatermark, &QPushButton::clicked, this, &RecordHistoryTool::onShowWhaterMarkMenuDlg);
    connect(m_ui->btnWatermarkOff, &QPushButton::clicked, this, &RecordHistoryTool::onShowWhaterMarkMenuDlg);
    m_ui->label->installEventFilter(this);
    // Laid-out widths arrive late, and change with the window: elide again each time.
    m_ui->btnWatermark->installEventFilter(this);
    m_ui->btnWatermarkOff->installEventFilter(this);

    m_historyDlg = new RecordHistoryDlg(this);
    // The dialog's list joined the hub while the dialog was built, so its slot runs first and the
    // new row is in place when the filter is reset.
    connect(hub, &SignalsTransfer::onAddHistoryFile, m_historyDlg, [this] { m_historyDlg->isAddedHistory(); });
    m_historyDlg->setWindowTitle(RyProductInfo::productName());
    // Dialogs shown before exec() would not be modal: the modality goes first.
    m_historyDlg->setWindowModality(Qt::WindowModal);

    onCheckDurationState(true);
    // No task switch is set yet, so the task button starts as off; setTaskSwitch() puts it right.
    onCheckTaskState(true);
}

RecordHistoryTool::~RecordHistoryTool()
{
    // The popup may still hide while the strip's children go.
    disconnect(m_timeSetting, &FfTimeSetting::statusChanged, this, &RecordHistoryTool::onCheckDurationState);
}

void RecordHistoryTool::setTaskSwitch(std::unique_ptr<TaskSwitch> tasks)
{
    m_tasks = std::move(tasks);
    onCheckTaskState(true);
}

void RecordHistoryTool::setWatermarkSwitch(std::unique_ptr<WatermarkSwitch> watermarks)
{
    m_watermarks = std::move(watermarks);
}

void RecordHistoryTool::setMainWindowBase(QWidget* frame)
{
    m_frame = frame;
    // Does nothing without a watermark switch, so setWatermarkSwitch() has to be called first.
    onInitWaterMark();
}

void RecordHistoryTool::setChooseWhat(int mode)
{
    m_chooseWhat = mode;
}

bool RecordHistoryTool::isShowHistory() const
{
    return m_historyShown;
}

void RecordHistoryTool::onCheckDurationState(bool /*init*/)
{
    showPair(m_ui->btnTimeDuration, m_ui->btnTimeDurationOff, RecordParameter::instance()->timerEnable());
}

void RecordHistoryTool::onCheckTaskState(bool /*init*/)
{
    showPair(m_ui->btnTask, m_ui->btnTaskOff, m_tasks && m_tasks->isOn());
}

bool RecordHistoryTool::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->label) {
        if (event->type() == QEvent::MouseButtonPress) {
            setLabelSelected(true);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Returns only when the recordings window closes, so the label looks selected for as
            // long as it is open.
            onShowHistory();
            setLabelSelected(false);
        }
    } else if (event->type() == QEvent::Resize && !m_watermarkText.isEmpty()
        && (watched == m_ui->btnWatermark || watched == m_ui->btnWatermarkOff)) {
        auto* button = static_cast<QPushButton*>(watched);
        // isVisibleTo() leaves out the hidden button of the pair, yet works while the window
        // itself is not on screen, which isVisible() would not.
        if (button->isVisibleTo(this))
            onElideText(button, m_watermarkText);
    }
    return QFrame::eventFilter(watched, event);
}

void RecordHistoryTool::setLabelSelected(bool selected)
{
    m_ui->label->setProperty("selected", selected);
    // A style sheet of its own makes the skin look at the property again.
    m_ui->label->setStyleSheet(QStringLiteral("/* */"));
}

void RecordHistoryTool::onShowHistory()
{
    m_historyShown = true;
    emit sigShowChildeDlg(false);
    m_historyDlg->show();
    UIHelper::moveParentWidgetCenter(m_historyDlg, m_frame, true);
    m_historyDlg->exec();
    m_historyShown = false;
    // A webcam-only recording has its own window to return to.
    if (!RecordParameter::instance()->isOnlyRecordCamera())
        emit sigShowChildeDlg(true);
}

void RecordHistoryTool::onShowDurationMenu()
{
    // Both duration buttons share this slot, and sender() tells which one to open under: a button
    // 30 high at screen position (100, 200) puts the menu at (100, 230). A plain call, outside any
    // signal, has no sender and does nothing.
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button || (button != m_ui->btnTimeDuration && button != m_ui->btnTimeDurationOff))
        return;
    const QPoint position = button->mapToGlobal(QPoint(0, button->height()));
    if (position.isNull())
        return;
    m_timeSetting->updateComboBox();
    m_durationMenu->exec(position);
}

void RecordHistoryTool::onShowTaskDlg()
{
    if (!m_tasks)
        return;
    // Choosing "later" comes back as false: the scheduler is not run, and only the button is
    // brought up to date.
    if (!m_tasks->isReady() && !askToSetUpTaskDaemon()) {
        onCheckTaskState(false);
        return;
    }
    emit sigShowChildeDlg(false);
    m_tasks->runScheduler(m_frame);
    // From the next time on, the prompt speaks of fixing the set-up and not of a first install.
    Settings::set(SettingsKeys::kShowTaskDlg, false);
    onCheckTaskState(false);
    emit sigShowChildeDlg(true);
}

bool RecordHistoryTool::askToSetUpTaskDaemon()
{
    const bool firstTime = Settings::flag(SettingsKeys::kShowTaskDlg);
    RyMessageBox box(m_frame, false);
    box.setWindowModality(Qt::WindowModal);
    Utils::setTopWindowLevel(&box, false);
    if (firstTime) {
        // The roles run against the usual sense: Ok stands for later and Cancel for now. So the
        // closing test treats every answer but Ok as consent to set up, and Escape is mapped to
        // Ok.
        box.addButton(QObject::tr("Install later"), QDialogButtonBox::Ok);
        box.addButton(QObject::tr("Install now"), QDialogButtonBox::Cancel);
        box.setLabelInfo(
            tr("If it's your first time using Task Schedule, please click the Install now button to configure it."));
    } else {
        box.addButton(QObject::tr("Fix later"), QDialogButtonBox::Ok);
        box.addButton(QObject::tr("Fix now"), QDialogButtonBox::Cancel);
        box.setLabelInfo(tr(
            "Detected that the Task Schedule configuration is abnormal now, and you can't use this function usually. Please fix it right away. If you select Fix later, the currently scheduled task will be turned off. Please select whether to fix it right away."));
    }
    box.setDefaultButton(QDialogButtonBox::Cancel);
    // A dismissed prompt means "later": it must not set anything up.
    box.setEscapeButton(QDialogButtonBox::Ok);
    box.setMsgTitle(RyProductInfo::productName());
    box.setIcon(RyMessageBox::Warning);
    box.adjustSize();
    box.show();
    return box.exec() != QDialogButtonBox::Ok;
}

void RecordHistoryTool::onInitWaterMark()
{
    if (!m_watermarks)
        return;
    // The menu is made once and kept, so repeated calls only apply the current watermark again.
    if (!m_waterMarkMenu)
        m_waterMarkMenu = m_watermarks->makeMenu(this);
    applyCurrentWatermark();
}

void RecordHistoryTool::applyCurrentWatermark()
{
    if (!m_watermarks)
        return;
    const int index = m_watermarks->currentIndex();
    onPopViewListItemClicked(index, m_watermarks->name(index), -1);
}

void RecordHistoryTool::onShowWhaterMarkMenuDlg()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!m_waterMarkMenu || !button)
        return;
    m_watermarks->fillMenu(m_waterMarkMenu, m_watermarks->currentIndex());
    button->clearFocus();
    m_watermarks->placeMenu(m_waterMarkMenu, button);
    m_waterMarkMenu->show();
    m_waterMarkMenu->activateWindow();
}

// Brings the switch, the buttons, the menu and the settings to one watermark. Index 2 named "Logo"
// shows "Logo (ON)" on the on button; index -1 means none and shows the off button. Also called
// directly to show the present choice again, in which case sender() is not the menu and no render
// follows.
void RecordHistoryTool::onPopViewListItemClicked(int index, const QString& qsName, int /*oldIndex*/)
{
    if (m_watermarks)
        m_watermarks->setCurrentIndex(index);
    const bool off = index == -1;
    // Set before the swap: showing the button resizes it, which elides this text.
    m_watermarkText = off ? tr("Record Watermark (OFF)") : qsName + tr(" (ON)");
    showPair(m_ui->btnWatermark, m_ui->btnWatermarkOff, !off);
    // Needed besides the resize handling, as a button that keeps its width gets no Resize event
    // for a new text.
    onElideText(off ? m_ui->btnWatermarkOff : m_ui->btnWatermark, m_watermarkText);
    if (m_waterMarkMenu && !m_waterMarkMenu->isHidden())
        m_waterMarkMenu->accept();
    Settings::set(SettingsKeys::kWatermarkIndex, index);
    if (m_waterMarkMenu && sender() == m_waterMarkMenu)
        QTimer::singleShot(kRenderDelayMs, this, [this, index] { m_watermarks->render(index); });
}

void RecordHistoryTool::onElideText(QPushButton* button, const QString& text)
{
    const QFontMetrics metrics(font());
    // The margin grows with the zoom: a button 200 wide leaves 165 for text at zoom 1 and 130 at
    // zoom 2. Longer text loses its middle, so its end, which tells on from off, is kept, and the
    // tool tip has it whole.
    const int room = int(button->width() - kElideMargin * RyResourceMgr::getZoomDPI());
    if (metrics.boundingRect(text).width() > room) {
        button->setText(metrics.elidedText(text, Qt::ElideMiddle, room));
        button->setToolTip(text);
    } else {
        button->setText(text);
        // A tool tip left from a longer name would name the wrong watermark.
        button->setToolTip(QString());
    }
}

void RecordHistoryTool::onAMWaterMarkClicked()
{
    // The dialog's exec() returns early while it hides for a region pick: one at a time.
    if (m_watermarkManage || !m_watermarks)
        return;
    emit sigShowChildeDlg(false);
    if (m_waterMarkMenu && !m_waterMarkMenu->isHidden())
        m_waterMarkMenu->accept();
    m_watermarkManage = m_watermarks->makeManager(m_frame);
    m_watermarkManage->setWindowModality(Qt::WindowModal);
    // The clean-up hangs on finished and not on the return of exec(), which can come early; until
    // then m_watermarkManage stays set and blocks a second manager.
    connect(m_watermarkManage, &QDialog::finished, this, &RecordHistoryTool::onWatermarkManageFinished);
    m_watermarkManage->show();
    m_watermarkManage->exec();
}

void RecordHistoryTool::onWatermarkManageFinished()
{
    // The pointer is cleared below, so a second finished signal does nothing.
    if (!m_watermarkManage)
        return;
    // Without a value nothing is chosen or saved, but the dialog is still taken down.
    if (const std::optional<int> index = m_watermarks->managedChoice(m_watermarkManage)) {
        m_watermarks->fillMenu(m_waterMarkMenu, *index);
        // Also without Apply: a saved library may have renamed or removed the chosen watermark.
        onPopViewListItemClicked(*index, m_watermarks->name(*index), -1);
        m_watermarks->saveLibrary();
    }
    // Deleted later because the dialog is still sending this signal, and its exec() may be on the
    // stack.
    m_watermarkManage->deleteLater();
    m_watermarkManage = nullptr;
    emit sigShowChildeDlg(true);
}

void RecordHistoryTool::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // retranslateUi() can put the form's own texts back on the buttons, so the watermark name
        // and its tool tip are set again.
        applyCurrentWatermark();
    }
}
