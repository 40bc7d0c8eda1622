// Lavfi test pictures played as the camera: its preview in a view, photos,
// recordings with their results and callbacks, and a camera that ends.

#include "CameraTestTools.h"
#include "support/EngineAccount.h"
#include "support/RecordedPictures.h"

#include <QElapsedTimer>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace cameratest;

namespace {

// The part of the view the camera's red picture covers.
QRect redArea(QWidget& view)
{
    const QImage shot = view.grab().toImage();
    // Uniting a null rectangle with a pixel's rectangle gives that pixel's, so this grows into the
    // bounding box of the red pixels and stays null while none are shown, which lets callers poll
    // until the picture arrives.
    QRect red;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor colour = shot.pixelColor(x, y);
            // Limits instead of an exact red, so that small shifts from colour conversion or
            // scaling still count as the picture.
            if (colour.red() > 200 && colour.green() < 60 && colour.blue() < 60)
                red |= QRect(x, y, 1, 1);
        }
    }
    return red;
}

// The child of the killed-recording test: records the live picture into path
// until killed, and says "started" once the recording runs.
int recordUntilKilled(const QString& path)
{
    // This runs in a process of its own, where nothing initTestCase set up exists, so camera and
    // engine are prepared again.
    playAsCamera(LivePicture);
    scInitialize(nullptr);
    CameraEvents events;
    CBasePtr<CCameraObject> camera = OpenCamera(&events, nullptr, CameraId, true);
    // Leaving without printing makes the parent's wait for output fail instead of timing a
    // recording that never began.
    if (!camera || camera->startRecording(path) != 0)
        return 1;
    std::printf("started\n");
    // Standard output is a pipe here and therefore buffered; without the flush the parent would
    // not see the word in time.
    std::fflush(stdout);
    // The parent kills this process after about 2.5 s; the minute only bounds its life should that
    // kill never come.
    QTest::qWait(60'000);
    return 0;
}

} // namespace

