/*
 * Shows a countdown picture above other windows on the display being recorded. create() loads the
 * first picture and opens the window, showPicture() swaps in another, end() takes the window away
 * and release() destroys the object. Both loading paths go through show(), which looks up the
 * display again each time, so a new picture follows a changed selection.
 */
#include "countdown/PictureOnScreen.h"

#include "Log.h"
#include "core/EngineContext.h"

#include <QApplication>
#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

using screencast::PictureOnScreen;
using screencast::PictureWindow;

namespace {

// Where the picture goes: the display the recording is made on, else the primary screen.
QRect selectedDisplay()
{
    const CRect bounds = screencast::SelectedDisplayBounds();
    // The bounds' right and bottom lie just outside the display, while QRect's corner points lie
    // inside it: left 0 and right 1920 become 0 to 1919, still 1920 wide. Empty bounds fall
    // through to the primary screen.
    if (bounds.right > bounds.left && bounds.bottom > bounds.top)
        return QRect(QPoint(int(bounds.left), int(bounds.top)), QPoint(int(bounds.right) - 1, int(bounds.bottom) - 1));
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QPixmap loadPicture(const QString& path)
{
    const QPixmap picture(path);
    if (picture.isNull())
        Log("Screencast", 2, "ShowPictureOnScreen: %s is no picture", qUtf8Printable(path));
    return picture;
}

} // namespace

PictureWindow::PictureWindow()
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
            | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint)
    , m_translucent(CompositingRuns())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Set before the native window exists: it picks a visual with alpha.
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setWindowTitle(QStringLiteral("Countdown"));
    KeepOnEveryDesktop(this);
}

void PictureWindow::setPicture(const QPixmap& picture, const QRect& display)
{
    m_picture = picture;
    // The window is sized in logical units: 600x400 pixels at ratio 2 make it 300x200.
    const QSize size = picture.size() / picture.devicePixelRatio();
    QRect place(QPoint(0, 0), size);
    place.moveCenter(display.center());
    setGeometry(place);
    if (!m_translucent && picture.hasAlphaChannel())
        setMask(QBitmap::fromImage(picture.toImage().createAlphaMask(Qt::ThresholdAlphaDither)));
    else
        clearMask();
    update();
}

void PictureWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Copies the picture's alpha into the window as it is, instead of blending.
    if (m_translucent)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(rect(), m_picture);
}

PictureOnScreen* PictureOnScreen::create(const QString& path)
{
    // A QWidget cannot be made without a QApplication; a plain QGuiApplication fails this cast
    // too.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Log("Screencast", 2, "ShowPictureOnScreen: the program shows no widgets");
        return nullptr;
    }
    const QPixmap picture = loadPicture(path);
    if (picture.isNull())
        return nullptr;
    auto* object = new PictureOnScreen;
    object->m_window.reset(new PictureWindow);
    object->show(picture);
    return object;
}

void PictureOnScreen::show(const QPixmap& picture)
{
    m_window->setPicture(picture, selectedDisplay());
    m_window->show();
    m_window->raise();
}

void PictureOnScreen::showPicture(const QString& path)
{
    const QPixmap picture = loadPicture(path);
    // An unreadable file leaves the previous picture up, and after end() there is no window to
    // show one in.
    if (m_window && !picture.isNull())
        show(picture);
}

void PictureOnScreen::end(int)
{
    // Off the screen now: the recording that follows must not catch it.
    m_window.reset();
}

void PictureOnScreen::release()
{
    // Relies on create() having made the object with new; the caller's pointer is dead afterwards.
    delete this;
}
