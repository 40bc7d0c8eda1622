#pragma once

#include <QObject>
#include <QPoint>

class Ui_MainWindow;

// Slides the panel's chooser page and recording page side by side, and keeps the page that is off
// screen out of focus and keys.
class PageSlider : public QObject {
    Q_OBJECT

public:
    // Takes the pages out of their layout: from now on only the slides place them.
    explicit PageSlider(Ui_MainWindow& ui);

    // A skin change may move the pages: the panel saves their places before it and restores them after.
    void savePositions();
    void restorePositions();

signals:
    // The panel's own signals drive the slides.
    void toRecording();
    void toChooser();

private:
    Ui_MainWindow& m_ui;
    QPoint m_chooserPos;
    QPoint m_recordingPos;
};
