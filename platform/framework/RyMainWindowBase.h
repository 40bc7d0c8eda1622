#pragma once

#include "RyCommonMainWindowInt.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <memory>

class QMenuBar;
class RyApplicationUpdate; // the framework's update offer; Linux builds have no updater
class RyMessageBox;

// The frame window's base: a main window with the framework's title area (the application menu
// and the program's own title contents in one row), the About dialog and the hooks through which
// the program may veto it.
class RyMainWindowBase : public QMainWindow {
    Q_OBJECT
public:
    explicit RyMainWindowBase(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~RyMainWindowBase() override;

    // Flags without a window type keep the frame a top-level window.
    void setWindowFlags(Qt::WindowFlags flags);

    // Adds the application menu (About) to menuBar and keeps it (applicationMenu()).
    void appendStandardMenus(QMenuBar* menuBar);
    QMenu* applicationMenu() const { return m_applicationMenu; }

    // Finishes the derived frame: decoration as RyDialogBase::postCreateDerivedDialog; the menus
    // of menuBar are shown in the title area; the title is generated (derivedProcGenerateWindowTitle).
    void postCreateDerivedMainWindow(bool withTitleBar, bool withMinimizeButton, QMenuBar* menuBar);

    // Puts the program's title contents into the title area; the frame takes ownership.
    void setCustomTitleContents(QWidget* contents);

    void setRyCommonMainWindowInt(std::unique_ptr<RyCommonMainWindowInt> control);
    RyCommonMainWindowInt* ryCommonMainWindowInt() const { return m_control.get(); }

    // The window's and the application's icon.
    void setLargeIcon(const QString& path);
    // Places the frame: centred on the screen and moved by (x, y) when center is true, else with
    // its top-left corner at (x, y) of the screen's available area.
    void loadDefaultWindowPos(int x, int y, bool center);
    void setAppEventLoopStarted();
    bool isAppEventLoopStarted() const { return m_eventLoopStarted; }

public slots:
    // The About entry: asks derivedProcShowAboutDialog first; shows the framework's About dialog
    // through the installed RyCommonMainWindowInt (or directly) unless vetoed.
    void showAboutDialog();

public:
    // Fits the frame to the new skin; called on RyResourceMgr::skinChanged. Not a slot of this
    // class, so forms' name-based slot wiring does not look for a "changeSkin" object.
    virtual void on_changeSkin();

protected:
    // Hooks for the program. Returning true means "handled here": the framework keeps the title
    // as given / does not show its dialog now.
    virtual bool derivedProcGenerateWindowTitle(QString& title);
    virtual bool derivedProcShowAboutDialog();
    virtual bool derivedProcShowUpdateDialog(RyApplicationUpdate* update);

    void changeEvent(QEvent* event) override;

private:
    void retranslateStandardMenus();
    void updateWindowTitle();

    // The menu and its entry live in the program's menu bar, which may go before the frame.
    QPointer<QMenu> m_applicationMenu;
    QPointer<QAction> m_aboutAction;
    QPointer<RyMessageBox> m_aboutBox;
    std::unique_ptr<RyCommonMainWindowInt> m_control;
    bool m_eventLoopStarted = false;
};
