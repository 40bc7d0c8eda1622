#pragma once

#include "RyMainWindowBase.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

class MainWindow;
class TitleTool;
class QToolButton;

namespace Ui {
class MainWindowBase;
}

// The program's one top-level window: the recording panel's content under a title bar with the
// feedback and always-in-front buttons. It owns the panel, answers the framework's hooks, hands
// the skin's status icons to the tray item and quits the program when closed.
class MainWindowBase : public RyMainWindowBase {
    Q_OBJECT
    Q_PROPERTY(QString normalIcon READ normalIcon WRITE setNormalIcon)
    Q_PROPERTY(QString pauseIcon READ pauseIcon WRITE setPauseIcon)
    Q_PROPERTY(QString recordingIcon READ recordingIcon WRITE setRecordingIcon)

public:
    explicit MainWindowBase(QWidget* parent = nullptr);
    ~MainWindowBase() override;

    MainWindow* mainWindow() const { return m_mainWindow.get(); }
    TitleTool* titleTool() const { return m_titleTool.get(); }

    QString normalIcon() const { return m_normalIcon; }
    void setNormalIcon(const QString& path);
    QString pauseIcon() const { return m_pauseIcon; }
    void setPauseIcon(const QString& path);
    QString recordingIcon() const { return m_recordingIcon; }
    void setRecordingIcon(const QString& list);

    // The launcher was used while the program runs: the panel brings itself back.
    void dockIconClicked();
    // Brings forward what the user is working in: the frame, or the one modal dialog open over
    // it, and returns it. Nothing (null) while the window picker is open or a recording runs.
    QWidget* bringForward();
    // A second start of the program: the panel brings itself back, and what the user works in
    // comes to the front and takes the keyboard.
    void onReopenRequested();
    // Remembers where the frame stands before the program hides it; the next showing puts it back
    // there once, wherever the window manager would place it.
    void saveWindowPos();
    void setVisible(bool visible) override;
    // A recording left unsaved (the program ended during its preview, or its save failed) is
    // offered for preview and save. True when the user took it up.
    bool checkUnSaveFile();

    // The font family configured for a language (none is configured), and whether the system
    // lists a family.
    static QString appFontConf(const QString& language);
    static bool fontExist(const QString& family);

    void on_changeSkin() override;

public slots:
    void onFeedback();
    void onFullScreenChanged(bool isFullScreen);
    void onDropdownShow();
    void onDropdownHide();
    void onMenuBtnClicked();
    void onShowMini();
    void onTopHint();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool derivedProcShowAboutDialog() override;
    bool derivedProcShowUpdateDialog(RyApplicationUpdate* update) override;

private:
    // The frame's two flag sets: plain, and staying above other windows.
    static Qt::WindowFlags frameFlags(bool topMost);
    void setupDockClickHandler();
    void fillTitleBar();
    void retranslateTitleBar();
    // Whether the framework must hold back its About or update dialog now.
    bool isBusy() const;

    std::unique_ptr<Ui::MainWindowBase> m_ui;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<TitleTool> m_titleTool;
    QString m_normalIcon;
    QString m_pauseIcon;
    QString m_recordingIcon;
    std::optional<QPoint> m_savedPos;
};
