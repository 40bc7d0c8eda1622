#pragma once

class QWidget;
class QWindow;
class RyMainWindowBase;

// The interface through which the framework lets the program place framework windows (the About
// dialog). The program derives from it and installs it with RyMainWindowBase::setRyCommonMainWindowInt.
class RyCommonMainWindowInt {
public:
    explicit RyCommonMainWindowInt(RyMainWindowBase* mainWindow = nullptr, QWindow* nativeWindow = nullptr);
    virtual ~RyCommonMainWindowInt();

    // Shows the About dialog; aboutContents is a widget inside it. The default shows its window.
    virtual void controlAboutDlg(QWidget* aboutContents);

    RyMainWindowBase* mainWindow() const { return m_mainWindow; }
    QWindow* nativeWindow() const { return m_nativeWindow; }

private:
    RyMainWindowBase* m_mainWindow;
    QWindow* m_nativeWindow;
};
