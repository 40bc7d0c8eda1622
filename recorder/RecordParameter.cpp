/*
 * Loads the recording settings into members when the single instance is built and hands changes to
 * the settings store. Setters that go through keep() change the member and the store together,
 * while setVideoRect(), setKeepRatio(), setAudioOpt() and setUseDisplayName() change memory alone.
 * The switches further down hold no member and pass straight through to Settings. The microphone,
 * system sound and video switches also depend on the content mode, so chooseVideoContent() has to
 * be called before they are read or written.
 */
#include "RecordParameter.h"

#include "DeviceManager.h"
#include "Log.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "foundation/Utils.h"

#include <type_traits>

namespace {
const char* const kTag = "RecordParameter";

// The engine shifts system sound by this much on its own.
const int kSpeakerDelayBaseMs = 85;

// Keeps `value` in `member` and stores it under `key`, an enumeration as its number.
template <typename T> void keep(T& member, const char* key, T value)
{
    // The member takes the value first and is not read back from the store, so a value the store
    // refuses still holds in memory until the instance is rebuilt.
    member = value;
    // The choice has to be made at compile time: QColor and QTime have no conversion to int, so
    // with a plain if the template would not compile for them.
    if constexpr (std::is_enum_v<T>)
        Settings::set(key, int(value));
    else
        Settings::set(key, QVariant::fromValue(value));
}

// Width over height; 0 for a rectangle without height, which has no ratio to keep.
double ratioOf(const QRect& rect)
{
    if (rect.height() <= 0)
        return 0.0;
    // The casts come before the division, since whole numbers would turn 1920 x 1080 into 1
    // instead of about 1.78.
    return double(rect.width()) / double(rect.height());
}
} // namespace

// Members not assigned here, such as the audio codec, the audio delay and the webcam index, start
// from the defaults in the class.
RecordParameter::RecordParameter()
{
    using namespace SettingsKeys;
    // The table brings the numbers into their ranges and the choices into their lists.
    m_frameRate = Settings::number(kVideoFrameRate);
    m_videoQuality = RP_CodecQuality(Settings::number(kVideoQuality));
    m_videoRect = Settings::value(kVideoRect).toRect();
    m_videoCodec = RP_CodecType(Settings::number(kVideoCodec));
    // The fallback depends on what the system supports, so it is worked out here and used only
    // when the store holds no format.
    const RP_Format defaultFormat = Utils::suportVidoeType(RP_MOV) ? RP_MOV : RP_NoVideoFormat;
    m_videoFormat = RP_Format(Settings::stored(kVideoFormat).value_or(int(defaultFormat)).toInt());
    Log(kTag, 1, "Init Video formate is %d ", int(m_videoFormat));
    m_keepRatio = Settings::flag(kKeepRatio);
    // Needs the rectangle loaded above. A later setVideoRect() leaves this ratio as it is; only
    // setKeepRatio() takes it again.
    m_ratio = ratioOf(m_videoRect);
    m_retinaMode = Settings::number(kRetinaMode);
    m_audioQuality = RP_CodecQuality(Settings::number(kAudioQuality));
    m_audioFormat = RP_Format(Settings::number(kAudioFormat));
    m_normalColor = Settings::value(kNormalColor).value<QColor>();
    m_clickColor = Settings::value(kClickColor).value<QColor>();
    m_mouseClick = RP_MouseClick(Settings::number(kMouseClick));
    m_recordCursor = Settings::flag(kCursorEnable);
    m_indicateCursor = Settings::flag(kCursorIndicate);
    // The webcam window keeps its place under the same key as a point, which reads as corner 0.
    const QVariant cameraPos = Settings::value(kCameraPos);
    // With nothing stored, or a number that enumFromInt() does not accept, the webcam window opens
    // in the centre.
    m_cameraPos = cameraPos.isValid()
        ? enumFromInt(cameraPos.toInt(), RP_Pos_TopLeft, RP_Pos_BottomRight).value_or(RP_Pos_Center)
        : RP_Pos_Center;
    m_imageFormat = RP_Format(Settings::number(kImageFormat));
    m_timerEnable = Settings::flag(kTimerEnable);
    m_timerDuration = Settings::value(kTimerDuration).toTime();
    m_timerStopEvent = RecStopEvent(Settings::number(kTimerStopEvent));
    m_timerRepeat = Settings::flag(kTimerRepeat);

    // The display is remembered by name, not by index, and each new instance begins with the first
    // one.
    m_displayName = DeviceManager::instance()->getDisplayName(0);
}

