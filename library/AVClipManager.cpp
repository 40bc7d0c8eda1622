/*
 * Drives one preview through the engine: a video or an audio player, the video export and the
 * audio conversion. All engine objects sit in an AVManager together with the callbacks they were
 * given, and those callbacks turn engine news into SignalsTransfer signals. Trimming, pausing and
 * resuming go to whichever player is held. Export needs the video player, while AudioExport gives
 * up the audio player for a converter. After exportCancel the AVManager is gone for good, which is
 * why the methods test the pointer first.
 */
#include "library/AVClipManager.h"

#include "engine/ScreenCast.h"
#include "foundation/SignalsTransfer.h"
#include "recorder/RecordParameter.h"

#include <QFileInfo>

namespace {

// The engine's callbacks come on its threads: they only hand the news to the hub.
class AVPlayerExportCallback final : public CAVPlayerExportCallback {
public:
    void OnExportCompleted(bool succeeded) override { emit SignalsTransfer::instance()->OnExportCompleted(succeeded); }
};

class AVPlayerStatusCallback final : public CAVPlayerCallback {
public:
    void OnStatueChanged(AVPlayerItemStatus status) override
    {
        // The hub's signal gets the status as a plain int, so its receivers compare numbers.
        emit SignalsTransfer::instance()->OnStatueChanged(int(status));
    }
    void OnTrimCancel() override { emit SignalsTransfer::instance()->OnTrimCancel(); }
    void OnTrimOK(double begin, double end) override { emit SignalsTransfer::instance()->OnTrimOK(begin, end); }
};

class AudioConvertCallback final : public CAudioConvertCallback {
public:
    // A conversion ends with the same signal as a video export; code 0 counts as success.
    void OnComplete(int code) override { emit SignalsTransfer::instance()->OnExportCompleted(code == 0); }
};

} // namespace

// The engine objects of one preview and the callbacks they report through.
class AVManager {
public:
    // Released before the callbacks they report through go.
    ~AVManager()
    {
        videoPlayer.reset();
        audioPlayer.reset();
        converter.reset();
    }

    // The callbacks are declared before the engine pointers. Members are destroyed in reverse
    // order, so this order too keeps the callbacks alive longer than the pointers.
    AVPlayerExportCallback exportCallback;
    AVPlayerStatusCallback playerCallback;
    AudioConvertCallback convertCallback;
    CBasePtr<CAVPlayerObject> videoPlayer;
    CBasePtr<CAudioPlayerObject> audioPlayer;
    CBasePtr<CAudioConvertObject> converter;
};

AVClipManager::AVClipManager()
    : m_manager(new AVManager)
{
}

AVClipManager::~AVClipManager()
{
    // The pointer is null after exportCancel, and deleting null does nothing.
    delete m_manager;
}

void AVClipManager::createVideoPlayer(QString path, QWidget* host)
{
    if (!m_manager)
        return;
    // The old player is let go before the new one is requested; the assignment alone would create
    // the new one while the old was still held.
    m_manager->videoPlayer.reset();
    m_manager->videoPlayer = CreateAVPlayer(&m_manager->playerCallback, path, host);
    // The audio player goes even if no video player was created, and then neither is held.
    m_manager->audioPlayer.reset();
}

void AVClipManager::createAudioPlayer(QWidget* host)
{
    if (!m_manager)
        return;
    m_manager->videoPlayer.reset();
    m_manager->audioPlayer.reset();
    m_manager->audioPlayer = CreateAudioPlayer(&m_manager->playerCallback, host);
}

// Each create call drops the other player, so at most one is held and the order of the tests does
// not change the result. The engine answers 0 for success; without a player the result is false.
// The two trim setters below work the same way.
bool AVClipManager::beginTrimming()
{
    if (!m_manager)
        return false;
    if (m_manager->videoPlayer)
        return m_manager->videoPlayer->beginTrimming() == 0;
    return m_manager->audioPlayer && m_manager->audioPlayer->beginTrimming() == 0;
}

bool AVClipManager::setTrimmBegin(double seconds)
{
    if (!m_manager)
        return false;
    if (m_manager->videoPlayer)
        return m_manager->videoPlayer->setTrimBegin(seconds) == 0;
    return m_manager->audioPlayer && m_manager->audioPlayer->setTrimBegin(seconds) == 0;
}

bool AVClipManager::setTrimmEnd(double seconds)
{
    if (!m_manager)
        return false;
    if (m_manager->videoPlayer)
        return m_manager->videoPlayer->setTrimEnd(seconds) == 0;
    return m_manager->audioPlayer && m_manager->audioPlayer->setTrimEnd(seconds) == 0;
}

void AVClipManager::pause()
{
    // The flag records the last request, even when no player is there to follow it. It starts as
    // true, so a new preview counts as paused until resume() is called.
    m_paused = true;
    if (!m_manager)
        return;
    if (m_manager->videoPlayer)
        m_manager->videoPlayer->pause();
    else if (m_manager->audioPlayer)
        m_manager->audioPlayer->pause();
}

