#pragma once

#include "recorder/RecordingSession.h"

class MainWindow;

// The recording panel as the recording session's host: the panel's checks and questions before a
// start, its look before and after a recording, and the mode a due task switches it to and back.
// A facet of the main window, which owns it. UI thread.
class PanelRecordingHost : public RecordingHost {
public:
    explicit PanelRecordingHost(MainWindow& panel);

    QWidget* frameWindow() const override;
    // The source switches into the recording settings, after the permission guides.
    void updateSources() override;
    bool canRecord() override;
    void refuseWithoutSource() override;
    bool confirmStart(bool byTask) override;
    void prepare() override;
    void undoPreparation() override;
    void hideForRecording() override;
    void restoreAfterRecording(bool byTask) override;
    void restoreAfterFailedStart(bool byTask) override;
    bool enterTaskMode(int what) override;
    void startCameraRecording() override;
    void setPanelCovered(bool covered) override;

private:
    // The chosen windows are still there, or the user chose to go on without them.
    bool windowsStillThere();
    // Shows the reminder modally; false when the user turned the start down (Escape).
    bool showHotkeyReminder();
    // After a task's recording: the page the task switched away from comes back, and with it
    // that page's region box and webcam overlay, or their absence.
    void returnFromTask();

    MainWindow& m_panel;
    // The mode the panel showed when a screen or sound task took it over.
    int m_modeBeforeTask = 0;
};
