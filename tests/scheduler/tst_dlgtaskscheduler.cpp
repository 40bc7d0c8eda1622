// The task-schedule window over a fake daemon: its pages, rows, new tasks, the editor and the
// daemon pages, with modal questions answered by the test.
#include "FakeTaskClient.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "TaskWindowDriver.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

namespace {
const QString kFormat = QStringLiteral("MM-dd-yyyy hh:mm:ss");
// A fixed start in whole seconds: kFormat carries no milliseconds, so the value survives being
// turned into text and back and can be compared exactly.
const QDateTime kStart(QDate(2026, 12, 14), QTime(10, 0, 0));
// Switches slide for 100 ms; a click meanwhile changes nothing.
constexpr int kSwitchSettleMs = 150;
// An upper limit, not a fixed delay: the QTRY macros poll and go on as soon as the page matches.
constexpr int kDaemonPageTimeoutMs = 3000;

// Builds an enabled task whose repeat flag always agrees with its week mask. Both stop values are
// filled in whatever the stop mode is: the stop time is kStart plus 600 s, 10:10:00, and the
// length is 3725 s, 01:02:05. Tests rely on these numbers in row texts and editor fields.
TaskInfo storedTask(const QString& name, int stop = 1, short week = 0, int completed = 0, int what = 1)
{
    TaskInfo task;
    task.name = name;
    task.enable = true;
    task.repeat = week != 0;
    task.week = week;
    task.date = kStart.toString(kFormat);
    task.recInfo.recwhat = what;
    task.recInfo.stop = stop;
    task.recInfo.date = kStart.addSecs(600);
    task.recInfo.length = 3725;
    task.recInfo.completedtask = completed;
    return task;
}

// The result is 1 or 0 for the name prompt and a QDialogButtonBox button value for the questions;
// the text matters only to the name prompt.
RyModalAnswer answer(int result, const QString& text = QString())
{
    return RyModalAnswer { result, text, {} };
}
} // namespace

// Lets a TaskInfo travel inside a QVariant, which the test data columns of that type need.
Q_DECLARE_METATYPE(TaskInfo)

class TstDlgTaskScheduler : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingPages_data();
    void openingPages();
    void openingWithoutDaemonRunsTheInstaller();
    void rowTexts_data();
    void rowTexts();
    void longNamesAreElided();

    void newTask_data();
    void newTask();
    void newTaskIsSavedWithItsDefaults();
    void editorShowsTheTask_data();
    void editorShowsTheTask();
    void editorSavesWhatItShows_data();
    void editorSavesWhatItShows();
    void clearedDaysSaveAOneTimeTask();
    void renamedRowsActOnTheNewName();
    void renamingToATakenNameKeepsTheOld();
    void leavingTheEditor_data();
    void leavingTheEditor();

    void switchSendsTheTask();
    void deleteAsks();
    void editsWhileTheDaemonIsGoneAreReplayed_data();
    void editsWhileTheDaemonIsGoneAreReplayed();

private:
    std::unique_ptr<dlgTaskScheduler> openWindow();
    // Answers the next modal boxes in order; each asked box's text is kept in m_asked.
    void answerWith(const QList<RyModalAnswer>& answers);

    QTemporaryDir m_work;
    // Each fake client holds a reference to this object, so tests change it in place and the
    // running window's next call sees the change.
    FakeDaemon m_daemon;
    QStringList m_asked;
    // Used up from the front, one for each box asked.
    QList<RyModalAnswer> m_answers;
};

void TstDlgTaskScheduler::initTestCase()
{
    // Settings and temporary files are directed into the test's own directory before any window is
    // opened, so a run does not depend on the settings of the user who starts it.
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    // The installer's place is taken by a shell that does nothing and succeeds.
    OSServiceUtils::setScriptShell(QStringLiteral("/bin/true"));
}

void TstDlgTaskScheduler::init()
{
    // Assigning a fresh value restores the defaults, a reachable daemon without tasks, while the
    // object that clients refer to stays the same.
    m_daemon = FakeDaemon();
    m_asked.clear();
    m_answers.clear();
    // Must be in place before openWindow connects the manager. Each client made here works on the
    // same m_daemon, so tasks and the call log do not depend on how many clients are created.
    TaskManage::setClientFactory([this] { return std::make_unique<FakeTaskClient>(m_daemon); });
    // A box that no test planned for is answered with Cancel instead of blocking the run. Its text
    // is still kept, so a test can notice it by comparing m_asked.
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        m_asked << request.text;
        if (m_answers.isEmpty())
            return answer(int(QDialogButtonBox::Cancel));
        return m_answers.takeFirst();
    });
}

