// Sound devices, the system-sound source and device notices against the test sound
// server (sinks rec_sink and mic_feed, source fake_mic remapped from mic_feed's monitor).

#include "PulseTestTools.h"
#include "audio/PulseCapture.h"
#include "engine/ScreenCast.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

class CountingNotifies : public CDeviceNotifies {
public:
    void OnDisplayChanged() override { ++display; }
    void OnAudioCaptureChanged() override { ++capture; }
    void OnAudioRenderChanged() override { ++render; }
    void OnVideoCaptureChanged() override { }

    int display = 0;
    int capture = 0;
    int render = 0;
};

// pactl's own view: (name, description) of every sink, or of every source that is not a monitor.
QList<QPair<QString, QString>> pactlDevices(const QString& kind)
{
    QList<QPair<QString, QString>> devices;
    const QJsonArray list = QJsonDocument::fromJson(pulsetest::pactl({ "-f", "json", "list", kind })).array();
    for (const QJsonValue& value : list) {
        const QJsonObject device = value.toObject();
        // For a source, pactl names the sink it monitors under this key.
        if (kind == QLatin1String("sources") && !device.value("monitor_source").toString().isEmpty())
            continue;
        devices.append({ device.value("name").toString(), device.value("description").toString() });
    }
    return devices;
}

QList<QPair<QString, QString>> engineDevices(int (*count)(), std::optional<DeviceInfo> (*info)(int))
{
    QList<QPair<QString, QString>> devices;
    for (int index = 0; index < count(); ++index) {
        const std::optional<DeviceInfo> device = info(index);
        if (device)
            devices.append({ device->uniqueId, device->name });
    }
    return devices;
}

// The engine open for one test, without device notices.
struct OpenEngine {
    OpenEngine() { QCOMPARE(scInitialize(nullptr), 0); }
    ~OpenEngine() { scUninitialize(); }
};

} // namespace

class TestSoundDevices : public QObject {
    Q_OBJECT

private slots:
    void deviceListsAndDefaultsMatchTheServer()
    {
        OpenEngine engine;
        QCOMPARE(engineDevices(GetAudioRenderDeviceCount, GetAudioRenderDeviceInfo), pactlDevices("sinks"));
        const QList<QPair<QString, QString>> inputs = pactlDevices("sources");
        QCOMPARE(engineDevices(GetAudioCaptureDeviceCount, GetAudioCaptureDeviceInfo), inputs);
        QCOMPARE(inputs.size(), 1); // the monitors are no microphones
        QCOMPARE(GetAudioCaptureDefaultDevice(), QString::fromUtf8(pulsetest::pactl({ "get-default-source" })));
        QCOMPARE(GetAudioCaptureDeviceStatus(), 0);
        QVERIFY(!GetAudioRenderDeviceInfo(-1));
        QVERIFY(!GetAudioCaptureDeviceInfo(inputs.size()));
    }

    // The program looks at its microphone before it opens the engine.
    void devicesAnswerBeforeTheEngineOpens()
    {
        QCOMPARE(GetAudioCaptureDeviceCount(), 1);
        QCOMPARE(GetAudioCaptureDeviceStatus(), 0);
        QCOMPARE(RequestPermissionMicrophone(), 2);
        QCOMPARE(CheckVirtualAudioDriver(), 0);
    }

    void defaultMonitorSourceIsNoMicrophone()
    {
        OpenEngine engine;
        const QString previous = QString::fromUtf8(pulsetest::pactl({ "get-default-source" }));
        pulsetest::pactl({ "set-default-source", "rec_sink.monitor" });
        const QString chosen = GetAudioCaptureDefaultDevice();
        pulsetest::pactl({ "set-default-source", previous });
        QCOMPARE(chosen, QStringLiteral("fake_mic"));
    }

    void soundServerGrantsTheMicrophoneAndCarriesSystemSound()
    {
        OpenEngine engine;
        QCOMPARE(RequestPermissionMicrophone(), 2);
        QCOMPARE(RequestPermissionScreenCapture(), 2);
        QCOMPARE(RequestPermissionMouseEvent(), 2);
        QCOMPARE(CheckVirtualAudioDriver(), 0);
        SetVirtualAudioDriverName(QStringLiteral("rec_sink monitor"));
        QCOMPARE(GetVirtualAudioDriverName(), QStringLiteral("rec_sink monitor"));
    }

    // A source that cannot be opened is refused there, not reported as lost as well.
    void aSourceThatCannotBeOpenedIsNotLost()
    {
        using screencast::audio::PulseCapture;
        std::atomic<int> losses { 0 };
        const std::unique_ptr<PulseCapture> capture = PulseCapture::open(
            QStringLiteral("tst_no_such_source"), [](double, const int16_t*, int) {},
            [&losses](PulseCapture::Loss) { ++losses; });
        QVERIFY(!capture);
        QCOMPARE(losses.load(), 0);
    }

    void addingAndRemovingDevicesReachesTheNotices()
    {
        CountingNotifies notifies;
        QCOMPARE(scInitialize(&notifies), 0);

        const QString sink = pulsetest::loadModule("module-null-sink", { "sink_name=tst_extra_sink" });
        QVERIFY(!sink.isEmpty());
        QTRY_COMPARE(notifies.render, 1);
        QVERIFY(GetAudioRenderDeviceCount() == pactlDevices("sinks").size());
        const QString source = pulsetest::loadModule(
            "module-remap-source", { "master=tst_extra_sink.monitor", "source_name=tst_extra_mic" });
        QTRY_COMPARE(notifies.capture, 1);

        pulsetest::unloadModule(source);
        QTRY_COMPARE(notifies.capture, 2);
        pulsetest::unloadModule(sink);
        QTRY_COMPARE(notifies.render, 2);
        // The new sink's monitor source came and went with it without being a microphone.
        QTest::qWait(500);
        QCOMPARE(notifies.capture, 2);
        QCOMPARE(notifies.render, 2);

        scUninitialize();
    }
};

QTEST_MAIN(TestSoundDevices)
#include "tst_sounddevices.moc"
