#include "DockAutoHide.h"

#include "Log.h"
#include "Settings.h"
#include "SettingsKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {

const char* const kTag = "DockAutoHide";
// The tools answer within a fraction of a second; the first xfconf-query also starts the settings
// daemon. The bound keeps a hung tool from holding the window for long.
constexpr int kToolTimeoutMs = 5000;

struct ToolAnswer {
    bool succeeded = false;
    QString output;
};

// Runs the program with its arguments, never through a shell, and waits a bounded time.
ToolAnswer runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kToolTimeoutMs)) {
        Log(kTag, 2, "%s %s: %s", qUtf8Printable(program), qUtf8Printable(arguments.join(QLatin1Char(' '))),
            process.error() == QProcess::Timedout ? "no answer in time" : qUtf8Printable(process.errorString()));
        process.kill();
        process.waitForFinished();
        return {};
    }
    return { process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
        QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed() };
}

// Values by key; a key without a value is not set, and the desktop takes its own default.
using DockValues = QMap<QString, std::optional<QString>>;

} // namespace

// One desktop's setting, read and written through its settings program.
class DockSettingTool {
public:
    DockSettingTool(QString name, QString program)
        : m_name(std::move(name))
        , m_program(std::move(program))
    {
    }
    virtual ~DockSettingTool() = default;

    // Stored with the kept values: it picks the tool that puts them back.
    QString name() const { return m_name; }
    // Whether the desktop has the setting at all.
    virtual bool isPresent() const = 0;
    // The current values; nothing when they cannot be read.
    virtual std::optional<DockValues> current() const = 0;
    // The values that hide the panels or the dock, for the keys of current().
    virtual DockValues hidden(const DockValues& current) const = 0;
    // Whether a kept key and value are one this tool writes (the settings file may have been edited).
    virtual bool isOwnValue(const QString& key, const std::optional<QString>& value) const = 0;
    // Writes the value, or resets a key without one.
    virtual bool write(const QString& key, const std::optional<QString>& value) const = 0;

protected:
    ToolAnswer run(const QStringList& arguments) const { return runTool(m_program, arguments); }

private:
    QString m_name;
    QString m_program;
};

namespace {

// Xfce's panels: each one's "autohide-behavior" in the "xfce4-panel" channel (0 never,
// 1 intelligently, 2 always). A panel without the property never hides.
class XfcePanels : public DockSettingTool {
public:
    using DockSettingTool::DockSettingTool;

    bool isPresent() const override { return !panelNumbers().isEmpty(); }

    std::optional<DockValues> current() const override
    {
        const QStringList numbers = panelNumbers();
        if (numbers.isEmpty())
            return std::nullopt;
        DockValues values;
        for (const QString& number : numbers) {
            const QString key = QStringLiteral("/panels/panel-%1/autohide-behavior").arg(number);
            // Reading a property that is not set fails.
            const ToolAnswer answer = run({ QStringLiteral("-c"), channel(), QStringLiteral("-p"), key });
            values.insert(key, answer.succeeded ? std::optional<QString>(answer.output) : std::nullopt);
        }
        return values;
    }

    DockValues hidden(const DockValues& current) const override
    {
        DockValues values;
        for (auto it = current.cbegin(); it != current.cend(); ++it)
            values.insert(it.key(), QStringLiteral("2"));
        return values;
    }

    bool isOwnValue(const QString& key, const std::optional<QString>& value) const override
    {
        static const QRegularExpression keyPattern(QStringLiteral("^/panels/panel-[0-9]+/autohide-behavior$"));
        static const QRegularExpression valuePattern(QStringLiteral("^[0-2]$"));
        return keyPattern.match(key).hasMatch() && (!value || valuePattern.match(*value).hasMatch());
    }

    bool write(const QString& key, const std::optional<QString>& value) const override
    {
        QStringList arguments { QStringLiteral("-c"), channel(), QStringLiteral("-p"), key };
        if (value)
            arguments << QStringLiteral("-n") << QStringLiteral("-t") << QStringLiteral("uint") << QStringLiteral("-s")
                      << *value;
        else
            arguments << QStringLiteral("-r");
        return run(arguments).succeeded;
    }

private:
    static QString channel() { return QStringLiteral("xfce4-panel"); }
    // The panels' numbers, as the "/panels" array lists them below its heading line.
    QStringList panelNumbers() const
    {
        const ToolAnswer answer
            = run({ QStringLiteral("-c"), channel(), QStringLiteral("-p"), QStringLiteral("/panels") });
        QStringList numbers;
        if (!answer.succeeded)
            return numbers;
        for (const QString& line : answer.output.split(QLatin1Char('\n'))) {
            bool isNumber = false;
            line.trimmed().toUInt(&isNumber);
            if (isNumber)
                numbers << line.trimmed();
        }
        return numbers;
    }
};

// The dock extension of GNOME, Ubuntu's dock among them: a dock that is not fixed hides, at once
// when it hides automatically and only under windows when it hides intelligently.
class GnomeDock : public DockSettingTool {
public:
    using DockSettingTool::DockSettingTool;