class TestCamera : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The recording tests read the engine's own account back from this log, so logging is set
        // up before the engine starts.
        QVERIFY(engineaccount::logInto(logPath()));
        QCOMPARE(scInitialize(nullptr), 0);
    }

    void cleanupTestCase() { scUninitialize(); }

    // Qt Test runs this before each test, undoing a source an earlier test put in. A test that
    // wants another picture overrides it again before OpenCamera.
    void init() { playAsCamera(LivePicture); }

    void previewShowsThePictureFittedToTheView()
    {
        playAsCamera(QStringLiteral("color=c=red:size=1280x720:rate=30,realtime"));
        QWidget view;
        view.resize(400, 400);
        view.show();
        CameraEvents events;
        CBasePtr<CCameraObject> camera = OpenCamera(&events, &view, CameraId, true);
        QVERIFY(camera);
        // 1280x720 scaled to a width of 400 is 225 high, and the 175 rows left over put its top at
        // 87, half of them rounded down.
        QTRY_COMPARE(redArea(view), QRect(0, 87, 400, 225));
        view.resize(200, 400);
        // Now the width of 200 limits the picture: 112.5 rows become 112, and (400 - 112) / 2 puts
        // the top at 144.
        QTRY_COMPARE(redArea(view), QRect(0, 144, 200, 112));
        // Released before the list is read, so that a callback made during the release would show
        // up too.
        camera = nullptr;
        QCOMPARE(events.list(), QStringList());
    }

    void viewMayGoBeforeTheCamera()
    {
        auto view = std::make_unique<QWidget>();
        view->resize(320, 180);
        view->show();
        CameraEvents events;
        CBasePtr<CCameraObject> camera = OpenCamera(&events, view.get(), CameraId, true);
        QVERIFY(camera);
        QTest::qWait(200);
        // The camera was given this widget as a plain pointer and is still open, so it has to cope
        // with the widget's destruction by itself.
        view.reset();
        // Pictures go on coming while nothing shows them.
        QTest::qWait(300);
        camera = nullptr;
        QCOMPARE(events.list(), QStringList());
    }

    void photoIsAJpegOfTheCameraSize()
    {
        CBasePtr<CCameraObject> camera = OpenCamera(nullptr, nullptr, CameraId, true);
        QVERIFY(camera);
        int width = 0;
        int height = 0;
        camera->videoSize(width, height);
        QCOMPARE(QSize(width, height), QSize(1280, 720));
        const QString path = m_dir.filePath(QStringLiteral("photo.jpg"));
        // Retried because the camera may have no picture yet right after opening. The macro
        // evaluates the call again for its final comparison, so the same file can be written more
        // than once.
        QTRY_COMPARE(camera->capturePhoto(path), 0);
        QImageReader photo(path);
        QCOMPARE(photo.format(), QByteArray("jpeg"));
        QCOMPARE(photo.size(), QSize(1280, 720));
        // A folder that cannot exist: below a regular file.
        QVERIFY(camera->capturePhoto(path + QStringLiteral("/photo.jpg")) < 0);
    }

    void recordingResultsAndFigures()
    {
        CameraEvents events;
        CBasePtr<CCameraObject> camera = OpenCamera(&events, nullptr, CameraId, true);
        QVERIFY(camera);
        const QString path = m_dir.filePath(QStringLiteral("results.mov"));
        // Stopping with nothing running must be refused, and neither this nor the failed start
        // below may keep the real recording from starting.
        QVERIFY(camera->stopRecording() != 0);
        QVERIFY(camera->startRecording(m_dir.filePath(QStringLiteral("no-such-folder/camera.mov"))) != 0);
        QElapsedTimer wall;
        // Started before startRecording and read after stopRecording, so the wall time encloses
        // the recording and is an upper bound for its length.
        wall.start();
        QCOMPARE(camera->startRecording(path), 0);
        QVERIFY(camera->startRecording(m_dir.filePath(QStringLiteral("second.mov"))) != 0);
        // The refused second start must not even create its file.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("second.mov"))));
        QTest::qWait(1000);
        QVERIFY(camera->duration() > 0.0);
        QVERIFY(camera->fileSize() > 0);
        QCOMPARE(camera->stopRecording(), 0);
        const double wallS = double(wall.nsecsElapsed()) / 1e9;
        // Compared without retrying: the callback has to be made by the time stopRecording
        // returns. The list also shows that the refused calls reported nothing.
        QCOMPARE(events.list(), QStringList { "finished" });
        QVERIFY(camera->stopRecording() != 0);
        // After the stop the camera must give the finished file's size, not a figure from before
        // the file was completed.
        QCOMPARE(camera->fileSize(), QFileInfo(path).size());
        const MovieFacts facts = movieFacts(path);
        QCOMPARE(facts.codec, QStringLiteral("h264"));
        QCOMPARE(facts.size, QSize(1280, 720));
        // The file holds what the engine says it recorded, a late picture's
        // slot kept in its timing; the figures the camera gives say the same.
        const engineaccount::Recording account = engineaccount::lastCameraRecording(logPath());
        engineaccount::verifyFileMatches(account, facts.pictures, facts.seconds, 30);
        // A failed check inside the helper returns only from the helper, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(qAbs(camera->duration() - account.recordedS) <= 1e-3, qPrintable(QString::number(camera->duration())));
        QVERIFY2(account.recordedS <= wallS,
            qPrintable(QStringLiteral("%1 s recorded in %2 s").arg(account.recordedS).arg(wallS)));
        QCOMPARE(events.list(), QStringList { "finished" });
    }

    void cameraEndingMidRecordingCompletesTheFile()
    {
        // The picture ends after two seconds. With the 500 ms wait before recording, about 1.5 s
        // are left to record.
        playAsCamera(QStringLiteral("testsrc2=size=1280x720:rate=30:duration=2,realtime"));
        CameraEvents events;
        CBasePtr<CCameraObject> camera = OpenCamera(&events, nullptr, CameraId, true);
        QVERIFY(camera);
        const QString path = m_dir.filePath(QStringLiteral("unplugged.mov"));
        QTest::qWait(500);
        QCOMPARE(camera->startRecording(path), 0);
        // The order matters: the error comes first, then the finish, which counts as saved because
        // what was recorded up to the end is kept.
        QTRY_COMPARE_WITH_TIMEOUT(events.list(), (QStringList { "recording error", "finished" }), 5000);
        // The recording has already ended by itself, so there is nothing left to stop.
        QVERIFY(camera->stopRecording() != 0);
        const MovieFacts facts = movieFacts(path);
        QCOMPARE(facts.size, QSize(1280, 720));
        // Completed up to where the camera ended: what the engine recorded until then.
        engineaccount::verifyFileMatches(
            engineaccount::lastCameraRecording(logPath()), facts.pictures, facts.seconds, 30);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!lastPicture(path).isNull());
        // Leaves time for a late or repeated callback, which the exact comparison below would
        // reveal.
        QTest::qWait(200);
        QCOMPARE(events.list(), (QStringList { "recording error", "finished" }));
    }

    void cameraEndingWhileNotRecordingIsAnError()
    {
        playAsCamera(QStringLiteral("testsrc2=size=320x240:rate=30:duration=0.5,realtime"));
        CameraEvents events;
        CBasePtr<CCameraObject> camera = OpenCamera(&events, nullptr, CameraId, true);
        QVERIFY(camera);
        // With no recording running, the end is reported as the plain error, not the recording
        // error, and no finish follows.
        QTRY_COMPARE(events.list(), QStringList { "error" });
        const QString path = m_dir.filePath(QStringLiteral("after-the-end.mov"));
        QVERIFY(camera->startRecording(path) != 0);
        QVERIFY(!QFile::exists(path));
        QTest::qWait(200);
        QCOMPARE(events.list(), QStringList { "error" });
    }

    void releaseSaysNothingAndTheCameraOpensAgainAtOnce()
    {
        CameraEvents events;
        CBasePtr<CCameraObject> camera = OpenCamera(&events, nullptr, CameraId, true);
        QVERIFY(camera);
        const QString path = m_dir.filePath(QStringLiteral("released.mov"));
        QCOMPARE(camera->startRecording(path), 0);
        QTest::qWait(700);
        // Drops the reference while the recording runs. Even the finish goes unreported, yet the
        // file must be complete once this returns, since it is read right after.
        camera = nullptr;
        QCOMPARE(events.list(), QStringList());
        // The recording still running was completed.
        QVERIFY(movieFacts(path).seconds > 0.5);
        QVERIFY(!lastPicture(path).isNull());
        // Opened without a wait, so the release must have let go of the source before returning.
        camera = OpenCamera(&events, nullptr, CameraId, true);
        QVERIFY(camera);
    }

    void writeFailureEndsTheRecording()
    {
        // A file size limit makes the disk refuse writes, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        // Kept to restore the limit later. With SIGXFSZ ignored, a write beyond the limit fails
        // with an error instead of ending the process.
        rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        // Only the soft limit drops to 64 KiB; the hard one stays, so the process may raise the
        // soft one again.
        limited.rlim_cur = 64 * 1024;
        CameraEvents events;
        CBasePtr<CCameraObject> camera = OpenCamera(&events, nullptr, CameraId, true);
        QVERIFY(camera);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QCOMPARE(camera->startRecording(m_dir.filePath(QStringLiteral("full.mov"))), 0);
        QTRY_COMPARE_WITH_TIMEOUT(events.list(), (QStringList { "recording error", "finished, not saved" }), 5000);
        // The limit holds for the whole process, so it must be lifted before the next recording
        // can succeed.
        setrlimit(RLIMIT_FSIZE, &saved);
        // The camera goes on: a new recording starts.
        const QString path = m_dir.filePath(QStringLiteral("after-full.mov"));
        QCOMPARE(camera->startRecording(path), 0);
        QTest::qWait(300);
        QCOMPARE(camera->stopRecording(), 0);
        QVERIFY(movieFacts(path).pictures > 0);
    }

    void killedRecordingStillDecodes()
    {
        const QString path = m_dir.filePath(QStringLiteral("killed.mov"));
        QProcess child;
        // The test program starts itself with two arguments, which main recognises. SIGKILL cannot
        // be caught, so the recording has to die in a separate process.
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--record-until-killed"), path });
        QVERIFY(child.waitForReadyRead(10'000));
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("started"));
        QElapsedTimer recording;
        recording.start();
        QTest::qWait(2500);
        ::kill(pid_t(child.processId()), SIGKILL);
        // The clock began once the child had reported its start, so this is about 2.5 s and the
        // file must hold at least 1.5 s.
        const double recordedS = recording.elapsed() / 1000.0;
        // The file is read only after the child is gone and can write nothing more.
        QVERIFY(child.waitForFinished());
        const MovieFacts facts = movieFacts(path);
        QCOMPARE(facts.codec, QStringLiteral("h264"));
        // Everything up to a second before the kill is there, and decodes.
        QVERIFY2(facts.seconds >= recordedS - 1.0,
            qPrintable(QStringLiteral("%1 s of %2 s").arg(facts.seconds).arg(recordedS)));
        // A picture lasts about 33 ms, so 50 ms before the end falls inside the recorded pictures
        // rather than on their edge.
        QVERIFY(!pictureAt(path, facts.seconds - 0.05).isNull());
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("engine.log")); }

    // Holds the log and all files the tests write, and deletes them when the test object goes.
    QTemporaryDir m_dir;
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Checked before Qt Test sees the arguments, as it would reject an option it does not know.
    // The application object already exists, since the child needs it too.
    if (argc == 3 && QByteArray(argv[1]) == "--record-until-killed")
        return recordUntilKilled(QString::fromLocal8Bit(argv[2]));
    TestCamera test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screencast_camera.moc"
