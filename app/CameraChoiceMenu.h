#pragma once

#include <QObject>
#include <QPointer>

class CustomMenu;
class FfMenu;
class QAbstractButton;
class QFont;
class Ui_MainWindow;

// The webcam list under the panel's camera button: one entry per camera, made again whenever the
// cameras change.
class CameraChoiceMenu : public QObject {
    Q_OBJECT

public:
    explicit CameraChoiceMenu(Ui_MainWindow& ui);
    ~CameraChoiceMenu() override;

    // Lists the cameras again, names too wide for the font elided; without a camera the panel's
    // camera controls say that none is there.
    void rebuild(const QFont& font);
    void hide();

signals:
    void cameraChosen(QAbstractButton* entry);
    void manageClicked();

private:
    Ui_MainWindow& m_ui;
    QPointer<CustomMenu> m_menu;
    QPointer<FfMenu> m_frame;
};
