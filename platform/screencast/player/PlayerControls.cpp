/*
 * Lays out the bar under a player's picture and passes its clicks out as signals. It decides
 * nothing about playback: the owner answers playToggled, trimAccepted and trimCancelled, and sends
 * the resulting state back through the setters. The time line holds the position and both handles;
 * the labels here are text made from them, so they have to be refreshed whenever the time line is
 * changed from code. Only the duration is kept here as well, for the second half of the time
 * label.
 */
#include "player/PlayerControls.h"

#include "player/PlayerTimeline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The controls keep one dark look whatever window hosts them, like the picture above them.
constexpr char ControlsStyle[] = "#playerControls { background: #24262c; }"
                                 "QLabel { color: #e8e8e8; }"
                                 "QToolButton { border: none; padding: 2px; }"
                                 "QPushButton { color: #e8e8e8; background: #3a3d45; border: 1px solid #50535c;"
                                 " border-radius: 3px; padding: 3px 14px; }"
                                 "QPushButton:hover { background: #474a53; }"
                                 "QPushButton#playerTrimOk { background: #f5b01b; color: #24262c; border: none; }";

// playIcon's shapes are written in pixels for this size and do not scale with it.
constexpr int IconPx = 20;

// Drawn rather than taken from the desktop's style, whose icons may be dark on this dark bar.
QIcon playIcon(bool playing)
{
    QPixmap picture(IconPx, IconPx);
    // A new pixmap's contents are undefined, so it is cleared before the shape is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe8, 0xe8, 0xe8));
    // The icon shows what a click will do: two bars to pause while playing, otherwise a triangle
    // to play.
    if (playing) {
        painter.drawRect(QRectF(4, 3, 4, 14));
        painter.drawRect(QRectF(12, 3, 4, 14));
    } else {
        const QPointF triangle[] = { { 5, 3 }, { 17, 10 }, { 5, 17 } };
        painter.drawPolygon(triangle, 3);
    }
    return QIcon(picture);
}

} // namespace

screencast::player::PlayerControls::PlayerControls(QWidget* parent)
    : QWidget(parent)
    , m_play(new QToolButton(this))
    , m_timeline(new PlayerTimeline(this))
    , m_time(new QLabel(this))
    , m_trimRow(new QWidget(this))
    , m_beginTime(new QLabel(m_trimRow))
    , m_endTime(new QLabel(m_trimRow))
    , m_ok(new QPushButton(tr("OK"), m_trimRow))
    , m_cancel(new QPushButton(tr("Cancel"), m_trimRow))
{
    // The style sheet selects the bar and the OK button by object name, so these names and
    // ControlsStyle must change together.
    setObjectName(QStringLiteral("playerControls"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(ControlsStyle));
    m_play->setObjectName(QStringLiteral("playerPlay"));
    m_play->setIconSize({ IconPx, IconPx });
    m_play->setCursor(Qt::PointingHandCursor);
    m_timeline->setObjectName(QStringLiteral("playerTimeline"));
    m_time->setObjectName(QStringLiteral("playerTime"));
    m_ok->setObjectName(QStringLiteral("playerTrimOk"));
    m_cancel->setObjectName(QStringLiteral("playerTrimCancel"));
    m_beginTime->setObjectName(QStringLiteral("playerTrimBegin"));
    m_endTime->setObjectName(QStringLiteral("playerTrimEnd"));

    auto* playRow = new QHBoxLayout;
    playRow->setContentsMargins(8, 4, 10, 4);
    playRow->addWidget(m_play);
    // The stretch hands all spare width to the time line.
    playRow->addWidget(m_timeline, 1);
    playRow->addWidget(m_time);

    auto* trimRow = new QHBoxLayout(m_trimRow);
    trimRow->setContentsMargins(10, 0, 10, 6);
    trimRow->addWidget(m_beginTime);
    trimRow->addSpacing(16);
    trimRow->addWidget(m_endTime);
    trimRow->addStretch(1);
    trimRow->addWidget(m_cancel);
    trimRow->addWidget(m_ok);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addLayout(playRow);
    rows->addWidget(m_trimRow);
    m_trimRow->hide();

    connect(m_play, &QToolButton::clicked, this, &PlayerControls::playToggled);
    connect(m_ok, &QPushButton::clicked, this, &PlayerControls::trimAccepted);
    connect(m_cancel, &QPushButton::clicked, this, &PlayerControls::trimCancelled);
    // The time line stores a handle's new time before it signals, so the slot can ignore the
    // argument and read both times back.
    connect(m_timeline, &PlayerTimeline::beginMoved, this, &PlayerControls::showTrimTimes);
    connect(m_timeline, &PlayerTimeline::endMoved, this, &PlayerControls::showTrimTimes);
    setPlaying(false);
    setDuration(0.0);
}

QString screencast::player::PlayerControls::timeText(double seconds)
{
    // Rounds to the nearest millisecond, so 1.9996 s reads 00:00:02.000 instead of being cut to
    // 1.999. Negative times read as zero.
    return QTime(0, 0)
        .addMSecs(int(std::lround(std::max(seconds, 0.0) * 1000.0)))
        .toString(QStringLiteral("hh:mm:ss.zzz"));
}

void screencast::player::PlayerControls::setDuration(double seconds)
{
    // The duration goes first: the time line clamps positions to it, and setPosition writes it
    // into the label.
    m_durationS = seconds;
    m_timeline->setDuration(seconds);
    setPosition(0.0);
}

void screencast::player::PlayerControls::setPosition(double seconds)
{
    m_timeline->setPosition(seconds);
    m_time->setText(QStringLiteral("%1 / %2").arg(timeText(seconds), timeText(m_durationS)));
}

void screencast::player::PlayerControls::setPlaying(bool playing)
{
    // Changes only the button's look; a click alone leaves the icon as it is until the owner calls
    // this.
    m_play->setIcon(playIcon(playing));
    m_play->setToolTip(playing ? tr("Pause") : tr("Play"));
}

void screencast::player::PlayerControls::setTrimming(bool trimming)
{
    m_timeline->setTrimming(trimming);
    m_trimRow->setVisible(trimming);
    // Handles set from code send no signal, so the labels are brought up to date here.
    showTrimTimes();
}

void screencast::player::PlayerControls::showTrimTimes()
{
    m_beginTime->setText(tr("Start: %1").arg(timeText(m_timeline->begin())));
    m_endTime->setText(tr("End: %1").arg(timeText(m_timeline->end())));
}
