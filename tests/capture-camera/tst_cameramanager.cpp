// The camera facade over the fake engine: which cameras it lists, how it opens, records and stops
// them, and how the engine's camera events reach the signal hub.

#include "FakeEngine.h"
#include "RySettings.h"
#include "capture/CameraManager.h"
#include "foundation/SignalsTransfer.h"
#include "recorder/DeviceManager.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

namespace {
// Name first, then engine id. Tests open a camera by name and expect the id in the engine's call,
// so each pair must stay distinct.
const DeviceInfo kFront { QStringLiteral("Front camera"), QStringLiteral("cam0") };
const DeviceInfo kDesk { QStringLiteral("Desk camera"), QStringLiteral("cam1") };
} // namespace

// Tests drive the CameraManager singleton and check it from two sides: the values it returns, and
// the calls FakeEngine logged. Both outlive a single test, so init() resets the engine and
// cleanup() drops the singletons; without that, the exact call counts would depend on test order.
class TstCameraManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsOnlyTheDefaultCamera_data();
    void listsOnlyTheDefaultCamera();
    void eachOpenClosesTheCameraBefore();
    void unknownNameLeavesNoCameraOpen();
    void recordChoosesTheSoundSource_data();
    void recordChoosesTheSoundSource();
    void withoutCameraNothingReachesTheEngine();
    void engineResultsBecomeBooleans();
    void engineEventsReachTheHubFromAnyThread();

private:
    QStringList cameraCalls() const;

    QTemporaryDir m_work;
    // Only serves as the view argument when a camera opens; no test shows it.
    QWidget m_view;
};

// Runs once, before the first init(). A failed check here makes Qt Test skip the test functions,
// so none of them runs without the temporary settings path.
void TstCameraManager::initTestCase()
{
    QVERIFY(m_work.isValid());
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
}

// The reset comes first so the devices and default set after it are in place when a test starts.
// The default is the second device on purpose: code that simply took the first in the list would
// fail.
void TstCameraManager::init()
{
    FakeEngine& engine = FakeEngine::instance();
    engine.reset();
    engine.setCameraDevices({ kFront, kDesk });
    engine.setResult(QStringLiteral("GetCameraDefaultDevice"), kDesk.uniqueId);
}

// Runs after a failed test too. One test has already released CameraManager by this point, so a
// second release must be harmless.
void TstCameraManager::cleanup()
{
    CameraManager::release();
    DeviceManager::release();
}

// Keeps the camera calls in the order they were made and drops other engine calls, such as device
// queries, so tests can compare whole sequences exactly.
QStringList TstCameraManager::cameraCalls() const
{
    QStringList names;
    for (const QString& name : FakeEngine::instance().callNames()) {
        if (name == QLatin1String("OpenCamera") || name.startsWith(QLatin1String("CCameraObject::")))
            names.append(name);
    }
    return names;
}

void TstCameraManager::listsOnlyTheDefaultCamera_data()
{
    QTest::addColumn<QString>("defaultId");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("second of two") << "cam1" << QStringList { QStringLiteral("Desk camera") };
    QTest::newRow("first of two") << "cam0" << QStringList { QStringLiteral("Front camera") };
    // An empty default and one that matches no device both give an empty list, not a fall back to
    // the first camera.
    QTest::newRow("no default") << "" << QStringList();
    QTest::newRow("default unplugged") << "cam9" << QStringList();
}

void TstCameraManager::listsOnlyTheDefaultCamera()
{
    QFETCH(QString, defaultId);
    QFETCH(QStringList, names);
    FakeEngine::instance().setResult(QStringLiteral("GetCameraDefaultDevice"), defaultId);
    QCOMPARE(CameraManager::instance()->getCameras(), names);
    // The id comes back unchecked: with "cam9" the list is empty, yet this still returns "cam9".
    QCOMPARE(CameraManager::instance()->getDefualCamera(), defaultId);
}

