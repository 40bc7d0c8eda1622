/*
 * Supplies the frame's title, menus, icon, placement and About box, and lets a derived class step
 * in through virtual hooks that return true for "handled". The constructor sets a plain title;
 * postCreateDerivedMainWindow() later applies the decoration, copies the program's menus and asks
 * the title hook. Language changes redo the texts through the same two helpers that set them at
 * first, and skin changes refit the size.
 */
#include "RyMainWindowBase.h"

#include "Framework.h"
#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "RyResourceMgr.h"
#include "RyWindowDecoration.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

RyMainWindowBase::RyMainWindowBase(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setWindowTitle(RyProductInfo::productName());
    connect(RyResourceMgr::instance(), &RyResourceMgr::skinChanged, this, &RyMainWindowBase::on_changeSkin);
}

RyMainWindowBase::~RyMainWindowBase() = default;

void RyMainWindowBase::setWindowFlags(Qt::WindowFlags flags)
{
    QMainWindow::setWindowFlags(RyWindowDecoration::withWindowType(flags, Qt::Window));
}

void RyMainWindowBase::appendStandardMenus(QMenuBar* menuBar)
{
    // The menu is held by a QPointer, so a second call does nothing while the menu lives, but a
    // new one can be added once its menu bar has been destroyed.
    if (!menuBar || m_applicationMenu)
        return;
    m_applicationMenu = menuBar->addMenu(RyProductInfo::productName());
    // The entry is made without text; retranslateStandardMenus() fills it in, so creation and a
    // language change share one wording.
    m_aboutAction = m_applicationMenu->addAction(windowIcon(), QString(), this, &RyMainWindowBase::showAboutDialog);
    m_aboutAction->setMenuRole(QAction::AboutRole);
    m_aboutAction->setIconVisibleInMenu(Framework::isAboutIcnShow());
    retranslateStandardMenus();
}

// Fill programMenuBar before calling this: actions() gives the list as it is now, so a menu added
// to that bar later does not reach the frame's bar.
void RyMainWindowBase::postCreateDerivedMainWindow(bool withTitleBar, bool withMinimizeButton, QMenuBar* programMenuBar)
{
    const Qt::WindowFlags flags = RyWindowDecoration::decorated(windowFlags(), withTitleBar, withMinimizeButton);
    if (flags != windowFlags())
        QMainWindow::setWindowFlags(flags);
    // The program's menus are shown in the frame's own title area; they stay owned by the program.
    if (programMenuBar && programMenuBar != menuBar())
        menuBar()->addActions(programMenuBar->actions());
    updateWindowTitle();
    ensurePolished();
}

void RyMainWindowBase::setCustomTitleContents(QWidget* contents)
{
    menuBar()->setCornerWidget(contents, Qt::TopRightCorner);
}

void RyMainWindowBase::setRyCommonMainWindowInt(std::unique_ptr<RyCommonMainWindowInt> control)
{
    // Destroys the control installed before. A null one makes showAboutDialog() show the box
    // itself.
    m_control = std::move(control);
}

void RyMainWindowBase::setLargeIcon(const QString& path)
{
    const QIcon icon(path);
    if (icon.isNull()) {
        Framework::writeLog(QStringLiteral("main window: no icon at %1").arg(path));
        return;
    }
    setWindowIcon(icon);
    QGuiApplication::setWindowIcon(icon);
    // The action got its own copy of the icon when it was made, so a later change has to be handed
    // to it.
    if (m_aboutAction)
        m_aboutAction->setIcon(icon);
}

void RyMainWindowBase::loadDefaultWindowPos(int x, int y, bool center)
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out panels and need not start at (0, 0), so positions are counted
    // from its corner.
    const QRect area = screen->availableGeometry();
    if (!center) {
        move(area.topLeft() + QPoint(x, y));
        return;
    }
    // Before the first show the size is what the layout asks for, not Qt's default window size.
    QRect placed(QPoint(0, 0), testAttribute(Qt::WA_Resized) ? size() : sizeHint());
    // For an area of 1920x1040 at (0, 0) and a frame of 800x600, the centre is (959, 519) and the
    // corner lands at (560, 220); an offset of (10, 20) makes it (570, 240).
    placed.moveCenter(area.center());
    move(placed.topLeft() + QPoint(x, y));
}

void RyMainWindowBase::setAppEventLoopStarted()
{
    m_eventLoopStarted = true;
}

void RyMainWindowBase::showAboutDialog()
{
    if (derivedProcShowAboutDialog())
        return;
    // The box is built once and reused, while its texts are set on each call so that they follow
    // the current language. The product icon is taken at creation, so setLargeIcon() has to come
    // before the first About.
    if (!m_aboutBox) {
        m_aboutBox = new RyMessageBox(this);
        m_aboutBox->setObjectName(QStringLiteral("RyAboutDialog"));
        m_aboutBox->setIcon(RyMessageBox::ProductIcon);
    }
    m_aboutBox->setMsgTitle(tr("About %1").arg(RyProductInfo::productName()));
    m_aboutBox->setLabelInfo(
        tr("%1\nVersion %2\n%3")
            .arg(RyProductInfo::productName(), RyProductInfo::productVersion(), RyProductInfo::companyFullName()));
    m_aboutBox->adjustSize();
    // The program places the dialog through a widget inside it (the dialog is that widget's parent).
    QWidget* contents = m_aboutBox->findChild<QLabel*>(QStringLiteral("lblMsgText"), Qt::FindDirectChildrenOnly);
    // With a control installed, this method neither sets the modality nor shows the box; it hands
    // over the label and returns.
    if (m_control && contents) {
        m_control->controlAboutDlg(contents);
        return;
    }
    m_aboutBox->setWindowModality(Qt::WindowModal);
    m_aboutBox->show();
}

void RyMainWindowBase::on_changeSkin()
{
    // A new skin brings new sizes; the frame fits them.
    adjustSize();
}

bool RyMainWindowBase::derivedProcGenerateWindowTitle(QString& title)
{
    Q_UNUSED(title)
    return false;
}

bool RyMainWindowBase::derivedProcShowAboutDialog()
{
    return false;
}

bool RyMainWindowBase::derivedProcShowUpdateDialog(RyApplicationUpdate* update)
{
    Q_UNUSED(update)
    return false;
}

void RyMainWindowBase::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateStandardMenus();
        updateWindowTitle();
    }
}

void RyMainWindowBase::retranslateStandardMenus()
{
    if (m_aboutAction)
        m_aboutAction->setText(tr("About %1").arg(RyProductInfo::productName()));
}

void RyMainWindowBase::updateWindowTitle()
{
    QString title = RyProductInfo::productName();
    // The hook gets the title by reference and may have altered it before returning false, so the
    // product name is put back.
    if (!derivedProcGenerateWindowTitle(title))
        title = RyProductInfo::productName();
    setWindowTitle(title);
}
