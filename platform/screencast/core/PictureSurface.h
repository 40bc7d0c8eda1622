#pragma once

#include <QImage>
#include <QWidget>

namespace screencast {

// Shows one picture scaled to fit, centred on black.
class PictureSurface : public QWidget {
public:
    explicit PictureSurface(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace screencast
