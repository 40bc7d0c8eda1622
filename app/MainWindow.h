#pragma once

#include "foundation/DlgSetPermissions.h"
#include "recorder/DeviceManager.h"

#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <array>
#include <memory>

class CameraChoiceMenu;
class CameraDlg;
class CustomMenu;
class DlgHotKeyMessage;
class DlgLockWindow;
class FfSwitchButton;
class MainWindowBase;
class PageSlider;
class PanelRecordingHost;
class QAbstractButton;
class QAction;
class RegionSizeControls;
class SnapshotTaker;
class Ui_MainWindow;
class VideoRecCtlWdg;

// The recording mode of the panel.
enum RecWhat {
    RecWhat_None = 0, // the chooser page, also after the screenshot tile
    RecWhat_Video = 1,
    RecWhat_Audio = 2,
    RecWhat_Window = 3,
    RecWhat_Camera = 4,
};

// The layout of the video area: region controls, one chosen window, or a window list.
enum BtnWinState {
    BtnWinState_Region = 0,
    BtnWinState_OneWindow = 1,
    BtnWinState_WindowList = 2,
};

// The recording panel: the mode chooser and the recording page side by side, sliding between
// them, with the recordings tool strip beneath. The frame window embeds its content; the panel is
// never shown as a window of its own.
class MainWindow : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(QColor ColorHover MEMBER m_colorHover)
    Q_PROPERTY(QColor ColorNormal MEMBER m_colorNormal)
    Q_PROPERTY(QColor ColorBacHover MEMBER m_colorBacHover)
    Q_PROPERTY(QColor ColorBacNormal MEMBER m_colorBacNormal)
    Q_PROPERTY(QString watermark MEMBER m_watermark)
    Q_PROPERTY(int ElideWindowRecord MEMBER m_elideWindowRecord)

public:
    explicit MainWindow(QWidget* parent = nullptr);
    // Closes the webcam window, ends the shared services and the recording engine.
    ~MainWindow() override;

    // A null frame is ignored.
    void setMainWindowBase(MainWindowBase* frame);
    MainWindowBase* mainWindowBase() const { return m_frame; }
    QAction* preferenceAction() const;
    // True while the window picker is open; the frame then refuses its About dialog.
    bool isLockWindowOpen() const { return m_lockWindow != nullptr; }
    // True from a recording's preparation to its stop: the control bar stands for the program.
    bool hasControlBar() const;
    int currentMode() const { return m_chooseWhat; }

    // Starts the recording engine and fills the size, camera and display choices from it.
    void initCore();
    void initDeviceList();
    // Sets the size inputs without a size change following.
    void setEditRect(int width, int height);

    void changeToAVContent();
    void transBtnPresetMenuName();
    void initWindowState();
    void setVideoBtnState(BtnWinState state, const QString& text);
    // Sets the size actions of the "Custom" menu visible where the display is large enough.
    void showCustomSizeMenu();
    QRect setCustomRegionBox(int width, int height, bool centre);
    // Whether the current mode has a source to record; the status item learns it too.
    bool onCheckCanRec();
    // Whether system sound can be captured.
    bool checkAudioDriver();
    // Hotkey 1 and the status menu's command: stops the running recording, else starts one.
    void startOrStop();
    // Closes every popup before a command from a hotkey, the status menu or a task.
    void hidePopupDialog();

signals:
    // The user entered the recording page.
    void inited();
    // Back to the chooser.
    void goHome();

