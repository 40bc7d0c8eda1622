/*
 * Shows the scheduler's tasks as list rows and edits one at a time on a settings page of the same
 * window. A row carries its task's name, which is the key for each lookup and edit. loadTask()
 * copies a task into the controls and readEditor() builds one back from them, so the two must stay
 * mirror images. Edits go to TaskManage first; if it is then not connected, onCheckXPC()
 * reconnects and has the edit sent again. m_newTask marks a row the scheduler does not know yet
 * and must be set before the editor is loaded.
 */
#include "dlgTaskScheduler.h"

#include "FfTaskItemWidget.h"
#include "RyComboboxViewItemDelegate.h"
#include "RyInputDialog.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "TaskManage.h"
#include "foundation/FeedBackDialog.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/Utils.h"
#include "ui_dlgTaskScheduler.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QMovie>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {
// Serves both as the display format and as the text format of TaskInfo::date, so changing it also
// changes how stored dates are read.
const QString kDateTimeFormat = QStringLiteral("MM-dd-yyyy hh:mm:ss");
const QString kTimeOfDayFormat = QStringLiteral("HH:mm:ss");
// Parsed with kDateTimeFormat during static initialisation, so it has to stay below that constant
// in this file.
const QDateTime kLatestDateTime = QDateTime::fromString(QStringLiteral("12-31-7999 23:59:59"), kDateTimeFormat);
constexpr int kNameMaxLength = 64;
constexpr int kNewTaskStartDelaySeconds = 180;
constexpr int kLeastStopSeconds = 3;
constexpr int kEditorScrollStep = 200;
// The daemon answers only once its script has registered it.
constexpr int kCheckAfterScriptMs = 500;
// The values are the button ids in m_stopGroup and also the positions in kStopRuleOfButton;
// reordering one means reordering the other.
enum StopButton { StopDuration = 0, StopTime = 1, StopManually = 2, StopSize = 3 };
// The stop rule (RecordInfo::stop) of each stop button, by button id.
constexpr std::array<int, 4> kStopRuleOfButton = { 2, 1, 0, 3 };
// What each entry of the recording-set box records (RecordInfo::recwhat).
constexpr std::array<int, 3> kRecWhatOfEntry = { 1, 2, 4 };

// The position of value in table, or fallback when it is not there.
template <size_t N> int positionIn(const std::array<int, N>& table, int value, int fallback)
{
    // Turns a stored value into a control's position: stop rule 2 is found at position 0, the
    // duration button, and recwhat 4 at entry 2. A value outside the table gives the fallback.
    const auto found = std::find(table.cbegin(), table.cend(), value);
    return found == table.cend() ? fallback : int(found - table.cbegin());
}

// The entry at position, or fallback outside the table.
template <size_t N> int entryAt(const std::array<int, N>& table, int position, int fallback)
{
    // The sign is tested before the cast, because -1, which Qt returns for no current entry or no
    // checked button, would turn into a huge size_t.
    return position >= 0 && size_t(position) < N ? table[size_t(position)] : fallback;
}
} // namespace