void TstDlgTaskScheduler::cleanup()
{
    RyModalAnswerer::clearAnswerer();
    // The test's window is a local of the test function and has already been destroyed, so it goes
    // before the manager does. Clearing the factory afterwards drops the function that captured
    // this object.
    TaskManage::release();
    TaskManage::setClientFactory(nullptr);
}

// Connects first and builds the window second, so the window opens on a link state that is already
// settled. A test therefore fills m_daemon, or makes it unreachable, before calling this. The
// caller owns the window.
std::unique_ptr<dlgTaskScheduler> TstDlgTaskScheduler::openWindow()
{
    TaskManage::instance()->connectXPCServer();
    auto window = std::make_unique<dlgTaskScheduler>(nullptr);
    window->show();
    return window;
}

// Replaces whatever answers were left over; it does not add to them.
void TstDlgTaskScheduler::answerWith(const QList<RyModalAnswer>& answers)
{
    m_answers = answers;
}

void TstDlgTaskScheduler::openingPages_data()
{
    QTest::addColumn<int>("tasks");
    QTest::addColumn<int>("page");
    QTest::newRow("no tasks") << 0 << int(dlgTaskScheduler::PageAdd);
    QTest::newRow("three tasks") << 3 << int(dlgTaskScheduler::PageList);
}

void TstDlgTaskScheduler::openingPages()
{
    QFETCH(int, tasks);
    QFETCH(int, page);
    QStringList names;
    for (int index = 0; index < tasks; ++index) {
        names << QStringLiteral("task %1").arg(index);
        m_daemon.tasks << storedTask(names.last());
    }
    auto window = openWindow();
    TaskWindowDriver driver(*window);
    QCOMPARE(driver.page(), page);
    QCOMPARE(driver.keys(), names);
    // An empty list has no current row and no row widget to look at, so these checks apply only
    // when tasks were stored.
    if (tasks > 0) {
        QCOMPARE(driver.list()->currentRow(), 0);
        QVERIFY(driver.list()->item(0)->isSelected());
        QCOMPARE(driver.row(2)->taskName(), names.at(2));
    }
}

