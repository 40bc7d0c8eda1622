// The engine's cameras where no camera is needed: the mode a camera is opened
// in, the camera list and everything that answers from it.

#include "camera/CameraModes.h"
#include "camera/CameraSources.h"
#include "camera/PictureTimes.h"
#include "camera/V4l2Devices.h"
#include "core/DeviceMonitor.h"
#include "engine/ScreenCast.h"
#include "output/FrameSlots.h"

#include <QTemporaryDir>
#include <QtTest>

#include <linux/videodev2.h>

using namespace screencast::camera;
using screencast::FrameSlots;

namespace {

// Modes as a driver's table reads: "MJPG 1280x720@30", "@?" when it lists no rate.
CameraMode parseMode(const QString& text)
{
    // "MJPG 1280x720@30" splits into MJPG, 1280, 720 and 30. Trimming removes the space that
    // follows a comma in the tables, which would otherwise give an empty first part.
    const QStringList parts = text.trimmed().split(QRegularExpression(QStringLiteral("[ x@]")));
    const QByteArray code = parts.at(0).toLatin1();
    // A "?" is no number, so toInt makes it 0, the value that stands for no listed rate and that
    // modeText writes as "?" again. The code must have four characters, as each is indexed.
    return { v4l2_fourcc(code[0], code[1], code[2], code[3]), QSize(parts.at(1).toInt(), parts.at(2).toInt()),
        parts.at(3).toInt() };
}

QString modeText(const CameraMode& mode)
{
    // A fourcc keeps its first character in the lowest byte, so the shifts by 0, 8, 16 and 24
    // bring the characters back in reading order; the 0 ends the string.
    const char code[] = { char(mode.pixelFormat), char(mode.pixelFormat >> 8), char(mode.pixelFormat >> 16),
        char(mode.pixelFormat >> 24), 0 };
    return QStringLiteral("%1 %2x%3@%4")
        .arg(QString::fromLatin1(code))
        .arg(mode.size.width())
        .arg(mode.size.height())
        .arg(mode.frameRate > 0 ? QString::number(mode.frameRate) : QStringLiteral("?"));
}

CameraSource lavfiCamera(const QString& name, const QString& id, const QString& graph)
{
    return { name, id, QStringLiteral("lavfi"), graph };
}

class CameraNotices : public CDeviceNotifies {
public:
    void OnDisplayChanged() override { }
    void OnAudioCaptureChanged() override { }
    void OnAudioRenderChanged() override { }
    void OnVideoCaptureChanged() override { ++cameraChanges; }

