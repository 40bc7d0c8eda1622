#pragma once

#include "camera/CameraSources.h"
#include "camera/PictureTimes.h"
#include "core/FfmpegPtr.h"

#include <QSize>
#include <QString>

#include <memory>

namespace screencast::camera {

// A camera opened through libavdevice, with the decoder of its pictures: a
// V4L2 device in the mode ChooseCameraMode picks, or a lavfi test picture.
// After the open both are read alike. The device is closed with the object.
// Used on one thread at a time.
class CameraInput {
public:
    // Null, with error filled, when the source does not open or has no picture
    // stream the engine decodes.
    static std::unique_ptr<CameraInput> open(const CameraSource& source, QString* error);
    ~CameraInput();

    QSize size() const { return m_size; }
    int frameRate() const { return m_frameRate; }

    struct Reading {
        enum Status { Picture, NotYet, Ended };
        Status status = NotYet;
        AVFramePtr picture;
        int64_t capturedUs = 0; // when the picture was captured, on RecordingClock::NowUs()'s clock
    };
    // The next picture. NotYet when the camera has none ready: a device is read
    // without blocking, so that closing it never waits for a stalled camera.
    // Ended, logged, when the camera failed or came to its end.
    Reading read();

private:
    CameraInput() = default;
    bool openDecoder(QString* error);

    QString m_name; // for the log
    AVInputPtr m_input;
    AVCodecContextPtr m_decoder;
    AVPacketPtr m_packet;
    int m_streamIndex = -1;
    PictureTimes m_times;
    QSize m_size;
    int m_frameRate = 0;
    int64_t m_undecodedPictures = 0;
};

} // namespace screencast::camera
