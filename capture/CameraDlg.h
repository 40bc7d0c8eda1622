#pragma once

#include "RyDialogBase.h"

#include <QRect>
#include <QString>

class MainWindowBase;
class QCloseEvent;
class QKeyEvent;

// The webcam window. With onlyCamera true it is the webcam recorder on its own; with false it is
// the live-preview overlay shown on top during screen recordings. For now it shows the camera's
// live preview; recording and photos arrive with the full recorder window.
class CameraDlg : public RyDialogBase {
    Q_OBJECT
public:
    CameraDlg(bool onlyCamera, QWidget* parent);
    ~CameraDlg() override;

    void setMainWindowBase(MainWindowBase* frame);
    // Sizes the window to its stored overlay size.
    void resizeView();
    bool isSanping() const;

signals:
    // false when the window is closed or Escape is pressed.
    void closes(bool en);
    void moved(QRect rc);

public slots:
    void onCameraItemChanged(QString name);
    void on_btnRec_clicked();
    void startOrStop();
    void pauseOrResume();
    void snapshot();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const bool m_onlyCamera;
    QWidget* m_render = nullptr;
    MainWindowBase* m_frame = nullptr;
};
