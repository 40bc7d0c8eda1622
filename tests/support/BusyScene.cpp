/*
 * Paints a scene that carries its own number and reads that number back out of pictures. Each
 * timer tick appends an entry to m_paintedAtMs and the next paint fills in its time, so the last
 * index is the number on show. The widget and showNumber share the same drawing functions, which
 * keeps a made picture comparable with a painted one. For a recorded picture, areaIn finds the
 * scene by its green frame, and numberIn then samples the blocks within that area.
 */
#include "BusyScene.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr int FramePx = 24;
const QColor FrameColour(30, 170, 60);
// The number's bits, lowest first, and one more that makes the count of set bits even.
constexpr int NumberBits = 12;
constexpr int BlockPx = 96;
constexpr int BlockStepPx = 128;
// The 13 blocks run from 144 to 144 + 12 * 128 + 96 = 1776, which leaves 144 on the right as well.
// They must stay inside band(), the only part a tick repaints.
constexpr int BlocksLeftPx = 144;
constexpr int BlocksTopPx = 492;
const QColor SetBit(255, 255, 255);
const QColor ClearBit(90, 90, 90);
// A new number every 16 ms: more than one per recorded picture at 60 frames a second.
constexpr int TickMs = 16;
constexpr int StripePx = 64;
constexpr int StripeStepPx = 8;

// What never changes: the frame and the gradient.
void drawStill(QPainter& painter)
{
    QLinearGradient still(0, 0, BusyScene::Width, BusyScene::Height);
    still.setColorAt(0, QColor(170, 200, 235));
    still.setColorAt(1, QColor(235, 225, 170));
    painter.fillRect(0, 0, BusyScene::Width, BusyScene::Height, FrameColour);
    painter.fillRect(FramePx, FramePx, BusyScene::Width - 2 * FramePx, BusyScene::Height - 2 * FramePx, still);
}

// The band's stripes and the number's blocks.
void drawMoving(QPainter& painter, int number)
{
    const QRect band = BusyScene::band();
    painter.fillRect(band, QColor(150, 210, 240));
    // The pattern repeats every 128 pixels, so number 17 gives 136 % 128 = 8. Starting one period
    // further left fills the gap before the shift.
    const int shift = (number * StripeStepPx) % (2 * StripePx);
    for (int x = shift - 2 * StripePx; x < band.width(); x += 2 * StripePx)
        painter.fillRect(x, band.top(), StripePx, band.height(), QColor(250, 200, 150));

    int parity = 0;
    for (int bit = 0; bit <= NumberBits; ++bit) {
        // The last block is set when the count of set bits is odd: 7 has three, so it is set; 5
        // has two, so it stays clear.
        const bool set = bit < NumberBits ? (number >> bit) & 1 : parity & 1;
        parity += set;
        painter.fillRect(BlocksLeftPx + bit * BlockStepPx, BlocksTopPx, BlockPx, BlockPx, set ? SetBit : ClearBit);
    }
}

int luma(QRgb pixel)
{
    return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
}

} // namespace

BusyScene::BusyScene(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint)
{
    // The window manager keeps a desktop below every window and never gives it the focus.
    setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(0, 0, Width, Height);
    m_clock.start();
    m_ticker.setInterval(TickMs);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        // The new number counts as unpainted until paintEvent runs. Qt may merge several updates
        // into one paint, and the numbers skipped that way keep -1.
        m_paintedAtMs.append(-1);
        update(band());
    });
    m_ticker.start();
}

void BusyScene::paintEvent(QPaintEvent* event)
{
    const int number = std::max(0, int(m_paintedAtMs.size()) - 1);
    if (m_paintedAtMs.isEmpty())
        m_paintedAtMs.append(-1);
    // Only the first paint of a number is timed; a later repaint, after being uncovered for
    // instance, keeps that time.
    if (m_paintedAtMs[number] < 0)
        m_paintedAtMs[number] = m_clock.elapsed();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    drawStill(painter);
    drawMoving(painter, number);
}

void BusyScene::showNumber(QImage& picture, int number)
{
    if (picture.size() != QSize(Width, Height) || picture.format() != QImage::Format_RGB32) {
        picture = QImage(Width, Height, QImage::Format_RGB32);
        QPainter painter(&picture);
        drawStill(painter);
    }
    QPainter painter(&picture);
    drawMoving(painter, number);
}

int BusyScene::numberIn(const QImage& picture, const QRect& area)
{
    const double scale = double(area.width()) / Width;
    // Samples the middle half of a block, away from edges blurred by scaling. At half size the
    // reach is 12, a square of 25 pixels within a block of 48.
    const int reach = std::max(1, int(BlockPx * scale / 4));
    int number = 0;
    int parity = 0;
    for (int bit = 0; bit <= NumberBits; ++bit) {
        const int centreX = area.left() + int((BlocksLeftPx + bit * BlockStepPx + BlockPx / 2) * scale);
        const int centreY = area.top() + int((BlocksTopPx + BlockPx / 2) * scale);
        qint64 sum = 0;
        int count = 0;
        for (int y = centreY - reach; y <= centreY + reach; ++y) {
            for (int x = centreX - reach; x <= centreX + reach; ++x) {
                if (picture.rect().contains(x, y)) {
                    sum += luma(picture.pixel(x, y));
                    ++count;
                }
            }
        }
        // An area outside the picture yields no pixels and a mean of 0, which is too dark for
        // either bit and ends in -1.
        const int mean = count ? int(sum / count) : 0;
        // Halfway between the two bits' greys is no bit at all.
        const bool set = mean > 210;
        if (!set && (mean < ClearBit.value() - 30 || mean > ClearBit.value() + 30))
            return -1;
        if (bit < NumberBits)
            number |= int(set) << bit;
        else if (set != bool(parity & 1))
            return -1;
        parity += set;
    }
    return number;
}

QRect BusyScene::areaIn(const QImage& shown)
{
    const QImage picture = shown.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = row[x];
            // The frame's 30, 170, 60 passes both tests; the gradient, stripes and blocks do not.
            // The band covers the frame's sides at mid-height, but the box still spans them from
            // the rows above and below.
            if (qGreen(pixel) > qRed(pixel) + 80 && qGreen(pixel) > qBlue(pixel) + 60)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}
