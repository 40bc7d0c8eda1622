/*
 * Checks a sliding on/off switch and a round button that plays a GIF, using synthetic mouse events
 * and the positions, pixels and signals that follow. init makes a new window for each test,
 * makeSwitch and makeGifButton put a button into it, and cleanup deletes both together. Setting
 * the switch starts a slide and emits a signal, so the switch tests first set a start state, wait
 * until the slide is over and only then attach their signal spy. The GIF tests send moves straight
 * to the button's label and can check the result at once.
 */
#include "RyResourceMgr.h"
#include "foundation/widgets/FfButtonGifBg.h"
#include "foundation/widgets/FfSwitchButton.h"

#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
const int kSwitchWidth = 52;
const int kSwitchHeight = 24;
// Positions of the knob's top left corner. The right one is 52 - 24 - 1 = 27, so a knob as wide as
// the switch is high ends at 51 and leaves one pixel free, as on the left.
const QPoint kLeftEnd(1, 0);
const QPoint kRightEnd(kSwitchWidth - kSwitchHeight - 1, 0);
// Longer than the knob's 100 ms movement.
const int kAfterMoveMs = 250;

// One colour over the whole track, so that a single pixel is enough to tell which picture is
// painted.
QImage solidPicture(const QColor& color)
{
    QImage picture(kSwitchWidth, kSwitchHeight, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

// How many pixels of the picture are close to the colour.
int pixelsNear(const QImage& image, const QColor& color, int tolerance = 40)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The differences of the three channels are added up and alpha is ignored. Against
            // (255, 0, 255), a pixel of (240, 10, 250) is 15 + 10 + 5 = 30 away and counts, while
            // (235, 20, 250) is 45 away and does not.
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - color.red()) + qAbs(pixel.green() - color.green())
                    + qAbs(pixel.blue() - color.blue())
                < tolerance)
                ++count;
        }
    }
    return count;
}
} // namespace

class TstWidgetsButtons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void switchTakesSkinAtConstruction();
    void switchSetState_data();
    void switchSetState();
    void switchOnlyOffIsSilent_data();
    void switchOnlyOffIsSilent();
    void switchUserClickToggles_data();
    void switchUserClickToggles();
    void switchSecondClickDuringMoveOnlyReports();
    void switchSetStateDuringMoveEndsThere();
    void switchDisabledIgnoresMouseAndPaintsDisabledText();
    void switchPaintsPictureOfItsState();
    void switchRetinaPicture_data();
    void switchRetinaPicture();

    void gifButtonRadiusRule_data();
    void gifButtonRadiusRule();
    void gifButtonReleaseClicksAndStops();
    void gifButtonDisabledStaysAsItWas();

private:
    FfSwitchButton* makeSwitch();
    FfButtonGifBg* makeGifButton();
    // Found by object name, so renaming the knob in the switch would make this return null.
    QToolButton* knob(FfSwitchButton* button) { return button->findChild<QToolButton*>("btnSwitch"); }
    QLabel* picture(FfButtonGifBg* button) { return button->findChild<QLabel*>(); }
    void sendMove(QLabel* label, const QPoint& at);

    // Parent of the buttons the two make functions create, so the tests never delete those
    // themselves.
    std::unique_ptr<QWidget> m_window;
    QTemporaryDir m_dir;
};

void TstWidgetsButtons::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(RyResourceMgr::setCurrentSkin("default"));
    QVERIFY(m_dir.isValid());
}

void TstWidgetsButtons::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(300, 200);
}

void TstWidgetsButtons::cleanup()
{
    m_window.reset();
}

// Returns null when the window does not appear in time, and callers check for that. QVERIFY cannot
// be used here, because on failure it returns without a value.
FfSwitchButton* TstWidgetsButtons::makeSwitch()
{
    auto* button = new FfSwitchButton(m_window.get());
    button->move(10, 10);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    return button;
}

FfButtonGifBg* TstWidgetsButtons::makeGifButton()
{
    auto* button = new FfButtonGifBg(m_window.get());
    // The frame is larger than the 64 x 64 picture, which lets gifButtonRadiusRule check the
    // centring too.
    button->setGeometry(10, 10, 100, 100);
    m_window->show();
    return button;
}

void TstWidgetsButtons::sendMove(QLabel* label, const QPoint& at)
{
    // The position is relative to the label and may lie outside it: the row "one pixel out" gives
    // (-1, 32). sendEvent delivers it directly to the label, wherever the real pointer is.
    QMouseEvent move(QEvent::MouseMove, at, label->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &move);
}

