/*
 * Copies the pattern piece by piece, resuming each search after the last placeholder, so no
 * printf-style formatter ever sees it.
 */
#include "screenshot/ZoomTipText.h"

QString screencast::FormatZoomTip(const QString& format, int width, int height, int left, int top)
{
    static const QString placeholder = QStringLiteral("%d");
    const QString pattern = format.isEmpty() ? QStringLiteral("%d x %d\nLeft:%d Top:%d") : format;
    const int values[] = { width, height, left, top };
    QString text;
    int from = 0;
    for (int value : values) {
        const int at = pattern.indexOf(placeholder, from);
        // With fewer placeholders than values, the remaining values are dropped.
        if (at < 0)
            break;
        text += pattern.midRef(from, at - from) + QString::number(value);
        from = at + placeholder.size();
    }
    return text + pattern.midRef(from);
}
