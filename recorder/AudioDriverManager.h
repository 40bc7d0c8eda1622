#pragma once

#include "RyDialogBase.h"

#include <QString>

#include <memory>

namespace Ui {
class AudioDriverManager;
}

// The dialog through which the user installs the system-audio plug-in (here: a sound server
// sink whose monitor carries the computer's own sound), sees whether it works, installs it again
// after a failure, or uninstalls it. Mode 0 opens it as the install prompt, any other mode as the
// status page. Callers run it with exec() and ask DeviceManager::checkVirtualAudioDriver() again
// afterwards.
class AudioDriverManager : public RyDialogBase {
    Q_OBJECT
public:
    // How long the dialog waits before it asks the plug-in's state after an install and after an
    // uninstall, so that the sound server has settled; tests shorten them.
    struct CheckDelays {
        int afterInstallMs = 8000;
        int afterUninstallMs = 1500;
    };
    static void setCheckDelays(const CheckDelays& delays);

    AudioDriverManager(QWidget* parent, int mode);
    ~AudioDriverManager() override;

    // Shows whether the plug-in works, on the page now shown.
    void checkStatus();
    void installAudioDriver();
    void uninstallAudioDriver();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showInstallResult();

    std::unique_ptr<Ui::AudioDriverManager> m_ui;
    // Where the scripts' command file goes.
    const QString m_commandFolder;
};
