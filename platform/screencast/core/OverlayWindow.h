#pragma once

#include <QWidget>

#include <memory>

namespace screencast {

// Owns an engine overlay: ending it hides the window at once and deletes it once
// the event being handled is done, since a callback of its own may end it.
struct OverlayDeleter {
    void operator()(QWidget* overlay) const
    {
        overlay->hide();
        overlay->disconnect();
        overlay->deleteLater();
    }
};
template <class Widget> using OverlayPtr = std::unique_ptr<Widget, OverlayDeleter>;

// Asks the window manager to show a top-level widget on every desktop. Call it
// before the widget is first shown; it does nothing off X.
void KeepOnEveryDesktop(QWidget* widget);

// Whether a compositing manager shows windows with alpha as see-through; without
// one an overlay is shaped to what it draws instead.
bool CompositingRuns();

} // namespace screencast
