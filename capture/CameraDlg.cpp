#include "CameraDlg.h"

#include "CameraManager.h"
#include "Log.h"
#include "RySettings.h"
#include "SettingsKeys.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QSize>
#include <QVBoxLayout>

namespace {
const char* const kLogTag = "camera";
const QSize kDefaultOverlaySize(1047, 745);
const QSize kMinimumViewSize(113, 64);
} // namespace

CameraDlg::CameraDlg(bool onlyCamera, QWidget* parent)
    : RyDialogBase(parent,
        onlyCamera ? Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                   : Qt::WindowStaysOnTopHint | Qt::WindowMinMaxButtonsHint)
    , m_onlyCamera(onlyCamera)
{
    // The window list finds the overlay by this exact, untranslated title.
    setWindowTitle(onlyCamera ? tr("Webcam Recorder") : QStringLiteral("Webcam Recorder"));
    setAttribute(Qt::WA_TranslucentBackground, false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_render = new QWidget(this);
    m_render->setObjectName(QStringLiteral("wdgRender"));
    // The engine draws the camera into this widget's own X window.
    m_render->setAttribute(Qt::WA_NativeWindow);
    m_render->setMinimumSize(kMinimumViewSize);
    layout->addWidget(m_render);

    if (!CameraManager::instance()->getCameras().isEmpty())
        CameraManager::instance()->openCamera(m_render, m_onlyCamera);

    postCreateDerivedDialog(m_onlyCamera, false, nullptr);
}

CameraDlg::~CameraDlg()
{
    if (!m_onlyCamera)
        RySettings::setApplicationParam(SettingsKeys::kCameraSize, size());
    RySettings::setApplicationParam(SettingsKeys::kCameraPos, pos());
    CameraManager::release();
}

void CameraDlg::setMainWindowBase(MainWindowBase* frame)
{
    m_frame = frame;
}

void CameraDlg::resizeView()
{
    setMinimumSize(kMinimumViewSize);
    resize(RySettings::applicationParam(SettingsKeys::kCameraSize, kDefaultOverlaySize).toSize());
}

bool CameraDlg::isSanping() const
{
    // No photo is taken by this window yet.
    return false;
}

void CameraDlg::onCameraItemChanged(QString name)
{
    if (CameraManager::instance()->getCameras().contains(name))
        CameraManager::instance()->openCamera(name, m_render, m_onlyCamera);
}

void CameraDlg::on_btnRec_clicked()
{
    Log(kLogTag, 1, "webcam recording is not available yet");
}

void CameraDlg::startOrStop()
{
    Log(kLogTag, 1, "startOrStop");
    // No webcam recording can be under way yet, so this always asks for a start.
    on_btnRec_clicked();
}

void CameraDlg::pauseOrResume()
{
    Log(kLogTag, 1, "pauseOrResume: no webcam recording to pause");
}

void CameraDlg::snapshot()
{
    Log(kLogTag, 1, "webcam photos are not available yet");
}

void CameraDlg::closeEvent(QCloseEvent* event)
{
    emit closes(false);
    RyDialogBase::closeEvent(event);
}

void CameraDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        emit closes(false);
    RyDialogBase::keyPressEvent(event);
}
