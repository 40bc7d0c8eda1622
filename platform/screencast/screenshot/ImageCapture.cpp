#include "screenshot/ImageCapture.h"

#include "Log.h"
#include "core/EngineContext.h"
#include "core/OverlayWindow.h"
#include "core/XConnection.h"
#include "platform/session/DesktopSession.h"
#include "region/ScreenPixels.h"
#include "screenshot/Mosaic.h"
#include "screenshot/ScreenshotCanvas.h"
#include "screenshot/ScreenshotFile.h"
#include "screenshot/SelectionOverlay.h"
#include "video/PortalScreenGrabber.h"
#include "windows/TopLevelWindows.h"
#include "windows/XImageGrab.h"

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <vector>

using screencast::OverlayPtr;
using screencast::ScreenshotCanvas;
using screencast::SelectionOverlay;

namespace {

// The pixels of a display to freeze: from the X server, or on Wayland, where
// it sees only its own clients, one picture of the screen the desktop shares.
QImage screenPicture(screencast::XConnection& x, const QRect& area)
{
    if (!desktopsession::ScreenThroughPortal())
        return screencast::GrabScreenArea(x, area);
    QString error;
    const QImage picture = screencast::PortalScreenPicture(area, &error);
    if (picture.isNull())
        Log("Screencast", 2, "the screen cannot be frozen: %s", qUtf8Printable(error));
    return picture;
}

// How long windows get to leave the screen before it is frozen: an unmap and the
// repaint below it take a few frames on a loaded desktop.
constexpr int kSettleMs = 200;

CRect translated(const CRect& r, double dx, double dy)
{
    return CRect { r.left + dx, r.top + dy, r.right + dx, r.bottom + dy };
}

// A rectangle of an overlay whose top-left corner is at origin, in the coordinates of display.
CRect overlayToDisplay(const QPoint& origin, const CRect& display, const QRect& local)
{
    return translated(screencast::ToScreenPixels(local.translated(origin)), -display.left, -display.top);
}

QRect toQRect(const CRect& r)
{
    return QRect(int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top));
}

class ImageCapture final : public CImageCaptureObject {
public:
    explicit ImageCapture(CImageCaptureCallback* callback)
        : m_callback(callback)
    {
    }

    // Freezes the screen a moment from now and shows the overlays; false when there is no X server.
    bool start();

    void release() override { delete this; }

    int save(int imageType, const QString& path) override
    {
        return screencast::SaveScreenshot(selectedImage(), imageType, path);
    }

    void copy() override;
    void blur(int strength) override;
    CScreenCanvasObject* canvas(CScreenCanvasCallback* callback) override;

    void select(CRect rect) override
    {
        if (!m_active)
            return;
        const QRect global = screencast::ToWidgetPixels(translated(rect, m_display.left, m_display.top));
        m_active->setSelection(global.translated(-m_active->geometry().topLeft()));
        if (m_callback)
            m_callback->OnSizeChanged(
                overlayToDisplay(m_active->geometry().topLeft(), m_display, m_active->selection()));
    }

private:
    ~ImageCapture() override = default;

    // Shows an overlay on every display; false when the screen could not be read.
    bool freeze();
    void connectOverlay(SelectionOverlay* overlay);
    // The selection as it will be saved: the picture with its mosaics and the
    // drawing, in the picture's pixels. Null when nothing is selected.
    QImage selectedImage();

    CImageCaptureCallback* const m_callback;
    CRect m_display; // the selected display, screen pixels
    std::vector<OverlayPtr<SelectionOverlay>> m_overlays;
    SelectionOverlay* m_active = nullptr; // the selected display's overlay, one of m_overlays
    // Made on the program's first request; it outlives the overlays' events.
    std::unique_ptr<ScreenshotCanvas, screencast::ScreenshotCanvasDeleter> m_canvas;
    int m_blurStrength = screencast::kMosaicStrengthDefault;
    QObject m_lifetime; // ends the pending freeze with this object
};

QImage ImageCapture::selectedImage()
{
    if (!m_active || m_active->selection().isEmpty())
        return QImage();
    // What is being typed or dragged belongs to the picture too.
    if (m_canvas)
        m_canvas->finish();
    const QRect area = toQRect(overlayToDisplay(m_active->geometry().topLeft(), m_display, m_active->selection()))
        & m_active->picture().rect();
    if (area.isEmpty())
        return QImage();
    return m_canvas ? m_canvas->composed(area) : m_active->picture().copy(area);
}

void ImageCapture::copy()
{
    const QImage image = selectedImage();
    if (image.isNull()) {
        Log("Screencast", 2, "screenshot: nothing is selected to copy");
        return;
    }
    // The application serves the clipboard from now on, whatever becomes of the capture.
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
    Log("Screencast", 1, "screenshot: %dx%d copied to the clipboard", image.width(), image.height());
}

void ImageCapture::blur(int strength)
{
    // Kept for a canvas made later, which takes it into its range.
    m_blurStrength = strength;
    if (m_canvas)
        m_canvas->setBlurStrength(m_blurStrength);
}

