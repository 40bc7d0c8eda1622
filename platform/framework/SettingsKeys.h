#pragma once

// Every key the program reads from or writes to the settings store (RySettings); their types and
// defaults are in the table of Settings.h. The texts are
// what users' settings files already hold, odd spellings included: never change one. The
// framework uses some of them itself, so the list lives here, where the subsystems may include it
// too.
namespace SettingsKeys {

// The framework's own choices: interface language, skin and updates.
inline constexpr const char* kLanguage = "Framework/Language";
inline constexpr const char* kSkin = "Framework/Skin";
inline constexpr const char* kAutoUpdate = "Framework/AutoUpdate";
inline constexpr const char* kUpdateMode = "Framework/UpdateMode";

// Folders and files: where recordings go, the recordings list and the last temporary file.
inline constexpr const char* kTempFolder = "Path/TempFilePath";
inline constexpr const char* kVideoFolder = "Path/VideoFolder";
inline constexpr const char* kScreenshotsFolder = "Path/ScreenshotsFolder";
inline constexpr const char* kSavedFilesHistory = "Path/SavefilesHistroy";
inline constexpr const char* kFileSuffix = "FileSuffix";
inline constexpr const char* kOutputVideo = "outputVideo";

// The running program: its process, windows, theme and prompts already answered.
inline constexpr const char* kPid = "pid";
inline constexpr const char* kTopMost = "TopMost";
inline constexpr const char* kRestart = "restart";
inline constexpr const char* kFollowSystemTheme = "FollowSystemTheme";
inline constexpr const char* kScreenCapturePrompt = "PermissionScreenCapture";
inline constexpr const char* kHotkeyRemind = "HotkeyRemind";
inline constexpr const char* kReRecordRemind = "EndRecord/ReRecordChk";
// Whether removing recordings from the recordings list also moves their files to the trash.
inline constexpr const char* kDeleteLocalFile = "DeleteLocalFile";
// Whether the quit question is not to be asked again.
inline constexpr const char* kRemindClose = "RemindClose";

// The recording region and how it may move.
inline constexpr const char* kVideoRect = "VideoLast/VideoRect";
inline constexpr const char* kKeepRatio = "Application/isRatio";
inline constexpr const char* kMoveRegion = "MoveRegion";
inline constexpr const char* kAroundMouse = "AroundMouseCtrl";

// The picture of a screen recording and what it records.
inline constexpr const char* kVideoFrameRate = "VideoFrameRate";
inline constexpr const char* kVideoQuality = "VideoQuality";
inline constexpr const char* kVideoCodec = "VideoCodec";
inline constexpr const char* kVideoFormat = "VideoFormat";
inline constexpr const char* kRetinaMode = "RetinaMode";
inline constexpr const char* kVideoEnable = "VideoEnable";
inline constexpr const char* kWindowModle = "WindowModle";

// Sound: format and delay, and the sources chosen for screen (Video/) and sound-only (Audio/) recordings.
inline constexpr const char* kAudioQuality = "AudioQuality";
inline constexpr const char* kAudioFormat = "AudioFormat";
inline constexpr const char* kSpeakerDelay = "SpeakerDelay";
inline constexpr const char* kVideoMicEnable = "Video/MicEnable";
inline constexpr const char* kVideoSystemSoundEnable = "Video/AudioEnable";
inline constexpr const char* kAudioMicEnable = "Audio/MicEnable";
inline constexpr const char* kAudioSystemSoundEnable = "Audio/AudioEnable";
// The trimmed length of the sound recording being saved, "hh:mm:ss", for its recordings-list entry.
inline constexpr const char* kAudioDuration = "audio/duration";

// The pointer in recordings.
inline constexpr const char* kCursorEnable = "MouseOpt/CursorEnable";
inline constexpr const char* kCursorIndicate = "MouseOpt/Indicate";
inline constexpr const char* kMouseClick = "MouseOpt/MouseClick";
inline constexpr const char* kNormalColor = "MouseOpt/ColorNormal";
inline constexpr const char* kClickColor = "MouseOpt/ColorHighLight";

// The webcam: on or off, and its window's place and size. The window stores its place as a point;
// the recording model reads the same key as its default corner number.
inline constexpr const char* kCameraEnable = "CameraEnable";
inline constexpr const char* kCameraMicEnable = "CameraMicEnable";
inline constexpr const char* kCameraPos = "CameraPos";
inline constexpr const char* kCameraSize = "CameraSize";

// Screenshots.
inline constexpr const char* kImageFormat = "ImageFormat";

// The recording timer.
inline constexpr const char* kTimerEnable = "TimerEnable";
inline constexpr const char* kTimerDuration = "TimerDuration";
inline constexpr const char* kTimerStopEvent = "TimerStopEvent";
inline constexpr const char* kTimerRepeat = "TimerRepeat";

// Scheduled recordings: true until the task-schedule window has been opened once.
inline constexpr const char* kShowTaskDlg = "ShowTaskDlg";

// The feedback form: the folder its last attachment came from.
inline constexpr const char* kAttachmentDir = "Recover/attachmentDir";

// Preferences for what happens around a recording.
inline constexpr const char* kBeep = "beep";
inline constexpr const char* kExcludeFloatBar = "excludeFloatBar";
inline constexpr const char* kAutoSave = "AutoSave";
inline constexpr const char* kCountDown = "CountDown";
inline constexpr const char* kShowBoundary = "ShowBoundary";
inline constexpr const char* kHideFloat = "HideFloat";
inline constexpr const char* kHideDesktop = "HideDesktop";
inline constexpr const char* kHideTaskbar = "HideTaskbar";
// The desktop's panel or dock settings as they were before a recording hid the dock, until they
// are put back (a record in JSON; empty when nothing is hidden).
inline constexpr const char* kDockOriginals = "DockOriginals";
inline constexpr const char* kHideMainWhenScreenshot = "HideMain";
inline constexpr const char* kMini = "mini";
inline constexpr const char* kCloseWhenClose = "CloseWhenClos";

// Watermarks: the library position of the watermark burned into recordings, -1 for none, and
// the last picture chosen for a new watermark.
inline constexpr const char* kWatermarkIndex = "WatermarkIndex";
inline constexpr const char* kWatermarkLastSelection = "Watermark/LastSelection";

} // namespace SettingsKeys
