// A scheduled recording as a new user makes one: the task window installs the real task daemon,
// a sound task is added in its editor, the daemon fires it, the program records for the task's
// length, saves the file straight into the output folder and quits after the completion notice.
#include "PrivateBus.h"
#include "RoadTestSupport.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "app/AppStartup.h"
#include "foundation/Utils.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "scheduler/TaskClientCall.h"
#include "scheduler/TaskManage.h"
#include "scheduler/dlgTaskScheduler.h"
#include "screencast-audio/PulseTestTools.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

#include <memory>

namespace {
// One value sets the editor's stop duration, the length of the tone and the length the saved file
// is measured against, so all three change together.
constexpr int kTaskLengthSeconds = 5;
constexpr int kStartAheadSeconds = 4;
// The installer, the half-second wait and the daemon's activation.
constexpr int kInstallTimeoutMs = 8000;
// Start, recording, direct save and the notice's exit, with room for a slow machine.
constexpr int kRoadTimeoutMs = 45000;
// An exit code the timeout alone gives, so a road that never finished can't be mistaken for a quit
// with 0.
constexpr int kDidNotEnd = 99;
} // namespace

// The road is a single test: the task window, the daemon, the recording and the quit depend on one
// another and run in that order. The fixture supplies a private session bus and a temporary
// folder, so the daemon, the settings and the saved file stay away from the user's own.
class TstTaskRoadX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void scheduledSoundRecordingIsSavedAndTheProgramQuits();

private:
    QTemporaryDir m_work;
    std::unique_ptr<PrivateBus> m_bus;
    // The dialog class of each request, or its text when it has no class, kept to show afterwards
    // that the completion notice came up.
    QStringList m_asked;
};

void TstTaskRoadX11::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
    // The store moves into the temporary folder before the first parameter is written; otherwise
    // the lines below would write to the store used until then.
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    RySettings::setApplicationParam(QStringLiteral("Path/VideoFolder"), m_work.filePath(QStringLiteral("out")));
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), true);
    RySettings::setApplicationParam(QStringLiteral("CountDown"), false);

    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->start(), qPrintable(m_bus->errorString()));
    // Code that looks up the session bus through the environment from here on, and child processes
    // started later, get the private bus instead of the desktop's.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
    const QDBusConnection connection = m_bus->connect(QStringLiteral("program"));
    // The lambda holds its own copy of the connection, because the local one is gone when a client
    // is made.
    TaskManage::setClientFactory([connection] { return std::make_unique<TaskClientCall>(connection); });
}

void TstTaskRoadX11::cleanupTestCase()
{
    // Taken down from the users to what they use: the answerer's lambda points to this object, and
    // the task manager goes before the bus its clients talk over.
    RyModalAnswerer::clearAnswerer();
    TaskManage::release();
    TaskManage::setClientFactory(nullptr);
    m_bus.reset();
}