    // A count rather than a flag, so that a notice given twice for one change is noticed.
    int cameraChanges = 0;
};

QVector<qint64> numbers(const QString& list)
{
    // The values are microseconds; 64 bits match what PictureTimes and FrameSlots are given.
    QVector<qint64> values;
    for (const QString& value : list.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        values << value.toLongLong();
    return values;
}

void touch(const QTemporaryDir& folder, const QString& name)
{
    // Makes an empty regular file that has only the name of a device node. It closes when the
    // function returns.
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestCameraRules : public QObject {
    Q_OBJECT

private slots:
    // The camera list answers only while the engine is open, so the tests share one initialised
    // engine.
    void initTestCase() { QCOMPARE(scInitialize(nullptr), 0); }
    void cleanupTestCase() { scUninitialize(); }

    void modeChoice_data()
    {
        // Modes stand in the driver's order, separated by commas; an empty "chosen" means that no
        // mode may be picked.
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("chosen");
        // MJPEG wins although it is listed second, so the format decides here and not the order.
        QTest::newRow("preferred mode in both formats: MJPEG") << "YUYV 1280x720@30, MJPG 1280x720@30"
                                                               << "MJPG 1280x720@30";
        QTest::newRow("raw 720p only slowly, as on USB 2")
            << "YUYV 640x480@30, YUYV 1280x720@10, MJPG 1280x720@30, MJPG 1920x1080@30"
            << "MJPG 1280x720@30";
        QTest::newRow("a raw camera") << "YUYV 640x480@30, YUYV 1280x720@30"
                                      << "YUYV 1280x720@30";
        // 30 pictures a second at the wrong size lose to 10 at 1280x720.
        QTest::newRow("the size before the rate") << "MJPG 640x480@30, YUYV 1280x720@10"
                                                  << "YUYV 1280x720@10";
        // By pixel count, 1280x720 is 3 times 640x480, while 1920x1080 is only 2.25 times
        // 1280x720. Plain differences would pick the small one: 614400 pixels away against
        // 1152000.
        QTest::newRow("nearest size by ratio") << "MJPG 640x480@30, MJPG 1920x1080@30"
                                               << "MJPG 1920x1080@30";
        // The distances from 30 are 30, 15 and 5, so 25 wins although 60 is the fastest.
        QTest::newRow("nearest rate") << "MJPG 1280x720@60, MJPG 1280x720@15, MJPG 1280x720@25"
                                      << "MJPG 1280x720@25";
        // A known rate, even one far from 30, outweighs the preference for MJPEG.
        QTest::newRow("listed rates before none") << "MJPG 1280x720@?, YUYV 1280x720@60"
                                                  << "YUYV 1280x720@60";
        QTest::newRow("no rate listed at all") << "MJPG 1280x720@?"
                                               << "MJPG 1280x720@?";
        // Neither raw format is preferred over the other, so the first one listed stays.
        QTest::newRow("the driver's order among equals") << "NV12 1280x720@30, YUYV 1280x720@30"
                                                         << "NV12 1280x720@30";
        // The H264 mode matches size and rate exactly, but is out before any comparison.
        QTest::newRow("formats not decoded are passed over") << "H264 1280x720@30, YUYV 640x480@30"
                                                             << "YUYV 640x480@30";
        QTest::newRow("nothing decoded") << "H264 1280x720@30"
                                         << "";
        QTest::newRow("nothing offered") << ""
                                         << "";
    }

    void modeChoice()
    {
        QFETCH(QString, offered);
        QFETCH(QString, chosen);
        std::vector<CameraMode> modes;
        for (const QString& mode : offered.split(QLatin1Char(','), Qt::SkipEmptyParts))
            modes.push_back(parseMode(mode));
        const std::optional<CameraMode> choice = ChooseCameraMode(modes);
        // No choice becomes an empty string, which matches the empty "chosen" of the last two
        // rows.
        QCOMPARE(choice ? modeText(*choice) : QString(), chosen);
    }

    // Pictures of a 30 fps camera: the stream's stamps ("-": none) and a pause
    // of two seconds ("|"), when each picture was read, and the slots they land in.
    void picturesKeepOneSlotEach_data()
    {
        // Each stamp or "-" has one entry in "reads" and one in "wanted"; "|" has none in either.
        QTest::addColumn<QString>("stamps");
        QTest::addColumn<QString>("reads");
        QTest::addColumn<QString>("wanted");
        // At 30 pictures a second a slot is about 33333 µs wide. The constant 2000 µs between
        // stamp and read must not move any picture.
        QTest::newRow("read on time") << "0 33333 66667 100000"
                                      << "2000 35333 68667 102000"
                                      << "0 1 2 3";
        // The third picture is read 119000 µs after the first, more than three slots on, but its
        // stamp of 66667 keeps it in slot 2.
        QTest::newRow("a reader held up, then all at once") << "0 33333 66667 100000 133333"
                                                            << "2000 35333 121000 121500 135333"
                                                            << "0 1 2 3 4";
        // The read times land at 1.2, 1.86, 3.12 and 3.84 slots, so the nearest slot is right;
        // rounding down would put the third picture in slot 1.
        QTest::newRow("no stamps: when read, a little early or late") << "- - - - -"
                                                                      << "0 40000 62000 104000 128000"
                                                                      << "0 1 2 3 4";
        // The stamp falls from 9066667 to 0 while the reads go on evenly, so the new stamps must
        // be joined on after slot 2 instead of jumping back.
        QTest::newRow("stamps that start anew") << "9000000 9033333 9066667 0 33333"
                                                << "2000 35333 68667 102000 135333"
                                                << "0 1 2 3 4";
        // Without the pause the second stretch lies at 2.5, 3.44, 4.68 and 5.44 slots, where plain
        // rounding would put two pictures in slot 5. Counted from its own first picture it is 0,
        // 0.94, 2.18 and 2.94, hence slots 2 to 5.
        QTest::newRow("a stretch that begins halfway between slots") << "- - | - - - -"
                                                                     << "0 33333 2083334 2114667 2156000 2181333"
                                                                     << "0 1 2 3 4 5";
        // 40000 µs is 1.2 slots, and slot 1 is already taken by the picture at 33333.
        QTest::newRow("a second picture in a slot is dropped") << "0 33333 40000 66667"
                                                               << "2000 35333 42000 68667"
                                                               << "0 1 - 2";
    }

    void picturesKeepOneSlotEach()
    {
        QFETCH(QString, stamps);
        QFETCH(QString, reads);
        QFETCH(QString, wanted);
        // Must equal the gap written into the "reads" of the row with a pause.
        constexpr int64_t pauseUs = 2000000;
        const QVector<qint64> readsUs = numbers(reads);
        PictureTimes times;
        FrameSlots frameSlots(30);
        QStringList placed;
        std::optional<int64_t> startUs;
        int64_t pausedUs = 0;
        int picture = 0;
        for (const QString& stamp : stamps.split(QLatin1Char(' '))) {
            if (stamp == QLatin1String("|")) {
                // Tells the slots that a new stretch begins, so the next picture may set its own
                // offset within a slot.
                frameSlots.restart();
                // Set, not added up, which fits rows with one pause at most.
                pausedUs = pauseUs;
                continue;
            }
            const std::optional<int64_t> stampUs
                = stamp == QLatin1String("-") ? std::nullopt : std::optional<int64_t>(stamp.toLongLong());
            // The index moves on only for pictures, because "|" has already gone to the next
            // round, and so stamps and reads stay paired.
            const int64_t capturedUs = times.capturedUs(stampUs, readsUs.at(picture++));
            // The first picture starts the timeline.
            if (!startUs)
                startUs = capturedUs;
            // Slots count recorded time: the first picture is 0 and the pause is taken out. For
            // 2083334 µs that leaves 83334.
            const std::optional<int64_t> slot = frameSlots.place(capturedUs - *startUs - pausedUs);
            // Here "-" means a dropped picture, while in "stamps" it means a missing stamp.
            placed << (slot ? QString::number(*slot) : QStringLiteral("-"));
        }
        QCOMPARE(placed.join(QLatin1Char(' ')), wanted);
    }

    void nodesThatCaptureNothingAreNoCameras()
    {
        // Video nodes that are no capture devices, and a by-id link to one.
        QTemporaryDir devices;
        for (const char* node : { "video0", "video1", "video10" })
            touch(devices, QString::fromLatin1(node));
        QVERIFY(QDir(devices.path()).mkpath(QStringLiteral("v4l/by-id")));
        QVERIFY(QFile::link(devices.filePath(QStringLiteral("video0")),
            devices.filePath(QStringLiteral("v4l/by-id/usb-Maker_Cam-video-index0"))));
        // The files carry the names of video nodes but cannot answer as capture devices, so
        // neither they nor the link may be listed.
        QVERIFY(ListV4l2Cameras(devices.path()).isEmpty());
    }

    void everyCameraFunctionReadsTheList()
    {
        // The order is significant: indexes follow it, and the first camera is the default.
        OverrideCameraSources(QVector<CameraSource> {
            lavfiCamera("Front", "front-id", "testsrc2"), lavfiCamera("Back", "back-id", "testsrc2") });
        QCOMPARE(GetCameraDeviceCount(), 2);
        QCOMPARE(GetCameraDevice(1)->name, QStringLiteral("Back"));
        QCOMPARE(GetCameraDevice(1)->uniqueId, QStringLiteral("back-id"));
        QVERIFY(!GetCameraDevice(2));
        QVERIFY(!GetCameraDevice(-1));
        QCOMPARE(GetCameraDefaultDevice(), QStringLiteral("front-id"));
        // The answer depends on the list: 2 while it holds a camera, 1 once it is empty.
        QCOMPARE(RequestPermissionCamera(), 2);

        OverrideCameraSources(QVector<CameraSource>());
        QCOMPARE(GetCameraDeviceCount(), 0);
        QCOMPARE(GetCameraDefaultDevice(), QString());
        QCOMPARE(RequestPermissionCamera(), 1);
    }

    void environmentPlaysTheTestCamera()
    {
        // Emptied first, so that the one camera counted below can only come from the variable.
        OverrideCameraSources(QVector<CameraSource>());
        scUninitialize();
        const QString graph = QStringLiteral("testsrc2=size=320x240:rate=30,realtime");
        qputenv(CameraSourceVariable, graph.toUtf8());
        QCOMPARE(scInitialize(nullptr), 0);
        // The camera stays listed after this, so the variable is needed only during scInitialize,
        // and later restarts do not see it.
        qunsetenv(CameraSourceVariable);
        QCOMPARE(GetCameraDeviceCount(), 1);
        QCOMPARE(GetCameraDevice(0)->name, QStringLiteral("Test Camera"));
        QCOMPARE(CameraSources().first().url, graph);
        QCOMPARE(RequestPermissionCamera(), 2);
        CBasePtr<CCameraObject> camera = OpenCamera(nullptr, nullptr, GetCameraDefaultDevice(), true);
        QVERIFY(camera);
        int width = 0;
        int height = 0;
        camera->videoSize(width, height);
        QCOMPARE(QSize(width, height), QSize(320, 240));

        // The list needs the open engine; the permission does not.
        camera = nullptr;
        scUninitialize();
        // A closed engine lists no cameras, so the id that worked a moment ago must no longer
        // open.
        QCOMPARE(GetCameraDeviceCount(), 0);
        QVERIFY(!OpenCamera(nullptr, nullptr, QStringLiteral("test-camera"), true));
        QCOMPARE(RequestPermissionCamera(), 2);
        // Opened again for the tests that follow and for cleanupTestCase.
        QCOMPARE(scInitialize(nullptr), 0);
    }

    void camerasThatDoNotOpenGiveNothing()
    {
        OverrideCameraSources(QVector<CameraSource> { lavfiCamera("Broken", "broken-id", "nosuchfilter=1") });
        // This camera is in the list but its graph names no existing filter; the next one is not
        // in the list at all. Both must give null instead of a camera that fails later.
        QVERIFY(!OpenCamera(nullptr, nullptr, QStringLiteral("broken-id"), true));
        QVERIFY(!OpenCamera(nullptr, nullptr, QStringLiteral("unknown-id"), true));
    }

    void cameraNoticeFollowsTheListNotTheFolder()
    {
        QTemporaryDir devices;
        OverrideCameraSources(QVector<CameraSource> { lavfiCamera("Front", "front-id", "testsrc2") });
        CameraNotices notices;
        // The monitor watches the temporary folder but takes the camera ids from the function it
        // is given, so the test can change the two separately.
        screencast::DeviceMonitor monitor(&notices, devices.path(), &screencast::camera::CameraIds);

        // A node that brings no camera.
        touch(devices, QStringLiteral("video3"));
        QTest::qWait(500);
        QCOMPARE(notices.cameraChanges, 0);

        // The list changes before the folder does, so the new camera is already there when the
        // monitor reacts to the files.
        OverrideCameraSources(QVector<CameraSource> {
            lavfiCamera("Front", "front-id", "testsrc2"), lavfiCamera("Back", "back-id", "testsrc2") });
        touch(devices, QStringLiteral("video4"));
        // A second node right after the first must not cause a second notice, since the list of
        // cameras changed once.
        touch(devices, QStringLiteral("video5"));
        QTRY_COMPARE(notices.cameraChanges, 1);
        // Reaching 1 is not enough; the wait gives a surplus notice time to arrive.
        QTest::qWait(500);
        QCOMPARE(notices.cameraChanges, 1);
    }
};

QTEST_MAIN(TestCameraRules)
#include "tst_screencast_camera_rules.moc"
