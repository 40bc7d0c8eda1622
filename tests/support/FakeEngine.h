#pragma once

#include "engine/ScreenCast.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <vector>

// One call into the engine: a free function ("scVideoRecord") or an object's
// operation ("CScreenRecoderObject::start"). Callback pointers are not in args:
// they are kept in FakeEngine::callbacks(). Widgets pass as QObject*.
struct EngineCall {
    QString name;
    QVariantList args;
};

// The engine that unit tests link instead of the real one. It logs every call,
// answers with what the test scripted, hands out fake objects and keeps the
// callbacks the program gave it so a test can fire them, also from another thread.
//
// Unscripted answers: factories succeed; numbers are 0, bools false, texts and
// records empty; lists (displays, devices, windows) are empty; GetAVFormatCodecs is null.
// Picture-writing operations (stillPicture, save, capturePhoto) write a small PNG to
// their path when their answer is 0, so callers that check for the file find it.
// All members are thread-safe.
class FakeEngine {
public:
    struct Callbacks {
        CDeviceNotifies* deviceNotifies = nullptr;
        CRecoderCallback* recoder = nullptr;
        CScreenCropCallback* crop = nullptr;
        CImageCaptureCallback* imageCapture = nullptr;
        CScreenCanvasCallback* canvas = nullptr;
        CCameraCallback* camera = nullptr;
        CAVPlayerCallback* player = nullptr;
        CAVPlayerExportCallback* playerExport = nullptr;
        CAudioConvertCallback* audioConvert = nullptr;
    };

    static FakeEngine& instance();

    // Forgets calls, answers, lists and callbacks. Objects still alive stay counted.
    void reset();

    // The call log.
    void record(const QString& name, const QVariantList& args = {});
    QList<EngineCall> calls() const;
    QList<EngineCall> calls(const QString& name) const;
    QStringList callNames() const;
    int callCount(const QString& name) const;
    void clearCalls();

    // Answers of functions and operations, by name: setResult("GetFileSize", qint64(5)).
    void setResult(const QString& name, const QVariant& value);
    // An answer for one first argument, taking precedence: setResultFor("IsWindowVisible", 7, true).
    void setResultFor(const QString& name, const QVariant& firstArgument, const QVariant& value);
    template <class T> T result(const QString& name, const QVariantList& args, const T& fallback = T()) const
    {
        const QVariant answer = lookup(name, args);
        return answer.isValid() ? answer.value<T>() : fallback;
    }

    // Factories ("scVideoRecord", "OpenCamera", ...) and canvas() return null while failing.
    void setFactoryFails(const QString& name, bool fails = true);
    bool factoryFails(const QString& name) const;

    void setDisplays(const QList<DisplayInfo>& displays);
    QList<DisplayInfo> displays() const;
    void setAudioCaptureDevices(const QList<DeviceInfo>& devices);
    QList<DeviceInfo> audioCaptureDevices() const;
    void setAudioRenderDevices(const QList<DeviceInfo>& devices);
    QList<DeviceInfo> audioRenderDevices() const;
    void setCameraDevices(const QList<DeviceInfo>& devices);
    QList<DeviceInfo> cameraDevices() const;
    // Windows that scFindWindow lists, for every kind or for one kind.
    void setWindows(const QList<WindowItem>& windows);
    void setWindows(int kind, const QList<WindowItem>& windows);
    QList<WindowItem> windows(int kind) const;

    // Lists of GetAVFormatCodecs for one output type; without a call, the type answers null.
    void setCodecs(int fileType, const QVector<int>& videoCodecs, const QVector<int>& audioCodecs);
    const int* codecs(int fileType) const;

    // The display UseDisplay chose; index 0 until then.
    int selectedDisplay() const;
    void setSelectedDisplay(int index);

    Callbacks callbacks() const;
    void updateCallbacks(const std::function<void(Callbacks&)>& update);

    // Fake engine objects by class name ("CScreenRecoderObject").
    void objectCreated(const QString& className);
    void objectReleased(const QString& className);
    int liveObjects(const QString& className) const;

    // Runs fire on a thread of its own and waits for it, the way the engine calls back.
    static void fireFromThread(const std::function<void()>& fire);

private:
    FakeEngine() = default;
    QVariant lookup(const QString& name, const QVariantList& args) const;

    mutable QMutex m_mutex;
    QList<EngineCall> m_calls;
    QMap<QString, QVariant> m_results;
    QMap<QString, QMap<QString, QVariant>> m_resultsByArgument;
    QStringList m_failingFactories;
    QList<DisplayInfo> m_displays;
    QList<DeviceInfo> m_audioCaptureDevices;
    QList<DeviceInfo> m_audioRenderDevices;
    QList<DeviceInfo> m_cameraDevices;
    QList<WindowItem> m_windows;
    QMap<int, QList<WindowItem>> m_windowsByKind;
    QMap<int, std::vector<int>> m_codecs;
    int m_selectedDisplay = 0;
    Callbacks m_callbacks;
    QMap<QString, int> m_liveObjects;
};
