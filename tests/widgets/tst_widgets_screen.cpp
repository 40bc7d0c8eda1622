/*
 * Brings up real windows, sets their widgets to known states and judges the result by pixels read
 * back from the screen. initTestCase() loads resources, skin and language first, because the
 * widgets built afterwards draw with them. The test then works in strict order: show, wait for
 * exposure, switch the states, open the popup, grab the screen until two sample points have the
 * right colours, save the picture, and only then check it.
 */
#include "RyResourceMgr.h"
#include "RySlider.h"
#include "foundation/DlgSetPermissions.h"
#include "foundation/widgets/CustomCombox.h"
#include "foundation/widgets/CustomFeedbackLineEdit.h"
#include "foundation/widgets/FfButtonGifBg.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "foundation/widgets/SearchEdit.h"
#include "support/ShownWindows.h"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QtTest>

// Shows the widget kit and the permission guide on a real X server and keeps a screenshot of them
// (widget-demo.png in the build folder) for a person to look at.
class TstWidgetsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void widgetKitOnScreen();
};

void TstWidgetsScreen::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(RyResourceMgr::setCurrentSkin("default"));
    RyResourceMgr::setCurrentLanguage("en");
}

void TstWidgetsScreen::widgetKitOnScreen()
{
    DlgSetPermissions guide;
    guide.setshowGuide(Privacy_ScreenCapture, true);
    guide.move(700, 40);
    DlgSetPermissions prompt;
    prompt.setshowGuide(Privacy_Microphone, true);
    prompt.move(40, 620);
    prompt.show();
    guide.show();
    // Both dialogs live on the stack until the test ends, so they are still open when the screen
    // is grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(&guide));

    QWidget demo;
    demo.setWindowTitle("Widget kit");
    demo.setStyleSheet("QWidget#demo { background: #ffffff; }");
    // The style sheet's #demo selector matches by this name, so the white background goes to the
    // window alone and not to its children.
    demo.setObjectName("demo");
    auto* form = new QFormLayout(&demo);
    form->setContentsMargins(24, 24, 24, 24);
    form->setVerticalSpacing(14);
    // The rows are created without a parent: addRow() puts them under demo, which deletes them
    // when it leaves scope.
    auto* microphone = new FfSwitchButton;
    auto* webcam = new FfSwitchButton;
    auto* locked = new FfSwitchButton;
    form->addRow("Microphone", microphone);
    form->addRow("Webcam", webcam);
    form->addRow("Locked (disabled)", locked);
    auto* record = new FfButtonGifBg;
    record->setFixedSize(80, 80);
    form->addRow("Record", record);
    auto* search = new SearchEdit;
    form->addRow("Search", search);
    auto* mail = new CustomFeedbackLineEdit;
    mail->setTipText("Your e-mail address");
    form->addRow("E-mail", mail);
    auto* slider = new RySlider;
    slider->setOrientation(Qt::Horizontal);
    slider->setValue(40);
    form->addRow("Slider", slider);
    auto* attachments = new CustomCombox;
    for (const QString name :
        { "screen-recording-log.txt", "settings.ini", "a-very-long-attachment-name-that-does-not-fit.zip" })
        attachments->addText(name, "/tmp/" + name);
    form->addRow("Attachments", attachments);
    demo.resize(600, 520);
    demo.move(40, 40);
    demo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&demo));

    microphone->setBtnChecked(true);
    webcam->setBtnChecked(false);
    locked->setBtnChecked(true);
    locked->setEnabled(false);
    attachments->showPopup();
    QTRY_VERIFY(attachments->view()->isVisible());
    QVERIFY(xserver::waitUntilReachable(attachments->view()));

    // The ON switch shows its blue track beside the knob, the OFF one its grey track: read back
    // from the screen until the knobs have moved and the windows are drawn.
    const QPoint onTrack = microphone->mapToGlobal(QPoint(6, microphone->height() / 2));
    // Sampled 6 pixels from the right edge, the mirror of the ON point, because the knob rests on
    // the opposite side.
    const QPoint offTrack = webcam->mapToGlobal(QPoint(webcam->width() - 6, webcam->height() / 2));
    // Ranges rather than exact colours: (40, 120, 240) passes as ON and (208, 208, 208) as OFF,
    // while white would also pass as OFF.
    const auto onShown = [](const QColor& colour) { return colour.blue() > 200 && colour.red() < 100; };
    const auto offShown
        = [](const QColor& colour) { return qAbs(colour.red() - colour.blue()) < 20 && colour.red() > 180; };
    // Declared outside the lambda so that the last grab outlives the wait and the checks below
    // judge the very image that is saved.
    QImage screen;
    const bool drawn = QTest::qWaitFor(
        [&] {
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return onShown(screen.pixelColor(onTrack)) && offShown(screen.pixelColor(offTrack));
        },
        xserver::kTimeoutMs);
    // Saved before the colours are checked, so a failing run leaves its picture too.
    QVERIFY(screen.save(QStringLiteral(WIDGET_DEMO_SCREENSHOT)));
    Q_UNUSED(drawn); // the colours below say which part is missing
    QVERIFY2(onShown(screen.pixelColor(onTrack)), qPrintable(screen.pixelColor(onTrack).name()));
    QVERIFY2(offShown(screen.pixelColor(offTrack)), qPrintable(screen.pixelColor(offTrack).name()));
    QVERIFY(attachments->view()->isVisible());
}

QTEST_MAIN(TstWidgetsScreen)
#include "tst_widgets_screen.moc"