void TstCameraManager::eachOpenClosesTheCameraBefore()
{
    CameraManager* cameras = CameraManager::instance();
    QVERIFY(cameras->openCamera(&m_view, true));
    QVERIFY(cameras->openCamera(&m_view, false));
    QVERIFY(cameras->openCamera(kFront.name, &m_view, true));
    // A device takes one opener: the camera held is released before the next opens.
    QCOMPARE(cameraCalls(),
        QStringList({ "OpenCamera", "CCameraObject::release", "OpenCamera", "CCameraObject::release", "OpenCamera" }));
    const QList<EngineCall> opens = FakeEngine::instance().calls(QStringLiteral("OpenCamera"));
    // In the logged arguments, index 1 is the device id and index 2 the flag. The overload without
    // a name must pick the default, cam1; the named one must turn "Front camera" into cam0.
    QCOMPARE(opens.at(0).args.value(1), QVariant(kDesk.uniqueId));
    QCOMPARE(opens.at(1).args.value(2), QVariant(false));
    QCOMPARE(opens.at(2).args.value(1), QVariant(kFront.uniqueId));
    QVERIFY(cameras->isCameraRunning());

    // Three opens have caused two releases so far; dropping the manager must close the third
    // camera, which makes three.
    CameraManager::release();
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("CCameraObject::release")), 3);
}

void TstCameraManager::unknownNameLeavesNoCameraOpen()
{
    CameraManager* cameras = CameraManager::instance();
    QVERIFY(cameras->openCamera(&m_view, true));
    // The unknown name still closes the camera held, but never gets as far as the engine: the
    // counts stay at one open and one release.
    QVERIFY(!cameras->openCamera(QStringLiteral("Nowhere"), &m_view, true));
    QVERIFY(!cameras->isCameraRunning());
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("OpenCamera")), 1);
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("CCameraObject::release")), 1);

    // From here the engine itself refuses to open, and both overloads must report that as false
    // and hold no camera.
    FakeEngine::instance().setFactoryFails(QStringLiteral("OpenCamera"));
    QVERIFY(!cameras->openCamera(kFront.name, &m_view, true));
    QVERIFY(!cameras->openCamera(&m_view, true));
    QVERIFY(!cameras->isCameraRunning());
}

void TstCameraManager::recordChoosesTheSoundSource_data()
{
    QTest::addColumn<QString>("micName");
    QTest::addColumn<QString>("device");
    // Whatever microphone is named, the default one records.
    QTest::newRow("named") << "USB headset"
                           << "fake_mic";
    // With no microphone named, the device is still set, but to an empty id.
    QTest::newRow("none") << ""
                          << "";
}

void TstCameraManager::recordChoosesTheSoundSource()
{
    QFETCH(QString, micName);
    QFETCH(QString, device);
    FakeEngine::instance().setResult(QStringLiteral("GetAudioCaptureDefaultDevice"), QStringLiteral("fake_mic"));
    CameraManager* cameras = CameraManager::instance();
    QVERIFY(cameras->openCamera(&m_view, true));
    QVERIFY(cameras->record(QStringLiteral("/tmp/movie.mov"), micName));
    const QList<EngineCall> devices = FakeEngine::instance().calls(QStringLiteral("CCameraObject::setAudioDevice"));
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().args.value(0).toString(), device);
    // mid(1) skips the OpenCamera entry. The sound device must be set before recording starts.
    QCOMPARE(cameraCalls().mid(1), QStringList({ "CCameraObject::setAudioDevice", "CCameraObject::startRecording" }));
}

void TstCameraManager::withoutCameraNothingReachesTheEngine()
{
    CameraManager* cameras = CameraManager::instance();
    // Starting at -1 shows that the size outputs are left untouched, not zeroed, when no camera is
    // open.
    int width = -1;
    int height = -1;
    cameras->getVideoSize(width, height);
    QCOMPARE(QSize(width, height), QSize(-1, -1));
    QVERIFY(!cameras->record(QStringLiteral("/tmp/movie.mov"), QStringLiteral("mic")));
    QVERIFY(!cameras->stopRecord());
    QVERIFY(!cameras->capture(QStringLiteral("/tmp/photo.jpg")));
    cameras->pause();
    cameras->resume();
    cameras->setMic(QStringLiteral("mic"));
    QCOMPARE(cameras->getVideoDuration(), 0.0);
    QCOMPARE(cameras->getVideoFileSize(), qint64(0));
    // pause(), resume() and setMic() return nothing, so the empty call log is the only evidence
    // that they did nothing.
    QVERIFY(cameraCalls().isEmpty());
    for (int preset = 0; preset <= 10; ++preset)
        QVERIFY(!cameras->isSupportPreset(preset));
}