public slots:
    void onSaveFramePos();
    void onLoadFramePos();
    void updateComboBox();
    void onHideRegionBox();
    void onShowRegionBox();
    // The program was started again or its launcher clicked: a minimised frame comes back.
    void showWindow();
    void onHideMainWindow();
    void onShowWindowAndRegion();

    void onSetVideoEnable(bool en);
    void onSetSysAudioEnable(bool en);
    void onSetMicEnable(bool en);
    void onSetCameraEnable(bool en);
    void onChildeDlgShow(bool b);
    void onOptionDlgShow(int set);
    void onOptionDlgHide();

    void onSetFullRegionBox();
    void showCustomMenu();
    void onCustomMenu(QAction* action);
    void onSizeChange(int);
    void onBtnLockClicked();
    void onSpecialMenu(QAction* action);
    void onAroundMouseRecord(QAction* action);
    void onEndSelectRegion(QRect rect);
    void onDisplayChange();
    void onDisplayIndexChange(int index);
    void onChangePerset(QAbstractButton* btn);
    void onPersetMgr();
    void onCamerManager();

    void openCamera();
    void closeCamera();
    void onCameraChange();
    void onCameraMenu(QAbstractButton* btn);
    void onCameraRedord();
    void onbtnTakePhotoClicked();
    void onBtnSnapshot();
    void releaseSnapshot();
    void onPaintToScreen(QImage img);
    void onSaveSnapPic(QString filePath, QString fileFmt);
    void onWindowSelect();
    void onWindowSelectClose(int result);

    void onBtnRecClicked();
    void onRecordStop();
    void onDealRecordStopUI();
    void moveVideoCtlBar(QRect rect);
    void onHotKeyPressed(int id);
    void onHotKeyEnable(bool on);
    void onHotkeyStartOrStop();
    void onHotkeyPauseOrResume();
    void onHotkeySnap();
    void onHotkeyRecbar();
    void onShowOption();
    void onShowHome();
    void onTaskStartRec(int what);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectControls();
    void connectHub();
    void connectStatusItem();
    void initPersetList();
    void checkAccessibily();
    void showPermissionsTips(Privacy_Setting kind, Permission_Result result);
    // Enters video, audio or window mode from the chooser: the page slides and is laid out.
    void enterRecordingMode(RecWhat mode, const QString& name);
    // The panel's name of a recording mode; empty for the modes without a page of their own.
    static QString recorderName(int what);
    void setTileSelected(QWidget* tile, bool selected, bool labelsToo);
    void enableRecordFrame();
    // Makes the panel the recording session's host and connects the session to the program.
    void connectRecordingSession();
    // The running screen or audio recording's control bar, else null.
    VideoRecCtlWdg* controlBar() const;
    // The webcam window when it was opened to record the webcam alone, else null.
    CameraDlg* cameraRecorder() const;
    // Hotkey 3: the webcam of a video recording on or off.
    void toggleCameraByHotkey();
    void storeFramePosAndHide();
    // Region counted as shown on screen: the display in video mode, or a window list.
    bool regionShown() const;
    // The region box hides when the display switch is on or windows are recorded.
    void hideRegionBoxForVideo();
    // The display, webcam, system-sound and microphone switches.
    std::array<FfSwitchButton*, 4> sourceSwitches() const;

    friend class PanelRecordingHost;

    std::unique_ptr<Ui_MainWindow> m_ui;
    std::unique_ptr<PanelRecordingHost> m_recordingHost;
    RegionSizeControls* m_region = nullptr;
    std::unique_ptr<PageSlider> m_pages;
    std::unique_ptr<SnapshotTaker> m_snapshots;
    std::unique_ptr<CameraChoiceMenu> m_cameraChoice;
    MainWindowBase* m_frame = nullptr;
    QPointer<CameraDlg> m_cameraDlg;
    // The webcam window records the webcam alone: the only-webcam setting when it was opened.
    bool m_cameraRecorder = false;
    bool m_reminderOpen = false;
    bool m_hotkeyEnable = true;
    DlgLockWindow* m_lockWindow = nullptr;
    std::unique_ptr<CustomMenu> m_presetPopup;
    bool m_cameraOn = false;
    int m_chooseWhat = RecWhat_None;
    int m_previousWhat = RecWhat_None;
    QColor m_colorHover;
    QColor m_colorNormal;
    QColor m_colorBacHover;
    QColor m_colorBacNormal;
    QString m_watermark;
    DlgHotKeyMessage* m_hotkeyMessage = nullptr;
    bool m_accessibilityGuideShown = false;
    int m_elideWindowRecord = 0;
    bool m_noCameraMessage = false;
};
