/*
 * Grabs a shared screen while working in two coordinate systems, the desktop's and the stream's,
 * with m_scale between them. open() gets the portal session first, then the PipeWire stream it
 * hands over, and only then can check the area against the monitor. Each grab() waits for its
 * slot, takes the area's pixels, rescales them to desktop size if the scale is not 1, and adds the
 * damage to m_changed, where it gathers until takeChanged() empties it.
 */
#include "video/PortalScreenGrabber.h"

#include "Log.h"
#include "core/PipeWireScreen.h"
#include "core/ScreenCastPortal.h"
#include "output/RecordingClock.h"

#include <libyuv.h>

#include <cmath>
#include <thread>

using screencast::PortalScreenGrabber;

namespace {

// A desktop that shares its screen sends the first picture at once; a slow
// machine may take a while to set the stream up.
constexpr std::chrono::seconds kFirstPictureWait { 10 };

} // namespace

PortalScreenGrabber::PortalScreenGrabber(QRect area, int frameRate, bool drawPointer)
    : m_area(area)
    , m_frameRate(frameRate)
    , m_drawPointer(drawPointer)
{
}

// Defined here, where the portal and stream types are complete. Members are destroyed in reverse
// order, so the stream goes before the portal.
PortalScreenGrabber::~PortalScreenGrabber() = default;

std::unique_ptr<PortalScreenGrabber> PortalScreenGrabber::open(
    QRect area, int frameRate, bool drawPointer, QString* error)
{
    std::unique_ptr<PortalScreenGrabber> grabber(new PortalScreenGrabber(area, frameRate, drawPointer));
    grabber->m_portal = ScreenCastPortal::open(
        drawPointer ? ScreenCastPortal::Pointer::Drawn : ScreenCastPortal::Pointer::Hidden, error);
    if (!grabber->m_portal)
        return nullptr;
    grabber->m_screen = PipeWireScreen::open(
        grabber->m_portal->takePipeWire(), grabber->m_portal->nodeId(), kFirstPictureWait, error);
    if (!grabber->m_screen)
        return nullptr;
    const QSize pixels = grabber->m_screen->size();
    const QRect monitor = grabber->m_portal->monitorArea();
    // Without a reported monitor area the stream is taken to start at the desktop's origin,
    // unscaled.
    grabber->m_monitor = monitor.isEmpty() ? QRect(QPoint(0, 0), pixels) : monitor;
    // A scaled monitor sends more pixels than the desktop's coordinates count.
    grabber->m_scale = double(pixels.width()) / grabber->m_monitor.width();
    if (!grabber->m_monitor.contains(area)) {
        *error = QStringLiteral("the screen the desktop shares (%1x%2+%3+%4) does not hold the recorded area")
                     .arg(grabber->m_monitor.width())
                     .arg(grabber->m_monitor.height())
                     .arg(grabber->m_monitor.x())
                     .arg(grabber->m_monitor.y());
        return nullptr;
    }
    return grabber;
}

QRect PortalScreenGrabber::toStream(QRect desktop) const
{
    const QRect local = desktop.translated(-m_monitor.topLeft());
    if (m_scale == 1.0)
        return local;
    return QRect(int(std::lround(local.x() * m_scale)), int(std::lround(local.y() * m_scale)),
        int(std::lround(local.width() * m_scale)), int(std::lround(local.height() * m_scale)));
}

QRect PortalScreenGrabber::toDesktop(QRect stream) const
{
    // Rounding outward would turn an empty rectangle into a real one: at scale 2, x = 1 and width
    // 0 would give left 0 and right 1.
    if (stream.isEmpty())
        return QRect();
    if (m_scale == 1.0)
        return stream.translated(m_monitor.topLeft());
    // Whole desktop pixels around what changed.
    const int left = int(std::floor(stream.x() / m_scale));
    const int top = int(std::floor(stream.y() / m_scale));
    const int right = int(std::ceil((stream.x() + stream.width()) / m_scale));
    const int bottom = int(std::ceil((stream.y() + stream.height()) / m_scale));
    // At scale 1.5, a stream x of 10 and width of 5 give left 6 and right 10, so a width of 4.
    return QRect(left, top, right - left, bottom - top).translated(m_monitor.topLeft());
}

void PortalScreenGrabber::waitForSlot()
{
    // Paced like x11grab, but a reader held up does not get the pictures it
    // missed at once: the next one comes a frame later.
    const int64_t intervalUs = 1000000 / m_frameRate;
    const int64_t nowUs = RecordingClock::NowUs();
    // At 30 fps the interval is 33333 microseconds. A reader late by no more than that skips the
    // sleep and keeps the old schedule; a later one starts a new schedule from now, as does the
    // first call, where m_nextSlotUs is -1.
    if (m_nextSlotUs < 0 || nowUs > m_nextSlotUs + intervalUs)
        m_nextSlotUs = nowUs;
    if (m_nextSlotUs > nowUs)
        std::this_thread::sleep_for(std::chrono::microseconds(m_nextSlotUs - nowUs));
    m_nextSlotUs += intervalUs;
}

bool PortalScreenGrabber::grab(AVPacket* packet)
{
    waitForSlot();
    if (av_new_packet(packet, stride() * m_area.height()) < 0)
        return false;
    const QRect source = toStream(m_area);
    QRect changed;
    if (m_scale == 1.0) {
        if (!m_screen->take(source, packet->data, stride(), &changed))
            return false;
    } else {
        m_scaled.resize(size_t(source.width()) * 4 * size_t(source.height()));
        if (!m_screen->take(source, m_scaled.data(), source.width() * 4, &changed))
            return false;
        libyuv::ARGBScale(m_scaled.data(), source.width() * 4, source.width(), source.height(), packet->data, stride(),
            m_area.width(), m_area.height(), libyuv::kFilterBilinear);
    }
    m_changed |= toDesktop(changed);
    return true;
}

QImage screencast::PortalScreenPicture(QRect area, QString* error)
{
    // The rate of 1 costs no wait here, since the first slot is due at once.
    const std::unique_ptr<PortalScreenGrabber> grabber = PortalScreenGrabber::open(area, 1, false, error);
    if (!grabber)
        return QImage();
    AVPacketPtr packet(av_packet_alloc());
    if (!packet || !grabber->grab(packet.get())) {
        *error = QStringLiteral("the desktop's screen stream ended");
        return QImage();
    }
    // This QImage only borrows the packet's bytes, which are freed on return; copy() gives the
    // caller pixels of its own.
    return QImage(packet->data, area.width(), area.height(), grabber->stride(), QImage::Format_RGB32).copy();
}
