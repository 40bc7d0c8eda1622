#pragma once

#include <QSize>
#include <QString>

#include <cstdint>

namespace screencast {

// Writes one picture (32-bit BGRx rows) as a file of an ImageFileType: PNG,
// JPEG, BMP, GIF (with its own palette) or TIFF. False when nothing complete was written.
bool WriteStillPicture(const uint8_t* bgrx, int stride, QSize size, const QString& path, int imageType);

} // namespace screencast
