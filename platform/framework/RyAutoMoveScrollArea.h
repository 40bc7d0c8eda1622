#pragma once

#include <QScrollArea>

// A scroll area that brings a section further into view than QScrollArea does: a section below the
// current view is scrolled towards the top instead of only up to the bottom edge.
class RyAutoMoveScrollArea : public QScrollArea {
public:
    explicit RyAutoMoveScrollArea(QWidget* parent = nullptr);

    // Hides QScrollArea::ensureWidgetVisible.
    void ensureWidgetVisible(QWidget* widget, int xmargin = 50, int ymargin = 50);
};
