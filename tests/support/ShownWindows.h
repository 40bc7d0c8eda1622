#pragma once

#include <QApplication>
#include <QPoint>
#include <QVector>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

// This program's shown top-level window of that title, such as an engine overlay; null when there is none.
inline QWidget* shownTopLevel(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == title && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// What the X server shows, read from the server itself, so that a test waits for the state it needs
// (mapped, stacked, placed) instead of sleeping for as long as the server and the window manager
// usually take. Each read is a round trip on a connection of the test's own: it sees what every
// client's requests have done so far.
namespace xserver {

// How long a wait for the X server or the window manager may last: long, as a loaded two-core
// machine is slow; a wait ends as soon as its state is there.
constexpr int kTimeoutMs = 20000;

template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

inline xcb_connection_t* connection()
{
    static const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> own(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    return own.get();
}

inline xcb_window_t root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

// The root window's children, bottom to top.
inline QVector<xcb_window_t> stacking()
{
    const ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), root()), nullptr), &std::free);
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return QVector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

// The child of the root window that holds window: the window manager's frame, or the window itself.
inline xcb_window_t shownAs(xcb_window_t window)
{
    while (window != XCB_WINDOW_NONE) {
        const ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection(), xcb_query_tree(connection(), window), nullptr), &std::free);
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == tree->root)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

// The native window of widget's window as it is now: Qt may replace it when the window's flags
// change, and QWidget::winId() does not always follow.
inline xcb_window_t nativeWindow(const QWidget* widget)
{
    const QWindow* handle = widget->window()->windowHandle();
    return handle ? xcb_window_t(handle->winId()) : xcb_window_t(XCB_WINDOW_NONE);
}

inline xcb_window_t shownAs(const QWidget* widget)
{
    return shownAs(nativeWindow(widget));
}

// Whether upper is stacked above lower among the root window's children.
inline bool stackedAbove(xcb_window_t upper, xcb_window_t lower)
{
    const QVector<xcb_window_t> order = stacking();
    const int upperAt = order.indexOf(upper);
    const int lowerAt = order.indexOf(lower);
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

// The root window's topmost viewable child at that point of the screen.
inline xcb_window_t topAt(const QPoint& global)
{
    const ReplyPtr<xcb_translate_coordinates_reply_t> found(
        xcb_translate_coordinates_reply(connection(),
            xcb_translate_coordinates(connection(), root(), root(), int16_t(global.x()), int16_t(global.y())), nullptr),
        &std::free);
    return found ? found->child : xcb_window_t(XCB_WINDOW_NONE);
}

// Where the X server has the window's top left on the screen.
inline QPoint serverPosition(xcb_window_t window)
{
    const ReplyPtr<xcb_translate_coordinates_reply_t> found(
        xcb_translate_coordinates_reply(
            connection(), xcb_translate_coordinates(connection(), window, root(), 0, 0), nullptr),
        &std::free);
    return found ? QPoint(found->dst_x, found->dst_y) : QPoint(-1, -1);
}

// Where that point of widget is on the screen, as the X server has its window: the program's own
// idea of the window's place may lag behind the window manager, or miss a move altogether.
inline QPoint onScreen(const QWidget* widget, const QPoint& local)
{
    return serverPosition(nativeWindow(widget)) + widget->mapTo(widget->window(), local);
}

// Whether a click at that point of the screen (in the program's coordinates) reaches widget: it
// is shown, and its window is on top where the server has that point.
inline bool reachableAt(const QWidget* widget, const QPoint& global)
{
    if (!widget || !widget->isVisible() || !widget->window()->windowHandle())
        return false;
    return topAt(onScreen(widget, widget->mapFromGlobal(global))) == shownAs(widget);
}

// Where a click reaches the middle of widget, once it does; nothing when it does not within the bound.
inline std::optional<QPoint> waitUntilReachable(const QWidget* widget)
{
    const auto middle = [widget] { return widget->mapToGlobal(widget->rect().center()); };
    if (!widget || !QTest::qWaitFor([&] { return reachableAt(widget, middle()); }, kTimeoutMs))
        return std::nullopt;
    return onScreen(widget, widget->rect().center());
}

// This program's shown top-level window of type T that is on top at that point of the screen, or null.
template <class T> T* onTopAt(const QPoint& global)
{
    const xcb_window_t top = topAt(global);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(window); found && found->isVisible() && shownAs(found) == top)
            return found;
    }
    return nullptr;
}

} // namespace xserver