void TstWidgetsButtons::switchTakesSkinAtConstruction()
{
    // Needs no window, since all that is checked must already be set by the constructor.
    FfSwitchButton button;
    QCOMPARE(button.property("onType").toString(), QStringLiteral(":/skins/default/switch_on.svg"));
    QCOMPARE(button.property("offType").toString(), QStringLiteral(":/skins/default/switch_off.svg"));
    QVERIFY(button.property("panColor").value<QColor>().isValid());
    QVERIFY(button.disablePanColor().isValid());
    QCOMPARE(button.minimumSize(), QSize(kSwitchWidth, kSwitchHeight));
}

void TstWidgetsButtons::switchSetState_data()
{
    QTest::addColumn<bool>("initial");
    QTest::addColumn<bool>("requested");
    QTest::addColumn<QPoint>("knobFrom");
    QTest::addColumn<QPoint>("knobTo");
    QTest::newRow("off to on") << false << true << kLeftEnd << kRightEnd;
    QTest::newRow("on to off") << true << false << kRightEnd << kLeftEnd;
    // Asking for the state the switch has still moves the knob from the other end and reports.
    QTest::newRow("on again") << true << true << kLeftEnd << kRightEnd;
    QTest::newRow("off again") << false << false << kRightEnd << kLeftEnd;
}

void TstWidgetsButtons::switchSetState()
{
    QFETCH(bool, initial);
    QFETCH(bool, requested);
    QFETCH(QPoint, knobFrom);
    QFETCH(QPoint, knobTo);
    FfSwitchButton* button = makeSwitch();
    QVERIFY(button);
    button->setBtnChecked(initial);
    // The setup call slides the knob and emits clicked as well. Both have to be over before the
    // spy is attached, or the count below would be wrong.
    QTest::qWait(kAfterMoveMs);

    QSignalSpy clicked(button, &FfSwitchButton::clicked);
    button->setBtnChecked(requested);
    QCOMPARE(button->isChecked(), requested); // from the start of the movement
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toBool(), requested);
    // Early in the 100 ms slide, so the knob must not have arrived yet.
    QTest::qWait(20);
    const QPoint during = knob(button)->pos();
    QVERIFY2(during != knobTo || knobFrom == knobTo, "the knob moves");
    QTRY_COMPARE(knob(button)->pos(), knobTo);
    // The knob may be no further from its start than the whole way, 27 - 1 = 26 pixels.
    QVERIFY(qAbs(during.x() - knobFrom.x()) <= qAbs(knobTo.x() - knobFrom.x()));
}

void TstWidgetsButtons::switchOnlyOffIsSilent_data()
{
    QTest::addColumn<bool>("initial");
    QTest::newRow("from on") << true;
    QTest::newRow("from off") << false;
}

void TstWidgetsButtons::switchOnlyOffIsSilent()
{
    QFETCH(bool, initial);
    FfSwitchButton* button = makeSwitch();
    QVERIFY(button);
    button->setBtnChecked(initial);
    QTest::qWait(kAfterMoveMs);
    QSignalSpy clicked(button, &FfSwitchButton::clicked);

    button->setBtnOnlyOff();
    QVERIFY(!button->isChecked());
    QTest::qWait(20);
    QVERIFY2(knob(button)->pos() != kLeftEnd, "moves from the right end, also when it was off");
    QTRY_COMPARE(knob(button)->pos(), kLeftEnd);
    // Counted after the knob has arrived, so a signal sent at the end of the slide would be
    // noticed too.
    QCOMPARE(clicked.count(), 0);
}

void TstWidgetsButtons::switchUserClickToggles_data()
{
    QTest::addColumn<bool>("onKnob");
    QTest::addColumn<int>("mouseButton");
    QTest::newRow("knob") << true << int(Qt::LeftButton);
    QTest::newRow("track, left button") << false << int(Qt::LeftButton);
    QTest::newRow("track, right button") << false << int(Qt::RightButton);
}

void TstWidgetsButtons::switchUserClickToggles()
{
    QFETCH(bool, onKnob);
    QFETCH(int, mouseButton);
    FfSwitchButton* button = makeSwitch();
    QVERIFY(button);
    button->setBtnChecked(false);
    QTest::qWait(kAfterMoveMs);
    QSignalSpy clicked(button, &FfSwitchButton::clicked);

    // The knob is a child widget and receives its own clicks, while clicks on the track go to the
    // switch. The track point is (48, 12), clear of the knob, which rests at the left end.
    if (onKnob)
        QTest::mouseClick(knob(button), Qt::LeftButton);
    else
        QTest::mouseClick(button, Qt::MouseButton(mouseButton), {}, QPoint(kSwitchWidth - 4, kSwitchHeight / 2));
    QVERIFY(button->isChecked());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toBool(), true);
    QTRY_COMPARE(knob(button)->pos(), kRightEnd);
}

