#include "RecordParameter.h"

#include "DeviceManager.h"
#include "Log.h"
#include "RySettings.h"
#include "SettingsKeys.h"
#include "foundation/Utils.h"

namespace {
const char* const kTag = "RecordParameter";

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

// A stored enumerator of first to last; the default for a value that names none.
template <typename Enum> Enum storedEnum(const char* key, Enum defaultValue, Enum first, Enum last)
{
    return enumFromInt(stored(key, int(defaultValue)).toInt(), first, last).value_or(defaultValue);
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

RecordParameter::RecordParameter()
{
    // The store clamps these numbers to their ranges (and reads a frame rate of 0 as the default).
    m_frameRate = stored(SettingsKeys::kVideoFrameRate, kDefaultFrameRate).toInt();
    m_videoQuality = RP_CodecQuality(stored(SettingsKeys::kVideoQuality, int(RP_Quality_Middle)).toInt());
    m_videoRect = stored(SettingsKeys::kVideoRect, QRect()).toRect();
    m_videoCodec = storedEnum(SettingsKeys::kVideoCodec, RP_H264, RP_H264, RP_GIFCodec);
    const RP_Format defaultFormat = Utils::suportVidoeType(RP_MOV) ? RP_MOV : RP_NoVideoFormat;
    m_videoFormat = storedEnum(SettingsKeys::kVideoFormat, defaultFormat, RP_MP4, RP_NoVideoFormat);
    Log(kTag, 1, "Init Video formate is %d ", int(m_videoFormat));
    m_keepRatio = storedFlag(SettingsKeys::kKeepRatio, false);
    m_ratio = ratioOf(m_videoRect);
    m_retinaMode = stored(SettingsKeys::kRetinaMode, 0).toInt();
    m_audioQuality = RP_CodecQuality(stored(SettingsKeys::kAudioQuality, int(RP_Quality_Middle)).toInt());
    m_audioFormat = storedEnum(SettingsKeys::kAudioFormat, RP_MP3, RP_MP4, RP_NoVideoFormat);
    m_normalColor = storedColor(SettingsKeys::kNormalColor, kDefaultNormalColor);
    m_clickColor = storedColor(SettingsKeys::kClickColor, kDefaultClickColor);
    m_mouseClick = storedEnum(SettingsKeys::kMouseClick, RP_MouseClick_Show, RP_MouseClick_None, RP_MouseClick_Blink);
    m_recordCursor = storedFlag(SettingsKeys::kCursorEnable, true);
    m_indicateCursor = storedFlag(SettingsKeys::kCursorIndicate, true);
    m_cameraPos = storedEnum(SettingsKeys::kCameraPos, RP_Pos_Center, RP_Pos_TopLeft, RP_Pos_BottomRight);
    m_imageFormat = storedEnum(SettingsKeys::kImageFormat, RP_PNG, RP_MP4, RP_NoVideoFormat);
    m_timerEnable = storedFlag(SettingsKeys::kTimerEnable, false);
    m_timerDuration = stored(SettingsKeys::kTimerDuration, QTime()).toTime();
    m_timerStopEvent = storedEnum(SettingsKeys::kTimerStopEvent, RecStop_Nothing, RecStop_Nothing, RecStop_Exit);
    m_timerRepeat = storedFlag(SettingsKeys::kTimerRepeat, false);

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
    store(SettingsKeys::kVideoFrameRate, frameRate);
    store(SettingsKeys::kVideoQuality, int(quality));
    store(SettingsKeys::kVideoCodec, int(codec));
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
    store(SettingsKeys::kAudioQuality, int(quality));
}

void RecordParameter::setMouseRecorder(bool recordCursor)
{
    m_recordCursor = recordCursor;
    store(SettingsKeys::kCursorEnable, recordCursor);
}

void RecordParameter::setMouseShow(bool indicate)
{
    m_indicateCursor = indicate;
    store(SettingsKeys::kCursorIndicate, indicate);
}

void RecordParameter::setMouseClick(RP_MouseClick click)
{
    m_mouseClick = click;
    store(SettingsKeys::kMouseClick, int(click));
}

void RecordParameter::setMouseColor(QColor click, QColor normal)
{
    m_clickColor = click;
    store(SettingsKeys::kClickColor, click);
    m_normalColor = normal;
    store(SettingsKeys::kNormalColor, normal);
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
    store(SettingsKeys::kRetinaMode, mode);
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
    store(SettingsKeys::kVideoFormat, int(format));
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
    store(SettingsKeys::kAudioFormat, int(format));
}

void RecordParameter::setUsedImgFmt(RP_Format format)
{
    m_imageFormat = format;
    store(SettingsKeys::kImageFormat, int(format));
}

void RecordParameter::setTimerEnable(bool enable)
{
    m_timerEnable = enable;
    store(SettingsKeys::kTimerEnable, enable);
}

void RecordParameter::setTimerDuration(QTime duration)
{
    m_timerDuration = duration;
    store(SettingsKeys::kTimerDuration, duration);
}

void RecordParameter::setTimerStopEvent(RecStopEvent event)
{
    m_timerStopEvent = event;
    store(SettingsKeys::kTimerStopEvent, int(event));
}

void RecordParameter::setTimerRepeat(bool repeat)
{
    m_timerRepeat = repeat;
    store(SettingsKeys::kTimerRepeat, repeat);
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

const char* RecordParameter::soundKey(const char* videoKey, const char* audioKey) const
{
    return m_videoContent ? videoKey : audioKey;
}

// The audio mode records no picture; it leaves the video modes' display switch as the user set it.
bool RecordParameter::getVideoEnable() const
{
    return m_videoContent && storedFlag(SettingsKeys::kVideoEnable, false);
}

void RecordParameter::setVideoEnable(bool enable)
{
    if (m_videoContent)
        store(SettingsKeys::kVideoEnable, enable);
}

int RecordParameter::getWindowModle() const
{
    return stored(SettingsKeys::kWindowModle, int(WindowModle_Single)).toInt();
}

void RecordParameter::setWindowModle(int mode)
{
    store(SettingsKeys::kWindowModle, mode);
}

bool RecordParameter::getMicEnable() const
{
    return storedFlag(soundKey(SettingsKeys::kVideoMicEnable, SettingsKeys::kAudioMicEnable), false);
}

void RecordParameter::setMicEnable(bool enable)
{
    store(soundKey(SettingsKeys::kVideoMicEnable, SettingsKeys::kAudioMicEnable), enable);
}

bool RecordParameter::getSysAudioEnable() const
{
    return storedFlag(soundKey(SettingsKeys::kVideoSystemSoundEnable, SettingsKeys::kAudioSystemSoundEnable), false);
}

void RecordParameter::setSysAudioEnable(bool enable)
{
    store(soundKey(SettingsKeys::kVideoSystemSoundEnable, SettingsKeys::kAudioSystemSoundEnable), enable);
}

bool RecordParameter::getCamerastream() const
{
    return storedFlag(SettingsKeys::kCameraEnable, false);
}

void RecordParameter::setCamerastream(bool enable)
{
    store(SettingsKeys::kCameraEnable, enable);
}

bool RecordParameter::getAroundMouseCtrl() const
{
    return storedFlag(SettingsKeys::kAroundMouse, false);
}

void RecordParameter::setAroundMouseCtrl(bool enable)
{
    store(SettingsKeys::kAroundMouse, enable);
}

bool RecordParameter::getMoveRegion() const
{
    return storedFlag(SettingsKeys::kMoveRegion, false);
}

void RecordParameter::setMoveRegion(bool enable)
{
    store(SettingsKeys::kMoveRegion, enable);
}

bool RecordParameter::isBeep() const
{
    return storedFlag(SettingsKeys::kBeep, false);
}

void RecordParameter::setBeep(bool enable)
{
    store(SettingsKeys::kBeep, enable);
}

bool RecordParameter::isExcludeFloatBar() const
{
    return storedFlag(SettingsKeys::kExcludeFloatBar, true);
}

void RecordParameter::setExcludeFloatBar(bool enable)
{
    store(SettingsKeys::kExcludeFloatBar, enable);
}

bool RecordParameter::isAutoSave() const
{
    return storedFlag(SettingsKeys::kAutoSave, false);
}

void RecordParameter::setAutoSave(bool enable)
{
    store(SettingsKeys::kAutoSave, enable);
}

bool RecordParameter::isCountDown() const
{
    return storedFlag(SettingsKeys::kCountDown, true);
}

void RecordParameter::setCountDown(bool enable)
{
    store(SettingsKeys::kCountDown, enable);
}

bool RecordParameter::isShowBoundary() const
{
    return storedFlag(SettingsKeys::kShowBoundary, true);
}

void RecordParameter::setShowBoundary(bool enable)
{
    store(SettingsKeys::kShowBoundary, enable);
}

bool RecordParameter::isHideFloat() const
{
    return storedFlag(SettingsKeys::kHideFloat, false);
}

void RecordParameter::setHideFloat(bool enable)
{
    store(SettingsKeys::kHideFloat, enable);
}

bool RecordParameter::isHideDesktop() const
{
    return storedFlag(SettingsKeys::kHideDesktop, false);
}

void RecordParameter::setHideDesktop(bool enable)
{
    store(SettingsKeys::kHideDesktop, enable);
}

bool RecordParameter::isHideTaskbar() const
{
    return storedFlag(SettingsKeys::kHideTaskbar, false);
}

void RecordParameter::setHideTaskbar(bool enable)
{
    store(SettingsKeys::kHideTaskbar, enable);
}

bool RecordParameter::isHideMainWhenScreenshot() const
{
    return storedFlag(SettingsKeys::kHideMainWhenScreenshot, true);
}

void RecordParameter::setHideMainWhenScreenshot(bool enable)
{
    store(SettingsKeys::kHideMainWhenScreenshot, enable);
}

bool RecordParameter::isMini() const
{
    return storedFlag(SettingsKeys::kMini, false);
}

void RecordParameter::setMini(bool enable)
{
    store(SettingsKeys::kMini, enable);
}

bool RecordParameter::isCloseWhenClose() const
{
    return storedFlag(SettingsKeys::kCloseWhenClose, false);
}

void RecordParameter::setCloseWhenClose(bool enable)
{
    store(SettingsKeys::kCloseWhenClose, enable);
}

bool RecordParameter::isFollowTheme() const
{
    return storedFlag(SettingsKeys::kFollowSystemTheme, false);
}

void RecordParameter::setFollowTheme(bool enable)
{
    store(SettingsKeys::kFollowSystemTheme, enable);
}

int RecordParameter::getSpeakerDelay() const
{
    return stored(SettingsKeys::kSpeakerDelay, 0).toInt();
}

int RecordParameter::getSpeakerDelayWithBase() const
{
    return getSpeakerDelay() - kSpeakerDelayBaseMs;
}

void RecordParameter::setSpeakerDelay(int delayMs)
{
    store(SettingsKeys::kSpeakerDelay, delayMs);
}
