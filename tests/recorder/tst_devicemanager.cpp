/*
 * Runs DeviceManager against a fake engine whose results are set by call name, then checks both
 * what it returns and which engine calls it made. The covered ground is display geometry, audio
 * device lookup, permissions, the virtual audio driver and device notices. The manager and the
 * engine are reached through shared instances, so state would leak between tests; the reset before
 * and after each test or data row keeps them apart. The last test starts the engine layer and
 * follows notices from a foreign thread to the SignalsTransfer hub.
 */
#include "RecorderTestSupport.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "recorder/Device.h"

#include <QSignalSpy>
#include <QtTest>

class TstDeviceManager : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void displayRectangles_data();
    void displayRectangles();
    void selectedDisplayIsInItsOwnCoordinates();
    void audioDeviceIds();
    void captureStatusIsPassedOn();
    void screenCapturePermission_data();
    void screenCapturePermission();
    void otherPermissionsArePassedOn();
    void virtualDriverIsRenamedOnce();
    void missingVirtualDriver();
    void deviceNoticesReachTheHub();

private:
    QTemporaryDir m_work;
};

void TstDeviceManager::init()
{
    resetRecorderWorld(m_work);
}

void TstDeviceManager::cleanup()
{
    resetRecorderWorld(m_work);
}

// For "Side" the engine's right edge 2879.9 becomes 2879, which is exclusive, so the last column
// is 2878; 900.2 becomes 900 and the last row is 899. An index outside the list gives an empty
// name, a null rectangle and no retina flag.
void TstDeviceManager::displayRectangles_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("retina");
    QTest::newRow("standard at origin") << 0 << "Main" << QRect(0, 0, 1920, 1080) << false;
    // Each edge truncated toward zero; the engine's right and bottom are exclusive.
    QTest::newRow("fractional, scale 2") << 1 << "Side" << QRect(QPoint(1440, 0), QPoint(2878, 899)) << true;
    QTest::newRow("no such display") << 2 << "" << QRect() << false;
    QTest::newRow("negative index") << -1 << "" << QRect() << false;
}

void TstDeviceManager::displayRectangles()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(bool, retina);
    FakeEngine::instance().setDisplays({ makeDisplay(QStringLiteral("Main"), 0, 0, 1920, 1080),
        makeDisplay(QStringLiteral("Side"), 1440.7, 0, 2879.9, 900.2, 2.0) });
    DeviceManager* devices = DeviceManager::instance();
    QCOMPARE(devices->getDisplayCount(), 2);
    QCOMPARE(devices->getDisplayName(index), name);
    QCOMPARE(devices->getFullScreenRect(index), rect);
    QCOMPARE(devices->isRetinaCurrentDisplay(index), retina);
    // This also holds for the out-of-range rows, where a null rectangle has to match the null
    // rectangle of a missing display.
    QVERIFY(devices->isFullScreen(rect, index));
    // A rectangle one pixel narrower must already fail, so the comparison is exact and has no
    // tolerance.
    QVERIFY(!devices->isFullScreen(rect.adjusted(0, 0, -1, 0), index));
}

void TstDeviceManager::selectedDisplayIsInItsOwnCoordinates()
{
    setTwoDisplays();
    DeviceManager* devices = DeviceManager::instance();
    devices->setUseDisplay(1);
    QCOMPARE(FakeEngine::instance().calls(QStringLiteral("UseDisplay")).last().args, QVariantList { 1 });
    // The selected display's rectangle starts at (0, 0) whatever its place on the desktop. QRect
    // corners are inclusive, so (1439, 899) means 1440 x 900.
    QCOMPARE(devices->getSelectedDisplayRect(), QRect(QPoint(0, 0), QPoint(1439, 899)));
}

void TstDeviceManager::audioDeviceIds()
{
    DeviceManager* devices = DeviceManager::instance();
    // Asked before the test has set up a device list, the lookup gives an empty string.
    QCOMPARE(devices->getAudioCaptureUID(QStringLiteral("x")), QString());
    // Two devices share the name "Mic" on purpose: a lookup by name has to settle on the first,
    // "mic-1".
    FakeEngine::instance().setAudioCaptureDevices({ { QStringLiteral("Mic"), QStringLiteral("mic-1") },
        { QStringLiteral("Headset"), QStringLiteral("hs-1") }, { QStringLiteral("Mic"), QStringLiteral("mic-2") } });
    FakeEngine::instance().setAudioRenderDevices({ { QStringLiteral("Speakers"), QStringLiteral("sink-1") } });
    FakeEngine::instance().setResult(QStringLiteral("GetAudioCaptureDefaultDevice"), QStringLiteral("hs-1"));

    QCOMPARE(devices->getAudioCaptureDeviceCount(), 3);
    QCOMPARE(devices->getAudioCaptureDeviceInfo(1), QStringLiteral("Headset"));
    // Index 3 is one past the last of three devices and yields an empty string.
    QCOMPARE(devices->getAudioCaptureDeviceInfo(3), QString());
    QCOMPARE(devices->getAudioCaptureUID(QStringLiteral("Mic")), QStringLiteral("mic-1"));
    // Names are matched with regard to case.
    QCOMPARE(devices->getAudioCaptureUID(QStringLiteral("mic")), QString());
    QCOMPARE(devices->getAudioCaptureDefaultDevice(), QStringLiteral("hs-1"));
    QCOMPARE(devices->getAudioRenderDeviceCount(), 1);
    // Render devices are given as name and id joined by " - ", while the capture info above is the
    // name alone.
    QCOMPARE(devices->getAudioRenderDevUID(0), QStringLiteral("Speakers - sink-1"));
    QCOMPARE(devices->getAudioRenderDevUID(1), QString());
}