void RecordParameter::setVideoRect(QRect rect)
{
    // QRect's right and bottom are the last pixels inside, so a 100 x 50 rectangle at (0,0) is
    // logged as 0,0, 99,49.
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
    keep(m_frameRate, SettingsKeys::kVideoFrameRate, frameRate);
    keep(m_videoCodec, SettingsKeys::kVideoCodec, codec);
    keep(m_videoQuality, SettingsKeys::kVideoQuality, quality);
}

void RecordParameter::getVideoOpt(QRect& rect, int& frameRate, RP_CodecType& codec, RP_CodecQuality& quality)
{
    rect = getVideoRect();
    frameRate = m_frameRate;
    codec = m_videoCodec;
    quality = m_videoQuality;
}

// The ratio is taken even when keep is false. The switch itself is not stored, so the next load
// returns to the stored one.
void RecordParameter::setKeepRatio(bool keep)
{
    m_keepRatio = keep;
    m_ratio = ratioOf(m_videoRect);
}

// Unlike setAudioQuality(), this leaves the store alone: the quality given here lasts only as long
// as the instance.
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
    keep(m_audioQuality, SettingsKeys::kAudioQuality, quality);
}

void RecordParameter::setMouseRecorder(bool recordCursor)
{
    keep(m_recordCursor, SettingsKeys::kCursorEnable, recordCursor);
}

void RecordParameter::setMouseShow(bool indicate)
{
    keep(m_indicateCursor, SettingsKeys::kCursorIndicate, indicate);
}

void RecordParameter::setMouseClick(RP_MouseClick click)
{
    keep(m_mouseClick, SettingsKeys::kMouseClick, click);
}

// Both parameters are colours, so swapped arguments compile without a word; the click colour comes
// first, as in getMouseOpt().
void RecordParameter::setMouseColor(QColor click, QColor normal)
{
    keep(m_clickColor, SettingsKeys::kClickColor, click);
    keep(m_normalColor, SettingsKeys::kNormalColor, normal);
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
    keep(m_retinaMode, SettingsKeys::kRetinaMode, mode);
}

// The name is not checked against the connected displays; an unknown one shows only as index 0
// from getUseDisplayIndex().
void RecordParameter::setUseDisplayName(QString name)
{
    m_displayName = name;
    Log(kTag, 1, "use display name:%s", qUtf8Printable(name));
}

// Searches by name at every call, so the answer follows the display when its index changes.
int RecordParameter::getUseDisplayIndex()
{
    DeviceManager* devices = DeviceManager::instance();
    const int count = devices->getDisplayCount();
    for (int i = 0; i < count; ++i) {
        if (devices->getDisplayName(i) == m_displayName)
            return i;
    }
    // Also reached when there are no displays, so 0 does not prove that a display exists.
    return 0;
}

void RecordParameter::setUsedVideoFmt(RP_Format format)
{
    keep(m_videoFormat, SettingsKeys::kVideoFormat, format);
    Log(kTag, 1, "set Video formate is %d ", int(format));
}

RP_Format RecordParameter::usedVideoFmt()
{
    Log(kTag, 1, "get Video formate is %d ", int(m_videoFormat));
    return m_videoFormat;
}

void RecordParameter::setUsedAudioFmt(RP_Format format)
{
    keep(m_audioFormat, SettingsKeys::kAudioFormat, format);
}

void RecordParameter::setUsedImgFmt(RP_Format format)
{
    keep(m_imageFormat, SettingsKeys::kImageFormat, format);
}

// After a timed recording without repeat the session calls this with false. As that is stored, the
// timer stays off after a restart too.
void RecordParameter::setTimerEnable(bool enable)
{
    keep(m_timerEnable, SettingsKeys::kTimerEnable, enable);
}

// The time is a length counted from midnight, not a time of day, so it stays below 24 hours.
void RecordParameter::setTimerDuration(QTime duration)
{
    keep(m_timerDuration, SettingsKeys::kTimerDuration, duration);
}

void RecordParameter::setTimerStopEvent(RecStopEvent event)
{
    keep(m_timerStopEvent, SettingsKeys::kTimerStopEvent, event);
}

