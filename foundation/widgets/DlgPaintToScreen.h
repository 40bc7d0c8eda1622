#pragma once

#include "RyDialogBase.h"

#include <QImage>

#include <memory>

class Ui_DlgPaintToScreen;

// A small always-on-top window that shows one picture, optionally over a shadow picture, with a
// close button that appears while the pointer is over it. Pins a screenshot to the screen, and
// serves as the flying thumbnail after a photo (then without the close button).
class DlgPaintToScreen : public RyDialogBase {
    Q_OBJECT
public:
    explicit DlgPaintToScreen(QWidget* parent);
    ~DlgPaintToScreen() override;

    // Stores the picture and fits the window around it.
    void setImg(const QImage& img);
    // Painted stretched over the whole window, the border around the picture included.
    void setShadowImg(const QImage& img);
    // Whether hovering may show the close button.
    void setShowClose(bool show);

    // A photo just taken flies, without close button, from the rectangle from (global) to nothing
    // at its bottom-right corner; returns when it has landed or parent has gone.
    static void flyPhoto(QWidget* parent, const QImage& photo, const QRect& from);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui_DlgPaintToScreen> m_ui;
    QImage m_picture;
    QImage m_shadow;
    bool m_showClose = true;
};
