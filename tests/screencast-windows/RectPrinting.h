#pragma once

#include "engine/EngineTypes.h"

#include <QtTest>

// How a failed comparison of two engine rectangles shows them.
namespace QTest {
template <> inline char* toString(const CRect& r)
{
    return qstrdup(QStringLiteral("(%1,%2)-(%3,%4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom).toLatin1());
}
} // namespace QTest
