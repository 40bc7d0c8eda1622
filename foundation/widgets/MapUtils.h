#pragma once

#include "foundation/Singleton.h"

#include <QMap>
#include <QString>

// Key names and the codes the desktop's scripting interface gives them: special keys as keystroke
// codes, modifiers and keystroke terms as four-character codes, digits and letters as ASCII. The
// hotkey line edit takes only keys named here.
class MapUtils : private Singleton<MapUtils> {
public:
    using Singleton::instance;
    using Singleton::release;

    const QMap<QString, int>& keyMap() const { return m_keyMap; }

private:
    MapUtils();
    ~MapUtils() = default;
    friend class Singleton<MapUtils>;

    void setKeyMap();

    QMap<QString, int> m_keyMap;
};