void TstTaskRoadX11::scheduledSoundRecordingIsSavedAndTheProgramQuits()
{
    // As at start-up: the scheduler tries to link up before the frame window exists.
    TaskManage* tasks = TaskManage::instance();
    tasks->connectXPCServer();
    // On the new private bus there is no daemon to answer yet, so the first attempt has to fail
    // without harm to what follows.
    QVERIFY(!tasks->isConnected());
    auto frame = std::make_unique<MainWindowBase>();
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    QTest::mouseClick(panelChild(frame.get(), "frmChoseAudio"), Qt::LeftButton);
    panelChild<FfSwitchButton>(frame.get(), "btnUseAudio")->setBtnChecked(true);
    // Only the sound of the computer is wanted, which the test feeds with a tone of its own
    // further down.
    panelChild<FfSwitchButton>(frame.get(), "btnUseMic")->setBtnChecked(false);

    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        m_asked << (request.dialogClass.isEmpty() ? request.text : request.dialogClass);
        // The name typed for the new task. The same string finds the task again once the window
        // has closed.
        if (request.kind == RyModalRequest::InputText)
            return RyModalAnswer { int(QDialog::Accepted), QStringLiteral("Evening sound"), {} };
        // Accepting the completion notice lets the program go on to quit, which is what ends the
        // event loop below.
        if (request.dialogClass == QLatin1String("DlgAutoShutdownTips"))
            return RyModalAnswer { int(QDialog::Accepted), QString(), {} };
        // A short temporary disk only warns: go on.
        if (request.kind == RyModalRequest::MessageBox)
            return RyModalAnswer { int(QDialogButtonBox::Cancel), QString(), {} };
        return std::nullopt;
    });

    // Nothing is installed: the task window installs the daemon on opening.
    {
        // The window lives in this block only, so it is destroyed before the wait for the
        // recording begins.
        dlgTaskScheduler window(frame.get());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto child = [&window](const char* name) { return window.findChild<QWidget*>(name); };
        auto* connectPages = window.findChild<QStackedWidget*>("stkConnect");
        QTRY_COMPARE_WITH_TIMEOUT(
            connectPages->currentIndex(), int(dlgTaskScheduler::ConnectWorking), kInstallTimeoutMs);
        QTest::mouseClick(child("btnConnectOk"), Qt::LeftButton);
        QTest::mouseClick(child("btnAdd"), Qt::LeftButton);
        auto* pages = window.findChild<QStackedWidget*>("stackedWidget");
        QCOMPARE(pages->currentIndex(), int(dlgTaskScheduler::PageSetting));

        // The second entry of the list. It comes back from the task manager as recwhat 2, which is
        // checked after the window closes.
        window.findChild<QComboBox*>("cmbRecSet")->setCurrentIndex(1);
        window.findChild<QRadioButton*>("rdbDuration")->click();
        // Counted from midnight, five seconds become the time 00:00:05, the form a time edit takes
        // a duration in.
        window.findChild<QTimeEdit*>("dtEdtStopDuraion")->setTime(QTime(0, 0).addSecs(kTaskLengthSeconds));
        window.findChild<QComboBox*>("cbTaskStopEvent")->setCurrentIndex(RecStop_Exit);
        // The start is set last, so that filling in the other fields doesn't use up the lead.
        // Whole seconds are counted, so at 10:00:00.9 the task is set for 10:00:04, only 3.1
        // seconds ahead.
        window.findChild<QDateTimeEdit*>("dtEdtStartTime")
            ->setDateTime(QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + kStartAheadSeconds));
        QTest::mouseClick(child("btnOK"), Qt::LeftButton);
        QCOMPARE(pages->currentIndex(), int(dlgTaskScheduler::PageList));
        QTest::mouseClick(child("btnSaveAndBack"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }
    QCOMPARE(tasks->getTaskInfo(QStringLiteral("Evening sound")).recInfo.recwhat, 2);
    // The tone has to sound before the recording starts and after it stops: (4 + 5 + 4) * 1000
    // gives 13000 ms, four seconds more than the lead and the task together.
    pulsetest::playTone(QStringLiteral("rec_sink"), 440, (kStartAheadSeconds + kTaskLengthSeconds + 4) * 1000);

    QEventLoop road;
    // The loop is also the timer's context object, so the lambda isn't called once the loop is
    // gone.
    QTimer::singleShot(kRoadTimeoutMs, &road, [&road] { road.exit(kDidNotEnd); });
    // The program's own quit ends this loop with 0; a timeout ends it with 99 and fails the
    // comparison.
    QCOMPARE(road.exec(), 0);
    pulsetest::waitForTones();
    QVERIFY2(m_asked.contains(QStringLiteral("DlgAutoShutdownTips")), qPrintable(m_asked.join(", ")));
    QVERIFY(!tasks->m_bTaskRecording);

    // One file and no more: a second one would mean an extra recording or a working file left in
    // the output folder.
    const QFileInfoList files = QDir(m_work.filePath(QStringLiteral("out"))).entryInfoList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString name = files.first().fileName();
    QVERIFY2(QRegularExpression(QStringLiteral("^Audio_\\d\\d-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.mp3$"))
                 .match(name)
                 .hasMatch(),
        qPrintable(name));
    const double durationS = Utils::getMediaDuration(files.first().filePath());
    // Starting and stopping on a timer isn't exact, so anything between 3.5 and 6.5 seconds passes
    // for the task's five.
    QVERIFY2(qAbs(durationS - kTaskLengthSeconds) < 1.5, qPrintable(QString::number(durationS)));
    frame.reset();
}

QTEST_MAIN(TstTaskRoadX11)
#include "tst_taskroad_x11.moc"
