#include "NinePatch.h"

#include <QPainter>

QPixmap NinePatch(const QPixmap* source, int horz, int vert, int width, int height)
{
    QPixmap result(qMax(width, 0), qMax(height, 0));
    result.fill(Qt::transparent);
    if (!source || source->isNull() || result.isNull() || horz < 0 || vert < 0)
        return result;
    const int sourceWidth = source->width();
    const int sourceHeight = source->height();
    if (sourceWidth < 2 * horz || sourceHeight < 2 * vert)
        return result;

    // Column and row bounds of the nine pieces, in the source and in the result.
    const int sourceX[] = { 0, horz, sourceWidth - horz, sourceWidth };
    const int sourceY[] = { 0, vert, sourceHeight - vert, sourceHeight };
    const int targetX[] = { 0, horz, width - horz, width };
    const int targetY[] = { 0, vert, height - vert, height };

    QPainter painter(&result);
    // Without smooth transformation the stretched pieces keep hard edges, as the corners do.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect from(QPoint(sourceX[col], sourceY[row]), QPoint(sourceX[col + 1] - 1, sourceY[row + 1] - 1));
            const QRect to(QPoint(targetX[col], targetY[row]), QPoint(targetX[col + 1] - 1, targetY[row + 1] - 1));
            if (!from.isEmpty() && !to.isEmpty())
                painter.drawPixmap(to, *source, from);
        }
    }
    return result;
}