// Follows the connect pages through a whole failure and recovery: waiting, invalid once the
// installer has run without effect, then working after a reinstall with the daemon answering.
void TstDlgTaskScheduler::openingWithoutDaemonRunsTheInstaller()
{
    m_daemon.reachable = false;
    const QString commandFile = Utils::getRecorderTmpRoot() + QStringLiteral("/command.sh");
    // A script left by an earlier run would satisfy the check below, so it is removed before the
    // window can write its own.
    QFile::remove(commandFile);
    auto window = openWindow();
    TaskWindowDriver driver(*window);
    QCOMPARE(driver.page(), int(dlgTaskScheduler::PageConnect));
    QTRY_COMPARE(driver.connectPage(), int(dlgTaskScheduler::ConnectWaitting));
    // The installer ran, but the daemon still does not answer.
    QTRY_COMPARE_WITH_TIMEOUT(driver.connectPage(), int(dlgTaskScheduler::ConnectInvalid), kDaemonPageTimeoutMs);
    QFile command(commandFile);
    QVERIFY(command.open(QIODevice::ReadOnly));
    // The shell is replaced and runs nothing, so the script's text is the only evidence of what
    // would have been installed.
    QVERIFY2(command.readAll().contains("TaskXPC/install"), qPrintable(commandFile));

    // It answers after a reinstall.
    m_daemon.reachable = true;
    QTest::mouseClick(driver.child<QPushButton>("btnReInstall"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(driver.connectPage(), int(dlgTaskScheduler::ConnectWorking), kDaemonPageTimeoutMs);
    // The daemon is reachable but holds no tasks, so leaving the connect pages leads to the add
    // page and not to the list.
    QTest::mouseClick(driver.child<QPushButton>("btnConnectOk"), Qt::LeftButton);
    QCOMPARE(driver.page(), int(dlgTaskScheduler::PageAdd));
}

void TstDlgTaskScheduler::rowTexts_data()
{
    QTest::addColumn<TaskInfo>("task");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("stop");
    // A task that runs once shows date and time of its start; the repeating rows below show the
    // time alone and list their days.
    QTest::newRow("manual, once") << storedTask("a", 0) << "12-14-2026 10:00:00" << QString() << "Stop manually";
    // In the week mask Sunday is bit 0, so 0x0a, bits 1 and 3, reads as Monday and Wednesday.
    QTest::newRow("at a time, Mon and Wed") << storedTask("a", 1, 0x0a) << "10:00:00"
                                            << "Mon, Wed"
                                            << "12-14-2026 10:10:00";
    // 0x7f sets all seven day bits, and the stored length of 3725 s is 1 h, 2 min and 5 s.
    QTest::newRow("length, every day") << storedTask("a", 2, 0x7f) << "10:00:00"
                                       << "Sun, Mon, Tues, Wed, Thur, Fri, Sat"
                                       << "01:02:05";
    // storedTask sets no file size, so the 100MB expected here is a default and not a value chosen
    // by this row.
    QTest::newRow("file size") << storedTask("a", 3) << "12-14-2026 10:00:00" << QString() << "100MB";
}

void TstDlgTaskScheduler::rowTexts()
{
    QFETCH(TaskInfo, task);
    QFETCH(QString, start);
    QFETCH(QString, days);
    QFETCH(QString, stop);
    FfTaskItemWidget row;
    row.setTaskInfo(task);
    QCOMPARE(row.findChild<QLabel*>("lblStartTime")->text(), start);
    QLabel* repeat = row.findChild<QLabel*>("labRepeat");
    QCOMPARE(repeat->toolTip(), days);
    // The row is never shown, so isVisible would be false in any case; isVisibleTo asks whether
    // the label would appear if the row did.
    QCOMPARE(repeat->isVisibleTo(&row), !days.isEmpty());
    QCOMPARE(row.findChild<QLabel*>("lblStop")->text(), stop);
    QCOMPARE(row.isChecked(), true);
}

void TstDlgTaskScheduler::longNamesAreElided()
{
    const QString longName
        = QStringLiteral("A very long task name that can never fit in its column, recorded every week");
    m_daemon.tasks << storedTask(longName) << storedTask("short");
    auto window = openWindow();
    // The text is cut to the label's width, which is only settled once the window has been laid
    // out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    TaskWindowDriver driver(*window);
    auto* name = driver.row(0)->findChild<QLabel*>("lblTaskName");
    // U+2026 is the single ellipsis character. The check polls because the shortened text may
    // arrive after a later layout pass.
    QTRY_VERIFY(name->text().contains(QChar(0x2026)));
    QVERIFY(name->text().startsWith("A very"));
    // An ellipsis alone does not prove a fit, so the drawn width is measured in the label's own
    // font.
    QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
    QCOMPARE(name->toolTip(), longName);
    QCOMPARE(driver.row(1)->findChild<QLabel*>("lblTaskName")->text(), QString("short"));
}

// Each row gives the stored names, the prompt's result and typed text, the name proposed and the
// name that must come out. An empty last column means that no task may be created.
void TstDlgTaskScheduler::newTask_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("created");
    QTest::newRow("the proposal") << QStringList() << 1 << "New task"
                                  << "New task"
                                  << "New task";
    // The plain proposal is taken, so the number (1) is added to find a free one.
    QTest::newRow("the next free proposal") << QStringList { "New task" } << 1 << "New task(1)"
                                            << "New task(1)"
                                            << "New task(1)";
    // Blanks around the typed name are trimmed before it becomes the key.
    QTest::newRow("a name of one's own") << QStringList { "a" } << 1 << " Evening "
                                         << "New task"
                                         << "Evening";
    // Typing a name already in use does not fail or ask again: the task is created under the
    // proposal instead.
    QTest::newRow("a taken name") << QStringList { "a", "New task" } << 1 << "a"
                                  << "New task(1)"
                                  << "New task(1)";
    // Accepting the prompt with only blanks counts as no name, so the outcome is the same as
    // cancelling.
    QTest::newRow("an empty name") << QStringList { "a" } << 1 << "  "
                                   << "New task" << QString();
    QTest::newRow("cancelled") << QStringList { "a" } << 0 << "b"
                               << "New task" << QString();
}

void TstDlgTaskScheduler::newTask()
{
    QFETCH(QStringList, existing);
    QFETCH(int, result);
    QFETCH(QString, typed);
    QFETCH(QString, proposed);
    QFETCH(QString, created);
    for (const QString& name : existing)
        m_daemon.tasks << storedTask(name);
    auto window = openWindow();
    TaskWindowDriver driver(*window);
    const int pageBefore = driver.page();
    QString shownProposal;
    // Takes the place of the answerer set in init, because this test also needs the value the
    // prompt offered, which the queued answers do not record.
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        shownProposal = request.value;
        m_asked << request.text;
        return answer(result, typed);
    });
    // Without tasks the window opens on the add page with its own button; otherwise the list
    // page's button is the one in view.
    QTest::mouseClick(driver.child<QPushButton>(existing.isEmpty() ? "btnAdd" : "btnNew"), Qt::LeftButton);
    QCOMPARE(m_asked, QStringList { "Please enter the new task schedule name:" });
    QCOMPARE(shownProposal, proposed);
    if (created.isEmpty()) {
        QCOMPARE(driver.keys(), existing);
        QCOMPARE(driver.page(), pageBefore);
        return;
    }
    QCOMPARE(driver.keys(), existing + QStringList { created });
    QCOMPARE(driver.page(), int(dlgTaskScheduler::PageSetting));
    QCOMPARE(driver.child<QLineEdit>("edtName")->text(), created);
    // The new row is added at the end, so its index equals the number of tasks there were before.
    QCOMPARE(driver.list()->currentRow(), existing.size());
    // Nothing reaches the daemon before OK.
    QVERIFY(m_daemon.calls.isEmpty());
}

