#pragma once

#include "engine/EngineTypes.h"
#include "region/BoxGeometry.h"

#include <QWidget>

namespace screencast {

// The frame around a screen region: a frameless window above all others that
// draws only a band around the region (and, while editing, the handles), so the
// region itself stays untouched and clicks inside it reach the windows below.
// The window's X shape is exactly what it draws.
//
// Editing: the band moves the region, the handles resize it.
// Recording and paused: the band lies wholly outside the region, so it is never
// part of the recorded picture; it only moves the region, when movable.
class RegionFrame : public QWidget {
    Q_OBJECT

public:
    enum class Mode { Editing, Recording, Paused };

    // Band and handle sizes, in widget pixels.
    static constexpr int kBandPx = 4;
    static constexpr int kHandlePx = 10;

    explicit RegionFrame(Mode mode);

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    // The region in widget pixels of the whole screen.
    void setRegion(const QRect& region);
    QRect region() const { return m_region; }
    void setDragRules(const BoxDragRules& rules);
    void setMovable(bool movable);

    // The handle under a point of this window, for the pointer shape and for tests.
    BoxHandle handleAt(const QPoint& local) const;

    // Shown only while there is a band or a handle to show.
    void setVisible(bool visible) override;

signals:
    void dragStarted();
    void regionDragged(const QRect& region);
    void dragFinished(const QRect& region);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Colors {
        QColor line;
        QColor second;
        QColor corner;
    };

    void relayout();
    QRect outerRect() const; // the window's area, screen widget pixels
    QRegion bandRegion() const; // in window coordinates
    QVector<QPair<BoxHandle, QRect>> handleRects() const; // in window coordinates
    QRegion shape() const; // what the window draws and where it takes clicks, in window coordinates
    Colors colors() const;

    Mode m_mode;
    QRect m_region;
    BoxDragRules m_rules;
    bool m_movable = true;
    bool m_wanted = false; // shown by its owner
    BoxHandle m_dragHandle = BoxHandle::None;
    QRect m_dragStartRegion;
    QPoint m_dragStartPointer;
};

} // namespace screencast
