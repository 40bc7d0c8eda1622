#include "RecordParameter.h"

#include "DeviceManager.h"
#include "Log.h"
#include "RySettings.h"
#include "foundation/Utils.h"

namespace {
const char* const kTag = "RecordParameter";

// What a format key holds when MOV cannot be written: no known format, recorded as MP4.
const int kNoVideoFormat = 17;
const int kDefaultFrameRate = 30;
const char* const kDefaultNormalColor = "#d9252b";
const char* const kDefaultClickColor = "#ffb517";
// The engine shifts system sound by this much on its own.
const int kSpeakerDelayBaseMs = 85;

QVariant stored(const char* key, const QVariant& defaultValue)
{
    return RySettings::applicationParam(QString::fromLatin1(key), defaultValue);
}

void store(const char* key, const QVariant& value)
{
    RySettings::setApplicationParam(QString::fromLatin1(key), value);
}

bool storedFlag(const char* key, bool defaultValue)
{
    return stored(key, defaultValue).toBool();
}

// Colours are kept as colour values and read back through their name.
QColor storedColor(const char* key, const char* defaultName)
{
    return QColor(stored(key, QString::fromLatin1(defaultName)).toString());
}

// Width over height; 0 for a rectangle without height, which has no ratio to keep.
double ratioOf(const QRect& rect)
{
    if (rect.height() <= 0)
        return 0.0;
    return double(rect.width()) / double(rect.height());
}
} // namespace

RecordParameter* RecordParameter::s_instance = nullptr;

RecordParameter* RecordParameter::instance()
{
    if (!s_instance)
        s_instance = new RecordParameter();
    return s_instance;
}

void RecordParameter::release()
{
    delete s_instance;
    s_instance = nullptr;
}

RecordParameter::RecordParameter()
{
    m_frameRate = stored("VideoFrameRate", kDefaultFrameRate).toInt();
    if (m_frameRate == 0)
        m_frameRate = kDefaultFrameRate;
    // Compared as unsigned, so negative values are out of range too.
    const int quality = stored("VideoQuality", int(RP_Quality_Middle)).toInt();
    m_videoQuality = uint(quality) > uint(RP_Quality_Lossless) ? RP_Quality_Middle : RP_CodecQuality(quality);
    m_videoRect = stored("VideoLast/VideoRect", QRect()).toRect();
    m_videoCodec = RP_CodecType(stored("VideoCodec", int(RP_H264)).toInt());
    const int defaultFormat = Utils::suportVidoeType(RP_MOV) ? int(RP_MOV) : kNoVideoFormat;
    m_videoFormat = RP_Format(stored("VideoFormat", defaultFormat).toInt());
    Log(kTag, 1, "Init Video formate is %d ", int(m_videoFormat));
    m_keepRatio = storedFlag("Application/isRatio", false);
    m_ratio = ratioOf(m_videoRect);
    m_retinaMode = stored("RetinaMode", 0).toInt();
    m_audioQuality = RP_CodecQuality(stored("AudioQuality", int(RP_Quality_Middle)).toInt());
    m_audioFormat = RP_Format(stored("AudioFormat", int(RP_MP3)).toInt());
    m_normalColor = storedColor("MouseOpt/ColorNormal", kDefaultNormalColor);
    m_clickColor = storedColor("MouseOpt/ColorHighLight", kDefaultClickColor);
    m_mouseClick = RP_MouseClick(stored("MouseOpt/MouseClick", int(RP_MouseClick_Show)).toInt());
    m_recordCursor = storedFlag("MouseOpt/CursorEnable", true);
    m_indicateCursor = storedFlag("MouseOpt/Indicate", true);
    m_cameraPos = RP_DefalutPos(stored("CameraPos", int(RP_Pos_Center)).toInt());
    m_imageFormat = RP_Format(stored("ImageFormat", int(RP_PNG)).toInt());
    m_timerEnable = storedFlag("TimerEnable", false);
    m_timerDuration = stored("TimerDuration", QTime()).toTime();
    m_timerStopEvent = RecStopEvent(stored("TimerStopEvent", int(RecStop_Nothing)).toInt());
    m_timerRepeat = storedFlag("TimerRepeat", false);

    m_displayName = DeviceManager::instance()->getDisplayName(0);
}

void RecordParameter::setVideoRect(QRect rect)
{
    Log(kTag, 1, "rect(%d,%d, %d,%d)", rect.left(), rect.top(), rect.right(), rect.bottom());
    m_videoRect = rect;
}

QRect RecordParameter::getVideoRect()
{
    Log(kTag, 1, "get rect(%d,%d, %d,%d)", m_videoRect.left(), m_videoRect.top(), m_videoRect.right(),
        m_videoRect.bottom());
    return m_videoRect;
}

void RecordParameter::setVideoOpt(int frameRate, RP_CodecType codec, RP_CodecQuality quality)
{
    m_frameRate = frameRate;
    m_videoCodec = codec;
    m_videoQuality = quality;
    store("VideoFrameRate", frameRate);
    store("VideoQuality", int(quality));
    store("VideoCodec", int(codec));
}

