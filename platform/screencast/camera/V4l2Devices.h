#pragma once

#include "camera/CameraModes.h"
#include "camera/CameraSources.h"

#include <QString>
#include <QVector>

#include <vector>

namespace screencast::camera {

// The video capture devices among the video nodes of deviceFolder, by node
// number. A node counts when its capabilities (those of the node itself where
// the driver tells them apart from the whole device's) include video capture:
// a camera's metadata node does not. Name: the driver's card name; unique id:
// the link under v4l/by-id that leads to the node, which stays when the node's
// number changes, else the node's path.
QVector<CameraSource> ListV4l2Cameras(const QString& deviceFolder);

// The modes a capture device offers; empty when it cannot tell. A driver that
// takes any size or rate within a range offers the preferred one when it lies
// within, and the largest size and the rate nearest the preferred one otherwise.
std::vector<CameraMode> QueryV4l2Modes(const QString& node);

} // namespace screencast::camera
