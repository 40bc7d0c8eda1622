#pragma once

#include "RyDialogBase.h"

#include <QImage>

class QToolButton;

// A small always-on-top window that shows one picture, optionally over a shadow picture, with a
// close button that appears while the pointer is over it.
class DlgPaintToScreen : public RyDialogBase {
    Q_OBJECT
public:
    explicit DlgPaintToScreen(QWidget* parent);

    // Stores the picture and fits the window around it.
    void setImg(QImage img);
    void setShadowImg(QImage img);
    void setShowClose(bool show);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage m_image;
    QImage m_shadow;
    bool m_showClose = true;
    QToolButton* m_btnClose = nullptr;
};