void RecordParameter::getVideoOpt(QRect& rect, int& frameRate, RP_CodecType& codec, RP_CodecQuality& quality)
{
    rect = getVideoRect();
    frameRate = m_frameRate;
    codec = m_videoCodec;
    quality = m_videoQuality;
}

void RecordParameter::setKeepRatio(bool keep)
{
    m_keepRatio = keep;
    m_ratio = ratioOf(m_videoRect);
}

void RecordParameter::setAudioOpt(RP_CodecType codec, RP_CodecQuality quality, int delay)
{
    m_audioCodec = codec;
    m_audioQuality = quality;
    m_audioDelay = delay;
}

void RecordParameter::getAudioOpt(RP_CodecType& codec, RP_CodecQuality& quality, int& delay) const
{
    codec = m_audioCodec;
    quality = m_audioQuality;
    delay = m_audioDelay;
}

void RecordParameter::setAudioQuality(RP_CodecQuality quality)
{
    m_audioQuality = quality;
    store("AudioQuality", int(quality));
}

void RecordParameter::setMouseRecorder(bool recordCursor)
{
    m_recordCursor = recordCursor;
    store("MouseOpt/CursorEnable", recordCursor);
}

void RecordParameter::setMouseShow(bool indicate)
{
    m_indicateCursor = indicate;
    store("MouseOpt/Indicate", indicate);
}

void RecordParameter::setMouseClick(RP_MouseClick click)
{
    m_mouseClick = click;
    store("MouseOpt/MouseClick", int(click));
}

void RecordParameter::setMouseColor(QColor click, QColor normal)
{
    m_clickColor = click;
    store("MouseOpt/ColorHighLight", click);
    m_normalColor = normal;
    store("MouseOpt/ColorNormal", normal);
}

void RecordParameter::getMouseOpt(
    bool& cursor, bool& indicate, RP_MouseClick& click, QColor& clickColor, QColor& normal) const
{
    cursor = m_recordCursor;
    indicate = m_indicateCursor;
    click = m_mouseClick;
    clickColor = m_clickColor;
    normal = m_normalColor;
}

void RecordParameter::setRetinaMode(int mode)
{
    m_retinaMode = mode;
    store("RetinaMode", mode);
}

void RecordParameter::setUseDisplayName(QString name)
{
    m_displayName = name;
    Log(kTag, 1, "use display name:%s", qUtf8Printable(name));
}

int RecordParameter::getUseDisplayIndex()
{
    DeviceManager* devices = DeviceManager::instance();
    const int count = devices->getDisplayCount();
    for (int i = 0; i < count; ++i) {
        if (devices->getDisplayName(i) == m_displayName)
            return i;
    }
    return 0;
}

void RecordParameter::setUsedVideoFmt(RP_Format format)
{
    m_videoFormat = format;
    store("VideoFormat", int(format));
    Log(kTag, 1, "set Video formate is %d ", int(format));
}

RP_Format RecordParameter::usedVideoFmt()
{
    Log(kTag, 1, "get Video formate is %d ", int(m_videoFormat));
    return m_videoFormat;
}

void RecordParameter::setUsedAudioFmt(RP_Format format)
{
    m_audioFormat = format;
    store("AudioFormat", int(format));
}

void RecordParameter::setUsedImgFmt(RP_Format format)
{
    m_imageFormat = format;
    store("ImageFormat", int(format));
}

void RecordParameter::setTimerEnable(bool enable)
{
    m_timerEnable = enable;
    store("TimerEnable", enable);
}

void RecordParameter::setTimerDuration(QTime duration)
{
    m_timerDuration = duration;
    store("TimerDuration", duration);
}

void RecordParameter::setTimerStopEvent(RecStopEvent event)
{
    m_timerStopEvent = event;
    store("TimerStopEvent", int(event));
}

void RecordParameter::setTimerRepeat(bool repeat)
{
    m_timerRepeat = repeat;
    store("TimerRepeat", repeat);
}

bool RecordParameter::needStopRecord(qint64 seconds) const
{
    if (!m_timerEnable)
        return false;
    // A null duration counts as 0 seconds, so such a timer stops at once.
    return QTime(0, 0, 0, 0).secsTo(m_timerDuration) <= seconds;
}

QRect RecordParameter::fixVideoRect(int w, int h, QRect rect)
{
    const QRect display = DeviceManager::instance()->getSelectedDisplayRect();
    const int centreX = (rect.left() + rect.right()) / 2;
    const int centreY = (rect.top() + rect.bottom()) / 2;
    QRect fixed(centreX - (w - 1) / 2, centreY - (h - 1) / 2, w, h);
    // Top and left are settled last, so a rectangle larger than the display hangs from its corner.
    if (fixed.bottom() > display.bottom())
        fixed.moveBottom(display.bottom());
    if (fixed.right() > display.right())
        fixed.moveRight(display.right());
    if (fixed.top() < display.top())
        fixed.moveTop(display.top());
    if (fixed.left() < display.left())
        fixed.moveLeft(display.left());
    return fixed;
}