void TstWidgetsButtons::switchSecondClickDuringMoveOnlyReports()
{
    FfSwitchButton* button = makeSwitch();
    QVERIFY(button);
    button->setBtnChecked(false);
    QTest::qWait(kAfterMoveMs);
    QSignalSpy clicked(button, &FfSwitchButton::clicked);

    QTest::mouseClick(knob(button), Qt::LeftButton);
    // Follows at once, while the knob has hardly left the left end. The switch already counts as
    // on, so a second toggle would report false, but the click must only report true again.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(kSwitchWidth - 4, 2));
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(clicked.at(0).at(0).toBool(), true);
    QCOMPARE(clicked.at(1).at(0).toBool(), true);
    QTRY_COMPARE(knob(button)->pos(), kRightEnd);
    // Waits for another full slide, in case the second click had queued a move back.
    QTest::qWait(kAfterMoveMs);
    QVERIFY(button->isChecked());
    QCOMPARE(knob(button)->pos(), kRightEnd);
}

void TstWidgetsButtons::switchSetStateDuringMoveEndsThere()
{
    FfSwitchButton* button = makeSwitch();
    QVERIFY(button);
    button->setBtnChecked(false);
    QTest::qWait(kAfterMoveMs);

    QTest::mouseClick(knob(button), Qt::LeftButton); // starts towards ON
    // A state set by code wins over the slide the user has started.
    button->setBtnChecked(false);
    QVERIFY(!button->isChecked());
    // A fixed wait, not a poll: the knob is still near the left end here, so a poll could succeed
    // before a leftover slide carried it away.
    QTest::qWait(kAfterMoveMs);
    QCOMPARE(knob(button)->pos(), kLeftEnd);
    QVERIFY(!button->isChecked());
}

void TstWidgetsButtons::switchDisabledIgnoresMouseAndPaintsDisabledText()
{
    FfSwitchButton* button = makeSwitch();
    QVERIFY(button);
    // The pixel count below proves something only as long as the skin's own pictures do not
    // contain this colour.
    const QColor disabledText(255, 0, 255);
    button->setDisablePanColor(disabledText);
    button->setBtnChecked(false);
    QTest::qWait(kAfterMoveMs);
    button->setEnabled(false);
    QSignalSpy clicked(button, &FfSwitchButton::clicked);

    QTest::mouseClick(knob(button), Qt::LeftButton);
    // Both targets are tried, because disabling the switch has to disable its child knob as well.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(kSwitchWidth - 4, 2));
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!button->isChecked());
    // Smoothed edges blend the colour with the background, so a few close pixels are enough.
    QVERIFY2(pixelsNear(button->grab().toImage(), disabledText) > 0, "the text is in the disabled colour");

    button->setBtnChecked(true); // the owner still sets it
    QVERIFY(button->isChecked());
    QTRY_COMPARE(knob(button)->pos(), kRightEnd);
}

void TstWidgetsButtons::switchPaintsPictureOfItsState()
{
    const QString onFile = m_dir.filePath("green_on.png");
    const QString offFile = m_dir.filePath("red_off.png");
    QVERIFY(solidPicture(Qt::green).save(onFile));
    QVERIFY(solidPicture(Qt::red).save(offFile));
    FfSwitchButton* button = makeSwitch();
    QVERIFY(button);
    button->setProperty("onType", onFile);
    button->setProperty("offType", offFile);
    // The properties only name the files. This call makes the switch take up the pictures after
    // they have changed.
    button->onSkinChange();

    // On comes twice, so that both directions of the change are painted and checked.
    for (const bool on : { true, false, true }) {
        button->setBtnChecked(on);
        QTest::qWait(kAfterMoveMs);
        // On a scaled screen the grabbed image has more pixels than the switch, hence the middle
        // is taken from the image's own width.
        const QImage shown = button->grab().toImage();
        // The track's corner is neither knob nor text.
        const QColor corner = shown.pixelColor(shown.width() / 2, 1);
        QCOMPARE(corner, on ? QColor(Qt::green) : QColor(Qt::red));
    }
}

void TstWidgetsButtons::switchRetinaPicture_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("expected");
    // The file switch_on.png is never written, so the configured path must come back without a
    // check that it exists. The @2x file is there to show that ratio 1 ignores it.
    QTest::newRow("ratio 1 reads the path")
        << "switch_on.png" << QStringList { "switch_on@2x.png" } << 1.0 << "switch_on.png";
    QTest::newRow("ratio 2 reads @2x") << "switch_on.png" << QStringList { "switch_on@2x.png" } << 2.0
                                       << "switch_on@2x.png";
    // The name is cut at its first dot: "switch.on.png" becomes "switch", then "@2x" and the
    // extension.
    QTest::newRow("two dots keep the first part")
        << "switch.on.png" << QStringList { "switch@2x.png" } << 2.0 << "switch@2x.png";
    QTest::newRow("no variant keeps the path") << "switch_on.svg" << QStringList() << 2.0 << "switch_on.svg";
}

