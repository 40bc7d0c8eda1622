#include "player/MoviePictures.h"

#include "player/ClipDecoder.h"
#include "player/ClipSource.h"

using screencast::player::MoviePictures;

namespace {

// Decoding on from the shown picture up to this far beats seeking back to a
// key picture and decoding from there.
constexpr double DecodeOnS = 1.0;

} // namespace

std::unique_ptr<MoviePictures> MoviePictures::open(
    const QString& path, const std::atomic<bool>& cancelled, QString* error)
{
    std::unique_ptr<MoviePictures> pictures(new MoviePictures);
    pictures->m_source = ClipSource::open(path, cancelled, error);
    if (!pictures->m_source)
        return nullptr;
    // The sound is read by its own reader, which seeks apart from the pictures.
    if (AVStream* sound = pictures->m_source->sound())
        sound->discard = AVDISCARD_ALL;
    // 0: as many threads as the decoder likes, so a busy machine still plays in time.
    pictures->m_decoder = ClipDecoder::open(pictures->m_source->picture(), 0, error);
    pictures->m_packet.reset(av_packet_alloc());
    if (!pictures->m_decoder || !pictures->m_packet) {
        if (error->isEmpty())
            *error = QStringLiteral("out of memory");
        return nullptr;
    }
    return pictures;
}

MoviePictures::~MoviePictures() = default;

const AVStream* MoviePictures::stream() const
{
    return m_source->picture();
}

const AVFrame* MoviePictures::pictureAt(double positionS)
{
    if (!m_shown || positionS < m_shownS || positionS > m_shownS + DecodeOnS)
        seekBefore(positionS);
    moveTo(positionS);
    return m_shown.get();
}

const AVFrame* MoviePictures::playTo(double positionS)
{
    return moveTo(positionS) ? m_shown.get() : nullptr;
}

bool MoviePictures::moveTo(double positionS)
{
    bool moved = false;
    while (m_next || decodeNext()) {
        if (m_shown && m_nextS > positionS)
            break;
        m_shown = std::move(m_next);
        m_shownS = m_nextS;
        moved = true;
    }
    return moved;
}

bool MoviePictures::decodeNext()
{
    const auto keep = [this](AVFrame* frame) {
        AVFramePtr kept(av_frame_alloc());
        if (kept)
            av_frame_move_ref(kept.get(), frame);
        m_decoded.push_back(std::move(kept));
        return true;
    };
    while (m_decoded.empty() && !m_drained) {
        if (m_source->read(m_packet.get()) < 0) {
            // The end of the file, or as far as it can be read: what the decoder holds is all there is.
            m_decoder->decode(nullptr, keep);
            m_drained = true;
            break;
        }
        if (m_packet->stream_index == stream()->index)
            m_decoder->decode(m_packet.get(), keep);
        av_packet_unref(m_packet.get());
    }
    if (m_decoded.empty())
        return false;
    m_next = std::move(m_decoded.front());
    m_decoded.pop_front();
    if (!m_next)
        return false;
    // A picture without a time follows the one before.
    if (m_next->best_effort_timestamp != AV_NOPTS_VALUE)
        m_nextS = m_source->seconds(m_next->best_effort_timestamp, stream());
    return true;
}

void MoviePictures::seekBefore(double positionS)
{
    m_source->seekBefore(positionS);
    m_decoder->flush();
    m_decoded.clear();
    m_shown.reset();
    m_next.reset();
    m_drained = false;
}