dlgTaskScheduler::dlgTaskScheduler(QWidget* parent)
    : RyDialogBase(parent)
    , m_ui(std::make_unique<Ui::dlgTaskScheduler>())
    , m_stopGroup(new QButtonGroup(this))
{
    m_ui->setupUi(this);
    ensurePolished(); // the skin's colours, animation and link colour are read below

    // The headings take their width from the row widget, so that they line up with the columns of
    // the rows below.
    m_ui->label_2->setFixedWidth(FfTaskItemWidget::columnWidth());
    m_ui->label_3->setFixedWidth(FfTaskItemWidget::columnWidth());
    using Widgets = std::initializer_list<QWidget*>;
    // These controls are hidden but stay wired up. The size button also remains in the stop group,
    // so a task with stop rule 3 still finds its button when loaded.
    for (QWidget* hidden : Widgets { m_ui->chbLoop, m_ui->sbLoop, m_ui->rdbSize, m_ui->spbStopSize, m_ui->label_21 })
        hidden->hide();
    for (QWidget* edit : Widgets { m_ui->taskList, m_ui->edtName, m_ui->dtEdtStartTime, m_ui->dtEdtStopDuraion,
             m_ui->dtEdtStopTime, m_ui->spbStopSize })
        edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_ui->scrollArea->verticalScrollBar()->setSingleStep(kEditorScrollStep);
    // A shorter stored length is raised to 3 seconds when it is put into this field.
    m_ui->dtEdtStopDuraion->setMinimumTime(QTime(0, 0, kLeastStopSeconds));
    m_ui->dtEdtStartTime->setMaximumDateTime(kLatestDateTime);
    m_ui->dtEdtStopTime->setMaximumDateTime(kLatestDateTime);

    // The ids are given explicitly because readEditor() uses checkedId() as an index into the stop
    // rule table.
    m_stopGroup->addButton(m_ui->rdbDuration, StopDuration);
    m_stopGroup->addButton(m_ui->rdbTime, StopTime);
    m_stopGroup->addButton(m_ui->rdbManually, StopManually);
    m_stopGroup->addButton(m_ui->rdbSize, StopSize);
    m_ui->rdbDuration->setChecked(true);

    initComboboxes();
    if (!m_waitImg.isEmpty()) {
        auto* waitMovie = new QMovie(m_waitImg, QByteArray(), this);
        m_ui->lblWaitting->setScaledContents(true);
        m_ui->lblWaitting->setMovie(waitMovie);
        waitMovie->start();
    }
    showReInstallLink();

    connect(m_ui->btnAdd, &QPushButton::clicked, this, &dlgTaskScheduler::onAddNewTask);
    connect(m_ui->btnNew, &QPushButton::clicked, this, &dlgTaskScheduler::onAddNewTask);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &dlgTaskScheduler::onSaveTaskInfo);
    connect(m_ui->btnDelele, &QPushButton::clicked, this, &dlgTaskScheduler::onDeleteTask);
    connect(m_ui->btnSaveAndBack, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui->btnReInstall, &QPushButton::clicked, this, &dlgTaskScheduler::onInstallXPC);
    connect(m_ui->btnConnectOk, &QPushButton::clicked, this, &dlgTaskScheduler::onXPCBack);
    connect(m_ui->btnFeedback, &QPushButton::clicked, this, &dlgTaskScheduler::onFeedback);
    // buttonClicked comes from clicks only, not from setChecked(), which is why loadTask() calls
    // onChangeStop() itself.
    connect(m_stopGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
        &dlgTaskScheduler::onChangeStop);
    connect(m_ui->chbRepeat, &QCheckBox::stateChanged, this, [this](int state) { setDaily(state != Qt::Unchecked); });
    connect(m_ui->chbLoop, &QCheckBox::stateChanged, this, &dlgTaskScheduler::setLoopEnable);
    connect(m_ui->dtEdtStartTime, &QDateTimeEdit::dateTimeChanged, this, &dlgTaskScheduler::setMinimumStopTime);
    connect(m_ui->lblReInstall, &QLabel::linkActivated, this, &dlgTaskScheduler::onUrl);
    // With the last day cleared the task is a one-time task again: its date must be visible.
    for (QCheckBox* day : dayBoxes())
        connect(day, &QCheckBox::toggled, this, [this] { applyDateFormats(checkedDays() != 0); });
    m_ui->lblCheckXPC->installEventFilter(this);
    m_ui->lblUninstall->installEventFilter(this);

    postCreateDerivedDialog(true, false, nullptr);

    // Without a connection there is no list to show, so the window opens on the connection page
    // and starts the install script. The timer delays that until the event loop runs, after this
    // constructor has finished.
    if (TaskManage::instance()->isConnected()) {
        fillTaskList();
    } else {
        m_ui->stackedWidget->setCurrentIndex(PageConnect);
        QTimer::singleShot(1, this, &dlgTaskScheduler::onInstallXPC);
    }

    Utils::setTopWindowLevel(this, false);
    // A combo box's popup view sits in a top-level window of its own, so the level set on the
    // dialog does not reach it.
    Utils::setTopWindowLevel(m_ui->cmbRecSet->view()->window(), false);
    Utils::setTopWindowLevel(m_ui->cbTaskStopEvent->view()->window(), false);
}

// Defined here because the unique_ptr needs the complete Ui::dlgTaskScheduler to delete it, and
// the header only declares that class.
dlgTaskScheduler::~dlgTaskScheduler() = default;

