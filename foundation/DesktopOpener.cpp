#include "DesktopOpener.h"

#include "Log.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <utility>

namespace {
const char* const kTag = "OSServiceUtils";
const QString kOpenerProgram = QStringLiteral("xdg-open");
} // namespace

void DesktopOpener::open(const QString& path, std::function<void()> onFailure)
{
    // Owned by the application until the opener ends, so it outlives the window that asked.
    (new DesktopOpener(path, std::move(onFailure)))->start();
}

DesktopOpener::DesktopOpener(const QString& path, std::function<void()> onFailure)
    : QObject(QCoreApplication::instance())
    , m_path(path)
    , m_onFailure(std::move(onFailure))
    , m_process(new QProcess(this))
{
    // The application the opener starts inherits these: our own output rather than pipes that
    // close when the opener ends, and no input.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false, m_process->errorString());
    });
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
        [this](int exitCode, QProcess::ExitStatus status) {
            if (status == QProcess::CrashExit)
                finish(false, QStringLiteral("the opener crashed"));
            else
                finish(exitCode == 0, QStringLiteral("the opener ended with %1").arg(exitCode));
        });
}

void DesktopOpener::start()
{
    const QString program = QStandardPaths::findExecutable(kOpenerProgram);
    if (program.isEmpty()) {
        // Told later, as a failing opener is, so the caller's work is done first.
        QMetaObject::invokeMethod(
            this, [this] { finish(false, kOpenerProgram + QStringLiteral(" is not installed")); },
            Qt::QueuedConnection);
        return;
    }
    m_process->start(program, { m_path });
}

void DesktopOpener::finish(bool opened, const QString& why)
{
    Log(kTag, opened ? 1 : 2, "open %s: %s", qUtf8Printable(m_path), opened ? "done" : qUtf8Printable(why));
    const std::function<void()> onFailure = std::move(m_onFailure);
    deleteLater();
    if (!opened && onFailure)
        onFailure();
}
