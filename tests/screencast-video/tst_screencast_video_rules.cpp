/*
 * Checks the rules that shape a recording: where the captured area may lie, how pauses drop out of
 * the timeline, how long a packet lasts, which encoders and frame rates are accepted, and where
 * the pointer may paint. Inputs are fixed numbers and a made-up pointer picture, so no screen is
 * read; the encoder tests do open real FFmpeg encoders. Several tests compare the codec lists that
 * GetAVFormatCodecs offers with what the choosing functions accept, since the two must agree. The
 * tests share no state, so they can run in any order.
 */
#include "engine/ScreenCast.h"
#include "output/CodecTable.h"
#include "output/RecordingClock.h"
#include "video/CaptureArea.h"
#include "video/EncoderSettings.h"
#include "video/PacketTimings.h"
#include "video/PointerPainter.h"
#include "video/VideoEncoder.h"

#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <vector>

using screencast::AVPacketPtr;
using screencast::CaptureArea;
using screencast::PacketTimings;
using screencast::RecordingClock;

// Lets addColumn and QFETCH carry the enum through a QVariant. It has to stand at global scope,
// before the first use as a column type.
Q_DECLARE_METATYPE(CaptureArea::Motion)

class TestVideoRules : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the
    // table, then the test runs once for each row. Renaming one without the other breaks the pair.
    void captureAreaMoves_data();
    void captureAreaMoves();
    void captureAreaStaysOnScreen();
    void clockLeavesPausesOut();
    void clockBeginsAPauseAskedBeforeTheStart();
    void packetsGetTheTimeUntilTheNextPicture();
    void packetsWaitInEncoderOrder();
    void encoderSettingsFollowContainerAndQuality_data();
    void encoderSettingsFollowContainerAndQuality();
    void oddSidesAreDroppedOnlyWhereChromaNeedsIt();
    void frameRatesAreCappedOrRefused_data();
    void frameRatesAreCappedOrRefused();
    void everyListedCodecOpensAtEveryQuality();
    void codecChoicesTakeExactlyTheListedCodecs();
    void soundTrackTakesASoundCodecItsContainerLists_data();
    void soundTrackTakesASoundCodecItsContainerLists();
    void pointerPaintsOnlyWithinItsArea_data();
    void pointerPaintsOnlyWithinItsArea();
};

