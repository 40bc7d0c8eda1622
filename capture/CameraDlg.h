#pragma once

#include "PhotoFileName.h"
#include "RyDialogBase.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class ClockTimer;
class RyComboboxViewItemDelegate;
namespace Ui {
class CameraDlg;
}

// The webcam window. In record mode it is the webcam recorder: a live preview with a microphone
// switch, record, stop, pause, resume and photo, the recorded time and size, and the whole finish
// of a webcam recording (preview and save, recordings list, completion actions). In overlay mode
// it is a bare live preview that stays on top, so that the webcam can be seen, and recorded,
// during screen recordings. The main window creates and deletes it. UI thread.
class CameraDlg : public RyDialogBase {
    Q_OBJECT
    Q_PROPERTY(QColor ColorHover READ colorHover WRITE setColorHover)
    Q_PROPERTY(QColor ColorNormal READ colorNormal WRITE setColorNormal)
    Q_PROPERTY(QColor ColorBacHover READ colorBacHover WRITE setColorBacHover)
    Q_PROPERTY(QColor ColorBacNormal READ colorBacNormal WRITE setColorBacNormal)
public:
    CameraDlg(bool recordMode, QWidget* parent);
    ~CameraDlg() override;

    void setMainWindowBase(QWidget* frame);
    // Sizes the overlay as the user left it last; the first time, as a small preview in the
    // camera's shape.
    void resizeView();
    // Whether a photo is being taken.
    bool isSanping() const;

    QColor colorHover() const { return m_colorHover; }
    void setColorHover(const QColor& color) { m_colorHover = color; }
    QColor colorNormal() const { return m_colorNormal; }
    void setColorNormal(const QColor& color) { m_colorNormal = color; }
    QColor colorBacHover() const { return m_colorBacHover; }
    void setColorBacHover(const QColor& color) { m_colorBacHover = color; }
    QColor colorBacNormal() const { return m_colorBacNormal; }
    void setColorBacNormal(const QColor& color) { m_colorBacNormal = color; }

signals:
    // false once the window is closed, or Escape was pressed; after a recording's preview when
    // the close came while recording.
    void closes(bool en);
    void moved(QRect rc);

public slots:
    void onCameraItemChanged(QString name);
    void onCameraItemChanged(int index);
    void on_btnRec_clicked();
    // Nothing in the first four seconds of a recording.
    void on_btnStop_clicked();
    void onPause();
    void onResume();
    void pauseOrResume();
    void startOrStop();
    void snapshot();
    void changeMicState();
    void onUpdateInfo();
    void onRecordingError();
    // notSaved: the movie could not be saved.
    void onRecordingFinish(bool notSaved);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUpRecordMode();
    void fillCameraList();
    void showMicState();
    void showIdleLayout();
    void showRecViewInfo();
    // The stop behind Stop, also when the gate of the first seconds is still closed. True when a
    // recording was stopped, so that its finish follows.
    bool stopRecording();
    // Closing while recording stops first; the window closes once the movie is previewed and saved.
    bool closeAfterRecording();
    void lowDiskStop();
    bool measureFreeBytes();
    void previewAndSave();
    // The failure box with its offer of the feedback form.
    void showFeedbackOffer(const QString& text);

    std::unique_ptr<Ui::CameraDlg> m_ui;
    const bool m_recordMode;
    bool m_micEnabled = false;
    std::unique_ptr<ClockTimer> m_tick; // record mode only
    QString m_moviePath;
    PhotoFileName m_photoName;
    QColor m_colorHover;
    QColor m_colorNormal;
    QColor m_colorBacHover;
    QColor m_colorBacNormal;
    RyComboboxViewItemDelegate* m_delegate = nullptr;
    qint64 m_freeBytes = 0;
    bool m_snapping = false;
    QWidget* m_frame = nullptr;
    // A close or Escape came while recording.
    bool m_closeRequested = false;
    // The failure box is up; a finish that arrives meanwhile waits for it.
    bool m_errorBoxOpen = false;
    std::optional<bool> m_pendingFinish;
};
