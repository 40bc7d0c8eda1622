/*
 * Shows, inside a widget of the program, a still picture of the display with the engine's window
 * lists applied. Each redraw() starts afresh: it reads the settings, the window stacking and the
 * screen, lets ComposeWindowPicture combine them, and hands the result to the view surface, the
 * one thing kept between calls.
 */
#include "windows/CompositedImage.h"

#include "Log.h"
#include "core/Displays.h"
#include "core/EngineContext.h"
#include "core/PictureSurface.h"
#include "core/XConnection.h"
#include "windows/OwnWindows.h"
#include "windows/WindowComposition.h"
#include "windows/XImageGrab.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <cmath>

using screencast::EngineContext;
using screencast::EngineSettings;
using screencast::TopLevelWindows;
using screencast::XConnection;

namespace {

class CompositedImage final : public CWindowCompositedImageObject {
public:
    explicit CompositedImage(QWidget* view)
        : m_view(new screencast::ViewPictureSurface(view))
    {
    }

    // The destructor is private, so outside code ends the object through this call and must not
    // use it afterwards.
    void release() override { delete this; }

    void redraw(WindowListOption option) override
    {
        if (!m_view)
            return;
        // The shared pointers held here keep the context and its connection alive until the
        // picture is made.
        const std::shared_ptr<EngineContext> context = EngineContext::current();
        const std::shared_ptr<XConnection> x = context ? context->x() : nullptr;
        // Returning early sets no new picture on the view.
        if (!x || !x->ewmh())
            return;
        TopLevelWindows windows(*x);
        const CRect bounds = context->display().bounds();
        // The bounds are edges, not sizes: left 1920 and right 3840 give a width of 1920.
        const QRect display(
            int(bounds.left), int(bounds.top), int(bounds.right - bounds.left), int(bounds.bottom - bounds.top));
        const EngineSettings::Values settings = context->settings().values();
        // As the recording does: this program's windows, the picker showing this picture among
        // them, are not recorded.
        const QVector<quint32> excluded = option == WindowListOption_Exclude
            ? settings.excludedWindows + screencast::OwnWindows::follow()->windows(settings.includedWindows)
            : settings.excludedWindows;
        // The grab covers the whole screen whichever display is selected; an empty display
        // rectangle falls back to the whole screen as well.
        m_view->setPicture(screencast::ComposeWindowPicture(screencast::GrabScreenArea(*x, x->screenArea()),
            display.isEmpty() ? x->screenArea() : display, windows.describe(windows.stackingOrder()), option,
            settings.includedWindows, excluded));
    }

private:
    // The view belongs to the program's widget; it may be gone before this object.
    ~CompositedImage() override { delete m_view.data(); }

    QPointer<screencast::ViewPictureSurface> m_view;
};

} // namespace

CBasePtr<CWindowCompositedImageObject> screencast::CreateCompositedImage(QWidget* view)
{
    // The view is tested first, so a non-null view in the message below means the platform was the
    // reason.
    if (!view || QGuiApplication::platformName() != QLatin1String("xcb")) {
        Log("Screencast", 2, "no composited window picture: %s", view ? "the program does not run on X" : "no view");
        return nullptr;
    }
    return CBasePtr<CWindowCompositedImageObject>(new CompositedImage(view));
}