void RecordParameter::setTimerRepeat(bool repeat)
{
    keep(m_timerRepeat, SettingsKeys::kTimerRepeat, repeat);
}

// The limit itself counts as reached: with a duration of 00:01:30 the result is false at 89
// seconds and true at 90.
bool RecordParameter::needStopRecord(qint64 seconds) const
{
    if (!m_timerEnable)
        return false;
    // A null duration counts as 0 seconds, so such a timer stops at once.
    return QTime(0, 0, 0, 0).secsTo(m_timerDuration) <= seconds;
}

// The rectangle passed in must use the same coordinates as the selected display's rectangle. The
// result is w x h in every case, since the steps below move it and never resize it.
QRect RecordParameter::fixVideoRect(int w, int h, QRect rect)
{
    const QRect display = DeviceManager::instance()->getSelectedDisplayRect();
    const int centreX = (rect.left() + rect.right()) / 2;
    const int centreY = (rect.top() + rect.bottom()) / 2;
    // The centre is taken between first and last pixels, hence w - 1 and h - 1. A rectangle from x
    // 100 to 199 has its centre at 149, and a width of 50 then spans 125 to 174.
    QRect fixed(centreX - (w - 1) / 2, centreY - (h - 1) / 2, w, h);
    // Top and left are settled last, so a rectangle larger than the display hangs from its corner.
    if (fixed.bottom() > display.bottom())
        fixed.moveBottom(display.bottom());
    // On a display spanning 0 to 1919, a rectangle from 1801 to 2000 moves to 1720 to 1919.
    if (fixed.right() > display.right())
        fixed.moveRight(display.right());
    // A height of 1200 on a display spanning 0 to 1079 may stand at -120 after the bottom was
    // settled; this brings it to 0, and it reaches down to 1199.
    if (fixed.top() < display.top())
        fixed.moveTop(display.top());
    if (fixed.left() < display.left())
        fixed.moveLeft(display.left());
    return fixed;
}

// The mode at the moment of the call decides. If it changes between a read and a write, the two
// touch different switches.
const char* RecordParameter::soundKey(const char* videoKey, const char* audioKey) const
{
    return m_videoContent ? videoKey : audioKey;
}

// The audio mode records no picture; it leaves the video modes' display switch as the user set it.
bool RecordParameter::getVideoEnable() const
{
    // False does not mean that no picture is recorded: the session also counts a window recording
    // as one.
    return m_videoContent && Settings::flag(SettingsKeys::kVideoEnable);
}

void RecordParameter::setVideoEnable(bool enable)
{
    // In the audio mode the call is dropped without notice, and getVideoEnable() goes on returning
    // false.
    if (m_videoContent)
        Settings::set(SettingsKeys::kVideoEnable, enable);
}

int RecordParameter::getWindowModle() const
{
    return Settings::number(SettingsKeys::kWindowModle);
}

void RecordParameter::setWindowModle(int mode)
{
    Settings::set(SettingsKeys::kWindowModle, mode);
}

// A microphone switched off for sound-only recordings can therefore stay on for screen recordings.
bool RecordParameter::getMicEnable() const
{
    return Settings::flag(soundKey(SettingsKeys::kVideoMicEnable, SettingsKeys::kAudioMicEnable));
}

void RecordParameter::setMicEnable(bool enable)
{
    Settings::set(soundKey(SettingsKeys::kVideoMicEnable, SettingsKeys::kAudioMicEnable), enable);
}

bool RecordParameter::getSysAudioEnable() const
{
    return Settings::flag(soundKey(SettingsKeys::kVideoSystemSoundEnable, SettingsKeys::kAudioSystemSoundEnable));
}

void RecordParameter::setSysAudioEnable(bool enable)
{
    Settings::set(soundKey(SettingsKeys::kVideoSystemSoundEnable, SettingsKeys::kAudioSystemSoundEnable), enable);
}

// Nothing from here down is cached, so two reads during one operation may differ; a caller that
// needs a steady value reads it once and keeps it.
bool RecordParameter::getCamerastream() const
{
    return Settings::flag(SettingsKeys::kCameraEnable);
}

void RecordParameter::setCamerastream(bool enable)
{
    Settings::set(SettingsKeys::kCameraEnable, enable);
}

bool RecordParameter::getAroundMouseCtrl() const
{
    return Settings::flag(SettingsKeys::kAroundMouse);
}

