/*
 * Finds cameras and their modes by putting V4L2 queries to the video nodes. Each query opens the
 * node through VideoNode, which closes it again when it goes out of scope. Listings start at index
 * 0 and count up until the driver refuses an index, so a node that did not open simply yields an
 * empty list. Modes come from three nested listings: formats, the sizes of each format, and the
 * rates of each size.
 */
#include "camera/V4l2Devices.h"

#include <QDir>
#include <QFileInfo>

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using screencast::camera::CameraMode;
using screencast::camera::CameraSource;

namespace {

// An open video node. Opened without blocking: asking a device that is busy
// streaming for another program must not wait.
class VideoNode {
public:
    explicit VideoNode(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~VideoNode()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    VideoNode(const VideoNode&) = delete;
    VideoNode& operator=(const VideoNode&) = delete;

    // False when the node is not open or the driver refused the request.
    template <class Argument> bool ask(unsigned long request, Argument& argument) const
    {
        if (m_fd < 0)
            return false;
        // A signal can interrupt the call before the driver has answered; only then is it
        // repeated.
        int result = 0;
        do
            result = ::ioctl(m_fd, request, &argument);
        while (result < 0 && errno == EINTR);
        return result == 0;
    }

private:
    int m_fd = -1;
};

// The driver's card name when the node captures video.
std::optional<QString> captureCard(const VideoNode& node)
{
    v4l2_capability capability = {};
    if (!node.ask(VIDIOC_QUERYCAP, capability))
        return std::nullopt;
    const uint32_t caps
        = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE))
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char*>(capability.card)).trimmed();
}

QString stableId(const QString& deviceFolder, const QString& nodePath)
{
    // Both sides are resolved to their real path, so the comparison holds even when nodePath is
    // itself a link.
    const QString node = QFileInfo(nodePath).canonicalFilePath();
    // QDir::System is needed because the links lead to device nodes, which are not regular files.
    const QFileInfoList links = QDir(deviceFolder + QStringLiteral("/v4l/by-id")).entryInfoList(QDir::System);
    for (const QFileInfo& link : links) {
        // The path of the link itself is returned, not its target, since the target's number may
        // change.
        if (link.isSymLink() && link.canonicalFilePath() == node)
            return link.absoluteFilePath();
    }
    return nodePath;
}

int rateOf(const v4l2_fract& interval)
{
    // The interval is seconds per picture, so the rate is its inverse: 1/30 gives 30, and
    // 1001/30000 gives 29.97, rounded to 30. A zero numerator gives 0 instead of a division by
    // zero.
    return interval.numerator ? int(std::lround(double(interval.denominator) / interval.numerator)) : 0;
}

std::vector<QSize> sizesOf(const VideoNode& node, uint32_t pixelFormat)
{
    std::vector<QSize> sizes;
    v4l2_frmsizeenum size = {};
    size.pixel_format = pixelFormat;
    for (; node.ask(VIDIOC_ENUM_FRAMESIZES, size); ++size.index) {
        if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.emplace_back(int(size.discrete.width), int(size.discrete.height));
            continue;
        }
        // Continuous ranges come this way too; V4L2 describes them as stepwise with a step of 1.
        const v4l2_frmsize_stepwise& range = size.stepwise;
        const QSize preferred = screencast::camera::PreferredCameraSize;
        // The value must lie on the driver's grid: with a minimum of 160 and a step of 16, 1280
        // fits because 1120 is 70 steps. Testing value >= min first keeps the unsigned subtraction
        // from wrapping, and a step of 0 never reaches the modulo.
        const auto within = [](uint32_t value, uint32_t min, uint32_t max, uint32_t step) {
            return value >= min && value <= max && (step == 0 || (value - min) % step == 0);
        };
        if (within(uint32_t(preferred.width()), range.min_width, range.max_width, range.step_width)
            && within(uint32_t(preferred.height()), range.min_height, range.max_height, range.step_height))
            sizes.push_back(preferred);
        else
            sizes.emplace_back(int(range.max_width), int(range.max_height));
        break; // a range is the only entry
    }
    return sizes;
}

std::vector<int> ratesOf(const VideoNode& node, uint32_t pixelFormat, QSize size)
{
    std::vector<int> rates;
    v4l2_frmivalenum interval = {};
    interval.pixel_format = pixelFormat;
    interval.width = uint32_t(size.width());
    interval.height = uint32_t(size.height());
    for (; node.ask(VIDIOC_ENUM_FRAMEINTERVALS, interval); ++interval.index) {
        if (interval.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            rates.push_back(rateOf(interval.discrete));
            continue;
        }
        // The shortest interval is the highest rate.
        const int highest = rateOf(interval.stepwise.min);
        // std::clamp needs its lower bound not above the upper one, which std::min ensures
        // whatever the driver reports. Intervals from 1/60 to 1/5 give 30; from 1/15 to 1/5 they
        // give 15, the nearest rate on offer.
        const int lowest = rateOf(interval.stepwise.max);
        rates.push_back(std::clamp(screencast::camera::PreferredCameraRate, std::min(lowest, highest), highest));
        break; // a range is the only entry
    }
    return rates;
}

} // namespace

QVector<CameraSource> screencast::camera::ListV4l2Cameras(const QString& deviceFolder)
{
    QStringList nodes = QDir(deviceFolder).entryList({ QStringLiteral("video*") }, QDir::System | QDir::Files);
    // Sorts by the number after the five letters of "video", so that video2 comes before video10;
    // by text it would come after. A name without a plain number there counts as 0.
    std::sort(nodes.begin(), nodes.end(),
        [](const QString& a, const QString& b) { return a.midRef(5).toInt() < b.midRef(5).toInt(); });
    QVector<CameraSource> cameras;
    for (const QString& name : nodes) {
        const QString path = deviceFolder + QLatin1Char('/') + name;
        // The temporary node is closed at the end of this statement, before the next one is
        // opened.
        const std::optional<QString> card = captureCard(VideoNode(path));
        if (card)
            cameras.push_back({ *card, stableId(deviceFolder, path), QStringLiteral("v4l2"), path });
    }
    return cameras;
}

std::vector<CameraMode> screencast::camera::QueryV4l2Modes(const QString& path)
{
    const VideoNode node(path);
    std::vector<CameraMode> modes;
    v4l2_fmtdesc format = {};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (; node.ask(VIDIOC_ENUM_FMT, format); ++format.index) {
        for (const QSize& size : sizesOf(node, format.pixelformat)) {
            const std::vector<int> rates = ratesOf(node, format.pixelformat, size);
            // A size without listed rates is kept with rate 0, so that the camera can still be
            // opened in it. A format without any listed size adds no mode.
            if (rates.empty())
                modes.push_back({ format.pixelformat, size, 0 });
            for (int rate : rates)
                modes.push_back({ format.pixelformat, size, rate });
        }
    }
    return modes;
}
