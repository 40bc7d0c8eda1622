/*
 * Runs the plug-in's install and uninstall scripts and shows the outcome on the pages of one
 * stacked widget. Both runs hide the buttons, paint the new status, block in UserExecute() and
 * then leave a timer to look at the result. Apart from a refused install, the script's status
 * decides nothing: what is shown comes from checkVirtualAudioDriver().
 */
#include "AudioDriverManager.h"

#include "Log.h"
#include "RyProductInfo.h"
#include "foundation/OSServiceUtils.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "recorder/DeviceManager.h"
#include "ui_AudioDriverManager.h"

#include <QEvent>
#include <QTimer>

namespace {

constexpr int kModeInstallPrompt = 0;
// UserExecute's status when the script ended with 1, as when the install was refused.
constexpr int kInstallRefusedStatus = 1 << 8;

AudioDriverManager::CheckDelays& checkDelays()
{
    static AudioDriverManager::CheckDelays delays;
    return delays;
}

} // namespace

void AudioDriverManager::setCheckDelays(const CheckDelays& delays)
{
    // The delays are read when a timer starts, so new ones also reach a dialog already open, but
    // not a timer already running.
    checkDelays() = delays;
}

AudioDriverManager::AudioDriverManager(QWidget* parent, int mode)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui::AudioDriverManager>())
    , m_commandFolder(Utils::getRecorderTmpRoot())
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & Qt::WindowCloseButtonHint);
    setWindowTitle(RyProductInfo::productName());
    m_ui->lblName->setText(Utils::getAudioDriverName());
    m_ui->lbl8->setText(tr("Installation failed! Try to reinstall the audio plug-in."));
    // Sets the texts and buttons for the present state first; the mode below then picks the page
    // and, outside the prompt, renames btnCancel.
    checkStatus();

    connect(m_ui->btnInstall, &QToolButton::clicked, this, &AudioDriverManager::installAudioDriver);
    // lblUninstall gets its clicks through eventFilter(), which waits for the mouse release.
    m_ui->lblUninstall->installEventFilter(this);
    connect(m_ui->btnCancel, &QToolButton::clicked, this, &QDialog::accept);

    if (mode == kModeInstallPrompt) {
        m_ui->stackedWidget->setCurrentWidget(m_ui->pageWarning);
    } else {
        m_ui->stackedWidget->setCurrentWidget(m_ui->pageChecking);
        m_ui->btnCancel->setText(tr("OK"));
    }

    postCreateDerivedDialog(true, false, nullptr);
    Utils::setTopWindowLevel(this, false);
}

AudioDriverManager::~AudioDriverManager() = default;

void AudioDriverManager::checkStatus()
{
    const bool works = DeviceManager::instance()->checkVirtualAudioDriver();
    m_ui->lblStatus->setText(works ? tr("Working") : tr("Invalid"));
    // One answer drives both controls, so either uninstalling or installing is offered, not both.
    m_ui->lblUninstall->setVisible(works);
    m_ui->btnInstall->setVisible(!works);
    if (!works)
        m_ui->lblWarning->hide();
    // Undoes the hiding done when an install or uninstall began.
    m_ui->btnCancel->show();
}

void AudioDriverManager::installAudioDriver()
{
    m_ui->stackedWidget->setCurrentWidget(m_ui->pageChecking);
    m_ui->lblStatus->setText(tr("Installing..."));
    m_ui->btnInstall->hide();
    m_ui->btnCancel->hide();
    // The script blocks the event loop; show what is going on before it starts.
    repaint();

    const int status = OSServiceUtils::UserExecute(m_commandFolder, 1, true);
    // The script's exit code sits in the second byte, so 1 arrives as 1 << 8 = 256. Nothing was
    // installed then, and the buttons come back at once without the wait; every other status goes
    // on to the timed check.
    if (status == kInstallRefusedStatus) {
        checkStatus();
        return;
    }
    // With this as the context object, the timer's call is dropped if the dialog is destroyed
    // during the wait.
    QTimer::singleShot(checkDelays().afterInstallMs, this, &AudioDriverManager::showInstallResult);
}

void AudioDriverManager::showInstallResult()
{
    Log("AudioDriverManager", 1, "waiting 10s");
    if (DeviceManager::instance()->checkVirtualAudioDriver()) {
        m_ui->lblStatus->setText(tr("Working"));
        m_ui->btnCancel->setText(tr("OK"));
    } else {
        // A failed install offers btnInstall again under a new text, and a click on it goes
        // through installAudioDriver() from the start.
        m_ui->stackedWidget->setCurrentWidget(m_ui->pageError);
        m_ui->btnInstall->setText(tr("Re-Install"));
        m_ui->btnInstall->show();
    }
    m_ui->btnCancel->show();
}

void AudioDriverManager::uninstallAudioDriver()
{
    m_ui->lblStatus->setText(tr("Uninstalling..."));
    m_ui->lblUninstall->hide();
    m_ui->btnCancel->hide();
    repaint();

    OSServiceUtils::UserExecute(m_commandFolder, 0, true);
    // Announced only if the plug-in is really gone, so a refused or failed uninstall stays silent.
    if (!DeviceManager::instance()->checkVirtualAudioDriver())
        emit SignalsTransfer::instance()->uninstallAudioDeiver();
    // Looks again once the sound server has settled; this later check sets the label and brings
    // the buttons back.
    QTimer::singleShot(checkDelays().afterUninstallMs, this, &AudioDriverManager::checkStatus);
}

bool AudioDriverManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->lblUninstall && event->type() == QEvent::MouseButtonRelease)
        uninstallAudioDriver();
    return RyDialogBase::eventFilter(watched, event);
}