void TstDlgTaskScheduler::newTaskIsSavedWithItsDefaults()
{
    auto window = openWindow();
    TaskWindowDriver driver(*window);
    answerWith({ answer(1, "Evening") });
    // Taken before the click, so the default start time can be measured against it.
    const QDateTime before = QDateTime::currentDateTime();
    QTest::mouseClick(driver.child<QPushButton>("btnAdd"), Qt::LeftButton);
    QCOMPARE(driver.child<QRadioButton>("rdbTime")->isChecked(), true);
    QVERIFY(driver.child<QDateTimeEdit>("dtEdtStopTime")->isEnabled());
    QVERIFY(!driver.child<QTimeEdit>("dtEdtStopDuraion")->isEnabled());
    QTest::mouseClick(driver.child<QPushButton>("btnOK"), Qt::LeftButton);

    QCOMPARE(m_daemon.calls, QStringList { "add Evening" });
    QCOMPARE(driver.page(), int(dlgTaskScheduler::PageList));
    const TaskInfo saved = m_daemon.tasks.value(0);
    QVERIFY(saved.enable);
    QVERIFY(!saved.repeat);
    const QDateTime start = QDateTime::fromString(saved.date, kFormat);
    // The default start is 180 s ahead. Two seconds either way are allowed, since the saved text
    // drops milliseconds and the click itself takes time.
    QVERIFY2(qAbs(before.secsTo(start) - 180) <= 2, qPrintable(saved.date));
    QCOMPARE(saved.recInfo.recwhat, 1);
    QCOMPARE(saved.recInfo.stop, 1);
    // The default stop lies another 180 s after the start, about six minutes after the click, and
    // matches the default length below.
    QCOMPARE(saved.recInfo.date, start.addSecs(180));
    QCOMPARE(saved.recInfo.length, qint64(180));
    QCOMPARE(saved.recInfo.completedtask, 0);
    QCOMPARE(driver.row(0)->findChild<QLabel*>("lblStartTime")->text(), saved.date);
}

void TstDlgTaskScheduler::editorShowsTheTask_data()
{
    QTest::addColumn<TaskInfo>("task");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("recSet");
    // The last two arguments are the completion action and what to record. Record values 1, 2 and
    // 4 belong to the combo box's entries 0, 1 and 2, so the index is not the stored value.
    QTest::newRow("video, manual, once") << storedTask("a", 0, 0, 3, 1) << "rdbManually"
                                         << "MM-dd-yyyy hh:mm:ss" << 0;
    // 0x22 is bits 1 and 5, Monday and Friday, which makes the editor hide the date and show only
    // the time.
    QTest::newRow("audio, at a time, Mon+Fri") << storedTask("a", 1, 0x22, 2, 2) << "rdbTime"
                                               << "HH:mm:ss" << 1;
    QTest::newRow("webcam, length, daily") << storedTask("a", 2, 0x7f, 1, 4) << "rdbDuration"
                                           << "HH:mm:ss" << 2;
}

