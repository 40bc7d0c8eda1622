// Windows of the X screen.

#include "Log.h"
#include "core/EngineContext.h"
#include "core/XConnection.h"
#include "engine/ScreenCast.h"
#include "windows/CompositedImage.h"
#include "windows/DesktopBeneath.h"
#include "windows/TopLevelWindows.h"
#include "windows/WindowSelection.h"

#include <QCoreApplication>

using screencast::EngineContext;
using screencast::TopLevelWindow;
using screencast::TopLevelWindows;
using screencast::XConnection;

namespace {

// One enumeration's answer, kept as it was when the caller asked.
class WindowList final : public CWindowListObject {
public:
    // Takes the items over by move, so the caller's vector must not be read afterwards.
    explicit WindowList(QVector<WindowItem> items)
        : m_items(std::move(items))
    {
    }

    // The private destructor rules out a list on the stack or a delete from outside; the object
    // has to come from new and ends here.
    void release() override { delete this; }
    int count() override { return m_items.size(); }
    WindowItem item(int index) override
    {
        // An index out of range gives a default item instead of failing: with three items, both -1
        // and 3 do so.
        return index >= 0 && index < m_items.size() ? m_items.at(index) : WindowItem();
    }

private:
    ~WindowList() override = default;

    // Const, so count() and item() keep agreeing for the life of the list, whatever windows open
    // or close meanwhile.
    const QVector<WindowItem> m_items;
};

// The open engine's X connection, ready for window queries; null without one.
std::shared_ptr<XConnection> windowQueries(const char* function)
{
    const std::shared_ptr<EngineContext> context = EngineContext::require(function);
    std::shared_ptr<XConnection> x = context ? context->x() : nullptr;
    // The caller receives shared ownership, which keeps the connection object alive through its
    // queries even if the context lets go of it.
    return x && x->ewmh() ? x : nullptr;
}

// One window's facts and the screen it is on; nothing for an unknown window.
struct DescribedWindow {
    TopLevelWindow window;
    CRect screen;
};

std::optional<DescribedWindow> describeWindow(const char* function, quint32 windowId)
{
    // Id 0 names no window in X, so it is answered before the engine or the server is asked.
    if (windowId == 0)
        return std::nullopt;
    const std::shared_ptr<XConnection> x = windowQueries(function);
    if (!x)
        return std::nullopt;
    TopLevelWindows windows(*x);
    // Asks for a list of one; an empty answer is how an unknown window shows, and first() below
    // relies on that check.
    const QVector<TopLevelWindow> described = windows.describe({ windowId });
    if (described.isEmpty())
        return std::nullopt;
    return DescribedWindow { described.first(), windows.screenRect() };
}

} // namespace

// Describes the top-level windows in stacking order, then lets SelectWindows pick those of the
// kind asked for. Null means that no query could be made, while a list with count 0 means that
// nothing matched.
CBasePtr<CWindowListObject> scFindWindow(int kind)
{
    const std::shared_ptr<XConnection> x = windowQueries("scFindWindow");
    if (!x)
        return nullptr;
    TopLevelWindows windows(*x);
    const QVector<TopLevelWindow> described = windows.describe(windows.stackingOrder());
    // This process's own id goes along so that the selection can tell the program's windows from
    // others.
    QVector<WindowItem> items
        = screencast::SelectWindows(described, kind, windows.screenRect(), int(QCoreApplication::applicationPid()));
    // Logged before the items are moved into the list below, while their count can still be read.
    Log("Screencast", 1, "scFindWindow(%d): %d of %d top-level windows", kind, int(items.size()),
        int(described.size()));
    return CBasePtr<CWindowListObject>(new WindowList(std::move(items)));
}

// A default rectangle stands for id 0, an unknown window and a missing connection alike; callers
// cannot tell these apart.
CRect GetWindowRect(quint32 windowId)
{
    const std::optional<DescribedWindow> described = describeWindow("GetWindowRect", windowId);
    return described ? described->window.bounds : CRect();
}

bool IsWindowVisible(quint32 windowId)
{
    const std::optional<DescribedWindow> described = describeWindow("IsWindowVisible", windowId);
    // The window is judged against the screen rectangle read in the same query; without a
    // description the answer is false.
    return described && screencast::IsShown(described->window, described->screen);
}

CBasePtr<CWindowCompositedImageObject> scCreateWindowCompositedImage(QWidget* view)
{
    if (!EngineContext::require("scCreateWindowCompositedImage"))
        return nullptr;
    return screencast::CreateCompositedImage(view);
}

bool LeftOutWindowsShowDesktop()
{
    const std::shared_ptr<EngineContext> context = EngineContext::require("LeftOutWindowsShowDesktop");
    // Takes the connection directly rather than through windowQueries(), so this answer does not
    // depend on ewmh() being there.
    const std::shared_ptr<XConnection> x = context ? context->x() : nullptr;
    return x && screencast::DesktopBeneath::showsBeneath(*x);
}
