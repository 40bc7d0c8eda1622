/*
 * Shows the watermark drop-down under a button of a parent window, activates a second window and
 * waits until the drop-down has hidden itself. Settings go to a temporary directory, named before
 * the case runs. The display must really activate windows, since the case waits first for the
 * parent and later for the second window to become active.
 */
#include "RySettings.h"
#include "watermark/WaterMarkDataManage.h"
#include "watermark/WhaterMarkMenuDlg.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

class TstWatermarkMenuX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void hidesWhenAnotherWindowBecomesActive();

private:
    QTemporaryDir m_work;
};

void TstWatermarkMenuX11::initTestCase()
{
    QVERIFY(m_work.isValid());
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
}

// The drop-down shows beside its button as the tool strip shows it, and goes away as soon as the
// user turns to another window.
void TstWatermarkMenuX11::hidesWhenAnotherWindowBecomesActive()
{
    QWidget strip;
    auto* button = new QPushButton(QStringLiteral("Watermark"), &strip);
    (new QVBoxLayout(&strip))->addWidget(button);
    strip.show();
    QVERIFY(QTest::qWaitForWindowActive(&strip));
    auto* popup = new WhaterMarkMenuDlg(&strip);
    popup->onLoadData(WaterMarkDataManage::instance()->m_nCurIndex);
    popup->move(button->mapToGlobal(QPoint(0, button->height())));
    popup->show();
    popup->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(popup));

    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Hiding may follow only after other has become active, so the check keeps running the event
    // loop until it holds or times out.
    QTRY_VERIFY(popup->isHidden());
}

QTEST_MAIN(TstWatermarkMenuX11)
#include "tst_watermarkmenu_x11.moc"
