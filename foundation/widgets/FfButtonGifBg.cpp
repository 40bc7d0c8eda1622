/*
 * Swaps one label between a still picture and a movie as the pointer crosses a circle around the
 * label's centre. The label receives the mouse events, so an event filter on it decides what to
 * show and emits the click. Showing either one replaces the other in the label.
 */
#include "FfButtonGifBg.h"

#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QtMath>

FfButtonGifBg::FfButtonGifBg(QWidget* parent)
    : QFrame(parent)
    , m_picture(new QLabel(this))
    , m_movie(new QMovie(this))
{
    m_picture->setAlignment(Qt::AlignCenter);
    // Without tracking, moves would arrive only while a mouse button is held.
    m_picture->setAttribute(Qt::WA_MouseTracking);
    m_picture->installEventFilter(this);
}

FfButtonGifBg::~FfButtonGifBg()
{
    m_movie->stop();
}

void FfButtonGifBg::setGifBg(const QString& path)
{
    m_gifBg = path;
    m_movie->setFileName(path);
    m_gifSize = QImageReader(path).size();
    centrePicture();
}

void FfButtonGifBg::setNormalIcon(const QString& path)
{
    m_normalIcon = path;
    m_picture->setPixmap(QPixmap(path));
}

void FfButtonGifBg::centrePicture()
{
    // A file whose size cannot be read gives an invalid size; the label then keeps its old one and
    // is only centred.
    if (m_gifSize.isValid())
        m_picture->setFixedSize(m_gifSize);
    m_picture->move((width() - m_picture->width()) / 2, (height() - m_picture->height()) / 2);
}

void FfButtonGifBg::startGif()
{
    m_hover = true;
    m_picture->setMovie(m_movie); // the same movie again keeps it running
    m_movie->start();
}

void FfButtonGifBg::showStill()
{
    m_hover = false;
    m_picture->setPixmap(QPixmap(m_normalIcon));
    // The label has already let go of the movie; stopping it rewinds, so the next hover starts at
    // the first frame.
    m_movie->stop();
}

bool FfButtonGifBg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_picture || !isEnabled())
        return QFrame::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        showStill();
        emit clicked();
        break;
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->localPos().toPoint();
        const int dx = qAbs(at.x() - m_picture->width() / 2);
        const int dy = qAbs(at.y() - m_picture->height() / 2);
        // A 60×40 label gives 20. The result is stored, so a later GIF of another size keeps it
        // until the radius is set again.
        if (m_radius == 0)
            m_radius = qMin(m_picture->width(), m_picture->height()) / 2;
        // The fraction is dropped: offsets 12 and 16 give 20, and a distance of 20.9 also counts
        // as 20, inside a radius of 20.
        const int distance = static_cast<int>(qSqrt(double(dx) * dx + double(dy) * dy));
        if (m_radius >= distance)
            startGif();
        else
            showStill();
        break;
    }
    case QEvent::FocusOut:
    case QEvent::Leave:
        if (m_hover)
            showStill();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void FfButtonGifBg::focusOutEvent(QFocusEvent* event)
{
    Q_UNUSED(event)
    if (m_hover)
        showStill();
}

void FfButtonGifBg::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    centrePicture();
}