// Needs the colours the skin sets through the properties, so it must run after ensurePolished().
void dlgTaskScheduler::initComboboxes()
{
    // The popup rows in the skin's colours; each delegate belongs to its combo box.
    for (QComboBox* combo : { m_ui->cmbRecSet, m_ui->cbTaskStopEvent }) {
        auto* delegate = new RyComboboxViewItemDelegate(combo);
        delegate->setColors(m_colorHover, m_colorNormal, m_colorBacHover, m_colorBacNormal);
        combo->setItemDelegate(delegate);
    }
}

// The text is built at run time with the skin's link colour, so it has to be set again whenever
// the form is retranslated. The link has a blank target, as onUrl() ignores it.
void dlgTaskScheduler::showReInstallLink()
{
    m_ui->lblReInstall->setText(tr(
        "If you can't use Task Schedule normally, please click <a style='color:%1;' href=\" \">Reinstall</a> to try again.")
                                    .arg(m_urlColor.name()));
}

// Appends to whatever the list holds, so a caller that refills it must clear it first, as
// onXPCBack() does.
void dlgTaskScheduler::fillTaskList()
{
    const QList<TaskInfo> tasks = TaskManage::instance()->getLstTaskInfo();
    m_ui->stackedWidget->setCurrentIndex(tasks.isEmpty() ? PageAdd : PageList);
    for (const TaskInfo& task : tasks)
        addTaskItem(task);
    if (m_ui->taskList->count() > 0)
        m_ui->taskList->setCurrentRow(0);
}

void dlgTaskScheduler::addTaskItem(const TaskInfo& task)
{
    auto* item = new QListWidgetItem(m_ui->taskList);
    // This name is how itemOf(), saving and deleting get from a row to its task; it must follow
    // each rename.
    item->setData(Qt::UserRole, task.name);
    auto* row = new FfTaskItemWidget(m_ui->taskList);
    row->setTaskInfo(task);
    row->ensurePolished(); // the skin sets the row's height
    // Takes the larger width and the larger height of the two: a hint of 300x20 with a minimum of
    // 0x40 gives 300x40.
    item->setSizeHint(row->sizeHint().expandedTo(row->minimumSize()));
    m_ui->taskList->setItemWidget(item, row);
    connect(row, &FfTaskItemWidget::checked, this, &dlgTaskScheduler::onSetTaskEnable);
    connect(row, &FfTaskItemWidget::edited, this, &dlgTaskScheduler::onEdit);
}

