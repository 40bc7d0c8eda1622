#include "Settings.h"

#include "Log.h"
#include "RySettings.h"
#include "SettingsKeys.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTime>

#include <algorithm>
#include <limits>

namespace Settings {
namespace {
const char* const kTag = "Settings";

// Frame rates offered run from 3 (GIF) to 60, a stored 0 meaning none chosen yet.
const Range kFrameRates { 3, 60, true, false };
// Qualities run up to lossless (6); an unknown one reads as the default.
const Range kQualities { 0, 6, false, true };
// The system-sound delay, in ms.
const Range kSpeakerDelays { -500, 0, false, false };
// Choices from the program's lists of formats (RP_Format, up to "MOV not available").
const Range kFormats { 0, 17, false, true };

Range choices(int first, int last)
{
    return { first, last, false, true };
}

// Marks a default that depends on the machine: the reader supplies it (see Row::defaultValue).
QVariant computed()
{
    return {};
}

// The framework's own choices, folders and files, and the running program.
std::vector<Row> programRows()
{
    using namespace SettingsKeys;
    return {
        { kLanguage, QMetaType::QString, computed(), {} },
        { kSkin, QMetaType::QString, computed(), {} },
        { kAutoUpdate, QMetaType::Bool, true, {} },
        { kUpdateMode, QMetaType::Int, 1, {} },

        { kTempFolder, QMetaType::QString, computed(), {} },
        { kVideoFolder, QMetaType::QString, computed(), {} },
        { kScreenshotsFolder, QMetaType::QString, computed(), {} },
        { kSavedFilesHistory, QMetaType::QVariant, QVariantList(), {} },
        { kFileSuffix, QMetaType::QString, QString(), {} },
        { kOutputVideo, QMetaType::QString, QString(), {} },

        { kPid, QMetaType::LongLong, qlonglong(0), {} },
        { kTopMost, QMetaType::Bool, false, {} },
        { kRestart, QMetaType::Bool, false, {} },
        { kFollowSystemTheme, QMetaType::Bool, false, {} },
        { kScreenCapturePrompt, QMetaType::Bool, true, {} },
        { kHotkeyRemind, QMetaType::Bool, false, {} },
        { kReRecordRemind, QMetaType::Int, 0, {} },
        { kDeleteLocalFile, QMetaType::Bool, true, {} },
        { kRemindClose, QMetaType::Bool, false, {} },
    };
}

// The recording region, the picture and the sound of recordings.
std::vector<Row> recordingRows()
{
    using namespace SettingsKeys;
    return {
        { kVideoRect, QMetaType::QRect, QRect(), {} },
        { kKeepRatio, QMetaType::Bool, false, {} },
        { kMoveRegion, QMetaType::Bool, false, {} },
        { kAroundMouse, QMetaType::Bool, false, {} },

        { kVideoFrameRate, QMetaType::Int, 30, kFrameRates },
        { kVideoQuality, QMetaType::Int, 3, kQualities },
        { kVideoCodec, QMetaType::Int, 1, choices(1, 5) },
        // MOV; where the engine cannot write MOV the recording model makes it "MOV not available".
        { kVideoFormat, QMetaType::Int, 1, kFormats },
        { kRetinaMode, QMetaType::Int, 0, choices(0, 2) },
        { kVideoEnable, QMetaType::Bool, false, {} },
        { kWindowModle, QMetaType::Int, 1, choices(1, 3) },

        { kAudioQuality, QMetaType::Int, 3, kQualities },
        { kAudioFormat, QMetaType::Int, 7, kFormats },
        { kSpeakerDelay, QMetaType::Int, 0, kSpeakerDelays },
        { kVideoMicEnable, QMetaType::Bool, false, {} },
        { kVideoSystemSoundEnable, QMetaType::Bool, false, {} },
        { kAudioMicEnable, QMetaType::Bool, false, {} },
        { kAudioSystemSoundEnable, QMetaType::Bool, false, {} },
        { kAudioDuration, QMetaType::QString, QString(), {} },
    };
}

// The pointer, the webcam, screenshots, the timer, scheduled recordings and the feedback form.
std::vector<Row> toolRows()
{
    using namespace SettingsKeys;
    return {
        { kCursorEnable, QMetaType::Bool, true, {} },
        { kCursorIndicate, QMetaType::Bool, true, {} },
        { kMouseClick, QMetaType::Int, 1, choices(0, 2) },
        { kNormalColor, QMetaType::QColor, QColor(0xd9, 0x25, 0x2b), {} },
        { kClickColor, QMetaType::QColor, QColor(0xff, 0xb5, 0x17), {} },

        { kCameraEnable, QMetaType::Bool, false, {} },
        { kCameraMicEnable, QMetaType::Bool, false, {} },
        // The webcam window's place (a point, centred on the frame window when none is stored); the
        // recording model reads the same key as its corner number.
        { kCameraPos, QMetaType::QVariant, computed(), {} },
        // Without a stored size the overlay takes the camera's own picture size.
        { kCameraSize, QMetaType::QSize, computed(), {} },

        { kImageFormat, QMetaType::Int, 12, kFormats },

        { kTimerEnable, QMetaType::Bool, false, {} },
        { kTimerDuration, QMetaType::QTime, QTime(), {} },
        { kTimerStopEvent, QMetaType::Int, 0, choices(0, 3) },
        { kTimerRepeat, QMetaType::Bool, false, {} },

        { kShowTaskDlg, QMetaType::Bool, true, {} },
        { kAttachmentDir, QMetaType::QString, computed(), {} },
    };
}

// Preferences for what happens around a recording, and watermarks.
std::vector<Row> preferenceRows()
{
    using namespace SettingsKeys;
    return {
        { kBeep, QMetaType::Bool, false, {} },
        { kExcludeFloatBar, QMetaType::Bool, true, {} },
        { kAutoSave, QMetaType::Bool, false, {} },
        { kCountDown, QMetaType::Bool, true, {} },
        { kShowBoundary, QMetaType::Bool, true, {} },
        { kHideFloat, QMetaType::Bool, false, {} },
        { kHideDesktop, QMetaType::Bool, false, {} },
        { kHideTaskbar, QMetaType::Bool, false, {} },
        { kDockOriginals, QMetaType::QString, QString(), {} },
        { kHideMainWhenScreenshot, QMetaType::Bool, true, {} },
        { kMini, QMetaType::Bool, false, {} },
        { kCloseWhenClose, QMetaType::Bool, false, {} },

        { kWatermarkIndex, QMetaType::Int, -1, choices(-1, std::numeric_limits<int>::max()) },
        { kWatermarkLastSelection, QMetaType::QString, computed(), {} },
    };
}

std::vector<Row> makeRows()
{
    std::vector<Row> table;
    for (auto group : { programRows, recordingRows, toolRows, preferenceRows }) {
        const std::vector<Row> part = group();
        table.insert(table.end(), part.begin(), part.end());
    }
    return table;
}

std::optional<QVariant> asFlag(const QVariant& value)
{
    if (value.userType() == QMetaType::Bool)
        return value;
    // The file holds "true" and "false"; numbers count as well.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return QVariant(true);
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return QVariant(false);
    return std::nullopt;
}

std::optional<QVariant> asNumber(const QVariant& value, int type)
{
    bool isNumber = false;
    const qlonglong number = value.toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    if (type == QMetaType::LongLong)
        return QVariant(number);
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return QVariant(int(number));
}

std::optional<QVariant> asColor(const QVariant& value)
{
    const QColor colour
        = value.userType() == QMetaType::QColor ? value.value<QColor>() : QColor(value.toString().trimmed());
    if (!colour.isValid())
        return std::nullopt;
    return QVariant(colour);
}

// `value` as the row's type; nothing when it is of another kind.
std::optional<QVariant> ofRowType(const Row& row, const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    switch (row.type) {
    case QMetaType::QVariant:
        return value;
    case QMetaType::Bool:
        return asFlag(value);
    case QMetaType::Int:
    case QMetaType::LongLong:
        return asNumber(value, row.type);
    case QMetaType::QColor:
        return asColor(value);
    case QMetaType::QString:
        // A list (a comma in a hand-edited line) is no text.
        if (value.userType() == QMetaType::QStringList || value.userType() == QMetaType::QVariantList)
            return std::nullopt;
        break;
    default:
        break;
    }
    QVariant converted = value;
    if (!converted.convert(row.type))
        return std::nullopt;
    return converted;
}

bool inRange(const Range& range, int number)
{
    return (range.zeroIsUnset && number == 0) || (number >= range.min && number <= range.max);
}

// The row of `key`; a key without one is the program's own mistake, told in the log.
const Row* knownRow(const char* key)
{
    const Row* row = rowOf(QLatin1String(key));
    if (!row)
        Log(kTag, 2, "no setting \"%s\"", key);
    return row;
}
} // namespace

const std::vector<Row>& rows()
{
    static const std::vector<Row> table = makeRows();
    return table;
}

const Row* rowOf(const QString& key)
{
    const std::vector<Row>& table = rows();
    const auto found
        = std::find_if(table.begin(), table.end(), [&key](const Row& row) { return key == QLatin1String(row.key); });
    return found == table.end() ? nullptr : &*found;
}

QVariant bounded(const Range& range, const QVariant& stored, const QVariant& defaultValue)
{
    bool isNumber = false;
    const qlonglong number = stored.toLongLong(&isNumber);
    const bool outside = number < range.min || number > range.max;
    if (!isNumber || (range.zeroIsUnset && number == 0) || (range.outsideIsDefault && outside))
        return defaultValue;
    return int(std::clamp<qlonglong>(number, range.min, range.max));
}

std::optional<QVariant> stored(const char* key)
{
    const Row* row = knownRow(key);
    if (!row)
        return std::nullopt;
    // The store brings numbers into their range already; one it cannot use comes back invalid.
    return ofRowType(*row, RySettings::applicationParam(QLatin1String(key)));
}

QVariant value(const char* key)
{
    const Row* row = knownRow(key);
    return row ? stored(key).value_or(row->defaultValue) : QVariant();
}

bool flag(const char* key)
{
    return value(key).toBool();
}

int number(const char* key)
{
    return value(key).toInt();
}

QString text(const char* key)
{
    return value(key).toString();
}

bool set(const char* key, const QVariant& value)
{
    const Row* row = knownRow(key);
    if (!row)
        return false;
    const std::optional<QVariant> typed = ofRowType(*row, value);
    if (!typed) {
        Log(kTag, 2, "refused \"%s\": \"%s\" is no %s", key, qUtf8Printable(value.toString()),
            QMetaType::typeName(row->type));
        return false;
    }
    if (row->range && !inRange(*row->range, typed->toInt())) {
        Log(kTag, 2, "refused \"%s\": %d is outside %d to %d", key, typed->toInt(), row->range->min, row->range->max);
        return false;
    }
    return RySettings::setApplicationParam(QLatin1String(key), *typed);
}

} // namespace Settings