QString RecordParameter::soundKey(const char* name) const
{
    return (m_videoContent ? QStringLiteral("Video/") : QStringLiteral("Audio/")) + QString::fromLatin1(name);
}

bool RecordParameter::getVideoEnable() const
{
    return storedFlag("VideoEnable", false);
}

void RecordParameter::setVideoEnable(bool enable)
{
    store("VideoEnable", enable);
}

int RecordParameter::getWindowModle() const
{
    return stored("WindowModle", int(WindowModle_Single)).toInt();
}

void RecordParameter::setWindowModle(int mode)
{
    store("WindowModle", mode);
}

bool RecordParameter::getMicEnable() const
{
    return RySettings::applicationParam(soundKey("MicEnable"), false).toBool();
}

void RecordParameter::setMicEnable(bool enable)
{
    RySettings::setApplicationParam(soundKey("MicEnable"), enable);
}

bool RecordParameter::getSysAudioEnable() const
{
    return RySettings::applicationParam(soundKey("AudioEnable"), false).toBool();
}

void RecordParameter::setSysAudioEnable(bool enable)
{
    RySettings::setApplicationParam(soundKey("AudioEnable"), enable);
}

bool RecordParameter::getCamerastream() const
{
    return storedFlag("CameraEnable", false);
}

void RecordParameter::setCamerastream(bool enable)
{
    store("CameraEnable", enable);
}

bool RecordParameter::getAroundMouseCtrl() const
{
    return storedFlag("AroundMouseCtrl", false);
}

void RecordParameter::setAroundMouseCtrl(bool enable)
{
    store("AroundMouseCtrl", enable);
}

bool RecordParameter::getMoveRegion() const
{
    return storedFlag("MoveRegion", false);
}

void RecordParameter::setMoveRegion(bool enable)
{
    store("MoveRegion", enable);
}

bool RecordParameter::isBeep() const
{
    return storedFlag("beep", false);
}

void RecordParameter::setBeep(bool enable)
{
    store("beep", enable);
}

bool RecordParameter::isExcludeFloatBar() const
{
    return storedFlag("excludeFloatBar", true);
}

void RecordParameter::setExcludeFloatBar(bool enable)
{
    store("excludeFloatBar", enable);
}

bool RecordParameter::isAutoSave() const
{
    return storedFlag("AutoSave", false);
}

void RecordParameter::setAutoSave(bool enable)
{
    store("AutoSave", enable);
}

bool RecordParameter::isCountDown() const
{
    return storedFlag("CountDown", true);
}

void RecordParameter::setCountDown(bool enable)
{
    store("CountDown", enable);
}

bool RecordParameter::isShowBoundary() const
{
    return storedFlag("ShowBoundary", true);
}

void RecordParameter::setShowBoundary(bool enable)
{
    store("ShowBoundary", enable);
}

bool RecordParameter::isHideFloat() const
{
    return storedFlag("HideFloat", false);
}

void RecordParameter::setHideFloat(bool enable)
{
    store("HideFloat", enable);
}

bool RecordParameter::isHideDesktop() const
{
    return storedFlag("HideDesktop", false);
}

void RecordParameter::setHideDesktop(bool enable)
{
    store("HideDesktop", enable);
}

bool RecordParameter::isHideTaskbar() const
{
    return storedFlag("HideTaskbar", false);
}

void RecordParameter::setHideTaskbar(bool enable)
{
    store("HideTaskbar", enable);
}

bool RecordParameter::isHideMainWhenScreenshot() const
{
    return storedFlag("HideMain", true);
}

void RecordParameter::setHideMainWhenScreenshot(bool enable)
{
    store("HideMain", enable);
}

bool RecordParameter::isMini() const
{
    return storedFlag("mini", false);
}

void RecordParameter::setMini(bool enable)
{
    store("mini", enable);
}

bool RecordParameter::isCloseWhenClose() const
{
    return storedFlag("CloseWhenClos", false);
}

void RecordParameter::setCloseWhenClose(bool enable)
{
    store("CloseWhenClos", enable);
}

bool RecordParameter::isFollowTheme() const
{
    return storedFlag("FollowSystemTheme", false);
}

void RecordParameter::setFollowTheme(bool enable)
{
    store("FollowSystemTheme", enable);
}

int RecordParameter::getSpeakerDelay() const
{
    return stored("SpeakerDelay", 0).toInt();
}

int RecordParameter::getSpeakerDelayWithBase() const
{
    return getSpeakerDelay() - kSpeakerDelayBaseMs;
}

void RecordParameter::setSpeakerDelay(int delayMs)
{
    store("SpeakerDelay", delayMs);
}
