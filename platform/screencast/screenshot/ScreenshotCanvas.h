#pragma once

#include "canvas/CanvasObjectBase.h"
#include "screenshot/Mosaic.h"
#include "screenshot/MosaicPicture.h"

#include <QObject>

namespace screencast {

// The drawing canvas of a screenshot: the program's tools draw on the frozen
// picture of the selected display, in its pixels, and the blur tools mosaic the
// picture itself. Shapes and mosaics share one history. It shows nothing by
// itself: the selection overlay shows its picture and drawing and hands it the
// pointer and the keys. UI thread only.
class ScreenshotCanvas final : public QObject, public CanvasObjectBase {
    Q_OBJECT

public:
    // picture: the display as captured. sizeScale: its pixels per widget pixel;
    // pen, font and callout sizes grow by it, so that they look on the screen as
    // the program means them.
    ScreenshotCanvas(const QImage& picture, double sizeScale, QObject* parent = nullptr);
    ~ScreenshotCanvas() override;

    // The blur tools' strength, kMosaicStrengthMin to kMosaicStrengthMax.
    void setBlurStrength(int strength);

    void start(int shape) override;
    void stop() override;
    void redo() override;
    void undo() override;
    void clear() override;

    // Whether presses draw: a tool is active.
    bool draws() const;
    bool typing() const { return tool().typing(); }
    // Pointer input in picture pixels, and keys, from the overlay.
    void press(const QPointF& point);
    void move(const QPointF& point);
    void release(const QPointF& point);
    // False when no text takes the key.
    bool key(int key, const QString& text);
    // Keeps the shape, text or mosaic being made.
    void finish();

    // The captured picture with its mosaics, without the drawing.
    const QImage& picture() const { return m_mosaic.picture(); }
    // The picture with the drawing over it inside area (picture pixels), as 32-bit RGB.
    QImage composed(const QRect& area) const;

signals:
    // What the picture or the drawing shows changed inside area (picture pixels).
    void changed(const QRect& area);
    void typingChanged(bool typing);
    // A tool was started or stopped.
    void toolChanged();

private:
    bool blurs() const;
    void finishMosaic();

    MosaicPicture m_mosaic;
    const double m_sizeScale;
    int m_shape = Canvas_None;
    int m_strength = kMosaicStrengthDefault;
};

// Owns a screenshot canvas: ending it silences it at once and deletes it once
// the event being handled is done, since the program may end the capture inside
// one of the canvas's notices.
struct ScreenshotCanvasDeleter {
    void operator()(ScreenshotCanvas* canvas) const
    {
        canvas->setCallback(nullptr);
        canvas->disconnect();
        canvas->deleteLater();
    }
};

} // namespace screencast
