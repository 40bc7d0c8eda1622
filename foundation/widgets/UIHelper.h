#pragma once

class QWidget;

class UIHelper {
public:
    UIHelper() = delete;

    // Shows child and centres it on parent, both geometries taken as they are (top-level windows:
    // screen coordinates). With growToHint the child is first made at least as tall as its size hint.
    static void moveParentWidgetCenter(QWidget* child, QWidget* parent, bool growToHint);
};
