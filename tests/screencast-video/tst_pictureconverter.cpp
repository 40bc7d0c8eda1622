/*
 * Converts small test pictures from 32-bit RGB to planar YUV and judges the frames three ways: by
 * signal-to-noise ratio against swscale, by exact levels for black and white, and byte for byte
 * against a second converter that starts fresh. Each test draws its picture, makes its own
 * converters through one helper and runs each picture through a push followed by a pull. A
 * converter carries its last picture over to the next push, so the order of pushes matters: the
 * whole picture goes first, then pushes that name only the changed rectangle.
 */
#include "video/EncoderSettings.h"
#include "video/PictureConverter.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <memory>

using screencast::AVFramePtr;
using screencast::PictureConverter;

// Lets the data tables carry the format in a QVariant; it has to stand outside the namespaces and
// before the first addColumn or QFETCH of this type.
Q_DECLARE_METATYPE(AVPixelFormat)

namespace {

std::unique_ptr<PictureConverter> converterFor(AVPixelFormat format, QSize size)
{
    screencast::EncoderSettings settings;
    settings.pixelFormat = format;
    return PictureConverter::create(settings, size, 30);
}

// Null when the push is refused. The 7 is the timestamp that matchesSwscale expects back in the
// frame's pts. The changed rectangle is passed on as it is, even when empty or larger than the
// picture.
AVFramePtr convert(PictureConverter& converter, const QImage& picture, QRect changed)
{
    if (!converter.push(picture.constBits(), int(picture.bytesPerLine()), 7, changed))
        return nullptr;
    return converter.pull();
}

// What the recorder converted with before: swscale, BT.601 limited range.
AVFramePtr convertWithSwscale(const QImage& picture, AVPixelFormat format)
{
    const QSize size = picture.size();
    // BGR0 is how a Format_RGB32 pixel lies in memory on a little-endian machine: blue, green,
    // red, then an unused byte.
    std::unique_ptr<SwsContext, void (*)(SwsContext*)> scaler(
        sws_getContext(size.width(), size.height(), AV_PIX_FMT_BGR0, size.width(), size.height(), format, SWS_BICUBIC,
            nullptr, nullptr, nullptr),
        sws_freeContext);
    AVFramePtr frame(av_frame_alloc());
    // av_frame_get_buffer sizes the planes from these three fields, so they are set before it is
    // called.
    frame->format = format;
    frame->width = size.width();
    frame->height = size.height();
    if (!scaler || av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    const uint8_t* source[1] = { picture.constBits() };
    const int stride[1] = { int(picture.bytesPerLine()) };
    sws_scale(scaler.get(), source, stride, 0, size.height(), frame->data, frame->linesize);
    return frame;
}

QSize planeSize(const AVFrame& frame, int plane)
{
    if (plane == 0)
        return QSize(frame.width, frame.height);
    // Chroma sides round up, so an odd last column or row keeps its sample: 67 pixels at 4:2:0
    // give 34 samples, where plain halving would give 33 and leave the last one uncompared.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame.format));
    return QSize(AV_CEIL_RSHIFT(frame.width, descriptor->log2_chroma_w),
        AV_CEIL_RSHIFT(frame.height, descriptor->log2_chroma_h));
}

// Peak signal to noise of one plane of a against b, in dB; 99 when they are equal.
double planePsnr(const AVFrame& a, const AVFrame& b, int plane)
{
    const QSize size = planeSize(a, plane);
    double squares = 0;
    for (int y = 0; y < size.height(); ++y) {
        const uint8_t* rowA = a.data[plane] + y * a.linesize[plane];
        const uint8_t* rowB = b.data[plane] + y * b.linesize[plane];
        for (int x = 0; x < size.width(); ++x)
            squares += double(rowA[x] - rowB[x]) * double(rowA[x] - rowB[x]);
    }
    // Equal planes would divide by zero below. For scale, a plane off by one level everywhere
    // gives about 48.1 dB, and by two levels about 42.1 dB.
    if (squares == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 * size.width() * size.height() / squares);
}

// Exact equality of the three planes. Sizes come from a, so b must have the same size and format.
// Only the visible width of each row is compared, because the bytes from there up to linesize are
// padding and may differ.
bool samePlanes(const AVFrame& a, const AVFrame& b)
{
    for (int plane = 0; plane < 3; ++plane) {
        const QSize size = planeSize(a, plane);
        for (int y = 0; y < size.height(); ++y) {
            if (memcmp(
                    a.data[plane] + y * a.linesize[plane], b.data[plane] + y * b.linesize[plane], size_t(size.width()))
                != 0)
                return false;
        }
    }
    return true;
}

// Smooth colour ramps with flat patches of the range's ends: black, white and
// the pure primaries.
QImage rampsPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // Red rises and blue falls from left to right, green rises downwards. The max keeps a side
        // of one pixel from dividing by zero.
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(255 * x / std::max(1, size.width() - 1), 255 * y / std::max(1, size.height() - 1),
                255 - 255 * x / std::max(1, size.width() - 1));
    }
    QPainter painter(&picture);
    const QColor ends[] = { Qt::black, Qt::white, Qt::red, Qt::green, Qt::blue };
    // On whole chroma samples: across a sample the converters filter differently
    // (a box against swscale's bicubic), both fine to the eye.
    const int patch = std::max(2, size.width() / 8) & ~1;
    // On tiny pictures the patches run over the edge and are clipped: at 2x2 the first one, black,
    // already covers everything.
    for (int index = 0; index < 5; ++index)
        painter.fillRect(QRect(index * patch, 0, patch, std::max(2, size.height() / 3) & ~1), ends[index]);
    return picture;
}

} // namespace

