#pragma once

#include "RyDialogBase.h"
#include "engine/RecordEnums.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Ui_DlgSetPermissions;

// The guide that tells the user how to get what a permission query did not report as granted
// (camera, microphone, screen capture, accessibility): here that is a device, the sound server or
// the X server rather than a privacy switch. One or two numbered steps with pictures, a link that
// opens the desktop's settings program for it where one is installed and, where a restart is
// needed, a link that restarts the program. Created on the caller's stack and run with exec().
class DlgSetPermissions : public RyDialogBase {
    Q_OBJECT
    Q_PROPERTY(QString tipImage MEMBER m_tipImage)

public:
    // How the restart link starts the new instance: the program, its arguments (without the
    // program itself) and the process the new instance must wait for, so that this instance has
    // ended, and released its single-instance check, before the new one makes its own.
    struct RestartCommand {
        QString program;
        QStringList arguments;
        qint64 waitForPid = 0;
    };
    using RestartStarter = std::function<bool(const RestartCommand&)>;

    explicit DlgSetPermissions(QWidget* parent = nullptr);
    ~DlgSetPermissions() override;

    // The window the guide centres on when shown.
    void setMainWindow(QWidget* frameWindow) { m_frameWindow = frameWindow; }
    // Fills the guide for a permission. full: the query has just raised the system's own prompt
    // (result 0), so the guide explains that prompt; otherwise only the step in the settings shows.
    void setshowGuide(Privacy_Setting kind, bool full);
    // Lays the guide out for the language's direction and loads its pictures.
    void adjustLanuage();

    // Tests put a recorder here; null restores startAfterExit.
    static void setRestartStarter(RestartStarter starter);
    // Starts the command detached, once the process waitForPid has ended (a process that has
    // exited but is not yet reaped counts as ended). False when it could not be started.
    static bool startAfterExit(const RestartCommand& command);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    RyModalRequest modalRequest() const override;

private:
    // What the guide says for one permission: where this system keeps it and how to get it.
    struct KindTexts {
        QString headline;
        QString shortName;
        QString whatToDo;
        QString ifStillMissing; // for the restart kinds, the restart link goes on from it
        QString settingsLink;
    };
    static KindTexts textsOf(Privacy_Setting kind);
    void setKindTexts();
    void fitHeightToTexts();
    void restartProgram();

    std::unique_ptr<Ui_DlgSetPermissions> m_ui;
    QWidget* m_frameWindow = nullptr;
    QString m_tipImage;
    Privacy_Setting m_kind = Privacy_Camera;
};
