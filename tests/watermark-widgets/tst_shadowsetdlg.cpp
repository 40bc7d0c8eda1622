/*
 * Checks how the ShadowSetDlg popup and a bound ShadowParam keep each other up to date. A test
 * fills a ShadowParam, hands its address and a 100 x 60 image to setShadowParam, then drives the
 * child controls and compares the record, the widgets and the number of sigImgChanged signals. The
 * popup keeps the pointer, so later edits land directly in the test's local record. A fresh popup
 * is built before a test or data row and destroyed after it.
 */
#include "RyResourceMgr.h"
#include "RySettings.h"
#include "watermark/PicClrFrm.h"
#include "watermark/PickClrDlg.h"
#include "watermark/ShadowSetDlg.h"
#include "watermark/WaterMarkData.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {
// Sets the fields one by one, so the argument order here does not depend on the order of
// ShadowParam's members.
ShadowParam shadowOf(bool on, int x, int y, int blur, const QColor& colour = Qt::black)
{
    ShadowParam shadow;
    shadow.m_bShadow = on;
    shadow.m_OffsetX = x;
    shadow.m_OffsetY = y;
    shadow.m_Blur = blur;
    shadow.m_clrShadow = colour;
    return shadow;
}
} // namespace

class TstShadowSetDlg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bindingShowsTheShadow();
    void bindingBlur_data();
    void bindingBlur();
    void bindingOnOff_data();
    void bindingOnOff();
    void tickingSwitchesTheShadow();
    void colourFromThePalette_data();
    void colourFromThePalette();
    void offsetsAreClampedUntilMoved();
    void unboundPopupWritesNothing();

private:
    // Searches the whole child tree by object name and yields null when name or type does not
    // match. The tests use most results unchecked, so renaming a control in the dialog crashes
    // them.
    template <class T> T* part(const char* name) const { return m_popup->findChild<T*>(QLatin1String(name)); }
    QSpinBox* spin(const char* name) const { return part<QSpinBox>(name); }
    QCheckBox* checkBox() const { return part<QCheckBox>("checkBoxShadow"); }
    QWidget* shadowControls() const { return part<QWidget>("frmShadow"); }

    QTemporaryDir m_work;
    // Its width and height become the maxima of the offset boxes, 100 and 60. The popup is
    // declared after it and is therefore destroyed before it.
    QImage m_image { 100, 60, QImage::Format_ARGB32 };
    std::unique_ptr<ShadowSetDlg> m_popup;
};

void TstShadowSetDlg::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_work.isValid());
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    QVERIFY(RyResourceMgr::setCurrentSkin(QStringLiteral("default")));
}

void TstShadowSetDlg::init()
{
    m_popup = std::make_unique<ShadowSetDlg>(nullptr);
}

void TstShadowSetDlg::cleanup()
{
    // The popup still points at the finished test's local record, which is gone by now, so its
    // controls must not be touched before this.
    m_popup.reset();
}

void TstShadowSetDlg::bindingShowsTheShadow()
{
    ShadowParam shadow = shadowOf(true, 10, 20, 5, Qt::red);

    m_popup->setShadowParam(&shadow, &m_image);

    QCOMPARE(spin("spinX")->value(), 10);
    QCOMPARE(spin("spinX")->maximum(), 100);
    QCOMPARE(spin("spinY")->value(), 20);
    QCOMPARE(spin("spinY")->maximum(), 60);
    QCOMPARE(spin("spinVague")->value(), 5);
    QCOMPARE(spin("spinVague")->maximum(), 30);
    QVERIFY(checkBox()->isChecked());
    QVERIFY(shadowControls()->isEnabled());
    // Compared as whole text, so even a space after the colon in the dialog's style sheet would
    // fail here.
    QCOMPARE(part<QToolButton>("btnCurClr")->styleSheet(), QStringLiteral("background-color:#ff0000"));
}

void TstShadowSetDlg::bindingBlur_data()
{
    QTest::addColumn<int>("shownBefore");
    QTest::addColumn<int>("blur");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("changes");
    // 45 is limited to 30, the box moves from 2 to 30, and that move writes 30 into the record.
    QTest::newRow("too strong, box showed less") << 2 << 45 << 30 << 30 << 1;
    // The box already stands at 30, so setting 30 again emits no value signal and the record keeps
    // its 45.
    QTest::newRow("too strong, box showed the limit") << 30 << 45 << 30 << 45 << 0;
    QTest::newRow("within range") << 2 << 12 << 12 << 12 << 0;
}

// A blur beyond the box's range is shown as the limit; when that moves the box, the limit is
// written back and reported.
void TstShadowSetDlg::bindingBlur()
{
    QFETCH(int, shownBefore);
    QFETCH(int, blur);
    QFETCH(int, shown);
    QFETCH(int, stored);
    QFETCH(int, changes);
    ShadowParam before = shadowOf(false, 2, 2, shownBefore);
    m_popup->setShadowParam(&before, &m_image);
    ShadowParam shadow = shadowOf(false, 2, 2, blur);
    // Created after the first binding, so the count covers the second one alone. Both records have
    // the shadow off, which keeps the check box out of the count.
    QSignalSpy changed(m_popup.get(), &ShadowSetDlg::sigImgChanged);

    m_popup->setShadowParam(&shadow, &m_image);

    QCOMPARE(spin("spinVague")->value(), shown);
    QCOMPARE(shadow.m_Blur, stored);
    QCOMPARE(changed.count(), changes);
    // The box moves while the popup is being rebound, and the value it writes belongs to the new
    // record, not to this one.
    QCOMPARE(before.m_Blur, shownBefore);
}