class TestPictureConverter : public QObject {
    Q_OBJECT

private slots:
    void matchesSwscale_data();
    void matchesSwscale();
    void rangeEndsKeepTheirLimitedLevels();
    void changedPartAloneGivesTheWholeConversion_data();
    void changedPartAloneGivesTheWholeConversion();
    void pictureHeldElsewhereNeverChanges();
};

void TestPictureConverter::matchesSwscale_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<AVPixelFormat>("format");
    // Recordings in subsampled formats have even sides (EncodableSize); at odd
    // sides swscale takes a slower path that filters chroma differently.
    QTest::newRow("1080p 4:2:0") << QSize(1920, 1080) << AV_PIX_FMT_YUV420P;
    QTest::newRow("even 4:2:0") << QSize(64, 48) << AV_PIX_FMT_YUV420P;
    // The smallest subsampled picture: a single chroma sample for all four pixels.
    QTest::newRow("2x2 4:2:0") << QSize(2, 2) << AV_PIX_FMT_YUV420P;
    QTest::newRow("even 4:2:2") << QSize(46, 30) << AV_PIX_FMT_YUV422P;
    QTest::newRow("odd 4:4:4") << QSize(37, 29) << AV_PIX_FMT_YUV444P;
    QTest::newRow("1x1 4:4:4") << QSize(1, 1) << AV_PIX_FMT_YUV444P;
}

void TestPictureConverter::matchesSwscale()
{
    QFETCH(QSize, size);
    QFETCH(AVPixelFormat, format);
    const QImage picture = rampsPicture(size);
    const std::unique_ptr<PictureConverter> converter = converterFor(format, size);
    QVERIFY(converter);
    const AVFramePtr ours = convert(*converter, picture, picture.rect());
    const AVFramePtr reference = convertWithSwscale(picture, format);
    QVERIFY(ours && reference);
    QCOMPARE(ours->format, int(format));
    QCOMPARE(ours->pts, 7);
    for (int plane = 0; plane < 3; ++plane) {
        const double psnr = planePsnr(*ours, *reference, plane);
        // Above 45 dB the mean squared error stays below about 2.06, so rounding by one level
        // passes and a steady shift of two levels fails.
        QVERIFY2(psnr > 45, qPrintable(QStringLiteral("plane %1: %2 dB").arg(plane).arg(psnr)));
    }
}

void TestPictureConverter::rangeEndsKeepTheirLimitedLevels()
{
    // The files declare BT.601 limited range: black is 16, white 235, grey has no colour.
    QImage picture(4, 2, QImage::Format_RGB32);
    // The left two columns stay black and the right two turn white, so each 2x2 block under a
    // chroma sample has one colour and no filter can mix the two.
    picture.fill(Qt::black);
    picture.setPixel(2, 0, qRgb(255, 255, 255));
    picture.setPixel(3, 0, qRgb(255, 255, 255));
    picture.setPixel(2, 1, qRgb(255, 255, 255));
    picture.setPixel(3, 1, qRgb(255, 255, 255));
    const std::unique_ptr<PictureConverter> converter = converterFor(AV_PIX_FMT_YUV420P, picture.size());
    const AVFramePtr frame = convert(*converter, picture, picture.rect());
    QVERIFY(frame);
    QCOMPARE(int(frame->data[0][0]), 16);
    QCOMPARE(int(frame->data[0][3]), 235);
    for (int plane = 1; plane < 3; ++plane) {
        QCOMPARE(int(frame->data[plane][0]), 128);
        QCOMPARE(int(frame->data[plane][1]), 128);
    }
}

