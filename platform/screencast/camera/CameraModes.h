#pragma once

#include "output/OptionList.h"

#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

namespace screencast::camera {

// What a camera is asked for when it offers it: sharp enough for a face filling
// the recorder's window, and what USB 2 cameras deliver at their full rate.
constexpr QSize PreferredCameraSize(1280, 720);
constexpr int PreferredCameraRate = 30;

// One way a V4L2 camera can deliver pictures.
struct CameraMode {
    uint32_t pixelFormat = 0; // a V4L2_PIX_FMT_ code
    QSize size;
    int frameRate = 0; // pictures a second; 0 when the driver lists no rates
};

// The mode to open a camera in: the preferred size and rate when offered, else
// the size and then the rate nearest to them (by ratio, so that twice and half
// as large are as far; a driver that lists no rates comes after every listed
// rate), then MJPEG before raw pictures (a USB 2 camera sends 720p at 30 fps
// only compressed), then the driver's order. Modes in formats the engine does
// not decode are passed over; none when nothing is left.
std::optional<CameraMode> ChooseCameraMode(const std::vector<CameraMode>& offered);

// libavdevice's v4l2 options that open a camera in the mode.
OptionList CameraModeOptions(const CameraMode& mode);

} // namespace screencast::camera
