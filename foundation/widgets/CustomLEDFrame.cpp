#include "CustomLEDFrame.h"

#include "Log.h"
#include "UIHelper.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const char* const kLogTag = "CustomLEDFrame";
// The first bar keeps this many columns free at the frame's left edge.
constexpr int kFirstBarLeft = 5;
// Input seldom comes near full scale: a sample of 0.2 already fills a bar, so quiet input still shows.
constexpr float kLevelGain = 5.0f;

// A sample's bar level in [0, 1]; a sample that is not a number shows as silence.
float barLevel(float sample)
{
    const float level = std::fabs(sample) * kLevelGain;
    if (std::isnan(level))
        return 0.0f;
    return std::min(level, 1.0f);
}

// Fits the bar to the level. Every bar stands on the row above the frame's last one, so the bars
// share one bottom edge whatever their height, and is one pixel shorter than level × frame height.
void fitBar(QRect& bar, float level, int frameHeight)
{
    const int rows = std::max(static_cast<int>(level * static_cast<float>(frameHeight)) - 1, 0);
    bar.setBottom(frameHeight - 2);
    bar.setTop(frameHeight - 1 - rows);
}

} // namespace

std::atomic<bool> CustomLEDFrame::s_finished { false };

CustomLEDFrame::CustomLEDFrame(QWidget* parent)
    : QFrame(parent)
{
    layoutBars();
}

void CustomLEDFrame::layoutBars()
{
    m_bars.resize(kBarCount);
    int left = kFirstBarLeft;
    for (QRect& bar : m_bars) {
        bar = QRect(left, 0, m_barWidth, 0);
        left = bar.right() + m_barSpacing;
    }
}

void CustomLEDFrame::setVolume(int count, float* levels)
{
    if (!levels || count <= 0)
        return;
    for (int i = 0; i < m_bars.size(); ++i) {
        if (s_finished)
            return;
        const int element = 2 * i;
        float level = 0.0f;
        if (element < count) {
            level = barLevel(levels[element]);
            levels[element] = level;
        }
        fitBar(m_bars[i], level, height());
    }
    if (s_finished)
        return;
    update();
}

void CustomLEDFrame::startRecord()
{
    s_finished = false;
}

void CustomLEDFrame::finishRecord()
{
    s_finished = true;
}

void CustomLEDFrame::setMainWindow(QWidget* window)
{
    m_mainWindow = window;
    UIHelper::moveParentWidgetCenter(this, window, true);
}

QString CustomLEDFrame::rectColor() const
{
    return m_barColours.isEmpty() ? QString() : m_barColours.last().name();
}

void CustomLEDFrame::setRectColor(const QString& colours)
{
    for (const QString& part : colours.split(',', Qt::KeepEmptyParts)) {
        QColor colour;
        colour.setNamedColor(part.trimmed());
        if (!colour.isValid())
            Log(kLogTag, 2, "Bar colour \"%s\" is not a colour", qUtf8Printable(part));
        m_barColours.append(colour);
    }
}

QString CustomLEDFrame::colorGradient() const
{
    return m_gradientStops.isEmpty() ? QStringLiteral("1") : QString::number(m_gradientStops.last(), 'g', 6);
}

void CustomLEDFrame::setColorGradient(const QString& stops)
{
    for (const QString& part : stops.split(',', Qt::KeepEmptyParts)) {
        bool isNumber = false;
        m_gradientStops.append(part.toFloat(&isNumber));
        if (!isNumber)
            Log(kLogTag, 2, "Gradient stop \"%s\" is not a number", qUtf8Printable(part));
    }
}

QString CustomLEDFrame::volumeSpacing() const
{
    return QString::number(m_barSpacing);
}

void CustomLEDFrame::setVolumeSpacing(const QString& spacing)
{
    m_barSpacing = spacing.toInt();
    layoutBars();
    update();
}

QString CustomLEDFrame::volumeWidth() const
{
    return QString::number(m_barWidth);
}

void CustomLEDFrame::setVolumeWidth(const QString& width)
{
    m_barWidth = width.toInt();
    layoutBars();
    update();
}

void CustomLEDFrame::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        const bool colouredStops = !m_barColours.isEmpty() && m_barColours.size() == m_gradientStops.size();
        for (const QRect& bar : qAsConst(m_bars)) {
            // The first paint after a recording ends shows the frame without bars.
            if (s_finished.exchange(false))
                break;
            QLinearGradient gradient(bar.left(), bar.bottom(), bar.left(), 0);
            if (colouredStops) {
                for (int k = 0; k < m_barColours.size(); ++k)
                    gradient.setColorAt(m_gradientStops[k], m_barColours[k]);
            }
            painter.fillRect(bar, QBrush(gradient));
        }
    }
    QFrame::paintEvent(event);
}
