#pragma once

#include "engine/EngineTypes.h"

#include <QColor>

namespace screencast {

// A colour as the program gives it to the engine.
inline QColor ColorFromRef(ColorRef color)
{
    return QColor(ColorRefRed(color), ColorRefGreen(color), ColorRefBlue(color), ColorRefAlpha(color));
}

// A colour setting of the engine: 0 until the program sets one (a colour it sets
// always carries some alpha), and then unset stands in.
inline QColor ColorFromRefOr(ColorRef color, const QColor& unset)
{
    return color == 0 ? unset : ColorFromRef(color);
}

} // namespace screencast
