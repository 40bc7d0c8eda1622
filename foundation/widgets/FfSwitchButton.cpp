/*
 * Keeps an on/off state and slides a child button, the knob, between the frame's ends to match it.
 * Clicks on the knob and mouse releases on the frame meet in one slot, and the setters share its
 * toggle step. The two background pictures are fitted ahead of time, on show, resize and skin
 * change, so painting only picks one by the state.
 */
#include "FfSwitchButton.h"

#include "ui_FfSwitchButton.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTextOption>

namespace {
const int kKnobTravelMs = 100;
const int kTextPixelSize = 10;
} // namespace

FfSwitchButton::FfSwitchButton(QWidget* parent)
    : QFrame(parent)
    , m_ui(std::make_unique<Ui_FfSwitchButton>())
{
    m_ui->setupUi(this);
    m_knobAnimation = new QPropertyAnimation(m_ui->btnSwitch, "pos", this);
    m_knobAnimation->setDuration(kKnobTravelMs);
    m_knobAnimation->setEasingCurve(QEasingCurve::Linear);
    connect(m_ui->btnSwitch, &QAbstractButton::clicked, this, &FfSwitchButton::onMouseClikced);
    ensurePolished();
}

FfSwitchButton::~FfSwitchButton() = default;

QPoint FfSwitchButton::leftEnd() const
{
    return QPoint(1, 0);
}

QPoint FfSwitchButton::rightEnd() const
{
    // The knob is as wide as the frame is high. At 50×20 this gives x = 29, so the knob covers
    // columns 29 to 48 and leaves one free, as at the left end.
    return QPoint(width() - height() - 1, 0);
}

void FfSwitchButton::toggle()
{
    // A running movement blocks the flip, so callers that must reach a given state stop the
    // animation first.
    if (m_knobAnimation->state() == QAbstractAnimation::Running)
        return;
    // Both ends are chosen from the old state, so the flip has to come after them.
    m_knobAnimation->setStartValue(m_checked ? rightEnd() : leftEnd());
    m_knobAnimation->setEndValue(m_checked ? leftEnd() : rightEnd());
    m_knobAnimation->start();
    m_checked = !m_checked;
}

void FfSwitchButton::onMouseClikced()
{
    toggle();
    update();
    emit clicked(m_checked);
}

void FfSwitchButton::setBtnChecked(bool on)
{
    m_knobAnimation->stop();
    // Sets the opposite state so that toggle arrives at the wanted one: for on = true it starts
    // from false, slides left to right and ends with true. Without the stop above, toggle could
    // return early and leave the state inverted.
    m_checked = !on;
    toggle();
    update();
    emit clicked(on);
}

void FfSwitchButton::setBtnOnlyOff()
{
    // Starting from on makes toggle end at off, whatever the state was.
    m_checked = true;
    m_knobAnimation->stop();
    toggle();
    update();
}

QString FfSwitchButton::pictureFile(const QString& configured, qreal devicePixelRatio)
{
    if (devicePixelRatio <= 1.0 || configured.isEmpty())
        return configured;
    const QFileInfo info(configured);
    const QString retina = info.path() + QLatin1Char('/') + info.baseName() + QStringLiteral("@2x.png");
    // A scalable picture has no such variant and draws sharply as it is.
    return QFileInfo::exists(retina) ? retina : configured;
}

QPixmap FfSwitchButton::fittedPicture(const QString& configured, QIcon::State state) const
{
    const QString file = pictureFile(configured, qApp->devicePixelRatio());
    if (file.isEmpty())
        return QPixmap();
    QIcon icon;
    icon.addFile(file, QImageReader(file).size(), QIcon::Normal, state);
    // QIcon shrinks a bitmap to fit but does not enlarge it; painting stretches the result over
    // the whole frame.
    return icon.pixmap(size(), QIcon::Normal, state);
}

void FfSwitchButton::onType()
{
    m_onPixmap = fittedPicture(m_onType, QIcon::On);
}

void FfSwitchButton::offType()
{
    m_offPixmap = fittedPicture(m_offType, QIcon::Off);
}

void FfSwitchButton::setIcon(const QStringList& paths, QIcon::State state)
{
    // Selected is 3, so four modes exist and paths beyond the fourth are ignored.
    const int modeCount = QIcon::Selected + 1;
    for (int mode = 0; mode < paths.size() && mode < modeCount; ++mode) {
        const QString& path = paths.at(mode);
        m_icon.addFile(path, QImageReader(path).size(), static_cast<QIcon::Mode>(mode), state);
    }
}

void FfSwitchButton::onSkinChange()
{
    onType();
    offType();
    // Must precede placeKnob, which leaves a moving knob where it is. The state has already
    // flipped, so the knob jumps to the end it was heading for.
    m_knobAnimation->stop();
    placeKnob();
    update();
}

void FfSwitchButton::placeKnob()
{
    // The right end is computed from the frame's height, so the knob must stay a square of that
    // height.
    m_ui->btnSwitch->resize(height(), height());
    if (m_knobAnimation->state() != QAbstractAnimation::Running)
        m_ui->btnSwitch->move(m_checked ? rightEnd() : leftEnd());
}

void FfSwitchButton::mouseReleaseEvent(QMouseEvent* event)
{
    onMouseClikced();
    QWidget::mouseReleaseEvent(event);
}

void FfSwitchButton::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QFont font = QApplication::font();
    font.setPixelSize(kTextPixelSize);
    painter.setFont(font);

    const int w = width();
    const int h = height();
    painter.drawPixmap(QRect(0, 0, w, h), m_checked ? m_onPixmap : m_offPixmap);

    if (!isEnabled())
        painter.setPen(m_disablePanColor);
    else
        painter.setPen(m_checked ? m_panColor : m_panColorOff);

    // The text stands in the half the knob leaves free.
    const int knobWidth = m_ui->btnSwitch->width();
    const int knobHeight = m_ui->btnSwitch->height();
    const int top = h / 2 - (knobHeight - 1) / 2 + 3;
    // For a 50×20 frame with a 20-pixel knob, ON starts at 25 - 14 - 1 = 10, left of the knob at
    // 29; OFF starts at 49 - 10 - 14 - 1 = 24, right of the knob's last column, 20.
    const int left
        = m_checked ? w / 2 - (w - 1 - knobWidth) / 2 - 1 : (w - 1) - knobWidth / 2 - (w - 1 - knobWidth) / 2 - 1;
    const QString text
        = m_checked ? QCoreApplication::translate("QFrame", "ON") : QCoreApplication::translate("QFrame", "OFF");
    painter.drawText(QRectF(left, top, w - knobWidth, knobHeight), text, QTextOption());
    // The base handler may open its own painter on this widget, and only one can be active at a
    // time.
    painter.end();

    QFrame::paintEvent(event);
}

void FfSwitchButton::showEvent(QShowEvent* event)
{
    // The picture properties only store their paths, so the pictures are loaded here, once the
    // style sheet can have set them.
    onType();
    offType();
    placeKnob();
    QFrame::showEvent(event);
}

void FfSwitchButton::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    onType();
    offType();
    placeKnob();
}

void FfSwitchButton::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
}
