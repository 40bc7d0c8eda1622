/*
 * Paints the tracks' peaks as bars around a middle line. A thread started by the constructor reads
 * the peaks and posts them to the widget's own thread, so m_peaks needs no lock; until they arrive
 * only the background and the line are drawn.
 */
#include "player/WaveformSurface.h"

#include "player/TrackMix.h"

#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// Columns of the drawn waveform: finer than any window it is shown in.
constexpr int WaveformBuckets = 2000;

} // namespace

screencast::player::WaveformSurface::WaveformSurface(const QStringList& tracks, QWidget* parent)
    : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent() must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_reader = QThread::create([this, tracks] {
        std::vector<float> peaks
            = TrackPeaks(tracks, WaveformBuckets, [] { return QThread::currentThread()->isInterruptionRequested(); });
        if (peaks.empty())
            return;
        // With this widget as the context, the call is queued to its thread, and dropped if the
        // widget is destroyed first.
        QMetaObject::invokeMethod(this, [this, peaks = std::move(peaks)]() mutable {
            m_peaks = std::move(peaks);
            update();
        });
    });
    m_reader->start();
}

screencast::player::WaveformSurface::~WaveformSurface()
{
    // The reader posts to this widget: it must be done before the widget goes.
    m_reader->requestInterruption();
    m_reader->wait();
    delete m_reader;
}

void screencast::player::WaveformSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x1e, 0x1f, 0x24));
    const int middle = height() / 2;
    painter.setPen(QColor(0x3a, 0x3c, 0x44));
    painter.drawLine(0, middle, width(), middle);
    if (m_peaks.empty() || width() <= 0)
        return;
    painter.setPen(QColor(0x4f, 0xa3, 0xf7));
    for (int x = 0; x < width(); ++x) {
        // With 2000 peaks on 800 pixels, column 1 takes peaks 2 to 4. On a widget wider than the
        // peaks, neighbouring columns share one, and first + 1 keeps the range from being empty.
        const size_t first = size_t(qint64(x) * qint64(m_peaks.size()) / width());
        const size_t last = std::max(first + 1, size_t(qint64(x + 1) * qint64(m_peaks.size()) / width()));
        const float peak = *std::max_element(m_peaks.begin() + long(first), m_peaks.begin() + long(last));
        const int half = std::max(1, int(std::lround(peak * (height() / 2 - 2))));
        painter.drawLine(x, middle - half, x, middle + half);
    }
}