    bool isPresent() const override
    {
        const ToolAnswer answer = run({ QStringLiteral("list-keys"), schema() });
        const QStringList listed = answer.output.split(QLatin1Char('\n'));
        return answer.succeeded
            && std::all_of(hiddenValues().keyBegin(), hiddenValues().keyEnd(),
                [&listed](const QString& key) { return listed.contains(key); });
    }

    std::optional<DockValues> current() const override
    {
        DockValues values;
        for (auto key = hiddenValues().keyBegin(); key != hiddenValues().keyEnd(); ++key) {
            const ToolAnswer answer = run({ QStringLiteral("get"), schema(), *key });
            if (!answer.succeeded)
                return std::nullopt;
            values.insert(*key, answer.output);
        }
        return values;
    }

    DockValues hidden(const DockValues&) const override { return hiddenValues(); }

    bool isOwnValue(const QString& key, const std::optional<QString>& value) const override
    {
        return hiddenValues().contains(key)
            && (!value || *value == QLatin1String("true") || *value == QLatin1String("false"));
    }

    bool write(const QString& key, const std::optional<QString>& value) const override
    {
        return run(value ? QStringList { QStringLiteral("set"), schema(), key, *value }
                         : QStringList { QStringLiteral("reset"), schema(), key })
            .succeeded;
    }

private:
    static QString schema() { return QStringLiteral("org.gnome.shell.extensions.dash-to-dock"); }
    // Hidden unless the pointer touches the screen's edge; hiding intelligently would show it
    // whenever no window covers it.
    static const DockValues& hiddenValues()
    {
        static const DockValues values { { QStringLiteral("dock-fixed"), QStringLiteral("false") },
            { QStringLiteral("autohide"), QStringLiteral("true") },
            { QStringLiteral("intellihide"), QStringLiteral("false") } };
        return values;
    }
};

// Which desktop has which setting, and the program that changes it.
struct ToolKind {
    QString desktop;
    QString name;
    QString program;
    std::unique_ptr<DockSettingTool> (*make)(const QString& name, const QString& programPath);
};

template <typename Tool> std::unique_ptr<DockSettingTool> makeTool(const QString& name, const QString& programPath)
{
    return std::make_unique<Tool>(name, programPath);
}

const QList<ToolKind>& toolKinds()
{
    static const QList<ToolKind> kinds {
        { QStringLiteral("XFCE"), QStringLiteral("xfce4-panel"), QStringLiteral("xfconf-query"),
            &makeTool<XfcePanels> },
        { QStringLiteral("GNOME"), QStringLiteral("dash-to-dock"), QStringLiteral("gsettings"), &makeTool<GnomeDock> },
    };
    return kinds;
}

// The tool of that kind when its program is installed.
std::unique_ptr<DockSettingTool> toolOf(const ToolKind& kind)
{
    const QString path = QStandardPaths::findExecutable(kind.program);
    return path.isEmpty() ? nullptr : kind.make(kind.name, path);
}

std::unique_ptr<DockSettingTool> toolNamed(const QString& name)
{
    for (const ToolKind& kind : toolKinds()) {
        if (kind.name == name)
            return toolOf(kind);
    }
    return nullptr;
}

// The values kept before hiding, with the name of the tool that hid them.
struct KeptValues {
    QString tool;
    DockValues values;
};

QString encoded(const KeptValues& kept)
{
    QJsonObject values;
    for (auto it = kept.values.cbegin(); it != kept.values.cend(); ++it)
        values.insert(it.key(), it.value() ? QJsonValue(*it.value()) : QJsonValue(QJsonValue::Null));
    const QJsonObject whole { { QStringLiteral("tool"), kept.tool }, { QStringLiteral("values"), values } };
    return QString::fromUtf8(QJsonDocument(whole).toJson(QJsonDocument::Compact));
}

// Nothing when the text is no such record.
std::optional<KeptValues> decoded(const QString& text)
{
    const QJsonObject whole = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonValue tool = whole.value(QStringLiteral("tool"));
    const QJsonValue values = whole.value(QStringLiteral("values"));
    if (!tool.isString() || !values.isObject())
        return std::nullopt;
    KeptValues kept { tool.toString(), {} };
    const QJsonObject object = values.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isString() && !it.value().isNull())
            return std::nullopt;
        kept.values.insert(
            it.key(), it.value().isNull() ? std::nullopt : std::optional<QString>(it.value().toString()));
    }
    return kept;
}

