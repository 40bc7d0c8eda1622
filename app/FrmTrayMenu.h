#pragma once

#include <QFrame>
#include <QString>

#include <memory>

class Ui_FrmTrayMenu;

// The recording controls at the top of the status item's menu. Idle it shows the start button with
// a row of Screen Capture, Home and Setting; recording it shows the state, elapsed time and size
// above Resume, Pause and Stop. It only turns clicks into signals: the status item chooses the
// face and what is enabled before every opening.
class FrmTrayMenu : public QFrame {
    Q_OBJECT

public:
    explicit FrmTrayMenu(QWidget* parent = nullptr);
    ~FrmTrayMenu() override;

    // The idle face, texts translated anew, time and size cleared.
    void initNormal();
    // The recording face, reading "Recording..." until initPasuing(true) follows.
    void initRecording();
    void initPasuing(bool paused);
    void setRecordInfo(const QString& time, const QString& size);
    // The Screen Capture button of the recording face.
    void setSnapshotEnabled(bool enable);
    // The start button with its caption.
    void setRecEnable(bool enable);
    void setHomeEnable(bool enable);
    // Home and Setting together.
    void setOtherEnable(bool enable);
    void setStopEnable(bool enable);

signals:
    void sigSnap();
    void sigStartOrStop();
    void sigPauseOrResume();
    void sigSetting();
    void sigHome();

private:
    std::unique_ptr<Ui_FrmTrayMenu> m_ui;
};
