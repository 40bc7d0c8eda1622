// A scheduled recording through the real task daemon, main window and engine: the daemon fires
// the task, the program records sound for the task's length, saves it straight into the output
// folder and quits after the completion notice.
#include "PrivateBus.h"
#include "RoadTestSupport.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "app/AppStartup.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/Utils.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "scheduler/TaskClientCall.h"
#include "scheduler/TaskManage.h"
#include "screencast-audio/PulseTestTools.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
constexpr int kTaskLengthSeconds = 5;
constexpr int kStartAheadSeconds = 3;
// Start, recording, direct save and the notice's exit, with room for a slow machine.
constexpr int kRoadTimeoutMs = 45000;
constexpr int kDidNotEnd = 99;
} // namespace

class TstTaskRoadX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void scheduledSoundRecordingIsSavedAndTheProgramQuits();

private:
    QTemporaryDir m_work;
    std::unique_ptr<PrivateBus> m_bus;
    QStringList m_asked;
};

void TstTaskRoadX11::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    RySettings::setApplicationParam(QStringLiteral("Path/VideoFolder"), m_work.filePath(QStringLiteral("out")));
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), true);
    RySettings::setApplicationParam(QStringLiteral("CountDown"), false);

    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(m_bus->start(), qPrintable(m_bus->errorString()));
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
    const QDBusConnection connection = m_bus->connect(QStringLiteral("program"));
    TaskManage::setClientFactory([connection] { return std::make_unique<TaskClientCall>(connection); });
    QCOMPARE(OSServiceUtils::UserExecute(m_work.path(), 1, false), 0);
}

void TstTaskRoadX11::cleanupTestCase()
{
    RyModalAnswerer::clearAnswerer();
    TaskManage::release();
    TaskManage::setClientFactory(nullptr);
    m_bus.reset();
}

void TstTaskRoadX11::scheduledSoundRecordingIsSavedAndTheProgramQuits()
{
    // As at start-up: the scheduler links up before the frame window exists.
    TaskManage* tasks = TaskManage::instance();
    tasks->connectXPCServer();
    QVERIFY(tasks->isConnected());
    auto frame = std::make_unique<MainWindowBase>();
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    QTest::mouseClick(panelChild(frame.get(), "frmChoseAudio"), Qt::LeftButton);
    panelChild<FfSwitchButton>(frame.get(), "btnUseAudio")->setBtnChecked(true);
    panelChild<FfSwitchButton>(frame.get(), "btnUseMic")->setBtnChecked(false);

    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        m_asked << (request.dialogClass.isEmpty() ? request.text : request.dialogClass);
        if (request.dialogClass == QLatin1String("DlgAutoShutdownTips"))
            return RyModalAnswer { int(QDialog::Accepted), QString(), {} };
        // A short temporary disk only warns: go on.
        if (request.kind == RyModalRequest::MessageBox)
            return RyModalAnswer { int(QDialogButtonBox::Cancel), QString(), {} };
        return std::nullopt;
    });

    TaskInfo task;
    task.name = QStringLiteral("Evening sound");
    task.enable = true;
    task.date = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + kStartAheadSeconds)
                    .toString(QStringLiteral("MM-dd-yyyy hh:mm:ss"));
    task.recInfo.recwhat = 2;
    task.recInfo.stop = 2;
    task.recInfo.length = kTaskLengthSeconds;
    task.recInfo.completedtask = RecStop_Exit;
    tasks->addTaskInfo(task);
    pulsetest::playTone(QStringLiteral("rec_sink"), 440, (kStartAheadSeconds + kTaskLengthSeconds + 4) * 1000);

    QEventLoop road;
    QTimer::singleShot(kRoadTimeoutMs, &road, [&road] { road.exit(kDidNotEnd); });
    QCOMPARE(road.exec(), 0);
    pulsetest::waitForTones();
    QVERIFY2(m_asked.contains(QStringLiteral("DlgAutoShutdownTips")), qPrintable(m_asked.join(", ")));
    QVERIFY(!tasks->m_bTaskRecording);

    const QFileInfoList files = QDir(m_work.filePath(QStringLiteral("out"))).entryInfoList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString name = files.first().fileName();
    QVERIFY2(QRegularExpression(QStringLiteral("^Audio_\\d\\d-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.mp3$"))
                 .match(name)
                 .hasMatch(),
        qPrintable(name));
    const double durationS = Utils::getMediaDuration(files.first().filePath());
    QVERIFY2(qAbs(durationS - kTaskLengthSeconds) < 1.5, qPrintable(QString::number(durationS)));
    frame.reset();
}

QTEST_MAIN(TstTaskRoadX11)
#include "tst_taskroad_x11.moc"
