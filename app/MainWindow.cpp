#include "MainWindow.h"

#include "Log.h"
#include "MainWindowBase.h"
#include "capture/CameraManager.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/Utils.h"
#include "recorder/DeviceManager.h"
#include "recorder/RecordParameter.h"
#include "recorder/ScreenRecorder.h"
#include "recorder/WindowListManger.h"

#include <QAction>
#include <QMenuBar>

namespace {
// The panel's design size: the frame window takes its size from it.
const QSize kPanelSize(522, 360);
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("centralWidget"));
    content->setMinimumSize(kPanelSize);
    setCentralWidget(content);
    setMenuBar(new QMenuBar(this));
    m_actionOptions = new QAction(QStringLiteral("Preference"), this);
    m_actionOptions->setObjectName(QStringLiteral("actionOptions"));
    connect(SignalsTransfer::instance(), &SignalsTransfer::dockIconClicked, this, &MainWindow::showWindow);
}

MainWindow::~MainWindow()
{
    DeviceManager::release();
    RecordParameter::release();
    WindowListManger::release();
    SignalsTransfer::release();
    CameraManager::release();
    uninitScreencast();
}

void MainWindow::setMainWindowBase(MainWindowBase* frame)
{
    if (frame)
        m_frame = frame;
}

void MainWindow::initCore()
{
    if (!initScreencast())
        return;
    Utils::setLineColor();
    DeviceManager::instance()->setUseDisplay(RecordParameter::instance()->getUseDisplayIndex());
}

void MainWindow::onSaveFramePos() { }

void MainWindow::onLoadFramePos() { }

void MainWindow::updateComboBox() { }

// The home page shows no region box.
void MainWindow::onHideRegionBox() { }

void MainWindow::onShowRegionBox() { }

void MainWindow::showWindow()
{
    if (m_frame && m_frame->isMinimized()) {
        m_actionOptions->setEnabled(true);
        m_frame->showNormal();
    }
}