void AVClipManager::resume()
{
    m_paused = false;
    if (!m_manager)
        return;
    if (m_manager->videoPlayer)
        m_manager->videoPlayer->resume();
    else if (m_manager->audioPlayer)
        m_manager->audioPlayer->resume();
}

// Only the part after the last dot counts, so "a.b.gif" gives OutputVideo_GIF. An unlisted suffix,
// or none, gives OutputVideo_MP4.
int AVClipManager::exportFileType(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("mov"))
        return OutputVideo_MOV;
    if (suffix == QLatin1String("m4v"))
        return OutputVideo_M4V;
    if (suffix == QLatin1String("gif"))
        return OutputVideo_GIF;
    return OutputVideo_MP4;
}

// False means that the export did not start. True only means that it did: the outcome comes later
// through exportCallback as the hub's OnExportCompleted signal.
bool AVClipManager::exportToFile(QString path)
{
    if (!m_manager || !m_manager->videoPlayer)
        return false;
    return m_manager->videoPlayer->exportToFile(path, exportFileType(path), &m_manager->exportCallback) == 0;
}

// Without a video player the answer is 0.0, the same as for an export that has made no progress.
double AVClipManager::getExportProgress() const
{
    return m_manager && m_manager->videoPlayer ? m_manager->videoPlayer->exportProgress() : 0.0;
}

qint64 AVClipManager::getExportFileSize() const
{
    return m_manager && m_manager->videoPlayer ? m_manager->videoPlayer->exportFileSize() : 0;
}

void AVClipManager::exportCancel()
{
    if (!m_manager)
        return;
    // The export is cancelled while its player still exists; deleting the manager then releases
    // the player, and the callbacks last.
    if (m_manager->videoPlayer)
        m_manager->videoPlayer->cancelExport();
    delete m_manager;
    // Nothing creates the manager again, so even the create methods do nothing from here on.
    // Another preview needs a new AVClipManager.
    m_manager = nullptr;
}

// Does not go through the manager, so it still works after exportCancel.
void AVClipManager::deleteTempFile()
{
    DeleteAudioRecordTempFiles();
}

void AVClipManager::setControlsStyle(contralsStyle style)
{
    if (m_manager && m_manager->videoPlayer)
        m_manager->videoPlayer->setControlsStyle(style);
}

void AVClipManager::Seek(double seconds)
{
    if (m_manager && m_manager->audioPlayer)
        m_manager->audioPlayer->seek(seconds);
}

// Channel 1 is set here and channel 0 in SetRanderVolume. Both reach only the audio player; with a
// video preview they do nothing.
void AVClipManager::SetMicVolume(float volume)
{
    if (m_manager && m_manager->audioPlayer)
        m_manager->audioPlayer->setVolume(1, volume);
}

void AVClipManager::SetRanderVolume(float volume)
{
    if (m_manager && m_manager->audioPlayer)
        m_manager->audioPlayer->setVolume(0, volume);
}

// Keeps the extension and the engine's file type together so that they cannot disagree. A format
// not listed here gives MP3.
AVClipManager::AudioTarget AVClipManager::audioTarget(int format)
{
    switch (format) {
    case RP_M4A:
        return { QStringLiteral("m4a"), OutputAudio_M4A };
    case RP_CAF:
        return { QStringLiteral("caf"), OutputAudio_CAF };
    case RP_OGG:
        return { QStringLiteral("ogg"), OutputAudio_OGG };
    case RP_OPUS:
        return { QStringLiteral("opus"), OutputAudio_OPUS };
    case RP_FLAC:
        return { QStringLiteral("flac"), OutputAudio_FLAC };
    case RP_WMA:
        return { QStringLiteral("wma"), OutputAudio_WMA };
    case RP_WAV:
        return { QStringLiteral("wav"), OutputAudio_WAV };
    default:
        return { QStringLiteral("mp3"), OutputAudio_MP3 };
    }
}

QString AVClipManager::AudioExport(QString path)
{
    const RecordParameter* parameters = RecordParameter::instance();
    const AudioTarget target = audioTarget(parameters->usedAudioFmt());
    // The extension has no dot of its own, so the caller's path has to end with one: for RP_M4A
    // "rec." becomes "rec.m4a".
    path += target.extension;
    if (!m_manager || !m_manager->audioPlayer)
        return {};
    // The player is released before the conversion starts and is not restored if that fails.
    // Trimming, seeking and volume then have no effect until createAudioPlayer is called again.
    m_manager->audioPlayer.reset();
    m_manager->converter
        = scAudioConvert(&m_manager->convertCallback, path, target.fileType, parameters->getAudioQuality());
    return m_manager->converter ? path : QString();
}

// The converter is kept after it finishes, so its progress can still be read until another
// conversion replaces it or exportCancel releases it.
double AVClipManager::getAudioConvertProgress() const
{
    return m_manager && m_manager->converter ? m_manager->converter->progress() : 0.0;
}
