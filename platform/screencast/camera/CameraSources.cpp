/*
 * Answers which cameras exist: the replacement list when one is set, else a fresh listing of the
 * V4L2 nodes on each call. CameraIds and FindCameraSource both go through CameraSources, so a
 * replacement reaches them as well.
 */
#include "camera/CameraSources.h"

#include "Log.h"
#include "camera/V4l2Devices.h"

#include <mutex>

using screencast::camera::CameraSource;

namespace {

// Where the machine's video nodes appear.
const char* const DeviceFolder = "/dev";

std::mutex overrideMutex;
std::optional<QVector<CameraSource>> overridden;

} // namespace

QVector<CameraSource> screencast::camera::CameraSources()
{
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        // An empty replacement list still counts as set and means no cameras. The lock ends with
        // this block, so it is not held while devices are opened.
        if (overridden)
            return *overridden;
    }
    return ListV4l2Cameras(QString::fromLatin1(DeviceFolder));
}

QStringList screencast::camera::CameraIds()
{
    QStringList ids;
    for (const CameraSource& camera : CameraSources())
        ids << camera.uniqueId;
    return ids;
}

std::optional<CameraSource> screencast::camera::FindCameraSource(const QString& uniqueId)
{
    for (const CameraSource& source : CameraSources()) {
        if (source.uniqueId == uniqueId)
            return source;
    }
    return std::nullopt;
}

void screencast::camera::OverrideCameraSources(std::optional<QVector<CameraSource>> sources)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    overridden = std::move(sources);
}

void screencast::camera::OverrideCameraSourcesFromEnvironment()
{
    const QString graph = qEnvironmentVariable(CameraSourceVariable);
    // An unset or empty variable leaves the current cameras as they are.
    if (graph.isEmpty())
        return;
    Log("Screencast", 1, "cameras: %s replaces the devices with the test picture %s", CameraSourceVariable,
        qUtf8Printable(graph));
    OverrideCameraSources(QVector<CameraSource> {
        { QStringLiteral("Test Camera"), QStringLiteral("test-camera"), QStringLiteral("lavfi"), graph } });
}
