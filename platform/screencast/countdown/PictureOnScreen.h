#pragma once

#include "core/OverlayWindow.h"
#include "engine/EngineObjects.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace screencast {

// One countdown picture: a frameless window above every other, centred on the
// display it is given, that lets every click through. Without a compositing
// manager a window cannot be see-through, so it is shaped to the picture's
// opaque pixels instead.
class PictureWindow : public QWidget {
public:
    PictureWindow();

    void setPicture(const QPixmap& picture, const QRect& display);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const bool m_translucent;
    QPixmap m_picture;
};

class PictureOnScreen final : public CPictureObject {
public:
    // The picture at path on the selected display, or null when it cannot be read
    // or the program shows no widgets. UI thread.
    static PictureOnScreen* create(const QString& path);

    void release() override;
    void showPicture(const QString& path) override;
    void end(int reserved) override;

private:
    PictureOnScreen() = default;
    ~PictureOnScreen() override = default;
    void show(const QPixmap& picture);

    OverlayPtr<PictureWindow> m_window;
};

} // namespace screencast