void TstCameraManager::engineResultsBecomeBooleans()
{
    FakeEngine& engine = FakeEngine::instance();
    CameraManager* cameras = CameraManager::instance();
    QVERIFY(cameras->openCamera(&m_view, true));
    // Zero alone means success: 1, -1 and 3 must all turn into false, so a test for negative
    // values only would not do.
    engine.setResult(QStringLiteral("CCameraObject::startRecording"), 1);
    engine.setResult(QStringLiteral("CCameraObject::stopRecording"), -1);
    engine.setResult(QStringLiteral("CCameraObject::capturePhoto"), 3);
    QVERIFY(!cameras->record(QStringLiteral("/tmp/movie.mov"), QString()));
    QVERIFY(!cameras->stopRecord());
    QVERIFY(!cameras->capture(m_work.filePath(QStringLiteral("a.jpg"))));

    engine.setResult(QStringLiteral("CCameraObject::startRecording"), 0);
    engine.setResult(QStringLiteral("CCameraObject::stopRecording"), 0);
    engine.setResult(QStringLiteral("CCameraObject::capturePhoto"), 0);
    engine.setResult(QStringLiteral("CCameraObject::duration"), 12.75);
    engine.setResult(QStringLiteral("CCameraObject::fileSize"), qint64(5000000));
    engine.setResult(QStringLiteral("CCameraObject::videoSize"), QSize(1280, 720));
    QVERIFY(cameras->record(QStringLiteral("/tmp/movie.mov"), QString()));
    QCOMPARE(cameras->getVideoDuration(), 12.75);
    QCOMPARE(cameras->getVideoFileSize(), qint64(5000000));
    QVERIFY(cameras->stopRecord());
    QVERIFY(cameras->capture(m_work.filePath(QStringLiteral("b.jpg"))));
    int width = 0;
    int height = 0;
    cameras->getVideoSize(width, height);
    QCOMPARE(QSize(width, height), QSize(1280, 720));
}

void TstCameraManager::engineEventsReachTheHubFromAnyThread()
{
    QVERIFY(CameraManager::instance()->openCamera(&m_view, true));
    SignalsTransfer* hub = SignalsTransfer::instance();
    QSignalSpy errors(hub, &SignalsTransfer::cameraErrorOccurred);
    QSignalSpy recordingErrors(hub, &SignalsTransfer::cameraRecordError);
    QSignalSpy finishes(hub, &SignalsTransfer::cameraRecordFinish);
    // Fetched after the open and checked for null, because the lambda calls through it on another
    // thread.
    CCameraCallback* callback = FakeEngine::instance().callbacks().camera;
    QVERIFY(callback);
    FakeEngine::fireFromThread([callback] {
        callback->OnErrorOccurred();
        callback->OnRecordingErrorOccurred();
        callback->OnFinishRecording(true);
        callback->OnFinishRecording(false);
    });
    // Nothing waits or spins the event loop before these counts, so the signals must have arrived
    // by the time fireFromThread() returns.
    QCOMPARE(errors.count(), 1);
    // The engine's event has no argument; the hub's signal adds the false.
    QCOMPARE(errors.first().value(0), QVariant(false));
    QCOMPARE(recordingErrors.count(), 1);
    QCOMPARE(finishes.count(), 2);
    QCOMPARE(finishes.at(0).value(0), QVariant(true));
    QCOMPARE(finishes.at(1).value(0), QVariant(false));
}

// Creates the application object before the test object, which the QWidget member needs.
QTEST_MAIN(TstCameraManager)
#include "tst_cameramanager.moc"