void TstDlgTaskScheduler::editorShowsTheTask()
{
    QFETCH(TaskInfo, task);
    QFETCH(QString, radio);
    QFETCH(QString, format);
    QFETCH(int, recSet);
    m_daemon.tasks << task;
    auto window = openWindow();
    TaskWindowDriver driver(*window);
    QTest::mouseClick(driver.row(0)->findChild<QPushButton*>("btnEdit"), Qt::LeftButton);
    QCOMPARE(driver.page(), int(dlgTaskScheduler::PageSetting));
    QCOMPARE(driver.child<QLineEdit>("edtName")->text(), task.name);
    QCOMPARE(driver.child<QComboBox>("cmbRecSet")->currentIndex(), recSet);
    QCOMPARE(driver.child<QComboBox>("cbTaskStopEvent")->currentIndex(), task.recInfo.completedtask);
    QVERIFY(driver.child<QRadioButton>(qPrintable(radio))->isChecked());
    // Only the field belonging to the chosen stop mode can be edited; with a manual stop both are
    // disabled.
    QCOMPARE(driver.child<QDateTimeEdit>("dtEdtStopTime")->isEnabled(), radio == "rdbTime");
    QCOMPARE(driver.child<QTimeEdit>("dtEdtStopDuraion")->isEnabled(), radio == "rdbDuration");
    QCOMPARE(driver.child<QCheckBox>("chbRepeat")->isChecked(), task.repeat);
    QCOMPARE(driver.child<QWidget>("frmDay")->isEnabled(), task.repeat);
    QCOMPARE(driver.child<QCheckBox>("chbMon")->isChecked(), bool(task.week & 0x02));
    QCOMPARE(driver.child<QCheckBox>("chbTues")->isChecked(), bool(task.week & 0x04));
    auto* start = driver.child<QDateTimeEdit>("dtEdtStartTime");
    QCOMPARE(start->displayFormat(), format);
    // The date is still held when the format shows only the time, so saving a weekly task does not
    // lose it.
    QCOMPARE(start->dateTime(), kStart);
    QCOMPARE(driver.child<QDateTimeEdit>("dtEdtStopTime")->dateTime(), task.recInfo.date);
    QCOMPARE(driver.child<QTimeEdit>("dtEdtStopDuraion")->time(), QTime(1, 2, 5));

    // Saved unchanged, the task reaches the daemon as it was.
    QTest::mouseClick(driver.child<QPushButton>("btnOK"), Qt::LeftButton);
    QCOMPARE(m_daemon.calls, QStringList { "change a -> a" });
    // Compares the whole task, so a field that the editor fails to load or write back shows up
    // here even without a check of its own.
    QCOMPARE(m_daemon.tasks.value(0), task);
}

// The first four columns are what is set in the editor, the last three what must be stored. Days
// count from Sunday as 0, the same as their bits in the week mask.
void TstDlgTaskScheduler::editorSavesWhatItShows_data()
{
    QTest::addColumn<int>("recSet");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<int>("completion");
    QTest::addColumn<int>("recwhat");
    QTest::addColumn<int>("stop");
    QTest::addColumn<short>("week");
    QTest::newRow("audio, manual, shut down") << 1 << "rdbManually" << QList<int>() << 1 << 2 << 0 << short(0);
    // Sunday is bit 0 and Saturday bit 6, so the mask is 0x01 + 0x40 = 0x41.
    QTest::newRow("webcam, length, Sun+Sat, sleep")
        << 2 << "rdbDuration" << QList<int> { 0, 6 } << 2 << 4 << 2 << short(0x41);
    QTest::newRow("video, at a time, every day, exit")
        << 0 << "rdbTime" << QList<int> { 0, 1, 2, 3, 4, 5, 6 } << 3 << 1 << 1 << short(0x7f);
}

void TstDlgTaskScheduler::editorSavesWhatItShows()
{
    QFETCH(int, recSet);
    QFETCH(QString, radio);
    QFETCH(QList<int>, days);
    QFETCH(int, completion);
    QFETCH(int, recwhat);
    QFETCH(int, stop);
    QFETCH(short, week);
    m_daemon.tasks << storedTask("a");
    auto window = openWindow();
    TaskWindowDriver driver(*window);
    window->onEdit("a");

    driver.child<QComboBox>("cmbRecSet")->setCurrentIndex(recSet);
    driver.child<QRadioButton>(qPrintable(radio))->click();
    auto* repeat = driver.child<QCheckBox>("chbRepeat");
    // Turning repeat on starts with all seven days ticked, so the loop clicks the unwanted ones
    // off. For Sunday and Saturday it clicks boxes 1 to 5; for every day it clicks none.
    if (!days.isEmpty()) {
        repeat->click();
        QCOMPARE(driver.child<QDateTimeEdit>("dtEdtStartTime")->displayFormat(), QString("HH:mm:ss"));
        const char* boxes[] = { "chbSun", "chbMon", "chbTues", "chbWed", "chbThur", "chbFri", "chbSat" };
        for (int day = 0; day < 7; ++day) {
            if (!days.contains(day))
                driver.child<QCheckBox>(boxes[day])->click();
        }
    }
    // Both stop fields are set in every row, even when disabled: setters still work then, and the
    // checks below expect both values to be saved whatever the stop mode.
    driver.child<QTimeEdit>("dtEdtStopDuraion")->setTime(QTime(0, 0, 45));
    const QDateTime stopTime = kStart.addSecs(3600);
    driver.child<QDateTimeEdit>("dtEdtStopTime")->setDateTime(stopTime);
    driver.child<QComboBox>("cbTaskStopEvent")->setCurrentIndex(completion);
    QTest::mouseClick(driver.child<QPushButton>("btnOK"), Qt::LeftButton);

    const TaskInfo saved = m_daemon.tasks.value(0);
    QCOMPARE(saved.recInfo.recwhat, recwhat);
    QCOMPARE(saved.recInfo.stop, stop);
    QCOMPARE(saved.week, week);
    QCOMPARE(saved.repeat, week != 0);
    QCOMPARE(saved.recInfo.completedtask, completion);
    QCOMPARE(saved.recInfo.length, qint64(45));
    QCOMPARE(saved.recInfo.date, stopTime);
    // The start was not touched, so its text must come back the same, date included, even after
    // the field was switched to time only.
    QCOMPARE(saved.date, kStart.toString(kFormat));
    QVERIFY(saved.enable);
}

