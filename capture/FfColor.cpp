#include "FfColor.h"

namespace {
const int kDefaultFontSize = 16;
// The slim width that every tool uses while no tool is chosen.
const int kSlimPenWidth = 1;
} // namespace

FfColor::FfColor(QWidget* parent)
    : QFrame(parent)
{
    setWindowTitle(QStringLiteral("FfColor"));
}

void FfColor::setHasBlur(bool)
{
    // No blur tool is offered yet, so there is nothing to show or hide.
}

int FfColor::getFontSize() const
{
    return kDefaultFontSize;
}

int FfColor::getPainterSize() const
{
    return kSlimPenWidth;
}

QColor FfColor::getColor() const
{
    return Qt::red;
}

QColor FfColor::getBackgroundColor() const
{
    return Qt::white;
}

int FfColor::numberNumber() const
{
    return m_calloutNumber - 1;
}

void FfColor::setNumberNumber(int)
{
    ++m_calloutNumber;
}
