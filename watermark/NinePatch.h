#pragma once

#include <QPixmap>

// The nine-slice scaling of source to width x height: its corners of horz x vert pixels are kept
// as they are, its edges are stretched along their length and its centre both ways, so a rounded
// panel grows without blurring its corners. A null source, or a source too small for its corners,
// gives a transparent pixmap of the size.
QPixmap NinePatch(const QPixmap* source, int horz, int vert, int width, int height);