void TstDlgTaskScheduler::clearedDaysSaveAOneTimeTask()
{
    m_daemon.tasks << storedTask("a", 1, 0x7f);
    auto window = openWindow();
    TaskWindowDriver driver(*window);
    window->onEdit("a");
    for (const char* day : { "chbSun", "chbMon", "chbTues", "chbWed", "chbThur", "chbFri", "chbSat" })
        driver.child<QCheckBox>(day)->click();
    // The repeat box stays ticked with no day left, so what is saved must follow the empty week
    // mask and not the box.
    QVERIFY(driver.child<QCheckBox>("chbRepeat")->isChecked());
    // Its date is shown again, since it now matters.
    QCOMPARE(driver.child<QDateTimeEdit>("dtEdtStartTime")->displayFormat(), QString("MM-dd-yyyy hh:mm:ss"));
    QTest::mouseClick(driver.child<QPushButton>("btnOK"), Qt::LeftButton);
    QCOMPARE(m_daemon.tasks.value(0).repeat, false);
    QCOMPARE(m_daemon.tasks.value(0).week, short(0));
    QCOMPARE(m_daemon.tasks.value(0).date, kStart.toString(kFormat));
}

// Checks that after a rename the row, the editor and the manager all go on with the new name. A
// leftover old name would show in the daemon's log as a wrong name in a later change or removal.
void TstDlgTaskScheduler::renamedRowsActOnTheNewName()
{
    m_daemon.tasks << storedTask("a");
    auto window = openWindow();
    TaskWindowDriver driver(*window);

    // A saved task renamed, then edited again from its row.
    QTest::mouseClick(driver.row(0)->findChild<QPushButton*>("btnEdit"), Qt::LeftButton);
    driver.child<QLineEdit>("edtName")->setText("b");
    QTest::mouseClick(driver.child<QPushButton>("btnOK"), Qt::LeftButton);
    QCOMPARE(driver.keys(), QStringList { "b" });
    QTest::mouseClick(driver.row(0)->findChild<QPushButton*>("btnEdit"), Qt::LeftButton);
    QCOMPARE(driver.child<QLineEdit>("edtName")->text(), QString("b"));
    driver.child<QTimeEdit>("dtEdtStopDuraion")->setTime(QTime(0, 1, 0));
    QTest::mouseClick(driver.child<QPushButton>("btnOK"), Qt::LeftButton);

    // A new task renamed before its first OK.
    answerWith({ answer(1, "New task") });
    // Accepts the proposed name and then overwrites it in the editor, so the row starts under a
    // key that the daemon is never told about.
    QTest::mouseClick(driver.child<QPushButton>("btnNew"), Qt::LeftButton);
    driver.child<QLineEdit>("edtName")->setText("c");
    QTest::mouseClick(driver.child<QPushButton>("btnOK"), Qt::LeftButton);
    QCOMPARE(driver.keys(), QStringList({ "b", "c" }));

    // One Yes for each of the two deletions below.
    answerWith({ answer(int(QDialogButtonBox::Yes)), answer(int(QDialogButtonBox::Yes)) });
    // Goes from the bottom up, so removing row 1 leaves row 0 where it was.
    for (int row : { 1, 0 }) {
        driver.list()->setCurrentRow(row);
        QTest::mouseClick(driver.child<QPushButton>("btnDelele"), Qt::LeftButton);
    }
    // The second edit has to name b as the old task, and the renamed new task appears as a single
    // add under its final name.
    QCOMPARE(m_daemon.calls, QStringList({ "change a -> b", "change b -> b", "add c", "remove c", "remove b" }));
    QVERIFY(m_daemon.tasks.isEmpty());
    QCOMPARE(driver.page(), int(dlgTaskScheduler::PageAdd));
}

