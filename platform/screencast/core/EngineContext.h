#pragma once

#include "core/Displays.h"
#include "core/EngineSettings.h"
#include "core/KeptRange.h"
#include "core/PulseConnection.h"
#include "core/SkippedCalls.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CDeviceNotifies;

namespace screencast {

class DeviceMonitor;
class XConnection;

// Everything the open engine holds, made by scInitialize and emptied by
// scUninitialize: the program's settings for the engine, the selected display,
// the device monitor, the sound server and X connections for queries, the lease
// on the audio recording's files with the part of it the user kept, and the calls skipped so far. Nothing of the
// engine runs before it exists or after it is closed, and a new one starts clean.
//
// Engine threads and recorders that outlive scUninitialize hold it through a
// shared pointer, so they never read freed state; what needs the UI thread or
// keeps threads alive is let go in close() all the same.
class EngineContext {
public:
    // UI thread. False when the engine is open already. The device monitor asks
    // cameraIds for the cameras' unique ids whenever the device folder changes.
    static bool open(CDeviceNotifies* notifies, std::function<QStringList()> cameraIds);
    // UI thread. False when the engine was not open.
    static bool close();
    // The open engine; null when it is not open. Any thread.
    static std::shared_ptr<EngineContext> current();
    // current(), logging that `function` needs the open engine when there is none.
    static std::shared_ptr<EngineContext> require(const char* function);

    explicit EngineContext(CDeviceNotifies* notifies);
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    CDeviceNotifies* notifies() const { return m_notifies; }
    EngineSettings& settings() { return m_settings; }
    SelectedDisplay& display() { return m_display; }
    SkippedCalls& skippedCalls() { return m_skippedCalls; }

    // The engine's X connection for window queries, opened on first use and again
    // after it broke; null without an X server. Holders keep it open while they use it.
    std::shared_ptr<XConnection> x();
    // The sound server's devices now; none without a server.
    std::optional<PulseDevices> soundDevices();

    // The audio recording's files have one writer at a time: false while another holds them.
    bool takeAudioFiles();
    void returnAudioFiles();
    bool audioFilesTaken() const { return m_audioFilesTaken.load(); }
    // The part of the last audio recording the user kept in the audio player; the
    // converter writes only that. None until one is kept, and once the recording is gone.
    std::optional<KeptRange> keptRange();
    void setKeptRange(std::optional<KeptRange> range);
    // A recording's file has one writer at a time: false while another writes path.
    bool takeRecordingPath(const QString& path);
    void returnRecordingPath(const QString& path);

private:
    void startDeviceMonitor(std::function<QStringList()> cameraIds);
    void shutDown();

    CDeviceNotifies* const m_notifies;
    EngineSettings m_settings;
    SelectedDisplay m_display;
    SkippedCalls m_skippedCalls;
    std::unique_ptr<DeviceMonitor> m_monitor; // UI thread only

    // Never held together, and never while calling into the program.
    std::mutex m_xMutex;
    std::shared_ptr<XConnection> m_x;
    std::mutex m_soundMutex;
    std::unique_ptr<PulseConnection> m_soundServer;
    bool m_closed = false; // under m_soundMutex: no new connection once closed

    std::atomic<bool> m_audioFilesTaken { false };
    std::mutex m_keptRangeMutex;
    std::optional<KeptRange> m_keptRange;
    std::mutex m_pathsMutex;
    QSet<QString> m_recordingPaths; // as RecordingPathLease spells them
};

// Holds a recording's file path in the engine while a recorder writes it.
class RecordingPathLease {
public:
    // Null, after a log line, when another recording writes the same file.
    static std::unique_ptr<RecordingPathLease> take(std::shared_ptr<EngineContext> context, const QString& path);
    ~RecordingPathLease();
    RecordingPathLease(const RecordingPathLease&) = delete;
    RecordingPathLease& operator=(const RecordingPathLease&) = delete;

private:
    RecordingPathLease(std::shared_ptr<EngineContext> context, QString key);

    std::shared_ptr<EngineContext> m_context;
    QString m_key;
};

// The settings of the open engine changed by edit; false, after a log line naming
// function, when the engine is not open.
bool EditEngineSettings(const char* function, const std::function<void(EngineSettings::Values&)>& edit);
// The settings of the open engine; the defaults when it is not open.
EngineSettings::Values EngineSettingsNow();
// The sound server's devices now, through the open engine's connection, or a
// connection made for this one question when the engine is not open (the program
// looks at its microphone before it opens the engine); none without a server.
std::optional<PulseDevices> SoundDevicesNow();
// The selected display's rectangle in X screen pixels; empty when the engine is not open.
CRect SelectedDisplayBounds();

} // namespace screencast
