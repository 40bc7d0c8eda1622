#pragma once

#include <QColor>
#include <QString>

namespace screencast {

// How the next shapes are drawn, as the program last set it.
struct CanvasStyle {
    double penSize = 2.0; // line width in pixels; a text's size in points; a callout's number size in pixels
    QColor penColor = Qt::red; // lines, text, a callout's number
    QColor fillColor = Qt::white; // a callout's disc
    QString fontFamily;
};

} // namespace screencast