// Null when nothing is selected, which callers have to check.
QListWidgetItem* dlgTaskScheduler::selectedItem() const
{
    const QList<QListWidgetItem*> selected = m_ui->taskList->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QListWidgetItem* dlgTaskScheduler::itemOf(const QString& name) const
{
    for (int row = 0; row < m_ui->taskList->count(); ++row) {
        QListWidgetItem* item = m_ui->taskList->item(row);
        if (item->data(Qt::UserRole).toString() == name)
            return item;
    }
    return nullptr;
}

// Rows made by addTaskItem() have such a widget; an item without one gives null.
FfTaskItemWidget* dlgTaskScheduler::rowOf(QListWidgetItem* item) const
{
    return qobject_cast<FfTaskItemWidget*>(m_ui->taskList->itemWidget(item));
}

void dlgTaskScheduler::showListPage()
{
    m_ui->stackedWidget->setCurrentIndex(m_ui->taskList->count() > 0 ? PageList : PageAdd);
}

// Creates only a list row and opens the editor on it. The scheduler learns of the task in
// onSaveTaskInfo(), and answering No to the save question removes the row again.
void dlgTaskScheduler::onAddNewTask()
{
    TaskManage* tasks = TaskManage::instance();
    RyInputDialog input(this);
    input.setLabelText(tr("Please enter the new task schedule name:"));
    input.setTextValue(tasks->getNoRepeatName(tr("New task"), 0));
    input.setMaxLength(kNameMaxLength);
    input.setWindowModality(Qt::WindowModal);
    if (input.exec() != QDialog::Accepted)
        return;
    QString name = input.textValue().trimmed();
    if (name.isEmpty())
        return;
    // A name already in use is replaced without asking, because tasks are looked up by name.
    if (tasks->existRepeatName(name))
        name = tasks->getNoRepeatName(tr("New task"), 0);

    TaskInfo task;
    task.name = name;
    task.enable = true;
    task.repeat = false;
    // All seven day bits are set, but loadTask() ignores them while repeat is false, so the editor
    // opens with no day ticked.
    task.week = 0x7f;
    // Created at 10:00:00, the task starts at 10:03:00, and loadTask() then proposes 10:06:00 as
    // its stop time.
    task.date = QDateTime::currentDateTime().addSecs(kNewTaskStartDelaySeconds).toString(kDateTimeFormat);
    // The row has to exist before the editor opens: loadTask() selects it by name and goes to the
    // add page when the list is empty. The flag also comes first, since loadTask() chooses the
    // stop time by it.
    addTaskItem(task);
    m_newTask = true;
    showEditor(task);
}

void dlgTaskScheduler::onEdit(const QString& taskname)
{
    m_newTask = false;
    showEditor(TaskManage::instance()->getTaskInfo(taskname));
}

void dlgTaskScheduler::showEditor(const TaskInfo& task)
{
    // The page is switched before loading, so that loadTask() can still override it when the list
    // is empty.
    m_ui->stackedWidget->setCurrentIndex(PageSetting);
    loadTask(task);
    m_ui->scrollArea->verticalScrollBar()->setValue(0);
}

// Selects the task's row as well as filling the controls; saving and deleting act on the selected
// row. It leaves the settings page unopened, which lets onSetTaskEnable() use it from the list.
void dlgTaskScheduler::loadTask(const TaskInfo& task)
{
    QListWidgetItem* item = itemOf(task.name);
    if (m_ui->taskList->count() == 0) {
        m_ui->stackedWidget->setCurrentIndex(PageAdd);
        return;
    }
    if (item)
        m_ui->taskList->setCurrentItem(item);

    m_ui->edtName->setText(task.name);
    m_ui->cmbRecSet->setCurrentIndex(positionIn(kRecWhatOfEntry, task.recInfo.recwhat, 0));

    // A one-time task counts as having no days, whatever its stored mask says.
    const short week = task.repeat ? task.week : 0;
    {
        // The boxes show the stored days; ticking Repeat would tick them all.
        const QSignalBlocker repeatBlocker(m_ui->chbRepeat);
        m_ui->chbRepeat->setChecked(week != 0);
        m_ui->frmDay->setEnabled(week != 0);
        const QList<QCheckBox*> days = dayBoxes();
        for (int day = 0; day < days.size(); ++day) {
            // An unblocked box would run applyDateFormats() on a half-loaded set of days.
            const QSignalBlocker dayBlocker(days.at(day));
            days.at(day)->setChecked(week & (1 << day));
        }
    }

    // Values go in under the full format, whose range holds every day.
    applyDateFormats(false);
    const QDateTime start = QDateTime::fromString(task.date, kDateTimeFormat);
    // The start goes in before the stop time, because its change signal moves the stop time's
    // minimum. In the other order, the previous task's start could push an earlier stop time
    // forward.
    m_ui->dtEdtStartTime->setDateTime(start);
    // Seconds become a time of day counted from midnight: 3725 shows as 01:02:05. readEditor()
    // reverses this with secsTo().
    m_ui->dtEdtStopDuraion->setTime(QTime(0, 0).addSecs(int(task.recInfo.length)));
    m_ui->dtEdtStopTime->setDateTime(m_newTask ? start.addSecs(kNewTaskStartDelaySeconds) : task.recInfo.date);
    applyDateFormats(week != 0);

    if (task.recInfo.completedtask >= 0 && task.recInfo.completedtask < m_ui->cbTaskStopEvent->count())
        m_ui->cbTaskStopEvent->setCurrentIndex(task.recInfo.completedtask);

    // An unknown stop rule selects the stop-time button.
    QAbstractButton* stopButton = m_stopGroup->button(positionIn(kStopRuleOfButton, task.recInfo.stop, StopTime));
    stopButton->setChecked(true);
    onChangeStop(stopButton);
}

// Starts from the scheduler's copy of the task, so that what the editor does not show is kept. For
// a new task the scheduler has no copy and a fresh one is used. It changes nothing itself, which
// lets isEdited() call it for a comparison.
TaskInfo dlgTaskScheduler::readEditor(const QString& key) const
{
    TaskManage* tasks = TaskManage::instance();
    TaskInfo task = tasks->getTaskInfo(key);

    // An empty name, or one another task has, keeps the task's own.
    const QString typed = m_ui->edtName->text().trimmed();
    task.name = key;
    // The task's own name is allowed explicitly, since existRepeatName() would report it as taken.
    // With key "A", typing "B" while another task is called "B" leaves the name "A".
    if (!typed.isEmpty() && (typed == key || !tasks->existRepeatName(typed)))
        task.name = typed;
    if (m_newTask)
        task.enable = true;
    // Repeating follows from the days alone: with none ticked the task is saved as a one-time
    // task, even if the Repeat box is on.
    task.week = checkedDays();
    task.repeat = task.week != 0;
    // The field keeps its date while only the time is displayed, so a repeating task is stored
    // with a full date too.
    task.date = m_ui->dtEdtStartTime->dateTime().toString(kDateTimeFormat);

    RecordInfo info;
    info.recwhat = entryAt(kRecWhatOfEntry, m_ui->cmbRecSet->currentIndex(), kRecWhatOfEntry[0]);
    info.stop = entryAt(kStopRuleOfButton, m_stopGroup->checkedId(), kStopRuleOfButton[StopTime]);
    info.date = m_ui->dtEdtStopTime->dateTime();
    info.length = QTime(0, 0).secsTo(m_ui->dtEdtStopDuraion->time());
    // Fixed values, as the loop controls are hidden and their state is not read.
    info.loop = false;
    info.nloop = 1;
    info.completedtask = m_ui->cbTaskStopEvent->currentIndex();
    task.recInfo = info;
    return task;
}

// A new task counts as edited even if untouched, because leaving the editor without saving would
// lose it.
bool dlgTaskScheduler::isEdited() const
{
    if (m_newTask)
        return true;
    QListWidgetItem* item = selectedItem();
    if (!item)
        return false;
    const QString key = item->data(Qt::UserRole).toString();
    return TaskManage::instance()->getTaskInfo(key) != readEditor(key);
}

void dlgTaskScheduler::onSaveTaskInfo()
{
    QListWidgetItem* item = selectedItem();
    if (!item)
        return;
    const QString key = item->data(Qt::UserRole).toString();
    // Must run while m_newTask is still set, because readEditor() enables a new task by it. The
    // old name stays in key, since changeTaskInfo() needs it to find the task being renamed.
    const TaskInfo task = readEditor(key);
    // The row is found by its task's name from now on.
    item->setData(Qt::UserRole, task.name);
    rowOf(item)->setTaskInfo(task);

    TaskManage* tasks = TaskManage::instance();
    if (m_newTask)
        tasks->addTaskInfo(task);
    else
        tasks->changeTaskInfo(key, task);
    m_newTask = false;

    // Connection is tested after the edit was handed over, so onCheckXPC() can have that edit sent
    // again once it has reconnected.
    if (tasks->isConnected())
        m_ui->stackedWidget->setCurrentIndex(PageList);
    else
        onCheckXPC();
}

void dlgTaskScheduler::onSetTaskEnable(bool on, const QString& taskname)
{
    TaskManage* tasks = TaskManage::instance();
    TaskInfo task = tasks->getTaskInfo(taskname);
    // Brings the row of the clicked switch into selection; the settings page is not opened.
    loadTask(task);
    task.enable = on;
    tasks->changeTaskInfo(taskname, task);
    if (!tasks->isConnected())
        onCheckXPC();
}

void dlgTaskScheduler::onDeleteTask()
{
    deleteTask(true);
}

void dlgTaskScheduler::deleteTask(bool ask)
{
    QListWidgetItem* item = selectedItem();
    if (!item)
        return;
    if (ask
        && RyMessageBox::warning(this, RyProductInfo::productName(), tr("Are you sure to delete this task schedule?"),
               QDialogButtonBox::Yes | QDialogButtonBox::No)
            != QDialogButtonBox::Yes) {
        return;
    }
    TaskManage* tasks = TaskManage::instance();
    tasks->deleteTaskInfo(item->data(Qt::UserRole).toString());
    // The row goes only while connected. Otherwise it stays until onXPCBack() rebuilds the list
    // from the scheduler.
    if (tasks->isConnected()) {
        // takeItem() hands the item over to the caller, so it has to be deleted here.
        delete m_ui->taskList->takeItem(m_ui->taskList->row(item));
        showListPage();
    } else {
        onCheckXPC();
    }
}

// Makes closing a two-step matter while the editor is open: the first close or Escape leads back
// to the list, the next one closes the window. Cancel also returns true, but stays in the editor.
bool dlgTaskScheduler::askSaveing()
{
    if (m_ui->stackedWidget->currentIndex() != PageSetting)
        return false;
    if (!isEdited()) {
        showListPage();
        return true;
    }
    const int answer = RyMessageBox::warning(this, RyProductInfo::productName(), tr("Do you want to save this Task?"),
        QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    if (answer == QDialogButtonBox::Yes) {
        onSaveTaskInfo();
    } else if (answer == QDialogButtonBox::No) {
        // A task never saved has nothing at the daemon: only its row goes.
        if (m_newTask) {
            if (QListWidgetItem* item = selectedItem())
                delete m_ui->taskList->takeItem(m_ui->taskList->row(item));
            // Cleared along with the row, or isEdited() would go on reporting an unsaved task.
            m_newTask = false;
        }
        showListPage();
    }
    return true;
}

void dlgTaskScheduler::onChangeStop(QAbstractButton* btn)
{
    // Everything is switched off first and only the chosen rule's fields come back on, so stopping
    // manually leaves them all disabled.
    for (QWidget* editor : std::initializer_list<QWidget*> {
             m_ui->dtEdtStopDuraion, m_ui->dtEdtStopTime, m_ui->spbStopSize, m_ui->chbLoop, m_ui->sbLoop })
        editor->setEnabled(false);
    if (btn == m_ui->rdbDuration) {
        m_ui->dtEdtStopDuraion->setEnabled(true);
        m_ui->chbLoop->setEnabled(true);
        m_ui->sbLoop->setEnabled(m_ui->chbLoop->isChecked());
    } else if (btn == m_ui->rdbTime) {
        m_ui->dtEdtStopTime->setEnabled(true);
    } else if (btn == m_ui->rdbSize) {
        m_ui->spbStopSize->setEnabled(true);
    }
}

// Ticks or clears all seven days together with the Repeat box. Signals are blocked so that setting
// the box does not call this slot again and the date formats are applied once at the end, not
// after each day.
void dlgTaskScheduler::setDaily(bool on)
{
    {
        const QSignalBlocker repeatBlocker(m_ui->chbRepeat);
        m_ui->chbRepeat->setChecked(on);
    }
    m_ui->frmDay->setEnabled(on);
    for (QCheckBox* day : dayBoxes()) {
        const QSignalBlocker dayBlocker(day);
        day->setChecked(on);
    }
    applyDateFormats(on);
}

void dlgTaskScheduler::setLoopEnable(int state)
{
    m_ui->sbLoop->setEnabled(state != Qt::Unchecked);
}

void dlgTaskScheduler::setMinimumStopTime(const QDateTime& start)
{
    // A stop time below the new minimum is moved up by the field itself: with a start of 10:03:00,
    // a stop time of 10:00:00 becomes 10:03:03.
    m_ui->dtEdtStopTime->setMinimumDateTime(start.addSecs(kLeastStopSeconds));
}

// Shows only the time of day for a repeating task, and the full date for a one-time task.
void dlgTaskScheduler::applyDateFormats(bool repeating)
{
    for (QDateTimeEdit* edit : { m_ui->dtEdtStartTime, m_ui->dtEdtStopTime }) {
        // Read before the format changes and put back after the range is opened, so that the old
        // range cannot alter it.
        const QDateTime value = edit->dateTime();
        edit->setDisplayFormat(repeating ? kTimeOfDayFormat : kDateTimeFormat);
        if (!repeating) {
            // A time-only format pins the range to the day shown; the full format has every day.
            edit->clearMinimumDateTime();
            edit->setMaximumDateTime(kLatestDateTime);
            edit->setDateTime(value);
        }
    }
    // Clearing the minimum above also dropped the rule that the stop follows the start by 3
    // seconds; this restores it.
    setMinimumStopTime(m_ui->dtEdtStartTime->dateTime());
}

QList<QCheckBox*> dlgTaskScheduler::dayBoxes() const
{
    // Sunday first: bit n of the weekday mask is box n.
    return { m_ui->chbSun, m_ui->chbMon, m_ui->chbTues, m_ui->chbWed, m_ui->chbThur, m_ui->chbFri, m_ui->chbSat };
}

// Builds the mask that loadTask() spreads over the boxes: Monday and Friday give 2 + 32 = 34. Zero
// means a one-time task.
short dlgTaskScheduler::checkedDays() const
{
    short week = 0;
    const QList<QCheckBox*> days = dayBoxes();
    for (int day = 0; day < days.size(); ++day) {
        if (days.at(day)->isChecked())
            week |= short(1 << day);
    }
    return week;
}

// Reconnects, sends the last edit again and shows the outcome. The rows are not touched here; they
// are rebuilt when the user confirms and onXPCBack() runs.
void dlgTaskScheduler::onCheckXPC()
{
    m_ui->stackedWidget->setCurrentIndex(PageConnect);
    TaskManage* tasks = TaskManage::instance();
    tasks->reConnectXPCServer();
    if (tasks->isConnected()) {
        tasks->reReportInfo();
        m_ui->stkConnect->setCurrentIndex(ConnectWorking);
    } else {
        m_ui->stkConnect->setCurrentIndex(ConnectInvalid);
    }
}

void dlgTaskScheduler::onInstallXPC()
{
    runDaemonScript(1);
}

void dlgTaskScheduler::onUninstallXPC()
{
    runDaemonScript(0);
}

// Runs the script with 1 to install or 0 to uninstall, and checks the connection afterwards in
// both cases.
void dlgTaskScheduler::runDaemonScript(int install)
{
    m_ui->stackedWidget->setCurrentIndex(PageConnect);
    m_ui->stkConnect->setCurrentIndex(ConnectWaitting);
    // The waiting page shows before the script holds the window.
    QTimer::singleShot(1, this, [this, install] {
        OSServiceUtils::UserExecute(Utils::getRecorderTmpRoot(), install, false);
        // Counted from the script's return. With the dialog as the timers' context, neither step
        // runs once the window is destroyed.
        QTimer::singleShot(kCheckAfterScriptMs, this, &dlgTaskScheduler::onCheckXPC);
    });
}

void dlgTaskScheduler::onXPCBack()
{
    // Also destroys the row widgets. The rows then come from the scheduler's list, so they show
    // what it holds after the reconnection.
    m_ui->taskList->clear();
    m_ui->stackedWidget->setCurrentIndex(PageList);
    fillTaskList();
}

void dlgTaskScheduler::onFeedback()
{
    FeedBackDialog::showFeedBack(this);
}

void dlgTaskScheduler::onUrl(const QString& url)
{
    Q_UNUSED(url)
    onInstallXPC();
}

// The editor's back button calls close() too, so it passes through the same save question.
void dlgTaskScheduler::closeEvent(QCloseEvent* event)
{
    if (askSaveing()) {
        event->ignore();
        return;
    }
    RyDialogBase::closeEvent(event);
}

void dlgTaskScheduler::keyPressEvent(QKeyEvent* event)
{
    // The key is tested first so that other keys never raise the question. A handled Escape is
    // kept from the base class, and the window stays open.
    if (event->key() == Qt::Key_Escape && askSaveing()) {
        event->accept();
        return;
    }
    RyDialogBase::keyPressEvent(event);
}

// Gives two plain labels a click, which QLabel has no signal for. The event is still passed on to
// the base class afterwards.
bool dlgTaskScheduler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_ui->lblCheckXPC)
            onCheckXPC();
        else if (watched == m_ui->lblUninstall)
            onUninstallXPC();
    }
    return RyDialogBase::eventFilter(watched, event);
}

void dlgTaskScheduler::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Puts the form's own texts back, including the reinstall label's, so the link has to be
        // set after it.
        m_ui->retranslateUi(this);
        showReInstallLink();
    }
    RyDialogBase::changeEvent(event);
}
