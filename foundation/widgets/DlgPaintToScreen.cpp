/*
 * Shows a picture inside a border that is see-through or filled by a shadow picture. The window
 * paints the shadow itself, while an event filter paints the picture onto the inner frame, a child
 * that lies above it. The flying photo is a temporary window of the same kind, shrunk by animating
 * its geometry.
 */
#include "DlgPaintToScreen.h"

#include "foundation/Utils.h"
#include "ui_DlgPaintToScreen.h"

#include <QEventLoop>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>

namespace {
// The border around the picture on every side, where the shadow picture shows.
const int kShadowWidth = 9;
} // namespace

DlgPaintToScreen::DlgPaintToScreen(QWidget* parent)
    : RyDialogBase(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_ui(std::make_unique<Ui_DlgPaintToScreen>())
{
    m_ui->setupUi(this);
    // Without a shadow picture the border stays see-through, so the picture seems to float.
    setAttribute(Qt::WA_TranslucentBackground);
    layout()->setContentsMargins(kShadowWidth, kShadowWidth, kShadowWidth, kShadowWidth);
    connect(m_ui->btnClose, &QToolButton::clicked, this, &QDialog::reject);
    m_ui->btnClose->hide();
    m_ui->frmPaint->installEventFilter(this);
    postCreateDerivedDialog(false, false, nullptr);
    Utils::setTopWindowLevel(this, false);
}

DlgPaintToScreen::~DlgPaintToScreen() = default;

void DlgPaintToScreen::setImg(const QImage& img)
{
    m_picture = img;
    m_ui->frmPaint->setBaseSize(img.size());
    // The border counts on both sides: a 200×100 picture gives a 218×118 window.
    resize(img.width() + 2 * kShadowWidth, img.height() + 2 * kShadowWidth);
    m_ui->frmPaint->update();
}

void DlgPaintToScreen::flyPhoto(QWidget* parent, const QImage& photo, const QRect& from)
{
    QPointer<DlgPaintToScreen> popup = new DlgPaintToScreen(parent);
    popup->setImg(photo);
    popup->setBaseSize(from.size());
    popup->setShowClose(false);
    QPropertyAnimation flight(popup, "geometry");
    flight.setStartValue(from);
    // QRect's bottom-right is the last pixel inside: from (100, 100) sized 200×150, the flight
    // ends at (299, 249).
    flight.setEndValue(QRect(from.bottomRight(), QSize(0, 0)));
    QEventLoop landing;
    connect(&flight, &QAbstractAnimation::finished, popup, &QWidget::close);
    connect(&flight, &QAbstractAnimation::finished, &landing, &QEventLoop::quit);
    // The parent, and the popup with it, may go while the photo flies.
    connect(popup, &QObject::destroyed, &landing, &QEventLoop::quit);
    popup->show();
    flight.start();
    // The nested loop keeps handling events, so other code can run before this returns. It also
    // keeps the animation and the loop, both on the stack, alive until the flight ends.
    landing.exec();
    // If the parent already destroyed the popup, the QPointer is null and the delete does nothing.
    delete popup.data();
}

void DlgPaintToScreen::setShadowImg(const QImage& img)
{
    m_shadow = img;
    update();
}

void DlgPaintToScreen::setShowClose(bool show)
{
    m_showClose = show;
    // Hides at once, as the pointer may already be over the window; allowing it again takes effect
    // at the next enter.
    if (!show)
        m_ui->btnClose->hide();
}

bool DlgPaintToScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->frmPaint && event->type() == QEvent::Paint) {
        QPainter painter(m_ui->frmPaint);
        // Drawn to the frame's current rectangle, not the picture's own size, so the picture
        // scales with the frame.
        painter.drawImage(m_ui->frmPaint->rect(), m_picture);
    }
    return RyDialogBase::eventFilter(watched, event);
}

void DlgPaintToScreen::paintEvent(QPaintEvent*)
{
    if (m_shadow.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(rect(), m_shadow);
}

void DlgPaintToScreen::enterEvent(QEvent* event)
{
    if (m_showClose)
        m_ui->btnClose->show();
    RyDialogBase::enterEvent(event);
}

void DlgPaintToScreen::leaveEvent(QEvent* event)
{
    m_ui->btnClose->hide();
    RyDialogBase::leaveEvent(event);
}
