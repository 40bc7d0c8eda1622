/*
 * Checks encoding and muxing against the FFmpeg libraries that are linked in. openEncoder sets up
 * a small encoder, frameFor makes input to suit it, and EncodeAndDrain hands what comes out to a
 * CountingSink, whose count the tests compare with the number of frames sent. A null frame stands
 * for the end of the stream, so it comes after the real frames. The container tests encode
 * nothing: they hold the codec table's rows against FFmpeg's own muxers.
 */
#include "output/CodecTable.h"
#include "output/EncoderDrain.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <QtTest>

#include <cstring>
#include <iterator>

using screencast::AVCodecContextPtr;
using screencast::AVFramePtr;
using screencast::AVPacketPtr;
using screencast::EncodeAndDrain;
using screencast::EncodeResult;

namespace {

// Small encoders of each kind: one that gives a packet per frame at once, and
// two that hold input back (B-pictures, AAC's priming).
AVCodecContextPtr openEncoder(const char* name)
{
    // Null when this FFmpeg lacks the encoder or it will not open; the callers' QVERIFY turns
    // either into a failed test.
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        return nullptr;
    AVCodecContextPtr encoder(avcodec_alloc_context3(codec));
    if (codec->type == AVMEDIA_TYPE_VIDEO) {
        encoder->width = 64;
        encoder->height = 48;
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->time_base = AVRational { 1, 25 };
        encoder->max_b_frames = 2;
    } else {
        encoder->sample_rate = 48000;
        // The encoder's own first format, since PCM and AAC do not take the same one.
        encoder->sample_fmt = codec->sample_fmts[0];
        av_channel_layout_default(&encoder->ch_layout, 2);
        // One tick per sample, so an audio pts counts samples.
        encoder->time_base = AVRational { 1, 48000 };
    }
    // The move is needed: the result of a conditional is not moved out of a local by itself, and
    // the pointer cannot be copied.
    return avcodec_open2(encoder.get(), codec, nullptr) < 0 ? nullptr : std::move(encoder);
}

// Frame index of what the encoder takes, silent or grey; samples overrides an audio frame's length.
AVFramePtr frameFor(const AVCodecContext* encoder, int64_t index, int samples = 0)
{
    AVFramePtr frame(av_frame_alloc());
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        frame->format = encoder->pix_fmt;
        frame->width = encoder->width;
        frame->height = encoder->height;
        frame->pts = index;
    } else {
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        // AAC fixes its frame size once opened; PCM leaves it at 0 and takes any length, here
        // 1024.
        frame->nb_samples = samples > 0 ? samples : (encoder->frame_size > 0 ? encoder->frame_size : 1024);
        // Frames follow each other without a gap: at 1024 samples, index 3 starts at 3072.
        frame->pts = index * frame->nb_samples;
    }
    // The buffer's size comes from the format and the dimensions or sample count, so those are set
    // first.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        // 4:2:0 chroma has half the rows, 24 of 48; 128 in all three planes is mid grey. The
        // buffer comes uninitialised, so it is filled whole, row padding included.
        for (int plane = 0; plane < 3; ++plane)
            std::memset(frame->data[plane], 128, size_t(frame->linesize[plane]) * size_t(plane ? 24 : 48));
    } else {
        av_samples_set_silence(
            frame->extended_data, 0, frame->nb_samples, frame->ch_layout.nb_channels, AVSampleFormat(frame->format));
    }
    return frame;
}

// Counts the packets it is handed; refuses the one after `accepted` of them, when set.
struct CountingSink {
    int packets = 0;
    // -1 never equals the count, so nothing is refused for its number.
    int accepted = -1;

    // Each sink adds to the same count, so it runs on over several EncodeAndDrain calls. The
    // lambda holds this, so the struct must outlive it.
    screencast::PacketSink sink()
    {
        return [this](AVPacketPtr packet) {
            if (!packet || packet->size <= 0 || packets == accepted)
                return false;
            ++packets;
            return true;
        };
    }
};

} // namespace

class TestOutput : public QObject {
    Q_OBJECT

private slots:
    // Wanting more input and having ended are how a drain ends, not failures:
    // every frame is taken, what is held back comes with the end of the stream,
    // and ending it again gives nothing and fails nothing.
    void drainsWhatTheEncoderHoldsBack_data()
    {
        QTest::addColumn<QByteArray>("encoder");
        QTest::addColumn<bool>("holdsBack");
        QTest::addColumn<int>("totalPackets");
        QTest::newRow("PCM: a packet per frame") << QByteArray("pcm_s16le") << false << 6;
        QTest::newRow("MPEG-4 part 2 with B-pictures") << QByteArray("mpeg4") << true << 6;
        // Six frames in, seven packets out: the priming adds one.
        QTest::newRow("AAC, one frame of priming") << QByteArray("aac") << true << 7;
    }
    void drainsWhatTheEncoderHoldsBack()
    {
        QFETCH(QByteArray, encoder);
        QFETCH(bool, holdsBack);
        QFETCH(int, totalPackets);
        const AVCodecContextPtr codec = openEncoder(encoder.constData());
        QVERIFY(codec);
        CountingSink counted;
        constexpr int frames = 6;
        for (int index = 0; index < frames; ++index) {
            const EncodeResult result = EncodeAndDrain(codec.get(), frameFor(codec.get(), index).get(), counted.sink());
            QVERIFY(result.succeeded());
        }
        // Before the end, PCM has given 6 of 6, while the other two must still be short of 6.
        QCOMPARE(counted.packets < frames, holdsBack);
        QVERIFY(EncodeAndDrain(codec.get(), nullptr, counted.sink()).succeeded());
        QCOMPARE(counted.packets, totalPackets);

        const EncodeResult endedAgain = EncodeAndDrain(codec.get(), nullptr, counted.sink());
        QVERIFY(endedAgain.succeeded());
        QCOMPARE(counted.packets, totalPackets);

        // Once ended, the encoder takes no more frames: a seventh is turned down with AVERROR_EOF.
        const EncodeResult afterTheEnd
            = EncodeAndDrain(codec.get(), frameFor(codec.get(), frames).get(), counted.sink());
        QVERIFY(!afterTheEnd.frameTaken);
        QCOMPARE(afterTheEnd.error, AVERROR_EOF);
    }