void TstDlgTaskScheduler::renamingToATakenNameKeepsTheOld()
{
    m_daemon.tasks << storedTask("a") << storedTask("b");
    auto window = openWindow();
    TaskWindowDriver driver(*window);
    window->onEdit("a");
    driver.child<QLineEdit>("edtName")->setText("b");
    QTest::mouseClick(driver.child<QPushButton>("btnOK"), Qt::LeftButton);
    // The save is not refused: it still reaches the daemon, but under the old name, so the task b
    // that already exists is not overwritten.
    QCOMPARE(m_daemon.calls, QStringList { "change a -> a" });
    QCOMPARE(driver.keys(), QStringList({ "a", "b" }));
    QCOMPARE(driver.row(0)->taskName(), QString("a"));
}

// A reply of 0 marks the rows in which no question may be asked. The other replies are the button
// pressed, and the last three columns are the page, daemon calls and row keys expected afterwards.
void TstDlgTaskScheduler::leavingTheEditor_data()
{
    QTest::addColumn<bool>("newTask");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<int>("reply");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("keys");
    const int list = dlgTaskScheduler::PageList;
    const int editor = dlgTaskScheduler::PageSetting;
    const QStringList none;
    QTest::newRow("unchanged, Escape") << false << false << true << 0 << list << none << QStringList { "a" };
    QTest::newRow("unchanged, close") << false << false << false << 0 << list << none << QStringList { "a" };
    QTest::newRow("changed, Yes") << false << true << true << int(QDialogButtonBox::Yes) << list
                                  << QStringList { "change a -> a" } << QStringList { "a" };
    QTest::newRow("changed, No") << false << true << false << int(QDialogButtonBox::No) << list << none
                                 << QStringList { "a" };
    // Cancel stays in the editor, and nothing is sent.
    QTest::newRow("changed, Cancel") << false << true << true << int(QDialogButtonBox::Cancel) << editor << none
                                     << QStringList { "a" };
    // A new task counts as unsaved even if no field was touched, so leaving it always asks.
    QTest::newRow("new, Yes") << true << false << false << int(QDialogButtonBox::Yes) << list
                              << QStringList { "add New task" } << QStringList { "a", "New task" };
    // Declining to save a new task also takes its row out of the list; only the stored task
    // remains.
    QTest::newRow("new, No") << true << false << true << int(QDialogButtonBox::No) << list << none
                             << QStringList { "a" };
    QTest::newRow("new, Cancel") << true << false << false << int(QDialogButtonBox::Cancel) << editor << none
                                 << QStringList { "a", "New task" };
}

void TstDlgTaskScheduler::leavingTheEditor()
{
    QFETCH(bool, newTask);
    QFETCH(bool, changed);
    QFETCH(bool, byEscape);
    QFETCH(int, reply);
    QFETCH(int, page);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, keys);
    const TaskInfo stored = storedTask("a");
    m_daemon.tasks << stored;
    auto window = openWindow();
    TaskWindowDriver driver(*window);
    if (newTask) {
        answerWith({ answer(1, "New task") });
        QTest::mouseClick(driver.child<QPushButton>("btnNew"), Qt::LeftButton);
    } else {
        window->onEdit("a");
    }
    if (changed)
        driver.child<QComboBox>("cbTaskStopEvent")->setCurrentIndex(2);

    // For a new task the name prompt has already been recorded, and it must not be counted as the
    // question about saving.
    m_asked.clear();
    answerWith({ answer(reply) });
    if (byEscape)
        QTest::keyClick(window.get(), Qt::Key_Escape);
    else
        window->close();
    // Leaving the editor by close or Escape goes at most back to the list; the window itself stays
    // open in every row.
    QVERIFY(window->isVisible());
    QCOMPARE(m_asked.size(), reply == 0 ? 0 : 1);
    if (reply != 0)
        QCOMPARE(m_asked.first(), QString("Do you want to save this Task?"));
    QCOMPARE(driver.page(), page);
    QCOMPARE(m_daemon.calls, calls);
    QCOMPARE(driver.keys(), keys);
    // After No, neither the manager nor a reopened editor may keep the discarded choice: the
    // completion action is 0 again, not 2.
    if (changed && reply == int(QDialogButtonBox::No)) {
        QCOMPARE(TaskManage::instance()->getTaskInfo("a"), stored);
        window->onEdit("a");
        QCOMPARE(driver.child<QComboBox>("cbTaskStopEvent")->currentIndex(), 0);
    }
}

