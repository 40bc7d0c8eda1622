#pragma once

#include <Qt>

// The window-flag rules shared by the framework's dialog, widget and main-window bases.
class RyWindowDecoration {
public:
    // Flags given without a window type (only hints) would turn a window with a parent into a
    // child widget; such flags get the given type.
    static Qt::WindowFlags withWindowType(Qt::WindowFlags flags, Qt::WindowType type);

    // The flags after the post-create step: no title bar adds FramelessWindowHint; a minimise
    // button adds its hint. Nothing is taken away from what the window already asked for.
    static Qt::WindowFlags decorated(Qt::WindowFlags flags, bool withTitleBar, bool withMinimizeButton);
};
