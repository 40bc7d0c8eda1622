#pragma once

#include <QImage>
#include <QString>

// Reads the pictures watermarks name with a bound on their size. The library may name any file,
// and a recording never needs more of a watermark than the frame it is placed in, so a larger
// picture is read scaled down to that frame, and one so large that decoding it would stall the
// program is refused.
class WatermarkPicture {
public:
    struct Result {
        QImage picture; // null when refused or unreadable
        QString refusal; // for the user, set when the picture is too large; empty otherwise
    };

    // The picture at path, scaled to fit the largest placement frame when it is larger. An
    // unreadable picture gives a null picture (and is logged).
    static Result read(const QString& path);
    // Whether path holds a picture larger than the largest placement frame, judged from its header
    // alone; false for one that cannot be read.
    static bool exceedsFrame(const QString& path);
    // The message a picture of size at path is refused with.
    static QString tooLargeMessage(const QString& path, QSize size);
};
