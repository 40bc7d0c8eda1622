#pragma once

#include "video/ScreenSource.h"

namespace screencast {

// Reads the screen through libavdevice's x11grab: one picture per frame slot,
// paced by x11grab itself, in 32-bit BGRx rows through shared memory. x11grab's
// pacing clock starts when it opens, so it opens again at the first grab.
class ScreenGrabber final : public ScreenSource {
public:
    // area must lie on the screen. Null, with error filled, when x11grab cannot read it.
    static std::unique_ptr<ScreenGrabber> open(
        const QByteArray& displayName, QRect area, int frameRate, QString* error);

    bool grab(AVPacket* packet) override;
    void moveTo(QPoint topLeft) override;
    QRect area() const override { return m_area; }

private:
    ScreenGrabber(QByteArray displayName, QRect area, int frameRate);
    AVInputPtr openInput(QString* error) const;

    const QByteArray m_displayName;
    const int m_frameRate;
    AVInputPtr m_input;
    QRect m_area;
};

} // namespace screencast
