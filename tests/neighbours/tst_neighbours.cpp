#include "FakeEngine.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "TestFiles.h"
#include "library/DlgVideoClip.h"
#include "preferences/DlgHotKeyMessage.h"
#include "scheduler/TaskManage.h"
#include "watermark/WaterMarkDataManage.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray kRecording("a recording that must never be lost\n");

} // namespace

using namespace testfiles;

class TstNeighbours : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void previewPlacesRecording_data();
    void previewPlacesRecording();
    void previewKeepsRecordingWhenFolderCannotBeMade();
    void previewNeverOverwrites();

    void taskWithoutTaskNeverStops();

    void hotkeyReminderStoresChoice_data();
    void hotkeyReminderStoresChoice();

    void noWatermarkSwitchesEngineWatermarkOff();

private:
    // Runs the preview stub on source and returns its result.
    int runPreview(const QString& source, bool isVideo);

    QTemporaryDir m_work;
    QString m_outputFolder;
};

void TstNeighbours::init()
{
    QVERIFY(m_work.isValid());
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    m_outputFolder = m_work.filePath(QStringLiteral("out/Recordings"));
    RySettings::setApplicationParam(QStringLiteral("Path/VideoFolder"), m_outputFolder);
    FakeEngine::instance().reset();
    RyModalAnswerer::clearAnswerer();
}

void TstNeighbours::cleanup()
{
    QDir(m_work.path()).removeRecursively();
    QDir().mkpath(m_work.path());
}

int TstNeighbours::runPreview(const QString& source, bool isVideo)
{
    DlgVideoClip dialog(source, nullptr, nullptr, isVideo, true);
    return dialog.exec();
}

void TstNeighbours::previewPlacesRecording_data()
{
    QTest::addColumn<QString>("sourceFolder");
    QTest::addColumn<bool>("isVideo");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("video, same file system") << QString() << true << "Video_";
    QTest::newRow("audio, same file system") << QString() << false << "Audio_";
    QTest::newRow("video, other file system") << "/dev/shm" << true << "Video_";
}

// The recording lands in the output folder (created on the way) under the kind's prefix and the
// time stamp, keeps its suffix and bytes, and the temporary file is gone.
void TstNeighbours::previewPlacesRecording()
{
    QFETCH(QString, sourceFolder);
    QFETCH(bool, isVideo);
    QFETCH(QString, prefix);

    std::unique_ptr<QTemporaryDir> otherFileSystem;
    QString source = m_work.filePath(QStringLiteral("tmp/.recording.mov"));
    if (!sourceFolder.isEmpty()) {
        otherFileSystem = std::make_unique<QTemporaryDir>(sourceFolder + QStringLiteral("/neighbours-XXXXXX"));
        if (!otherFileSystem->isValid() || deviceOf(otherFileSystem->path()) == deviceOf(m_work.path()))
            QSKIP("no second file system available");
        source = otherFileSystem->filePath(QStringLiteral(".recording.mov"));
    }
    QDir().mkpath(QFileInfo(source).path());
    writeFile(source, kRecording);

    const QDateTime before = QDateTime::currentDateTime();
    QCOMPARE(runPreview(source, isVideo), int(QDialog::Accepted));

    QVERIFY(!QFileInfo::exists(source));
    const QFileInfoList placed = QDir(m_outputFolder).entryInfoList(QDir::Files);
    QCOMPARE(placed.size(), 1);
    const QString name = placed.first().fileName();
    QVERIFY2(name.startsWith(prefix) && name.endsWith(QLatin1String(".mov")), qPrintable(name));
    const QDateTime stamp
        = QDateTime::fromString(name.mid(prefix.size(), 17), QStringLiteral("yy-MM-dd_hh-mm-ss")).addYears(100);
    QVERIFY2(qAbs(stamp.secsTo(before)) <= 2, qPrintable(name));
    QCOMPARE(readFile(placed.first().filePath()), kRecording);
}

