#pragma once

#include <QImage>
#include <QWidget>

namespace screencast {

// Shows one picture scaled to fit, centred on black.
class PictureSurface : public QWidget {
public:
    explicit PictureSurface(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

// A PictureSurface over the whole of a program's view, following the view's
// size: how the engine paints a live picture into a widget it was handed. The
// view owns it, and may delete it before the engine object that made it.
class ViewPictureSurface final : public PictureSurface {
public:
    explicit ViewPictureSurface(QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace screencast
