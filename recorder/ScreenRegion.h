#pragma once

#include "foundation/Singleton.h"

#include <QRect>

#include <memory>

class ScreenCaptureCallback;
class ScreenCropCallback;

// The two on-screen tools with which the user marks the part of the screen to record: the region
// box, which stays while a region recording is prepared, and the interactive selection over the
// whole display. Keeps the box at least 64 x 64 with even sides and remembers the last region.
class ScreenRegion : private Singleton<ScreenRegion> {
public:
    using Singleton::instance;
    using Singleton::release;

    // The region the box draws and the recorder takes for rect: its sides rounded down to even,
    // as the encoders want them.
    static QRect boxRegion(const QRect& rect);
    // Shows the box at boxRegion(rect) (display coordinates) or moves the box that is shown there.
    void showRegionBox(QRect rect);
    // Shows the box at the current region when none is shown.
    void showRegionBox();
    // Takes the box and the interactive selection off the screen.
    void hideRegionBox();
    void startSelect();
    // The current region as a recording region: at least 64 x 64, inside the selected display.
    QRect resultRegion();
    // Whether screen capture is allowed, after the permission guide when it is not; when it still
    // is not, video recording is switched off. False at once while the guide is open.
    bool checkScreenRecordPermission();
    bool hasScreenRegion() const;
    void notifySelResult(bool) { }

private:
    ScreenRegion();
    ~ScreenRegion();
    ScreenRegion(const ScreenRegion&) = delete;
    ScreenRegion& operator=(const ScreenRegion&) = delete;

    void createCropBox();

    friend class Singleton<ScreenRegion>;
    std::unique_ptr<ScreenCropCallback> m_crop;
    std::unique_ptr<ScreenCaptureCallback> m_capture;
    bool m_guideShown = false;
};