    void aFrameTheEncoderRefusesIsNotTaken()
    {
        const AVCodecContextPtr codec = openEncoder("aac");
        QVERIFY(codec);
        CountingSink counted;
        // Twice the frame size is more than AAC accepts in one frame. The refusal must show as an
        // error, with no packet reaching the sink.
        const EncodeResult result
            = EncodeAndDrain(codec.get(), frameFor(codec.get(), 0, codec->frame_size * 2).get(), counted.sink());
        QVERIFY(!result.frameTaken);
        QCOMPARE(result.error, AVERROR(EINVAL));
        QVERIFY(!result.succeeded());
        QCOMPARE(counted.packets, 0);
    }

    // A sink that cannot use a packet stops the drain; the packets after the
    // refused one wait in the encoder for the next call.
    void aRefusingSinkLeavesTheRestInTheEncoder()
    {
        const AVCodecContextPtr codec = openEncoder("mpeg4");
        QVERIFY(codec);
        CountingSink counted;
        constexpr int frames = 6;
        for (int index = 0; index < frames; ++index)
            QVERIFY(EncodeAndDrain(codec.get(), frameFor(codec.get(), index).get(), counted.sink()).succeeded());
        const int beforeTheEnd = counted.packets;
        // Room for just one more packet, so the drain at the end stops at its second. This needs
        // at least two held back.
        counted.accepted = beforeTheEnd + 1;
        const EncodeResult stopped = EncodeAndDrain(codec.get(), nullptr, counted.sink());
        QVERIFY(stopped.frameTaken);
        QVERIFY(stopped.sinkStopped);
        // A stop by the sink is no encoder error, yet the call does not count as a success.
        QCOMPARE(stopped.error, 0);
        QVERIFY(!stopped.succeeded());
        QCOMPARE(counted.packets, beforeTheEnd + 1);

        counted.accepted = -1;
        QVERIFY(EncodeAndDrain(codec.get(), nullptr, counted.sink()).succeeded());
        // The refused packet is lost, not offered again: 6 frames leave 5 counted.
        QCOMPARE(counted.packets, frames - 1);
    }

    // Each container's muxer is in this FFmpeg and takes every codec the codec table puts in that container.
    void everyContainerTakesItsCodecs_data()
    {
        QTest::addColumn<int>("fileType");
        for (const screencast::RecordingContainer& row : screencast::RecordingContainers)
            QTest::newRow(row.muxer) << row.fileType;
    }
    void everyContainerTakesItsCodecs()
    {
        QFETCH(int, fileType);
        const char* muxer = screencast::ContainerMuxer(fileType);
        QVERIFY(muxer);
        const AVOutputFormat* format = av_guess_format(muxer, nullptr, nullptr);
        // av_guess_format gives its best match, so the name is compared too.
        QVERIFY2(format && qstrcmp(format->name, muxer) == 0, muxer);
        int codecs = 0;
        for (const screencast::RecordingCodec& codec : screencast::RecordingCodecs) {
            const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
            // Encoders this FFmpeg was built without are passed over; the count at the end keeps
            // the test from passing with nothing checked.
            if (!codec.takenBy(fileType) || !encoder)
                continue;
            // Only 1 means the codec can be stored; 0 is a no, and a negative value means the
            // muxer cannot tell.
            QVERIFY2(avformat_query_codec(format, encoder->id, FF_COMPLIANCE_NORMAL) == 1,
                qPrintable(QStringLiteral("%1 in %2").arg(QLatin1String(codec.encoder), QLatin1String(muxer))));
            ++codecs;
        }
        QVERIFY(codecs > 0);
    }

    void everyFileTypeHasOneMuxer()
    {
        for (int fileType = 0; fileType < screencast::ContainerCount; ++fileType)
            QVERIFY(screencast::ContainerMuxer(fileType));
        // As many rows as file types: a row added without a new file type fails here.
        QCOMPARE(std::size(screencast::RecordingContainers), size_t(screencast::ContainerCount));
        // The values just outside the range on either side must find no muxer.
        QVERIFY(!screencast::ContainerMuxer(-1));
        QVERIFY(!screencast::ContainerMuxer(screencast::ContainerCount));
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestOutput)
#include "tst_screencast_output.moc"
