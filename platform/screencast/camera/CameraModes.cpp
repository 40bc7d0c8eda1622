/*
 * Picks, from the modes a camera offers, the one nearest to the preferred size and rate, and words
 * it as options for libavdevice's input. The table of decoded formats serves both steps:
 * ChooseCameraMode() passes over modes whose format is not in it, and CameraModeOptions() takes
 * the format's name from it. The choice itself is a comparison of the tuples that miss() makes.
 */
#include "camera/CameraModes.h"

#include <linux/videodev2.h>

#include <cmath>
#include <limits>
#include <tuple>

using screencast::camera::CameraMode;

namespace {

// The V4L2 formats the engine decodes, as libavdevice's v4l2 input names them.
struct DecodedFormat {
    uint32_t pixelFormat;
    const char* inputFormat;
    bool compressed;
};

constexpr DecodedFormat DecodedFormats[] = {
    { V4L2_PIX_FMT_MJPEG, "mjpeg", true },
    { V4L2_PIX_FMT_JPEG, "mjpeg", true },
    { V4L2_PIX_FMT_YUYV, "yuyv422", false },
    { V4L2_PIX_FMT_UYVY, "uyvy422", false },
    { V4L2_PIX_FMT_NV12, "nv12", false },
    { V4L2_PIX_FMT_YUV420, "yuv420p", false },
    { V4L2_PIX_FMT_RGB24, "rgb24", false },
    { V4L2_PIX_FMT_BGR24, "bgr24", false },
    { V4L2_PIX_FMT_GREY, "gray", false },
};

const DecodedFormat* decodedFormat(uint32_t pixelFormat)
{
    for (const DecodedFormat& format : DecodedFormats) {
        if (format.pixelFormat == pixelFormat)
            return &format;
    }
    return nullptr;
}

double ratioMiss(double value, double wanted)
{
    // The logarithm weighs too little and too much alike: half and twice the wanted value both
    // give about 0.69, and an exact match gives 0. Both values must be above zero.
    return std::abs(std::log(value / wanted));
}

// How far a mode is from the preferred one, compared in order; lower is nearer.
std::tuple<double, double, bool> miss(const CameraMode& mode, const DecodedFormat& format)
{
    const QSize preferred = screencast::camera::PreferredCameraSize;
    // Sizes are compared by their number of pixels, not their shape: 1600x900 and 1200x1200 are
    // equally far off.
    const double sizeMiss
        = ratioMiss(double(mode.size.width()) * mode.size.height(), double(preferred.width()) * preferred.height());
    // A mode that tells no rate loses to one of equal size miss that does, but can still win by
    // its size.
    const double rateMiss = mode.frameRate > 0 ? ratioMiss(mode.frameRate, screencast::camera::PreferredCameraRate)
                                               : std::numeric_limits<double>::infinity();
    // The rate decides between equal size misses, and compression when both are equal; false sorts
    // first, so the compressed format wins.
    return { sizeMiss, rateMiss, !format.compressed };
}

} // namespace

std::optional<CameraMode> screencast::camera::ChooseCameraMode(const std::vector<CameraMode>& offered)
{
    std::optional<CameraMode> chosen;
    std::tuple<double, double, bool> chosenMiss;
    for (const CameraMode& mode : offered) {
        const DecodedFormat* format = decodedFormat(mode.pixelFormat);
        if (!format || mode.size.isEmpty())
            continue;
        const auto modeMiss = miss(mode, *format);
        // The strict comparison keeps the mode offered first among equals.
        if (!chosen || modeMiss < chosenMiss) {
            chosen = mode;
            chosenMiss = modeMiss;
        }
    }
    return chosen;
}

screencast::OptionList screencast::camera::CameraModeOptions(const CameraMode& mode)
{
    OptionList options;
    if (const DecodedFormat* format = decodedFormat(mode.pixelFormat))
        options.push_back({ "input_format", QString::fromLatin1(format->inputFormat) });
    options.push_back({ "video_size", QStringLiteral("%1x%2").arg(mode.size.width()).arg(mode.size.height()) });
    // Without a known rate none is asked for.
    if (mode.frameRate > 0)
        options.push_back({ "framerate", QString::number(mode.frameRate) });
    return options;
}