void TstDeviceManager::captureStatusIsPassedOn()
{
    FakeEngine::instance().setResult(QStringLiteral("GetAudioCaptureDeviceStatus"), 3);
    QCOMPARE(DeviceManager::instance()->getdAudioCaptureDeviceStatus(), 3);
}

void TstDeviceManager::screenCapturePermission_data()
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("expected");
    QTest::newRow("granted") << 2 << 2;
    // This system never asks before a capture, so a missing permission is never a first request.
    QTest::newRow("denied") << 1 << 1;
    QTest::newRow("not determined") << 0 << 1;
}

// Engine answer 0 has to come out as 1, while 1 and 2 pass unchanged. The question is put twice
// because the first answer must not alter the second, and the check on the application parameter
// shows that nothing is stored along the way.
void TstDeviceManager::screenCapturePermission()
{
    QFETCH(int, engine);
    QFETCH(int, expected);
    FakeEngine::instance().setResult(QStringLiteral("RequestPermissionScreenCapture"), engine);
    DeviceManager* devices = DeviceManager::instance();
    QCOMPARE(int(devices->isPermissionScreenCapture()), expected);
    QCOMPARE(int(devices->isPermissionScreenCapture()), expected);
    QVERIFY(!RySettings::applicationParam(QStringLiteral("PermissionScreenCapture")).isValid());
}

void TstDeviceManager::otherPermissionsArePassedOn()
{
    FakeEngine& engine = FakeEngine::instance();
    // Three different values make a mix-up between the getters visible. Camera's 0 stays 0 here,
    // unlike the screen permission.
    engine.setResult(QStringLiteral("RequestPermissionCamera"), 0);
    engine.setResult(QStringLiteral("RequestPermissionMicrophone"), 1);
    engine.setResult(QStringLiteral("RequestPermissionMouseEvent"), 2);
    DeviceManager* devices = DeviceManager::instance();
    QCOMPARE(int(devices->isPermissionCamera()), 0);
    QCOMPARE(int(devices->isPermissionMicrophone()), 1);
    QCOMPARE(int(devices->isPermissionMouseEvent()), 2);
}

void TstDeviceManager::virtualDriverIsRenamedOnce()
{
    FakeEngine& engine = FakeEngine::instance();
    // The engine answers 0 when the driver is there, so 0 turns into true; the next test has 1
    // turn into false.
    engine.setResult(QStringLiteral("CheckVirtualAudioDriver"), 0);
    engine.setResult(QStringLiteral("GetVirtualAudioDriverName"), QStringLiteral("someone else's name"));
    DeviceManager* devices = DeviceManager::instance();
    QVERIFY(devices->checkVirtualAudioDriver());
    QCOMPARE(engine.calls(QStringLiteral("SetVirtualAudioDriverName")).size(), 1);
    QCOMPARE(engine.calls(QStringLiteral("SetVirtualAudioDriverName")).first().args,
        QVariantList { Utils::getAudioDriverName() });
    QVERIFY(devices->checkVirtualAudioDriver());
    // The count covers both checks, so 1 means that the second added no rename.
    QCOMPARE(engine.calls(QStringLiteral("SetVirtualAudioDriverName")).size(), 1);
}

void TstDeviceManager::missingVirtualDriver()
{
    FakeEngine::instance().setResult(QStringLiteral("CheckVirtualAudioDriver"), 1);
    QVERIFY(!DeviceManager::instance()->checkVirtualAudioDriver());
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("SetVirtualAudioDriverName")), 0);
}

void TstDeviceManager::deviceNoticesReachTheHub()
{
    SignalsTransfer* hub = SignalsTransfer::instance();
    QSignalSpy display(hub, &SignalsTransfer::displayChange);
    QSignalSpy capture(hub, &SignalsTransfer::audioCaptureChange);
    QSignalSpy render(hub, &SignalsTransfer::audioRenderChange);
    QSignalSpy camera(hub, &SignalsTransfer::cameraDeviceChange);
    QVERIFY(initScreencast());
    // Read after initScreencast, which hands the engine its callbacks.
    CDeviceNotifies* notifies = FakeEngine::instance().callbacks().deviceNotifies;
    QVERIFY(notifies);
    // The engine calls from its own threads.
    FakeEngine::fireFromThread([notifies] {
        notifies->OnDisplayChanged();
        notifies->OnAudioCaptureChanged();
        notifies->OnAudioRenderChanged();
        notifies->OnVideoCaptureChanged();
        notifies->OnVideoCaptureChanged();
    });
    // The camera notices are fired last, so once both have arrived the other three can be compared
    // without waiting. Two notices must give two signals: they are not merged.
    QTRY_COMPARE(camera.size(), 2);
    QCOMPARE(display.size(), 1);
    QCOMPARE(capture.size(), 1);
    QCOMPARE(render.size(), 1);
    uninitScreencast();
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("scUninitialize")), 1);
}

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TstDeviceManager)
#include "tst_devicemanager.moc"
