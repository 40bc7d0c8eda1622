/*
 * Fills the drop-down of the camera button and passes picks on as signals. Each rebuild drops the
 * old popup, puts an FfMenu into a new CustomMenu through a widget action, and switches the
 * panel's camera controls to match the list. The QPointers turn null when Qt deletes the widgets,
 * so a stale popup is not touched.
 */
#include "CameraChoiceMenu.h"

#include "FfMenu.h"
#include "capture/CameraManager.h"
#include "foundation/widgets/CustomMenu.h"
#include "recorder/RecordParameter.h"
#include "ui_MainWindow.h"

#include <QFontMetrics>
#include <QRadioButton>
#include <QWidgetAction>

namespace {
// A camera's name is elided from this width on.
const int kCameraNameWidth = 150;
} // namespace

CameraChoiceMenu::CameraChoiceMenu(Ui_MainWindow& ui)
    : m_ui(ui)
{
}

CameraChoiceMenu::~CameraChoiceMenu()
{
    delete m_menu;
}

void CameraChoiceMenu::rebuild(const QFont& font)
{
    // Deferred deletion lets a rebuild run while the old popup is still handling an event.
    if (m_menu) {
        m_menu->hide();
        m_menu->deleteLater();
    }
    if (m_frame)
        m_frame->deleteLater();
    // The menu owns the frame through its widget action; both go with the next rebuild.
    m_menu = new CustomMenu();
    m_frame = new FfMenu();
    auto* carrier = new QWidgetAction(m_menu);
    carrier->setDefaultWidget(m_frame);

    const QStringList cameras = CameraManager::instance()->getCameras();
    if (cameras.isEmpty()) {
        // MainWindow::onCheckCanRec counts the camera stream as a source, so it is cleared along
        // with the controls.
        RecordParameter::instance()->setCamerastream(false);
        m_ui.frameCamera->setEnabled(false);
        m_ui.btnCameraNotUse->show();
        m_ui.btnCamera->hide();
    } else {
        const QFontMetrics metrics(font);
        for (int index = 0; index < cameras.size(); ++index) {
            const QString& name = cameras.at(index);
            auto* entry = new QRadioButton(metrics.horizontalAdvance(name) > kCameraNameWidth
                    ? metrics.elidedText(name, Qt::ElideRight, kCameraNameWidth)
                    : name);
            entry->setProperty("Index", index);
            // The full name is kept here because the text may be elided; MainWindow::onCameraMenu
            // reads the tooltip to learn which camera was chosen.
            entry->setToolTip(name);
            m_frame->addButton(entry);
            // A rebuild checks the first camera, whatever was checked before.
            entry->setChecked(index == 0);
        }
        m_ui.frameCamera->setEnabled(true);
        m_ui.btnCameraNotUse->hide();
        m_ui.btnCamera->show();
    }
    m_menu->addAction(carrier);
    m_ui.btnCamera->setMenu(m_menu);
    connect(m_frame, &FfMenu::buttonClicked, this, &CameraChoiceMenu::cameraChosen);
    connect(m_frame, &FfMenu::manageClicked, this, &CameraChoiceMenu::manageClicked);
    m_frame->setManagerBtnVisable(false);
}

void CameraChoiceMenu::hide()
{
    if (m_menu)
        m_menu->hide();
}
