#pragma once

#include "foundation/Singleton.h"
#include "foundation/StatusItem.h"
#include "recorder/RecordingSession.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

class CustomMenu;
class FrmTrayMenu;
class QAction;
class QTimer;
class QWidgetAction;

// What the status item's icon shows.
enum SysBarState : int {
    SysBar_Normal = 0,
    SysBar_Recording = 1,
    // A finished recording's preview dialog is open.
    SysBar_Preview = 2,
    SysBar_Paused = 3,
};

// The path of a status icon as the product's brand reads it: the brand "quorvel" has its own icons,
// named after the base name padded to ten characters with "_quorvel" inserted after them (no
// extension); every other brand gets the path unchanged.
QString adjustFileName(const QString& path, const QString& brand);
// The same for this product's brand.
QString adjustFileName(const QString& path);

// The program's icon in the panel's tray, one per process. Its icon follows the recording state;
// a click opens the menu with the recording controls, a double-click brings forward the window that
// matters now. It carries out no command itself: every entry is forwarded as a signal. Without a
// tray host nothing shows, but the item works all the same.
// It is the StatusItem that the subsystems below it reach.
class SystemStatusBar : public QSystemTrayIcon, public StatusItem, private Singleton<SystemStatusBar> {
    Q_OBJECT

public:
    using Singleton::instance;
    using Singleton::release;

    ~SystemStatusBar() override;

    // Shows the icon at once, whatever the state.
    void setNormalIcon(const QString& path);
    // Shows on the next change to SysBar_Preview or SysBar_Paused.
    void setPauseIcon(const QString& path);
    // The animation's frames, file names joined by ";"; each part, empty ones too, is one frame.
    void setRecordingIcon(const QString& list);
    void setSysBarState(SysBarState state);
    // Follows the recording session: recording, paused, previewing, else normal.
    void showRecordingState(RecordingState state);

    void setRecordInfo(const QString& time, const QString& size) override;
    // Whether a click may open the menu; switched off while a modal box or dialog is up, which
    // also closes an open menu: its buttons would start or stop behind the box.
    void setActionEnable(bool enable) override;
    bool isActionEnable() const override { return m_actionEnable; }
    // Whether the current recording mode has a source; read when the menu next opens.
    void setCanRec(bool canRecord);
    // true while the main window shows a recording mode; read when the menu next opens.
    void setHomeEnable(bool enable);
    void setStopEnable(bool enable) override;
    void changeLanguage();
    // Tells the user where a recording saved without the preview went (the newest entry of the
    // recordings list): in a message of the item, or in the recordings window when no tray host
    // can show one.
    void announceSavedRecording();

signals:
    void sigSnap();
    void sigStartOrStop();
    void sigPauseOrResume();
    void sigSetting();
    void sigHome();
    void sigShowMain();
    void sigHide();
    void sigShowPreview();
    void sigShowRecBar();
    void sigShowCamera();

private:
    SystemStatusBar();

    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void onClicked();
    void onDoubleClicked();
    void onFrameStartOrStop();
    void onFrameTick();
    void refreshMenu();
    void showMenu();
    void showIcon(const QString& path);

    friend class Singleton<SystemStatusBar>;

    std::unique_ptr<CustomMenu> m_menu;
    bool m_actionEnable = true;
    QString m_normalIcon;
    QString m_recordingIcon;
    QString m_pauseIcon;
    QList<QPixmap> m_recordingFrames;
    QTimer* m_frameTimer = nullptr;
    QAction* m_floatPanelAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_separator = nullptr;
    QWidgetAction* m_frameAction = nullptr;
    FrmTrayMenu* m_frame = nullptr;
    bool m_canRec = false;
    bool m_homeEnable = false;
};
