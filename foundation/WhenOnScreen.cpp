#include "WhenOnScreen.h"

#include "Clock.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Watches the window for its first exposure; deleted with the widget or once it has called.
class ExposureWatch final : public QObject {
public:
    ExposureWatch(QWidget* widget, std::function<void(bool)> call)
        : QObject(widget)
        , m_call(std::move(call))
    {
        QWindow* window = widget->windowHandle();
        if (window && window->isExposed()) {
            callSoon();
            return;
        }
        if (window)
            window->installEventFilter(this);
    }

    void callNow(bool onScreen)
    {
        if (!m_call)
            return;
        const std::function<void(bool)> call = std::move(m_call);
        m_call = nullptr;
        deleteLater();
        call(onScreen);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            callSoon();
        }
        return false;
    }

private:
    // After the expose event: Qt paints and flushes the window's picture while handling it.
    void callSoon()
    {
        QMetaObject::invokeMethod(
            this, [this] { callNow(true); }, Qt::QueuedConnection);
    }

    std::function<void(bool)> m_call;
};

} // namespace

void WhenOnScreen(QWidget* widget, int timeoutMs, std::function<void(bool onScreen)> call)
{
    const QPointer<ExposureWatch> watch = new ExposureWatch(widget, std::move(call));
    Clock::singleShot(timeoutMs, widget, [watch] {
        if (watch)
            watch->callNow(false);
    });
}