void RecordParameter::setAroundMouseCtrl(bool enable)
{
    Settings::set(SettingsKeys::kAroundMouse, enable);
}

bool RecordParameter::getMoveRegion() const
{
    return Settings::flag(SettingsKeys::kMoveRegion);
}

void RecordParameter::setMoveRegion(bool enable)
{
    Settings::set(SettingsKeys::kMoveRegion, enable);
}

bool RecordParameter::isBeep() const
{
    return Settings::flag(SettingsKeys::kBeep);
}

void RecordParameter::setBeep(bool enable)
{
    Settings::set(SettingsKeys::kBeep, enable);
}

bool RecordParameter::isExcludeFloatBar() const
{
    return Settings::flag(SettingsKeys::kExcludeFloatBar);
}

void RecordParameter::setExcludeFloatBar(bool enable)
{
    Settings::set(SettingsKeys::kExcludeFloatBar, enable);
}

// The session also saves at once for a gif file, a set length timer or a task, whatever this
// switch says.
bool RecordParameter::isAutoSave() const
{
    return Settings::flag(SettingsKeys::kAutoSave);
}

void RecordParameter::setAutoSave(bool enable)
{
    Settings::set(SettingsKeys::kAutoSave, enable);
}

// The session skips the countdown for a recording started by a task, even when this is on.
bool RecordParameter::isCountDown() const
{
    return Settings::flag(SettingsKeys::kCountDown);
}

void RecordParameter::setCountDown(bool enable)
{
    Settings::set(SettingsKeys::kCountDown, enable);
}

bool RecordParameter::isShowBoundary() const
{
    return Settings::flag(SettingsKeys::kShowBoundary);
}

void RecordParameter::setShowBoundary(bool enable)
{
    Settings::set(SettingsKeys::kShowBoundary, enable);
}

// When on, the session starts the control bar without showing it, and so does not wait for it to
// reach the screen.
bool RecordParameter::isHideFloat() const
{
    return Settings::flag(SettingsKeys::kHideFloat);
}

void RecordParameter::setHideFloat(bool enable)
{
    Settings::set(SettingsKeys::kHideFloat, enable);
}

bool RecordParameter::isHideDesktop() const
{
    return Settings::flag(SettingsKeys::kHideDesktop);
}

void RecordParameter::setHideDesktop(bool enable)
{
    Settings::set(SettingsKeys::kHideDesktop, enable);
}

bool RecordParameter::isHideTaskbar() const
{
    return Settings::flag(SettingsKeys::kHideTaskbar);
}

void RecordParameter::setHideTaskbar(bool enable)
{
    Settings::set(SettingsKeys::kHideTaskbar, enable);
}

bool RecordParameter::isHideMainWhenScreenshot() const
{
    return Settings::flag(SettingsKeys::kHideMainWhenScreenshot);
}

void RecordParameter::setHideMainWhenScreenshot(bool enable)
{
    Settings::set(SettingsKeys::kHideMainWhenScreenshot, enable);
}

bool RecordParameter::isMini() const
{
    return Settings::flag(SettingsKeys::kMini);
}

void RecordParameter::setMini(bool enable)
{
    Settings::set(SettingsKeys::kMini, enable);
}

bool RecordParameter::isCloseWhenClose() const
{
    return Settings::flag(SettingsKeys::kCloseWhenClose);
}

void RecordParameter::setCloseWhenClose(bool enable)
{
    Settings::set(SettingsKeys::kCloseWhenClose, enable);
}

bool RecordParameter::isFollowTheme() const
{
    return Settings::flag(SettingsKeys::kFollowSystemTheme);
}

void RecordParameter::setFollowTheme(bool enable)
{
    Settings::set(SettingsKeys::kFollowSystemTheme, enable);
}

int RecordParameter::getSpeakerDelay() const
{
    return Settings::number(SettingsKeys::kSpeakerDelay);
}

int RecordParameter::getSpeakerDelayWithBase() const
{
    // The result can be negative: a stored delay of 100 gives 15, and 0 gives -85.
    return getSpeakerDelay() - kSpeakerDelayBaseMs;
}

// Takes the delay without the base. Storing a result of getSpeakerDelayWithBase() would take the
// 85 ms off a second time at the next read.
void RecordParameter::setSpeakerDelay(int delayMs)
{
    Settings::set(SettingsKeys::kSpeakerDelay, delayMs);
}
