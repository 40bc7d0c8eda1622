#include "video/ScreenGrabber.h"

#include "Log.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/opt.h>
}

#include <mutex>

using screencast::ScreenGrabber;

ScreenGrabber::ScreenGrabber(QByteArray displayName, QRect area, int frameRate)
    : m_displayName(std::move(displayName))
    , m_frameRate(frameRate)
    , m_area(area)
{
}

std::unique_ptr<ScreenGrabber> ScreenGrabber::open(
    const QByteArray& displayName, QRect area, int frameRate, QString* error)
{
    std::unique_ptr<ScreenGrabber> grabber(new ScreenGrabber(displayName, area, frameRate));
    // A recording whose area cannot be read fails now, not at its first picture.
    if (!grabber->openInput(error))
        return nullptr;
    return grabber;
}

screencast::AVInputPtr ScreenGrabber::openInput(QString* error) const
{
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });
    const AVInputFormat* x11grab = av_find_input_format("x11grab");
    if (!x11grab) {
        *error = QStringLiteral("this FFmpeg has no x11grab input");
        return nullptr;
    }
    const QRect area = m_area;
    AVDictionary* raw = nullptr;
    av_dict_set_int(&raw, "framerate", m_frameRate, 0);
    av_dict_set(&raw, "video_size", qPrintable(QStringLiteral("%1x%2").arg(area.width()).arg(area.height())), 0);
    av_dict_set_int(&raw, "grab_x", area.x(), 0);
    av_dict_set_int(&raw, "grab_y", area.y(), 0);
    // The recorder draws the pointer itself, with its effects.
    av_dict_set_int(&raw, "draw_mouse", 0, 0);
    AVFormatContext* context = nullptr;
    // x11grab takes the display name as its URL; an empty one would leave it to
    // guess, and a name with '+' would be read as a position.
    const int result = avformat_open_input(&context, m_displayName.constData(), x11grab, &raw);
    std::unique_ptr<AVDictionary, screencast::AVDictionaryFree> unused(raw);
    if (result < 0) {
        *error = QStringLiteral("x11grab cannot read %1x%2+%3+%4 of \"%5\": %6")
                     .arg(area.width())
                     .arg(area.height())
                     .arg(area.x())
                     .arg(area.y())
                     .arg(QString::fromLocal8Bit(m_displayName), FfmpegErrorText(result));
        return nullptr;
    }
    AVInputPtr input(context);
    const AVCodecParameters* picture = context->streams[0]->codecpar;
    if (picture->format != AV_PIX_FMT_BGR0 || picture->width != area.width() || picture->height != area.height()) {
        *error = QStringLiteral("the X screen is not 32-bit true colour");
        return nullptr;
    }
    return input;
}

bool ScreenGrabber::grab(AVPacket* packet)
{
    if (!m_input) {
        QString error;
        m_input = openInput(&error);
        if (!m_input) {
            Log("Screencast", 2, "%s", qUtf8Printable(error));
            return false;
        }
    }
    const int result = av_read_frame(m_input.get(), packet);
    if (result < 0) {
        Log("Screencast", 2, "reading the screen failed: %s", qUtf8Printable(FfmpegErrorText(result)));
        return false;
    }
    return packet->size >= stride() * m_area.height();
}

void ScreenGrabber::moveTo(QPoint topLeft)
{
    // x11grab reads its position before every picture, so a new one takes effect
    // at the next grab; only the grabbing thread calls this.
    if (m_input) {
        av_opt_set_int(m_input->priv_data, "grab_x", topLeft.x(), 0);
        av_opt_set_int(m_input->priv_data, "grab_y", topLeft.y(), 0);
    }
    m_area.moveTopLeft(topLeft);
}
