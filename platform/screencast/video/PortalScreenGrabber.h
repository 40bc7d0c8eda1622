#pragma once

#include "video/ScreenSource.h"

#include <QImage>

#include <cstdint>
#include <utility>
#include <vector>

namespace screencast {

class PipeWireScreen;
class ScreenCastPortal;

// Reads the screen that the desktop shares through its screen-cast portal
// (Wayland): the PipeWire stream's newest picture, cropped to the area, once
// per frame slot. The stream's damage tells what changed.
class PortalScreenGrabber final : public ScreenSource {
public:
    // Asks the desktop for its screen (the user may be asked). area is in the
    // desktop's coordinates and must lie on the shared monitor. Null, with
    // error filled, when the desktop refused or the area is not on it.
    static std::unique_ptr<PortalScreenGrabber> open(QRect area, int frameRate, bool drawPointer, QString* error);
    ~PortalScreenGrabber() override;

    bool grab(AVPacket* packet) override;
    void moveTo(QPoint topLeft) override { m_area.moveTopLeft(topLeft); }
    QRect area() const override { return m_area; }
    std::optional<QRect> takeChanged() override { return std::exchange(m_changed, QRect()); }
    bool showsPointer() const override { return m_drawPointer; }

private:
    PortalScreenGrabber(QRect area, int frameRate, bool drawPointer);
    void waitForSlot();
    // The stream's pixels of a rectangle in desktop coordinates, and back.
    QRect toStream(QRect desktop) const;
    QRect toDesktop(QRect stream) const;

    std::unique_ptr<ScreenCastPortal> m_portal;
    std::unique_ptr<PipeWireScreen> m_screen;
    QRect m_monitor; // where the shared monitor lies on the desktop
    double m_scale = 1.0; // stream pixels per desktop pixel
    QRect m_area;
    const int m_frameRate;
    const bool m_drawPointer;
    int64_t m_nextSlotUs = -1;
    QRect m_changed;
    std::vector<uint8_t> m_scaled; // the stream's pixels of the area, when they are not the desktop's
};

// One picture of area (desktop coordinates) from the screen the desktop shares,
// without the pointer; the user may be asked. Null, with error filled, when the
// desktop refused.
QImage PortalScreenPicture(QRect area, QString* error);

} // namespace screencast
