#pragma once

// What tests of the engine's drawing canvases compare: a shape painted alone as
// a canvas paints it, pen-red pixels, and the notices a canvas gives the program.

#include "engine/EngineCallbacks.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPair>

#include <functional>

using UndoRedo = QPair<bool, bool>;

// A shape alone on a transparent drawing of size, painted as a canvas paints its shapes.
template <class Shape> QImage pictureOf(QSize size, const Shape& shape)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    shape.paint(painter);
    return picture;
}

inline bool isRed(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// Every notice a canvas gave, in order.
struct CanvasNotices final : CScreenCanvasCallback {
    void OnUndoRedoEnabled(bool canUndo, bool canRedo) override
    {
        undoRedo << UndoRedo(canUndo, canRedo);
        if (onUndoRedo)
            onUndoRedo();
    }
    void OnNumberChanged(int nextNumber) override
    {
        numbers << nextNumber;
        if (onNumber)
            onNumber();
    }
    QList<UndoRedo> undoRedo;
    QList<int> numbers;
    // What the program does inside a notice, as a directly connected slot would.
    std::function<void()> onUndoRedo;
    std::function<void()> onNumber;
};