CScreenCanvasObject* ImageCapture::canvas(CScreenCanvasCallback* callback)
{
    if (!m_canvas) {
        if (!m_active) {
            Log("Screencast", 2, "screenshot: no selection is on the screen to draw on");
            return nullptr;
        }
        m_canvas.reset(new ScreenshotCanvas(m_active->picture(), m_active->pictureScale()));
        m_canvas->setBlurStrength(m_blurStrength);
        m_active->attachCanvas(m_canvas.get());
    }
    m_canvas->setCallback(callback);
    return m_canvas.get();
}

bool ImageCapture::start()
{
    if (!screencast::XConnection::open())
        return false;
    // Windows hidden just before (the program's own, the region box) need a moment
    // to leave the screen, and the windows below them to repaint, before the
    // picture is frozen.
    QTimer::singleShot(kSettleMs, &m_lifetime, [this] {
        if (freeze())
            return;
        Log("Screencast", 2, "the capture overlay could not freeze the screen");
        m_overlays.clear();
        m_active = nullptr;
        if (m_callback)
            m_callback->OnClose();
    });
    return true;
}

bool ImageCapture::freeze()
{
    const std::shared_ptr<screencast::EngineContext> context = screencast::EngineContext::require("CreateImageCapture");
    const std::shared_ptr<screencast::XConnection> x = context ? context->x() : nullptr;
    if (!x || !x->ewmh())
        return false;
    screencast::TopLevelWindows topLevel(*x);
    const QVector<screencast::TopLevelWindow> windows = topLevel.describe(topLevel.stackingOrder());
    const CRect screenRect = topLevel.screenRect();

    const QList<QScreen*> screens = QGuiApplication::screens();
    m_display = context->display().bounds();
    // Before a display is chosen the first one selects.
    const bool noDisplayChosen = m_display.right <= m_display.left;
    for (int index = 0; index < screens.size(); ++index) {
        const std::optional<DisplayInfo> display = screencast::QueryDisplay(index);
        if (!display)
            continue;
        SelectionOverlay::Setup setup;
        setup.screen = screens.at(index);
        setup.picture = screenPicture(*x, toQRect(display->bounds));
        if (setup.picture.isNull())
            return false;
        setup.selectable = noDisplayChosen ? index == 0 : display->bounds == m_display;
        if (setup.selectable)
            m_display = display->bounds;
        const QPoint origin = setup.screen->geometry().topLeft();
        for (const screencast::TopLevelWindow& window : windows) {
            if (window.role != screencast::WindowRole::Panel && screencast::IsShown(window, screenRect))
                setup.windows.append(screencast::ToWidgetPixels(window.bounds).translated(-origin));
        }
        const bool selectable = setup.selectable;
        setup.toDisplay
            = [origin, display = m_display](const QRect& local) { return overlayToDisplay(origin, display, local); };

        m_overlays.emplace_back(new SelectionOverlay(std::move(setup)));
        SelectionOverlay* overlay = m_overlays.back().get();
        if (selectable) {
            m_active = overlay;
            connectOverlay(overlay);
        }
        overlay->show();
        overlay->raise();
    }
    return m_active != nullptr;
}

void ImageCapture::connectOverlay(SelectionOverlay* overlay)
{
    CImageCaptureCallback* callback = m_callback;
    if (!callback)
        return;
    // The program may release the capture from inside a callback: after one, only
    // the overlay (deleted later, never at once) may still be touched.
    const auto toDisplay = [origin = overlay->geometry().topLeft(), display = m_display](
                               const QRect& local) { return overlayToDisplay(origin, display, local); };
    QObject::connect(overlay, &SelectionOverlay::cancelled, overlay, [this, callback] {
        m_overlays.clear();
        m_active = nullptr;
        callback->OnClose();
    });
    QObject::connect(overlay, &SelectionOverlay::selectionCompleted, overlay,
        [callback, toDisplay, guard = QPointer<SelectionOverlay>(overlay)](const QRect& selection) {
            const bool kept = callback->OnScreenSelCompleted(toDisplay(selection));
            // Refused: the user selects again.
            if (!kept && guard)
                guard->clearSelection();
        });
    QObject::connect(overlay, &SelectionOverlay::resizeStarted, overlay, [callback] { callback->OnBeginResize(); });
    QObject::connect(overlay, &SelectionOverlay::selectionResized, overlay,
        [callback, toDisplay](const QRect& selection) { callback->OnSizeChanged(toDisplay(selection)); });
    QObject::connect(overlay, &SelectionOverlay::resizeFinished, overlay, [callback] { callback->OnEndResize(); });
}

} // namespace

CBasePtr<CImageCaptureObject> screencast::StartImageCapture(CImageCaptureCallback* callback)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Log("Screencast", 2, "the capture overlay needs the program's widgets");
        return nullptr;
    }
    auto* capture = new ImageCapture(callback);
    CBasePtr<CImageCaptureObject> holder(capture);
    if (!capture->start())
        return nullptr;
    return holder;
}
