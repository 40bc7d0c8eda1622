/*
 * Shows a popup holding a plain coloured picture and checks its geometry, its close button and its
 * painting. The popup gets its picture before show(), since its size follows from it. Hovering is
 * played by sending enter and leave events by hand, and painting is judged by rendering the popup
 * into an image and reading single pixels. The skin is loaded once, before the first popup is
 * built.
 */
#include "foundation/widgets/DlgPaintToScreen.h"
#include "platform/framework/RyResourceMgr.h"

#include <QFrame>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {
// A new QImage has undefined pixels, so the fill is needed even for a transparent result.
QImage filled(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}
} // namespace

class TstDlgPaintToScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void windowFitsPictureWithBorder();
    void closeButtonOnHover_data();
    void closeButtonOnHover();
    void closeButtonEndsPopup();
    void paintsOnlyPictureAndShadow_data();
    void paintsOnlyPictureAndShadow();
};

void TstDlgPaintToScreen::initTestCase()
{
    // Resources linked in from a static library must be registered by hand; the skin below is
    // looked up afterwards.
    Q_INIT_RESOURCE(resources);
    QVERIFY(RyResourceMgr::setCurrentSkin(QStringLiteral("default")));
}

void TstDlgPaintToScreen::windowFitsPictureWithBorder()
{
    DlgPaintToScreen popup(nullptr);
    popup.setImg(filled(QSize(100, 50), Qt::blue));
    popup.show();

    // The border is 9 pixels on each side: 100 + 2 * 9 = 118 and 50 + 2 * 9 = 68.
    QCOMPARE(popup.size(), QSize(118, 68));
    auto* paint = popup.findChild<QFrame*>(QStringLiteral("frmPaint"));
    QCOMPARE(QRect(paint->mapTo(&popup, QPoint(0, 0)), paint->size()), QRect(9, 9, 100, 50));
    QVERIFY(popup.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TstDlgPaintToScreen::closeButtonOnHover_data()
{
    QTest::addColumn<bool>("showClose");
    QTest::newRow("close allowed") << true;
    QTest::newRow("close switched off") << false;
}

void TstDlgPaintToScreen::closeButtonOnHover()
{
    QFETCH(bool, showClose);
    DlgPaintToScreen popup(nullptr);
    popup.setImg(filled(QSize(100, 50), Qt::blue));
    popup.setShowClose(showClose);
    popup.show();
    auto* close = popup.findChild<QToolButton*>(QStringLiteral("btnClose"));
    QVERIFY(!close->isVisible());

    // Events sent this way reach the popup without a real pointer, so the result does not depend
    // on where the mouse stands.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&popup, &enter);
    QCOMPARE(close->isVisible(), showClose);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&popup, &leave);
    QVERIFY(!close->isVisible());
}

void TstDlgPaintToScreen::closeButtonEndsPopup()
{
    DlgPaintToScreen popup(nullptr);
    popup.setImg(filled(QSize(100, 50), Qt::blue));
    popup.show();
    QSignalSpy finished(&popup, &QDialog::finished);

    popup.findChild<QToolButton*>(QStringLiteral("btnClose"))->click();

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(!popup.isVisible());
}

void TstDlgPaintToScreen::paintsOnlyPictureAndShadow_data()
{
    QTest::addColumn<bool>("withShadow");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<int>("pictureAlpha");
    // A half-transparent picture shows whatever is painted behind it.
    QTest::newRow("no shadow: nothing behind") << false << QColor(Qt::transparent) << 128;
    QTest::newRow("shadow behind all") << true << QColor(Qt::green) << 255;
}

void TstDlgPaintToScreen::paintsOnlyPictureAndShadow()
{
    QFETCH(bool, withShadow);
    QFETCH(QColor, border);
    QFETCH(int, pictureAlpha);
    DlgPaintToScreen popup(nullptr);
    popup.setImg(filled(QSize(100, 50), QColor(0, 0, 255, 128)));
    if (withShadow)
        popup.setShadowImg(filled(QSize(10, 10), Qt::green));
    popup.show();

    // render() paints over what is already there. Starting from full transparency, a pixel left
    // unpainted keeps alpha 0.
    QImage shot = filled(popup.size(), Qt::transparent);
    popup.render(&shot);

    // Point (2, 2) lies in the 9-pixel border, outside the picture, so it shows the shadow or
    // nothing.
    QCOMPARE(shot.pixelColor(2, 2), border);
    // Point (59, 20) is picture point (50, 11). Alpha stays 128 with nothing behind it and becomes
    // 255 over the opaque green shadow.
    QCOMPARE(shot.pixelColor(59, 20).alpha(), pictureAlpha);
    QVERIFY(shot.pixelColor(59, 20).blue() > 100);
}

QTEST_MAIN(TstDlgPaintToScreen)
#include "tst_dlgpainttoscreen.moc"
