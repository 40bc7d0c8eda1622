#pragma once

#include <functional>

class QWidget;

// Runs call(true) once the widget's window is on the screen and its first picture painted, or
// call(false) after timeoutMs on the program's clock when the window system has not shown it by
// then (a window manager that holds it back); call runs once, on the UI thread, and not at all
// when the widget is gone by then. The widget must have been shown.
void WhenOnScreen(QWidget* widget, int timeoutMs, std::function<void(bool onScreen)> call);