void TstShadowSetDlg::bindingOnOff_data()
{
    QTest::addColumn<bool>("boxBefore");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("changes");
    QTest::newRow("off as the box") << false << false << 0;
    QTest::newRow("on as the box") << true << true << 0;
    QTest::newRow("on, box off") << false << true << 1;
    QTest::newRow("off, box on") << true << false << 1;
}

// Only a check box that changes its state reports the shadow as changed.
void TstShadowSetDlg::bindingOnOff()
{
    QFETCH(bool, boxBefore);
    QFETCH(bool, on);
    QFETCH(int, changes);
    // The first binding is there to bring the check box into the row's starting state.
    ShadowParam before = shadowOf(boxBefore, 2, 2, 2);
    m_popup->setShadowParam(&before, &m_image);
    ShadowParam shadow = shadowOf(on, 2, 2, 2);
    QSignalSpy changed(m_popup.get(), &ShadowSetDlg::sigImgChanged);

    m_popup->setShadowParam(&shadow, &m_image);

    QCOMPARE(checkBox()->isChecked(), on);
    QCOMPARE(shadowControls()->isEnabled(), on);
    QCOMPARE(shadow.m_bShadow, on);
    QCOMPARE(changed.count(), changes);
    QCOMPARE(before.m_bShadow, boxBefore);
}

// The check box switches the shadow and its controls, and is reported even with nothing else changed.
void TstShadowSetDlg::tickingSwitchesTheShadow()
{
    ShadowParam shadow = shadowOf(true, 3, 4, 5);
    m_popup->setShadowParam(&shadow, &m_image);
    QSignalSpy changed(m_popup.get(), &ShadowSetDlg::sigImgChanged);

    checkBox()->click();
    QVERIFY(!shadow.m_bShadow);
    QVERIFY(!shadowControls()->isEnabled());
    // A Qt widget also counts as disabled when an ancestor is, so disabling the frame is enough
    // for the controls inside it.
    QVERIFY(!spin("spinX")->isEnabled());
    QVERIFY(!part<QToolButton>("btnCurClr")->isEnabled());
    QCOMPARE(changed.count(), 1);

    checkBox()->click();
    QVERIFY(shadow.m_bShadow);
    QVERIFY(shadowControls()->isEnabled());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(shadow.m_OffsetX, 3);
    QCOMPARE(shadow.m_OffsetY, 4);
    QCOMPARE(shadow.m_Blur, 5);
}

void TstShadowSetDlg::colourFromThePalette_data()
{
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<QColor>("stored");
    QTest::addColumn<int>("changes");
    QTest::newRow("the shadow's colour") << "#000000" << QColor(Qt::black) << 0;
    QTest::newRow("another colour") << "#ff0000" << QColor(Qt::red) << 1;
}

// Picked from the colour button's palette, as shipped with the program.
void TstShadowSetDlg::colourFromThePalette()
{
    QFETCH(QString, swatch);
    QFETCH(QColor, stored);
    QFETCH(int, changes);
    ShadowParam shadow = shadowOf(true, 2, 2, 2, Qt::black);
    m_popup->setShadowParam(&shadow, &m_image);
    QSignalSpy changed(m_popup.get(), &ShadowSetDlg::sigImgChanged);
    QToolButton* button = nullptr;
    // The swatches share one object name and differ in their property "color", so that property
    // picks the button.
    for (QToolButton* candidate : m_popup->findChild<PickClrDlg*>()->findChildren<QToolButton*>("btnColor")) {
        if (candidate->property("color").toString() == swatch)
            button = candidate;
    }
    QVERIFY2(button, qPrintable(swatch));

    button->click();

    QCOMPARE(shadow.m_clrShadow, stored);
    QCOMPARE(changed.count(), changes);
}

// Offsets beyond the picture are shown clamped and kept as stored until an offset is changed;
// then both offsets are written as shown.
void TstShadowSetDlg::offsetsAreClampedUntilMoved()
{
    ShadowParam shadow = shadowOf(false, 150, 90, 2);
    // Watches from before the binding, so the zero below shows that clamping 150 to 100 and 90 to
    // 60 is not reported.
    QSignalSpy changed(m_popup.get(), &ShadowSetDlg::sigImgChanged);
    m_popup->setShadowParam(&shadow, &m_image);
    QCOMPARE(spin("spinX")->value(), 100);
    QCOMPARE(spin("spinY")->value(), 60);
    QCOMPARE(shadow.m_OffsetX, 150);
    QCOMPARE(shadow.m_OffsetY, 90);
    QCOMPARE(changed.count(), 0);

    // Leaving 100 for 80 writes both boxes back: X becomes 80, Y drops from the stored 90 to the
    // shown 60, and the two are reported once.
    spin("spinX")->setValue(80);

    QCOMPARE(shadow.m_OffsetX, 80);
    QCOMPARE(shadow.m_OffsetY, 60);
    QCOMPARE(changed.count(), 1);

    // Y already shows 60, so the box emits nothing.
    spin("spinY")->setValue(60);
    QCOMPARE(changed.count(), 1);
}

// Before the first binding the controls change nothing.
void TstShadowSetDlg::unboundPopupWritesNothing()
{
    // No ShadowParam has been passed yet, so the handlers run without a record to write to.
    QSignalSpy changed(m_popup.get(), &ShadowSetDlg::sigImgChanged);

    spin("spinVague")->setValue(7);
    checkBox()->click();

    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(TstShadowSetDlg)
#include "tst_shadowsetdlg.moc"
