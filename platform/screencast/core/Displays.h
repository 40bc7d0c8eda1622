#pragma once

#include "engine/EngineTypes.h"

#include <mutex>
#include <optional>

class QGuiApplication;

namespace screencast {

// The running application when it is a GUI one, else null: screens exist only then. The engine
// also runs under a plain QCoreApplication, which qGuiApp would cast to what it is not.
QGuiApplication* GuiApplication();

// The displays as the X screen has them, in physical pixels.
std::optional<DisplayInfo> QueryDisplay(int index);

// The display the engine records, selects and converts on. Its rectangle is kept
// here because engine threads convert rectangles while the user drags a region,
// and screens may only be queried on the UI thread.
class SelectedDisplay {
public:
    // Called on the UI thread. False, keeping the previous choice, when there is no such display.
    bool select(int index);
    // After the screens changed: the same display again, or the first when it is gone.
    void refresh();
    CRect bounds() const;

private:
    mutable std::mutex m_mutex;
    int m_index = 0;
    CRect m_bounds;
};

} // namespace screencast