namespace {

// The two 0-ended lists of GetAVFormatCodecs; both empty for an unknown type.
struct CodecLists {
    std::vector<int> video;
    std::vector<int> sound;
};

// Splits the single array into its two halves. An array {a, b, 0, c, 0} gives video {a, b} and
// sound {c}.
CodecLists codecListsOf(int fileType)
{
    CodecLists lists;
    const int* cursor = GetAVFormatCodecs(fileType);
    // A null array leaves both lists empty, so callers can loop over them without a check of their
    // own.
    if (!cursor)
        return lists;
    for (; *cursor; ++cursor)
        lists.video.push_back(*cursor);
    // The first ++cursor steps over the 0 that ended the video codecs. Without it this loop would
    // stop at once and the sound list would stay empty.
    for (++cursor; *cursor; ++cursor)
        lists.sound.push_back(*cursor);
    return lists;
}

// A linear search is enough for lists this short; an empty list holds nothing.
bool holds(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

void TestVideoRules::captureAreaMoves_data()
{
    QTest::addColumn<CaptureArea::Motion>("motion");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<bool>("moved");
    // A 200x100 area at (100, 100) on a 1920x1080 screen.
    QTest::newRow("fixed never moves") << CaptureArea::Motion::Fixed << QPoint(5, 5) << QPoint(100, 100) << false;
    // Half the size is taken from the pointer: 500 - 200 / 2 = 400 and 400 - 100 / 2 = 350.
    QTest::newRow("centred") << CaptureArea::Motion::CentredOnPointer << QPoint(500, 400) << QPoint(400, 350) << true;
    // Centring would give (-90, -40); each side is held at the screen's edge, which leaves (0, 0).
    QTest::newRow("centred near the corner stays on screen")
        << CaptureArea::Motion::CentredOnPointer << QPoint(10, 10) << QPoint(0, 0) << true;
    QTest::newRow("pushed: pointer inside")
        << CaptureArea::Motion::PushedByPointer << QPoint(150, 150) << QPoint(100, 100) << false;
    // The area moves just far enough for the pointer to lie on its last column and row: 320 - 200
    // + 1 = 121 and 250 - 100 + 1 = 151.
    QTest::newRow("pushed right and down")
        << CaptureArea::Motion::PushedByPointer << QPoint(320, 250) << QPoint(121, 151) << true;
    // Going left or up, the pointer becomes the top left corner itself, so no size enters the sum.
    QTest::newRow("pushed left and up") << CaptureArea::Motion::PushedByPointer << QPoint(40, 60) << QPoint(40, 60)
                                        << true;
    QTest::newRow("program-moved ignores the pointer")
        << CaptureArea::Motion::MovedByProgram << QPoint(900, 900) << QPoint(100, 100) << false;
}

void TestVideoRules::captureAreaMoves()
{
    QFETCH(CaptureArea::Motion, motion);
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, topLeft);
    QFETCH(bool, moved);
    CaptureArea area(QRect(100, 100, 200, 100), QRect(0, 0, 1920, 1080), motion);
    // followPointer both moves the area and tells whether it moved, so it must run before area()
    // is read below.
    QCOMPARE(area.followPointer(pointer), moved);
    QCOMPARE(area.area(), QRect(topLeft, QSize(200, 100)));
}

void TestVideoRules::captureAreaStaysOnScreen()
{
    const QRect screen(0, 0, 1920, 1080);
    CaptureArea area(QRect(1800, 1000, 400, 300), screen, CaptureArea::Motion::MovedByProgram);
    // The constructor already pulls the area back on screen and keeps its size: 1920 - 400 = 1520
    // and 1080 - 300 = 780.
    QCOMPARE(area.area(), QRect(1520, 780, 400, 300));
    // Each axis is held on its own: x goes from -50 to 0, y from 2000 to 780. The result is true
    // because the area did move, though not to the point asked for.
    QVERIFY(area.moveTo(QPoint(-50, 2000)));
    QCOMPARE(area.area(), QRect(0, 780, 400, 300));
    // Larger than the screen: it shrinks to the screen.
    CaptureArea huge(QRect(0, 0, 4000, 3000), screen, CaptureArea::Motion::Fixed);
    QCOMPARE(huge.area(), screen);
}

// Times are in microseconds. The timeline is the time since the start less the pauses before it,
// and a moment before the start or within a pause has no place on it.
void TestVideoRules::clockLeavesPausesOut()
{
    RecordingClock clock;
    QCOMPARE(clock.toTimelineUs(500), std::nullopt);
    clock.start(1'000);
    QCOMPARE(clock.toTimelineUs(1'500), std::optional<int64_t>(500));
    clock.pause(3'000);
    QVERIFY(clock.paused());
    QCOMPARE(clock.toTimelineUs(4'000), std::nullopt);
    // While paused, the recorded length stands still: 3'000 - 1'000 = 2'000, however late it is
    // asked.
    QCOMPARE(clock.recordedUs(8'000), int64_t(2'000));
    clock.resume(10'000);
    // The moment of the resume already counts, and continues where the pause began: 10'000 - 1'000
    // - 7'000 = 2'000.
    QCOMPARE(clock.toTimelineUs(10'000), std::optional<int64_t>(2'000));
    QCOMPARE(clock.toTimelineUs(11'000), std::optional<int64_t>(3'000));
    // A sound packet stamped before the pause but handled after it still lands in place.
    QCOMPARE(clock.toTimelineUs(2'900), std::optional<int64_t>(1'900));
    clock.pause(12'000);
    clock.resume(12'500);
    // Both pauses come off: 13'000 - 1'000 - 7'000 - 500 = 4'500.
    QCOMPARE(clock.recordedUs(13'000), int64_t(4'500));
    // A span runs to the next start, pause or resume.
    QCOMPARE(clock.spanAt(500).untilUs, int64_t(1'000));
    // The time before the start is a span too, one with an end but no place on the timeline.
    QCOMPARE(clock.spanAt(500).timelineUs, std::nullopt);
    QCOMPARE(clock.spanAt(11'000).untilUs, int64_t(12'000));
    // A span includes its first moment and not its last: 12'000 belongs to the pause beginning
    // there, so its end is the resume at 12'500.
    QCOMPARE(clock.spanAt(12'000).untilUs, int64_t(12'500));
    QCOMPARE(clock.spanAt(12'500).timelineUs, std::optional<int64_t>(4'000));
    // Nothing follows the last resume, so the span has no end yet and the largest value stands for
    // that.
    QCOMPARE(clock.spanAt(12'500).untilUs, std::numeric_limits<int64_t>::max());
}

void TestVideoRules::clockBeginsAPauseAskedBeforeTheStart()
{
    RecordingClock clock;
    // The pause is remembered although the clock is not running, so the start at 600 begins paused
    // and 650 has no place on the timeline.
    clock.pause(100);
    clock.start(600);
    clock.start(700); // the first start holds
    QCOMPARE(clock.toTimelineUs(650), std::nullopt);
    clock.resume(1'000);
    // Nothing was recorded before the resume, so the timeline begins at 0 here and not at the 400
    // that passed since the start.
    QCOMPARE(clock.toTimelineUs(1'000), std::optional<int64_t>(0));
    QCOMPARE(clock.recordedUs(1'500), int64_t(500));
}

// Makes a packet with times and no data, which is all these tests look at. The returned pointer
// owns it.
AVPacketPtr packetAt(int64_t pts)
{
    AVPacketPtr packet(av_packet_alloc());
    packet->pts = pts;
    packet->dts = pts;
    return packet;
}

void TestVideoRules::packetsGetTheTimeUntilTheNextPicture()
{
    PacketTimings timings;
    // All pictures are announced before the first packet arrives, as with an encoder that holds
    // pictures back.
    for (int64_t pts : { 0, 1, 5 })
        timings.pictureSent(pts);
    for (int64_t pts : { 0, 1, 5 })
        timings.packetEncoded(packetAt(pts));
    // A packet lasts until the next picture's time: 1 - 0 = 1 here, and 5 - 1 = 4 for the one
    // after it.
    QCOMPARE(timings.takeReady()->duration, int64_t(1));
    QCOMPARE(timings.takeReady()->duration, int64_t(4)); // the screen did not change for four slots
    QVERIFY(!timings.takeReady()); // the newest waits for the next picture or the end
    // The end stands in for the missing next picture, so the last packet gets 9 - 5 = 4.
    timings.end(9);
    QCOMPARE(timings.takeReady()->duration, int64_t(4));
    QVERIFY(!timings.takeReady());
}

void TestVideoRules::packetsWaitInEncoderOrder()
{
    // Reordered pictures (B-frames): packets leave in the order the encoder gave them.
    PacketTimings timings;
    for (int64_t pts : { 0, 1, 2, 3 })
        timings.pictureSent(pts);
    // The duration comes from the order of the pictures, not of the packets: pts 1 is followed by
    // 2 and so lasts 1, although its packet comes after that of pts 3.
    for (int64_t pts : { 0, 3, 1, 2 })
        timings.packetEncoded(packetAt(pts));
    QCOMPARE(timings.takeReady()->pts, int64_t(0));
    QVERIFY(!timings.takeReady()); // pts 3 is the newest: nothing may overtake it
    // The end gives pts 3 its duration, 4 - 3 = 1, which also frees the packets for 1 and 2
    // waiting behind it.
    timings.end(4);
    QList<int64_t> order;
    while (AVPacketPtr packet = timings.takeReady()) {
        QCOMPARE(packet->duration, int64_t(1));
        order << packet->pts;
    }
    QCOMPARE(order, QList<int64_t>({ 3, 1, 2 }));
}

void TestVideoRules::encoderSettingsFollowContainerAndQuality_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("encoder"); // empty: refused
    QTest::addColumn<QString>("muxer");
    QTest::addColumn<int>("pixelFormat");
    QTest::newRow("mp4 h264") << int(OutputVideo_MP4) << int(RP_H264) << 3 << "libx264"
                              << "mp4" << int(AV_PIX_FMT_YUV420P);
    QTest::newRow("mp4 h264 lossless") << int(OutputVideo_MP4) << int(RP_H264) << 6 << "libx264"
                                       << "mp4" << int(AV_PIX_FMT_YUV444P);
    QTest::newRow("mp4 hevc") << int(OutputVideo_MP4) << int(RP_HEVC) << 1 << "libx265"
                              << "mp4" << int(AV_PIX_FMT_YUV420P);
    QTest::newRow("mov prores 422") << int(OutputVideo_MOV) << int(RP_ProRes422) << 4 << "prores_aw"
                                    << "mov" << int(AV_PIX_FMT_YUV422P10LE);
    QTest::newRow("mov prores 4444") << int(OutputVideo_MOV) << int(RP_ProRes4444) << 5 << "prores_aw"
                                     << "mov" << int(AV_PIX_FMT_YUV444P10LE);
    QTest::newRow("gif") << int(OutputVideo_GIF) << int(RP_GIFCodec) << 2 << "gif"
                         << "gif" << int(AV_PIX_FMT_PAL8);
    // Rows with an empty encoder expect a refusal. Their muxer and pixel format are only fillers,
    // since the test returns before comparing them.
    QTest::newRow("no prores in mp4") << int(OutputVideo_MP4) << int(RP_ProRes422) << 3 << ""
                                      << "" << 0;
    QTest::newRow("no h264 in gif") << int(OutputVideo_GIF) << int(RP_H264) << 3 << ""
                                    << "" << 0;
    // Accepted rows use qualities from 1 to 6; 0 and 7 lie just outside and are refused, not moved
    // to the nearest.
    QTest::newRow("quality 0") << int(OutputVideo_MP4) << int(RP_H264) << 0 << ""
                               << "" << 0;
    QTest::newRow("quality 7") << int(OutputVideo_MOV) << int(RP_H264) << 7 << ""
                               << "" << 0;
    QTest::newRow("unknown container") << 9 << int(RP_H264) << 3 << ""
                                       << "" << 0;
}

void TestVideoRules::encoderSettingsFollowContainerAndQuality()
{
    QFETCH(int, fileType);
    QFETCH(int, codec);
    QFETCH(int, quality);
    QFETCH(QString, encoder);
    QFETCH(QString, muxer);
    QFETCH(int, pixelFormat);
    const auto settings = screencast::ChooseEncoderSettings(fileType, codec, quality, false);
    // The refusal has to be handled first, because everything below reads through settings.
    if (encoder.isEmpty()) {
        QVERIFY(!settings);
        return;
    }
    QVERIFY(settings);
    QCOMPARE(QString::fromLatin1(settings->encoder), encoder);
    QCOMPARE(QString::fromLatin1(settings->muxer), muxer);
    QCOMPARE(int(settings->pixelFormat), pixelFormat);
    // Every choice must open with this FFmpeg, options and all.
    QString error;
    // A name and a format can look right and still be turned down by the encoder, so it is really
    // opened. The size is even on both sides, which keeps chroma rules out of this test.
    QVERIFY2(screencast::VideoEncoder::open(*settings, QSize(64, 64), 30, true, &error), qPrintable(error));
}

void TestVideoRules::oddSidesAreDroppedOnlyWhereChromaNeedsIt()
{
    // Reads the settings without checking them, so it may only be called with a container and
    // codec that belong together.
    const auto sizeFor = [](int fileType, int codec) {
        return screencast::EncodableSize(
            QSize(641, 481), *screencast::ChooseEncoderSettings(fileType, codec, 3, false));
    };
    // 4:2:0 chroma has half the width and half the height, so both sides must be even: 641x481
    // becomes 640x480.
    QCOMPARE(sizeFor(OutputVideo_MP4, RP_H264), QSize(640, 480));
    // 4:2:2 halves the chroma only across, so the odd height of 481 stays.
    QCOMPARE(sizeFor(OutputVideo_MOV, RP_ProRes422), QSize(640, 481));
    // Full chroma, but the encoder takes even widths only.
    QCOMPARE(sizeFor(OutputVideo_MOV, RP_ProRes4444), QSize(640, 481));
    // Palette pictures have no chroma planes, so neither side loses a pixel.
    QCOMPARE(sizeFor(OutputVideo_GIF, RP_GIFCodec), QSize(641, 481));
}

void TestVideoRules::frameRatesAreCappedOrRefused_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("recorded"); // 0: refused
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();
    QTest::newRow("24") << int(OutputVideo_MP4) << 24 << 24;
    QTest::newRow("1") << int(OutputVideo_MP4) << 1 << 1;
    QTest::newRow("120") << int(OutputVideo_MP4) << 120 << 120;
    // The first rate above the limit: it is lowered to 120, while 120 itself passes unchanged in
    // the row before.
    QTest::newRow("121") << int(OutputVideo_MP4) << 121 << 120;
    QTest::newRow("144") << int(OutputVideo_MOV) << 144 << 120;
    QTest::newRow("INT_MAX") << int(OutputVideo_MP4) << intMax << 120;
    // Zero and negative rates are refused instead of being raised to 1; INT_MIN covers the far end
    // of that range.
    QTest::newRow("0") << int(OutputVideo_MP4) << 0 << 0;
    QTest::newRow("-5") << int(OutputVideo_MOV) << -5 << 0;
    QTest::newRow("INT_MIN") << int(OutputVideo_MP4) << intMin << 0;
    QTest::newRow("gif 50") << int(OutputVideo_GIF) << 50 << 50;
    // GIF has a lower limit of 50. Its delays are counted in hundredths of a second, and 50
    // pictures a second is a delay of 2.
    QTest::newRow("gif 60") << int(OutputVideo_GIF) << 60 << 50;
    QTest::newRow("gif INT_MAX") << int(OutputVideo_GIF) << intMax << 50;
    QTest::newRow("gif 0") << int(OutputVideo_GIF) << 0 << 0;
}

void TestVideoRules::frameRatesAreCappedOrRefused()
{
    QFETCH(int, fileType);
    QFETCH(int, asked);
    QFETCH(int, recorded);
    // A refusal comes back as an empty optional, which value_or turns into the table's 0.
    QCOMPARE(screencast::RecordedFrameRate(asked, fileType).value_or(0), recorded);
}

void TestVideoRules::everyListedCodecOpensAtEveryQuality()
{
    // What the program may choose from the lists must record, at an odd size too.
    for (int fileType : { OutputVideo_MP4, OutputVideo_MOV, OutputVideo_M4V, OutputVideo_GIF }) {
        const int* codecs = GetAVFormatCodecs(fileType);
        // Without this check an empty list would pass, as the loop below would have nothing to
        // open.
        QVERIFY(codecs && *codecs);
        // Stops at the first 0, so only the video codecs are visited and not the sound codecs
        // behind it.
        for (; *codecs; ++codecs) {
            for (int quality = RP_Quality_Lowest; quality <= RP_Quality_Lossless; ++quality) {
                // This test has no named rows, so the message must say which combination failed.
                const QString what
                    = QStringLiteral("type %1 codec %2 quality %3").arg(fileType).arg(*codecs).arg(quality);
                const auto settings = screencast::ChooseEncoderSettings(fileType, *codecs, quality, false);
                QVERIFY2(settings, qPrintable(what));
                // The encoder gets the trimmed size, as 101x75 may not suit it: with 4:2:0 chroma
                // it becomes 100x74.
                const QSize size = screencast::EncodableSize(QSize(101, 75), *settings);
                QString error;
                QVERIFY2(screencast::VideoEncoder::open(*settings, size, 30, true, &error),
                    qPrintable(what + QStringLiteral(": ") + error));
            }
        }
    }
}

void TestVideoRules::codecChoicesTakeExactlyTheListedCodecs()
{
    // The program offers the lists and records with the choices: a codec in one but
    // not the other is either never offered or offered and then refused or replaced.
    for (int fileType = -1; fileType <= OutputVideo_GIF + 1; ++fileType) {
        const CodecLists lists = codecListsOf(fileType);
        // A listed sound codec must come back as itself; getting another one would mean it was
        // replaced.
        for (int sound : lists.sound)
            QCOMPARE(screencast::ChooseSoundCodec(fileType, sound).codec, sound);
        const std::vector<int>& listed = lists.video;
        // Codec numbers run from 0 to one past RP_GIFCodec, and file types from -1 to one past
        // OutputVideo_GIF, so numbers at the edges are compared too.
        for (int codec = 0; codec <= RP_GIFCodec + 1; ++codec) {
            const QString what = QStringLiteral("type %1 codec %2").arg(fileType).arg(codec);
            const auto settings = screencast::ChooseEncoderSettings(fileType, codec, RP_Quality_Middle, true);
            if (!settings) {
                // A refused codec must not be offered, whatever encoders this FFmpeg has.
                QVERIFY2(!holds(listed, codec), qPrintable(what));
                continue;
            }
            // Only an encoder this FFmpeg lacks keeps a codec off the list.
            QCOMPARE(holds(listed, codec), avcodec_find_encoder_by_name(settings->encoder) != nullptr);
            // GIF keeps its headers with the pictures; the movie muxers need them apart.
            QVERIFY2(settings->globalHeader == (qstrcmp(settings->muxer, "gif") != 0), qPrintable(what));
        }
    }
}

void TestVideoRules::soundTrackTakesASoundCodecItsContainerLists_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("codecId");
    QTest::newRow("mp4 aac") << int(OutputVideo_MP4) << int(AudioCodec_AAC) << int(AudioCodec_AAC)
                             << int(AV_CODEC_ID_AAC);
    // A sound codec the container does not list is replaced by AAC, where an unsuitable video
    // codec is refused.
    QTest::newRow("mp4 takes no pcm") << int(OutputVideo_MP4) << int(AudioCodec_PCM16) << int(AudioCodec_AAC)
                                      << int(AV_CODEC_ID_AAC);
    QTest::newRow("mov pcm 16") << int(OutputVideo_MOV) << int(AudioCodec_PCM16) << int(AudioCodec_PCM16)
                                << int(AV_CODEC_ID_PCM_S16LE);
    QTest::newRow("mov pcm 24") << int(OutputVideo_MOV) << int(AudioCodec_PCM24) << int(AudioCodec_PCM24)
                                << int(AV_CODEC_ID_PCM_S24LE);
    QTest::newRow("mov unknown codec") << int(OutputVideo_MOV) << 7 << int(AudioCodec_AAC) << int(AV_CODEC_ID_AAC);
    QTest::newRow("m4v takes no pcm") << int(OutputVideo_M4V) << int(AudioCodec_PCM24) << int(AudioCodec_AAC)
                                      << int(AV_CODEC_ID_AAC);
    // GIF lists no sound codec, and the choice still falls back to AAC instead of failing.
    QTest::newRow("gif has no sound codec")
        << int(OutputVideo_GIF) << int(AudioCodec_PCM16) << int(AudioCodec_AAC) << int(AV_CODEC_ID_AAC);
}

void TestVideoRules::soundTrackTakesASoundCodecItsContainerLists()
{
    QFETCH(int, fileType);
    QFETCH(int, requested);
    QFETCH(int, chosen);
    QFETCH(int, codecId);
    const screencast::RecordingCodec& codec = screencast::ChooseSoundCodec(fileType, requested);
    QCOMPARE(codec.codec, chosen);
    const std::vector<int> listed = codecListsOf(fileType).sound;
    // The empty list is let through for GIF, whose fallback cannot be in it.
    QVERIFY(listed.empty() || holds(listed, codec.codec));
    // The encoder writes the codec the number stands for.
    const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
    // The lookup gives null when this FFmpeg lacks the encoder, so it is checked before its id is
    // read.
    QVERIFY(encoder);
    QCOMPARE(int(encoder->id), codecId);
}

void TestVideoRules::pointerPaintsOnlyWithinItsArea_data()
{
    QTest::addColumn<bool>("cursor");
    QTest::addColumn<bool>("indicate");
    QTest::addColumn<int>("clickEffect");
    QTest::addColumn<bool>("onScreen");
    QTest::newRow("cursor") << true << false << 0 << true;
    QTest::newRow("indicator") << false << true << 0 << true;
    QTest::newRow("held press") << false << false << 1 << true;
    QTest::newRow("widening ring") << false << false << 2 << true;
    QTest::newRow("everything") << true << true << 2 << true;
    // Everything is switched on here, so only onScreen can be the reason that nothing is painted.
    QTest::newRow("off the screen") << true << true << 1 << false;
}

void TestVideoRules::pointerPaintsOnlyWithinItsArea()
{
    // The recorder converts again only where the pointer was and is drawn.
    QFETCH(bool, cursor);
    QFETCH(bool, indicate);
    QFETCH(int, clickEffect);
    QFETCH(bool, onScreen);
    MouseOpt mouse;
    mouse.recordCursor = cursor;
    mouse.indicateCursor = indicate;
    mouse.clickEffect = clickEffect;
    screencast::PointerPainter painter(mouse, 0, 0);
    screencast::PointerState state;
    state.position = QPoint(110, 90);
    state.onScreen = onScreen;
    state.buttonDown = true;
    // One press arrives with the first update at time 0. The second update reports none while the
    // button stays down, so at 350'000 the same press is still held and its ring has had time to
    // widen.
    state.presses = 1;
    state.cursor = QImage(16, 24, QImage::Format_ARGB32_Premultiplied);
    state.cursor.fill(Qt::white);
    state.hotspot = QPoint(3, 2);
    painter.update(state, 0);
    state.presses = 0;
    painter.update(state, 350'000); // a ring near its widest
    QImage picture(300, 300, QImage::Format_ARGB32_Premultiplied);
    // Starting fully transparent, any pixel with some alpha afterwards was painted by the painter.
    picture.fill(Qt::transparent);
    {
        // The inner block ends the QPainter before the pixels are read below.
        QPainter onPicture(&picture);
        // The picture's corner stands for (10, 10) on the screen, so the pointer at (110, 90)
        // lands on (100, 80), with room around it for paint that strays outside the area.
        painter.paint(onPicture, QPoint(10, 10));
    }
    // paintedArea is in screen coordinates; taking off the same 10 makes it comparable with the
    // picture's pixels.
    const QRect area = painter.paintedArea().translated(-10, -10);
    QCOMPARE(area.isEmpty(), !onScreen);
    int painted = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) == 0)
                continue;
            ++painted;
            QVERIFY2(area.contains(x, y), qPrintable(QStringLiteral("(%1, %2) outside").arg(x).arg(y)));
        }
    }
    // Without the count, a painter that drew nothing would pass, because no pixel would lie
    // outside the area.
    QCOMPARE(painted > 0, onScreen);
}

// Painting on a QImage needs no window system, so the tests run under a plain QCoreApplication and
// without a display.
QTEST_GUILESS_MAIN(TestVideoRules)
#include "tst_screencast_video_rules.moc"
