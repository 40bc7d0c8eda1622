#include "windows/CompositedImage.h"

#include "Log.h"
#include "core/Displays.h"
#include "core/EngineContext.h"
#include "core/XConnection.h"
#include "windows/WindowComposition.h"
#include "windows/XImageGrab.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <cmath>

using screencast::EngineContext;
using screencast::EngineSettings;
using screencast::TopLevelWindows;
using screencast::XConnection;

namespace {

// Paints the picture scaled to fit, centred on black, over the whole of its parent.
class CompositedPictureView final : public QWidget {
public:
    explicit CompositedPictureView(QWidget* view)
        : QWidget(view)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(view->rect());
        view->installEventFilter(this);
        show();
    }

    void setPicture(const QImage& picture)
    {
        m_picture = picture;
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_picture.isNull())
            return;
        const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
    }

private:
    QImage m_picture;
};

class CompositedImage final : public CWindowCompositedImageObject {
public:
    explicit CompositedImage(QWidget* view)
        : m_view(new CompositedPictureView(view))
    {
    }

    void release() override { delete this; }

    void redraw(WindowListOption option) override
    {
        if (!m_view)
            return;
        const std::shared_ptr<EngineContext> context = EngineContext::current();
        const std::shared_ptr<XConnection> x = context ? context->x() : nullptr;
        if (!x || !x->ewmh())
            return;
        TopLevelWindows windows(*x);
        const CRect bounds = context->display().bounds();
        const QRect display(
            int(bounds.left), int(bounds.top), int(bounds.right - bounds.left), int(bounds.bottom - bounds.top));
        const EngineSettings::Values settings = context->settings().values();
        m_view->setPicture(screencast::ComposeWindowPicture(screencast::GrabScreenArea(*x, x->screenArea()),
            display.isEmpty() ? x->screenArea() : display, windows.describe(windows.stackingOrder()), option,
            settings.includedWindows, settings.excludedWindows));
    }

private:
    // The view belongs to the program's widget; it may be gone before this object.
    ~CompositedImage() override { delete m_view.data(); }

    QPointer<CompositedPictureView> m_view;
};

} // namespace

CBasePtr<CWindowCompositedImageObject> screencast::CreateCompositedImage(QWidget* view)
{
    if (!view || QGuiApplication::platformName() != QLatin1String("xcb")) {
        Log("Screencast", 2, "no composited window picture: %s", view ? "the program does not run on X" : "no view");
        return nullptr;
    }
    return CBasePtr<CWindowCompositedImageObject>(new CompositedImage(view));
}
