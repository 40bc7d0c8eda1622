#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QProcess;

// Hands a file or folder to the desktop's opener ("xdg-open" on PATH) and tells when nothing
// opened it: the opener is missing, cannot start, crashes or ends with a failure (3 when no
// application takes the file, 4 when the application failed). An opener still running counts
// as having opened it: on some desktops it waits for the application it started, so nothing
// ever waits for it.
class DesktopOpener : public QObject {
    Q_OBJECT
public:
    // Starts the opener for path; onFailure runs later, on this thread, when it did not open.
    static void open(const QString& path, std::function<void()> onFailure);

private:
    DesktopOpener(const QString& path, std::function<void()> onFailure);
    void start();
    void finish(bool opened, const QString& why);

    QString m_path;
    std::function<void()> m_onFailure;
    QProcess* m_process;
};
