/*
 * Shows an editing frame on the selected display and carries rectangles between the caller and
 * that frame. An incoming rectangle is shifted by the display's origin, then converted to widget
 * pixels; drags take the reverse path through toDisplay() to the callback. The display's bounds
 * are read once, at construction, so both directions use the same origin.
 */
#include "region/ScreenCropBox.h"

#include "Log.h"
#include "core/EngineContext.h"
#include "core/OverlayWindow.h"
#include "region/RegionFrame.h"
#include "region/ScreenPixels.h"
#include "windows/WindowSelection.h"

#include <QApplication>

using screencast::RegionFrame;

namespace {

CRect translated(const CRect& r, double dx, double dy)
{
    return CRect { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy };
}

class ScreenCropBox final : public CScreenCropBoxObject {
public:
    ScreenCropBox(CScreenCropCallback* callback, bool keepRatio, int ratioWidth, int ratioHeight)
        : m_frame(new RegionFrame(RegionFrame::Mode::Editing))
        , m_display(screencast::SelectedDisplayBounds())
    {
        screencast::BoxDragRules rules;
        rules.bounds = screencast::SelectedDisplayArea();
        rules.minimumSidePx = int(screencast::kSmallestRecordableSidePx);
        // Divided as doubles: 16 and 9 give about 1.78, not 1. A side of zero or less turns the
        // ratio off and is never divided by.
        rules.ratio = keepRatio && ratioWidth > 0 && ratioHeight > 0 ? double(ratioWidth) / ratioHeight : 0.0;
        m_frame->setDragRules(rules);

        // The callback is a bare pointer and must outlive the box's drags; with null the box still
        // works but reports nothing.
        QObject::connect(m_frame.get(), &RegionFrame::dragStarted, m_frame.get(), [callback] {
            if (callback)
                callback->OnBeginDrag();
        });
        QObject::connect(
            m_frame.get(), &RegionFrame::regionDragged, m_frame.get(), [this, callback](const QRect& region) {
                if (callback)
                    callback->OnScreenRectChanged(toDisplay(region));
            });
        QObject::connect(
            m_frame.get(), &RegionFrame::dragFinished, m_frame.get(), [this, callback](const QRect& region) {
                if (!callback)
                    return;
                // The final rectangle goes out before the end, so the listener holds the right one
                // when OnEndDrag arrives.
                callback->OnScreenRectChanged(toDisplay(region));
                callback->OnEndDrag();
            });
    }

    void release() override { delete this; }

    void setRect(CRect rect) override
    {
        // Shifted first, since the conversion expects whole-screen pixels: left 100 on a display
        // that starts at 1920 is 2020. Setting the region emits no signal, so the callback does
        // not hear of it.
        m_frame->setRegion(screencast::ToWidgetPixels(translated(rect, m_display.left, m_display.top)));
        m_frame->show();
        m_frame->raise();
    }

private:
    // Private, so that code outside the class must end the box through release().
    ~ScreenCropBox() override = default;

    CRect toDisplay(const QRect& region) const
    {
        return translated(screencast::ToScreenPixels(region), -m_display.left, -m_display.top);
    }

    const screencast::OverlayPtr<RegionFrame> m_frame;
    const CRect m_display; // the selected display when the box appeared, screen pixels
};

} // namespace

CBasePtr<CScreenCropBoxObject> screencast::ShowScreenCropBox(
    CScreenCropCallback* callback, CRect rect, bool keepRatio, int ratioWidth, int ratioHeight)
{
    // The cast also fails for an application without widgets, which could not show the frame.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Log("Screencast", 2, "the region box needs the program's widgets");
        return nullptr;
    }
    CBasePtr<CScreenCropBoxObject> box(new ScreenCropBox(callback, keepRatio, ratioWidth, ratioHeight));
    box->setRect(rect);
    return box;
}
