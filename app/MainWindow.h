#pragma once

#include <QMainWindow>

class MainWindowBase;
class QAction;

// The recording panel as the frame window sees it: its content, its menu bar and preferences
// entry, the engine's start and end, and the region box around the frame's showing. The panel's
// pages, modes and recording road arrive with the full panel; until then it shows the home page
// empty.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    // Ends the camera, the shared services and the recording engine.
    ~MainWindow() override;

    // A null frame is ignored.
    void setMainWindowBase(MainWindowBase* frame);
    MainWindowBase* mainWindowBase() const { return m_frame; }
    QAction* preferenceAction() const { return m_actionOptions; }
    // True while the window picker is open; the frame then refuses its About dialog.
    bool isLockWindowOpen() const { return false; }

    // Starts the recording engine; the panel stays usable without it.
    void initCore();

public slots:
    void onSaveFramePos();
    void onLoadFramePos();
    void updateComboBox();
    void onHideRegionBox();
    void onShowRegionBox();
    // The program was started again or its launcher clicked: a minimised frame comes back.
    void showWindow();

private:
    MainWindowBase* m_frame = nullptr;
    QAction* m_actionOptions = nullptr;
};