void TestPictureConverter::changedPartAloneGivesTheWholeConversion_data()
{
    QTest::addColumn<AVPixelFormat>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("changed");
    const QSize even(66, 40);
    const QSize odd(67, 41);
    // Columns 13 to 33 and rows 7 to 15: the left and top edges cut through chroma samples, which
    // also depend on unchanged pixels outside the rectangle.
    QTest::newRow("odd corner, 4:2:0") << AV_PIX_FMT_YUV420P << even << QRect(13, 7, 21, 9);
    QTest::newRow("one pixel, 4:2:0") << AV_PIX_FMT_YUV420P << even << QRect(31, 17, 1, 1);
    // The rectangle reaches far past the 66x40 picture, so the converter has to cut it to size
    // itself.
    QTest::newRow("to the far edges, 4:2:0") << AV_PIX_FMT_YUV420P << even << QRect(41, 29, 100, 100);
    QTest::newRow("to the far edges, odd sides, 4:2:0") << AV_PIX_FMT_YUV420P << odd << QRect(41, 29, 100, 100);
    QTest::newRow("odd corner, 4:2:2") << AV_PIX_FMT_YUV422P << even << QRect(13, 7, 21, 9);
    QTest::newRow("to the far edges, odd sides, 4:4:4") << AV_PIX_FMT_YUV444P << odd << QRect(40, 28, 100, 100);
    // An empty change draws nothing below, and the pull must still give a complete frame equal to
    // the one before.
    QTest::newRow("nothing") << AV_PIX_FMT_YUV420P << even << QRect();
}

void TestPictureConverter::changedPartAloneGivesTheWholeConversion()
{
    QFETCH(AVPixelFormat, format);
    QFETCH(QSize, size);
    QFETCH(QRect, changed);
    const QImage before = rampsPicture(size);
    QImage after = before;
    {
        QPainter painter(&after);
        painter.fillRect(changed, QColor(12, 200, 90));
        // Strokes one pixel wide, like glyphs.
        painter.setPen(Qt::white);
        // x + 1 never passes the right edge, so the strokes stay inside the rectangle; a pixel
        // altered outside it would not be announced to the converter and the comparison would
        // fail.
        for (int x = changed.left(); x < changed.right(); x += 3)
            painter.drawLine(x, changed.top(), x + 1, changed.bottom());
    }
    const std::unique_ptr<PictureConverter> converter = converterFor(format, size);
    // Gives the converter its starting picture. The returned frame is dropped at once, unlike in
    // pictureHeldElsewhereNeverChanges, where it is kept across the next push.
    QVERIFY(convert(*converter, before, before.rect()));
    const AVFramePtr part = convert(*converter, after, changed);
    const std::unique_ptr<PictureConverter> fresh = converterFor(format, size);
    const AVFramePtr whole = convert(*fresh, after, after.rect());
    QVERIFY(part && whole);
    QVERIFY(samePlanes(*part, *whole));
}

void TestPictureConverter::pictureHeldElsewhereNeverChanges()
{
    // The encoder may still read a picture when the next one is converted.
    const QSize size(64, 32);
    const QImage first = rampsPicture(size);
    QImage second = first;
    second.fill(Qt::white);
    const std::unique_ptr<PictureConverter> converter = converterFor(AV_PIX_FMT_YUV420P, size);
    const AVFramePtr held = convert(*converter, first, first.rect());
    // The second picture is white everywhere, but only its first 20x10 pixels are announced as
    // changed.
    const AVFramePtr next = convert(*converter, second, QRect(0, 0, 20, 10));
    QVERIFY(held && next);
    const std::unique_ptr<PictureConverter> reference = converterFor(AV_PIX_FMT_YUV420P, size);
    // Checked after the second conversion, against a fresh converter's frame: had that conversion
    // written into the held buffers, the planes would differ.
    QVERIFY(samePlanes(*held, *convert(*reference, first, first.rect())));
    QCOMPARE(int(next->data[0][0]), 235);
    // Column 30 lies outside the announced part and keeps the first picture's green patch;
    // converting everything again would make it white, 235.
    QCOMPARE(int(next->data[0][30]), int(held->data[0][30]));
}

// Drawing into a QImage without text needs no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TestPictureConverter)
#include "tst_pictureconverter.moc"