void forgetKeptValues()
{
    if (!Settings::set(SettingsKeys::kDockOriginals, QString()))
        Log(kTag, 2, "the dock's values that were put back cannot be forgotten");
}

} // namespace

DockAutoHide::DockAutoHide(const QString& desktops)
{
    for (const QString& desktop : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const ToolKind& kind : toolKinds()) {
            if (desktop.compare(kind.desktop, Qt::CaseInsensitive) != 0)
                continue;
            std::unique_ptr<DockSettingTool> tool = toolOf(kind);
            if (tool && tool->isPresent()) {
                m_tool = std::move(tool);
                return;
            }
        }
    }
}

DockAutoHide::~DockAutoHide() = default;

bool DockAutoHide::hide()
{
    if (!m_tool)
        return false;
    std::optional<KeptValues> kept = decoded(Settings::text(SettingsKeys::kDockOriginals));
    // Values kept by another tool go back first, so that this tool's can be kept.
    if (kept && kept->tool != m_tool->name()) {
        if (!restore())
            return false;
        kept.reset();
    }
    // Kept values still waiting are the ones from before any hiding: they must not give way to
    // the hidden ones.
    if (!kept) {
        const std::optional<DockValues> current = m_tool->current();
        if (!current) {
            Log(kTag, 2, "the %s settings cannot be read; the dock stays", qUtf8Printable(m_tool->name()));
            return false;
        }
        kept = KeptValues { m_tool->name(), *current };
        // Kept on disk before anything changes, so that a crash cannot lose them.
        if (!Settings::set(SettingsKeys::kDockOriginals, encoded(*kept))) {
            Log(kTag, 2, "the %s settings cannot be kept; the dock stays", qUtf8Printable(m_tool->name()));
            // The store still holds the record for this run, although the file does not.
            Settings::set(SettingsKeys::kDockOriginals, QString());
            return false;
        }
    }
    const DockValues hidden = m_tool->hidden(kept->values);
    bool allWritten = true;
    for (auto it = hidden.cbegin(); it != hidden.cend(); ++it) {
        if (!m_tool->write(it.key(), it.value())) {
            Log(kTag, 2, "%s %s cannot be set", qUtf8Printable(m_tool->name()), qUtf8Printable(it.key()));
            allWritten = false;
        }
    }
    if (allWritten)
        Log(kTag, 1, "%s: the dock hides while recording", qUtf8Printable(m_tool->name()));
    return allWritten;
}

bool DockAutoHide::restore()
{
    const QString text = Settings::text(SettingsKeys::kDockOriginals);
    if (text.isEmpty())
        return true;
    const std::optional<KeptValues> kept = decoded(text);
    if (!kept) {
        Log(kTag, 2, "the dock's kept values cannot be read, they are dropped: %s", qUtf8Printable(text));
        forgetKeptValues();
        return false;
    }
    const std::unique_ptr<DockSettingTool> tool = toolNamed(kept->tool);
    if (!tool) {
        Log(kTag, 2, "the dock's values cannot be put back: no %s tool is installed", qUtf8Printable(kept->tool));
        return false;
    }
    bool allWritten = true;
    for (auto it = kept->values.cbegin(); it != kept->values.cend(); ++it) {
        if (!tool->isOwnValue(it.key(), it.value())) {
            Log(kTag, 2, "%s: kept value of %s dropped, it is none of the dock's", qUtf8Printable(kept->tool),
                qUtf8Printable(it.key()));
        } else if (!tool->write(it.key(), it.value())) {
            Log(kTag, 2, "%s %s cannot be put back", qUtf8Printable(kept->tool), qUtf8Printable(it.key()));
            allWritten = false;
        }
    }
    if (!allWritten)
        return false;
    forgetKeptValues();
    Log(kTag, 1, "%s: the dock's settings are put back", qUtf8Printable(kept->tool));
    return true;
}

bool DockAutoHide::hasKeptValues()
{
    return !Settings::text(SettingsKeys::kDockOriginals).isEmpty();
}
