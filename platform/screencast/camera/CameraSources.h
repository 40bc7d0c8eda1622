#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace screencast::camera {

// One camera as every camera function sees it: what the program lists, and
// what libavdevice opens.
struct CameraSource {
    QString name; // shown to the user
    QString uniqueId; // what the program keeps and passes back
    QString inputFormat; // the libavdevice input: "v4l2", or "lavfi" for a test picture
    QString url; // the device node, or the lavfi filter graph
};

// The cameras, the default one first: the machine's V4L2 capture devices,
// unless they were replaced. Any thread.
QVector<CameraSource> CameraSources();
// The unique ids of CameraSources(), in its order.
QStringList CameraIds();
// The camera with that unique id; none when it is not listed.
std::optional<CameraSource> FindCameraSource(const QString& uniqueId);

// Replaces the cameras by sources (none: no camera at all), for tests and for
// runs on machines without a camera; nullopt returns to the V4L2 devices. Any thread.
void OverrideCameraSources(std::optional<QVector<CameraSource>> sources);

// When this environment variable holds a lavfi filter graph, one camera named
// "Test Camera" playing it replaces the devices; scInitialize reads it.
constexpr const char* CameraSourceVariable = "VUDORAVE_CAMERA_SOURCE";
void OverrideCameraSourcesFromEnvironment();

} // namespace screencast::camera