void TstWidgetsButtons::switchRetinaPicture()
{
    QFETCH(QString, configured);
    QFETCH(QStringList, present);
    QFETCH(qreal, ratio);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    for (const QString& name : present)
        QVERIFY(solidPicture(Qt::blue).save(dir.filePath(name)));
    QCOMPARE(FfSwitchButton::pictureFile(dir.filePath(configured), ratio), dir.filePath(expected));
}

void TstWidgetsButtons::gifButtonRadiusRule_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<QPoint>("fromCentre");
    QTest::addColumn<bool>("plays");
    // The skin's GIF is 64 x 64: radius 0 becomes 32 at the first move.
    QTest::newRow("centre") << 0 << QPoint(0, 0) << true;
    QTest::newRow("exactly on the circle") << 0 << QPoint(32, 0) << true;
    QTest::newRow("one pixel out") << 0 << QPoint(-33, 0) << false;
    // The distance is cut to whole pixels before it is compared. (23, 23) is 32.53 away, which
    // becomes 32 and still counts as on the circle, while (23, -24) is 33.24 away, becomes 33 and
    // is outside.
    QTest::newRow("diagonal truncated inside") << 0 << QPoint(23, 23) << true; // 32.5 -> 32
    QTest::newRow("diagonal outside") << 0 << QPoint(23, -24) << false; // 33.2
    // A radius other than 0 is kept and not replaced by half the picture's width.
    QTest::newRow("set radius, on it") << 10 << QPoint(0, 10) << true;
    QTest::newRow("set radius, outside") << 10 << QPoint(0, 11) << false;
}

void TstWidgetsButtons::gifButtonRadiusRule()
{
    QFETCH(int, radius);
    QFETCH(QPoint, fromCentre);
    QFETCH(bool, plays);
    FfButtonGifBg* button = makeGifButton();
    QCOMPARE(button->gifBg(), QStringLiteral(":/skins/default/record.gif"));
    QLabel* label = picture(button);
    QCOMPARE(label->size(), QSize(64, 64));
    // (100 - 64) / 2 = 18 on both axes.
    QCOMPARE(label->pos(), QPoint(18, 18)); // centred in the 100 x 100 frame
    button->setRadius(radius);

    // (32, 32) is the centre of the picture, to which the row's offset is added.
    sendMove(label, QPoint(32, 32) + fromCentre);
    QCOMPARE(button->radius(), radius == 0 ? 32 : radius);
    // The label holds the movie only while it plays. At rest it shows a still pixmap, so one of
    // the two is always there to check.
    QCOMPARE(label->movie() != nullptr, plays);
    if (plays)
        QCOMPARE(label->movie()->state(), QMovie::Running);
    else
        QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());

    // Moving back out (or in) switches again, and leaving stops the GIF.
    sendMove(label, QPoint(32, 32));
    QVERIFY(label->movie());
    // Sent directly to the label, as the real pointer never was over it and would cause no leave
    // event.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label, &leave);
    QVERIFY(!label->movie());
}

void TstWidgetsButtons::gifButtonReleaseClicksAndStops()
{
    FfButtonGifBg* button = makeGifButton();
    QLabel* label = picture(button);
    QSignalSpy clicked(button, &FfButtonGifBg::clicked);
    // Starts the GIF first, so that the release has something to stop.
    sendMove(label, QPoint(32, 32));
    QVERIFY(label->movie());

    // A release after the pointer was dragged off the picture still counts.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!label->movie());
    // The still picture has to return, or the button would be blank after a click.
    QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
}

void TstWidgetsButtons::gifButtonDisabledStaysAsItWas()
{
    FfButtonGifBg* button = makeGifButton();
    QLabel* label = picture(button);
    QSignalSpy clicked(button, &FfButtonGifBg::clicked);
    sendMove(label, QPoint(32, 32));
    QVERIFY(label->movie());

    button->setEnabled(false);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(32, 32));
    // The corner is 45 pixels from the centre, well outside the radius of 32. On an enabled button
    // this move stops the GIF.
    sendMove(label, QPoint(0, 0));
    QCOMPARE(clicked.count(), 0);
    QVERIFY2(label->movie(), "a GIF playing when the button was disabled plays on");

    button->setEnabled(true);
    // The same move as before, now with the opposite result, which shows that only the disabled
    // state held the GIF.
    sendMove(label, QPoint(0, 0));
    QVERIFY(!label->movie());
}

QTEST_MAIN(TstWidgetsButtons)
#include "tst_widgets_buttons.moc"