void TstDlgTaskScheduler::switchSendsTheTask()
{
    m_daemon.tasks << storedTask("a") << storedTask("b");
    auto window = openWindow();
    TaskWindowDriver driver(*window);
    // The switch must have finished sliding first, or the change below would have no effect.
    QTest::qWait(kSwitchSettleMs);
    driver.row(1)->changeChecked();
    QCOMPARE(m_daemon.calls, QStringList { "change b -> b" });
    // Only the enable flag may differ from the stored task; the switch sends all the other fields
    // along unchanged.
    TaskInfo expected = storedTask("b");
    expected.enable = false;
    QCOMPARE(m_daemon.tasks.value(1), expected);
    // Using a row's switch also makes that row current; row 0 was current when the window opened.
    QCOMPARE(driver.list()->currentRow(), 1);
    QCOMPARE(driver.page(), int(dlgTaskScheduler::PageList));
}

void TstDlgTaskScheduler::deleteAsks()
{
    m_daemon.tasks << storedTask("a");
    auto window = openWindow();
    TaskWindowDriver driver(*window);
    answerWith({ answer(int(QDialogButtonBox::No)) });
    QTest::mouseClick(driver.child<QPushButton>("btnDelele"), Qt::LeftButton);
    QCOMPARE(m_asked, QStringList { "Are you sure to delete this task schedule?" });
    QCOMPARE(driver.keys(), QStringList { "a" });
    QVERIFY(m_daemon.calls.isEmpty());

    // Nothing selected, nothing asked.
    driver.list()->clearSelection();
    QTest::mouseClick(driver.child<QPushButton>("btnDelele"), Qt::LeftButton);
    // Still the one question from above. An unexpected second box would be cancelled and leave the
    // list as it was, so the count is what reveals it.
    QCOMPARE(m_asked.size(), 1);
}

void TstDlgTaskScheduler::editsWhileTheDaemonIsGoneAreReplayed_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("keysAfter");
    QTest::newRow("save") << "save"
                          << "change a -> renamed" << QStringList { "renamed" };
    QTest::newRow("delete") << "delete"
                            << "remove a" << QStringList();
}

// Makes an edit while the daemon is unreachable, checks that it did not get through, then
// reconnects and expects that same edit to be sent once.
void TstDlgTaskScheduler::editsWhileTheDaemonIsGoneAreReplayed()
{
    QFETCH(QString, edit);
    QFETCH(QString, call);
    QFETCH(QStringList, keysAfter);
    m_daemon.tasks << storedTask("a");
    auto window = openWindow();
    TaskWindowDriver driver(*window);
    // Cut off only after the window has opened, so it already shows the task and the edit starts
    // from a normal list.
    m_daemon.reachable = false;
    if (edit == "save") {
        window->onEdit("a");
        driver.child<QLineEdit>("edtName")->setText("renamed");
        QTest::mouseClick(driver.child<QPushButton>("btnOK"), Qt::LeftButton);
    } else {
        answerWith({ answer(int(QDialogButtonBox::Yes)) });
        QTest::mouseClick(driver.child<QPushButton>("btnDelele"), Qt::LeftButton);
        // The row stays until the daemon has accepted the removal, although the user has already
        // confirmed it.
        QCOMPARE(driver.keys(), QStringList { "a" });
    }
    QCOMPARE(driver.page(), int(dlgTaskScheduler::PageConnect));
    QCOMPARE(driver.connectPage(), int(dlgTaskScheduler::ConnectInvalid));
    QCOMPARE(m_daemon.tasks.value(0).name, QString("a"));

    m_daemon.reachable = true;
    // The fake also logs attempts made while unreachable, so the log is emptied to leave only what
    // is sent after the reconnect.
    m_daemon.calls.clear();
    QTest::mouseClick(driver.child<QPushButton>("btnReInstall"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(driver.connectPage(), int(dlgTaskScheduler::ConnectWorking), kDaemonPageTimeoutMs);
    QCOMPARE(m_daemon.calls, QStringList { call });
    QTest::mouseClick(driver.child<QPushButton>("btnConnectOk"), Qt::LeftButton);
    QCOMPARE(driver.keys(), keysAfter);
    // The replayed deletion leaves no task, so that case ends on the add page, while the renamed
    // task leads back to the list.
    QCOMPARE(driver.page(), int(keysAfter.isEmpty() ? dlgTaskScheduler::PageAdd : dlgTaskScheduler::PageList));
}

QTEST_MAIN(TstDlgTaskScheduler)
#include "tst_dlgtaskscheduler.moc"