// An output folder that cannot exist (its parent is a regular file) fails the save and leaves the
// recording where it was.
void TstNeighbours::previewKeepsRecordingWhenFolderCannotBeMade()
{
    const QString blocker = m_work.filePath(QStringLiteral("plainfile"));
    writeFile(blocker, "x");
    RySettings::setApplicationParam(QStringLiteral("Path/VideoFolder"), blocker + QStringLiteral("/Recordings"));
    const QString source = m_work.filePath(QStringLiteral(".recording.mp4"));
    writeFile(source, kRecording);

    QCOMPARE(runPreview(source, true), int(QDialog::Rejected));
    QCOMPARE(readFile(source), kRecording);
}

// Files already named for this second (and the next two, so a second boundary cannot slip past the
// test) stay untouched; the new recording gets a counter.
void TstNeighbours::previewNeverOverwrites()
{
    QVERIFY(QDir().mkpath(m_outputFolder));
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int second = 0; second < 3; ++second) {
        const QString name
            = QStringLiteral("Video_%1.mp4").arg(now.addSecs(second).toString(QStringLiteral("yy-MM-dd_hh-mm-ss")));
        writeFile(m_outputFolder + QLatin1Char('/') + name, "older recording");
        taken.append(name);
    }
    const QString source = m_work.filePath(QStringLiteral(".recording.mp4"));
    writeFile(source, kRecording);

    QCOMPARE(runPreview(source, true), int(QDialog::Accepted));

    for (const QString& name : taken)
        QCOMPARE(readFile(m_outputFolder + QLatin1Char('/') + name), QByteArray("older recording"));
    QStringList added = QDir(m_outputFolder).entryList(QDir::Files);
    for (const QString& name : taken)
        added.removeOne(name);
    QCOMPARE(added.size(), 1);
    QVERIFY2(added.first().endsWith(QLatin1String("(1).mp4")), qPrintable(added.first()));
    QCOMPARE(readFile(m_outputFolder + QLatin1Char('/') + added.first()), kRecording);
}

void TstNeighbours::taskWithoutTaskNeverStops()
{
    TaskManage* tasks = TaskManage::instance();
    QVERIFY(!tasks->m_bTaskRecording);
    for (qint64 seconds : { qint64(0), qint64(180), qint64(24 * 3600) })
        QVERIFY(!tasks->needStopRecord(seconds));
}

void TstNeighbours::hotkeyReminderStoresChoice_data()
{
    QTest::addColumn<bool>("dontRemind");
    QTest::addColumn<QString>("way");
    for (bool dontRemind : { true, false }) {
        const char* tick = dontRemind ? "ticked" : "unticked";
        QTest::addRow("%s, OK", tick) << dontRemind << "ok";
        QTest::addRow("%s, Escape", tick) << dontRemind << "escape";
        QTest::addRow("%s, modal run", tick) << dontRemind << "exec";
    }
}

// However the reminder closes, the box's state is what "HotkeyRemind" holds afterwards.
void TstNeighbours::hotkeyReminderStoresChoice()
{
    QFETCH(bool, dontRemind);
    QFETCH(QString, way);
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), !dontRemind);

    DlgHotKeyMessage reminder;
    auto* box = reminder.findChild<QCheckBox*>(QStringLiteral("chbRemindAgain"));
    QVERIFY(box);
    box->setChecked(dontRemind);
    if (way == QLatin1String("exec")) {
        RyModalAnswerer::setAnswerer([](const RyModalRequest&) {
            RyModalAnswer closed;
            closed.result = QDialog::Accepted;
            return std::optional<RyModalAnswer>(closed);
        });
        reminder.exec();
    } else {
        reminder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reminder));
        if (way == QLatin1String("ok"))
            reminder.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        else
            QTest::keyClick(&reminder, Qt::Key_Escape);
        QVERIFY(!reminder.isVisible());
    }
    QCOMPARE(RySettings::applicationParam(QStringLiteral("HotkeyRemind")).toBool(), dontRemind);
}

void TstNeighbours::noWatermarkSwitchesEngineWatermarkOff()
{
    QVERIFY(!WaterMarkDataManage::instance()->useWaterMark(QSize(1920, 1080)));
    const QList<EngineCall> calls = FakeEngine::instance().calls(QStringLiteral("SetWatermark"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().args, (QVariantList { QString(), 0, 0, 0, 0 }));
}

QTEST_MAIN(TstNeighbours)
#include "tst_neighbours.moc"
