/*
 * Checks input widgets by showing them, sending mouse and key events and looking at the result.
 * Hints are painted in pure red, so counting red pixels in a grabbed picture tells whether a hint
 * is visible. The remaining tests cover a slider that jumps to a click, a scroll area that brings
 * a section to the top and a helper that centres one widget on another. Most tests build their
 * widgets in a window that is made anew for each run.
 */
#include "RyAutoMoveScrollArea.h"
#include "RyResourceMgr.h"
#include "RySlider.h"
#include "foundation/widgets/CustomFeedbackLineEdit.h"
#include "foundation/widgets/CustomTextEdit.h"
#include "foundation/widgets/SearchEdit.h"
#include "foundation/widgets/UIHelper.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

namespace {
const QColor kHint(255, 0, 0);

// Grabbing renders the widget with its children, so a hint drawn by an overlay counts too. It also
// forces a paint, and some callers use it for that effect alone. The limits leave out faint edge
// pixels, so the result suits comparisons and not exact counts.
int hintPixels(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > 180 && pixel.green() < 110 && pixel.blue() < 110)
                ++count;
        }
    }
    return count;
}

class LongSearchTranslator : public QTranslator {
public:
    // Answers for a single text in a single context; the null string for others lets Qt use the
    // source text.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QByteArray(context) == "SearchEdit" && QByteArray(source) == "Search"
            ? QStringLiteral("Search every recording by its name")
            : QString();
    }
    // An empty translator would be installed without a language change event, and the search field
    // would not learn of the new text.
    bool isEmpty() const override { return false; }
};
} // namespace

class TstWidgetsInputs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hintShownOnlyWhileEmpty_data();
    void hintShownOnlyWhileEmpty();
    void searchHintFollowsLanguage();
    void textEditHintTakesNoClicks();
    void tipFontFamily();

    void sliderJumpsToClick_data();
    void sliderJumpsToClick();
    void sliderClickAtValueOrOnHandleOrRightButton();

    void scrollAreaBringsSectionToTop();
    void centreOnParent();

private:
    // Owns the widgets the tests create with it as parent, so resetting it in cleanup deletes
    // them.
    std::unique_ptr<QWidget> m_window;
};

void TstWidgetsInputs::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(RyResourceMgr::setCurrentSkin("default"));
}

void TstWidgetsInputs::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 300);
}

void TstWidgetsInputs::cleanup()
{
    m_window.reset();
}

// The three kinds treat focus differently: the search field hides its hint as soon as it is
// focused, the line edit follows tipWhenFocused, and the text edit keeps its hint until there is
// text. For the search and text kinds the tipWhenFocused column has no effect.
void TstWidgetsInputs::hintShownOnlyWhileEmpty_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("tipWhenFocused");
    QTest::addColumn<bool>("shown");
    QTest::newRow("search, empty") << "search"
                                   << "" << false << true << true;
    QTest::newRow("search, focused") << "search"
                                     << "" << true << true << false;
    QTest::newRow("search, text") << "search"
                                  << "abc" << false << true << false;
    QTest::newRow("line, empty") << "line"
                                 << "" << false << true << true;
    QTest::newRow("line, focused") << "line"
                                   << "" << true << true << true;
    QTest::newRow("line, focused, tip off") << "line"
                                            << "" << true << false << false;
    QTest::newRow("line, text") << "line"
                                << "abc" << false << true << false;
    // The kind still begins with "line", so the same widget is built, but it is not exactly
    // "line", so no tip text is set and nothing may be painted.
    QTest::newRow("line, no tip text") << "line-notip"
                                       << "" << false << true << false;
    QTest::newRow("text, empty") << "text"
                                 << "" << false << true << true;
    QTest::newRow("text, focused") << "text"
                                   << "" << true << true << true;
    QTest::newRow("text, text") << "text"
                                << "abc" << false << true << false;
}

void TstWidgetsInputs::hintShownOnlyWhileEmpty()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, focused);
    QFETCH(bool, tipWhenFocused);
    QFETCH(bool, shown);

    auto* layout = new QVBoxLayout(m_window.get());
    // Takes the focus in the unfocused rows, so that the field under test does not get it by
    // default when the window is activated.
    auto* other = new QLineEdit(m_window.get());
    layout->addWidget(other);
    QWidget* edit = nullptr;
    if (kind == "search") {
        auto* search = new SearchEdit(m_window.get());
        // The search field brings its own hint text, so only the colour is set, here through the
        // property by its name.
        search->setProperty("textColor", kHint);
        search->setText(text);
        edit = search;
    } else if (kind.startsWith("line")) {
        auto* line = new CustomFeedbackLineEdit(m_window.get());
        line->setTipTextClr(kHint);
        if (kind == "line")
            line->setTipText("Your e-mail address");
        line->setShowTipTextWhenFocused(tipWhenFocused);
        line->setText(text);
        edit = line;
    } else {
        auto* textEdit = new CustomTextEdit(m_window.get());
        textEdit->setTipTextClr(kHint);
        textEdit->setTipText("Tell us what happened, and how we can reproduce it.");
        textEdit->setPlainText(text);
        edit = textEdit;
    }
    layout->addWidget(edit);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    (focused ? edit : other)->setFocus();
    // Waits for the focus in both directions, since the expected picture depends on it.
    QTRY_COMPARE(edit->hasFocus(), focused);

    hintPixels(edit); // the text edit places its hint while painting
    QTest::qWait(10);
    QCOMPARE(hintPixels(edit) > 0, shown);
}

// Installs a translator while the window is open and expects the field to repaint its hint without
// being told. The hint grows from 6 to 34 characters, so more than twice the red pixels is a wide
// margin that does not depend on the font.
void TstWidgetsInputs::searchHintFollowsLanguage()
{
    auto* layout = new QVBoxLayout(m_window.get());
    auto* other = new QLineEdit(m_window.get());
    auto* search = new SearchEdit(m_window.get());
    layout->addWidget(other);
    layout->addWidget(search);
    search->setProperty("textColor", kHint);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    other->setFocus();
    const int before = hintPixels(search);
    QVERIFY(before > 0);

    LongSearchTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QTest::qWait(10); // the language change reaches the windows through the event queue
    const int after = hintPixels(search);
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(after > before * 2, "the longer translated hint is painted");
}

// Follows the hint through its life: placed by the first paint, clicked through, hidden by typing
// and shown again once the text is cleared.
void TstWidgetsInputs::textEditHintTakesNoClicks()
{
    auto* layout = new QVBoxLayout(m_window.get());
    auto* other = new QLineEdit(m_window.get());
    auto* edit = new CustomTextEdit(m_window.get());
    layout->addWidget(other);
    layout->addWidget(edit);
    edit->setTipTextClr(kHint);
    edit->setTipText("Tell us what happened.");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    other->setFocus();
    // Called for the paint it forces, which puts the overlay in place; the count is not used.
    hintPixels(edit);
    QWidget* overlay = edit->findChild<QWidget*>("tipOverlay");
    QVERIFY(overlay);
    QTRY_VERIFY(overlay->isVisible());
    // Built from two corners, both of which belong to the rectangle. For an edit of 400 x 200 the
    // overlay runs from (11, 4) to (399, 199) and measures 389 x 196.
    QCOMPARE(overlay->geometry(), QRect(QPoint(11, 4), QPoint(edit->width() - 1, edit->height() - 1)));

    // A click on the hint reaches the edit, which takes the focus; typing hides the hint.
    const QPoint onHint = overlay->geometry().topLeft() + QPoint(20, 5);
    // childAt passes over widgets that are transparent to the mouse, as a real click would, so it
    // returns what lies beneath the hint. The position has to be converted to that widget's own
    // coordinates.
    QTest::mouseClick(edit->childAt(onHint), Qt::LeftButton, {}, edit->childAt(onHint)->mapFrom(edit, onHint));
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(edit, "It froze");
    QTRY_VERIFY(!overlay->isVisible());
    // Typed text is not painted in the hint colour, so any red left would come from the hint.
    QCOMPARE(hintPixels(edit), 0);

    edit->clear();
    QTRY_VERIFY(overlay->isVisible());
}

void TstWidgetsInputs::tipFontFamily()
{
    // The product leaves "fontFamily" empty: the hint is in the program's own font.
    QCOMPARE(CustomFeedbackLineEdit::tipFontFamily(), QApplication::font().family());
}

// The maximum lies at the right of a horizontal slider and at the top of a vertical one, and
// inverted appearance swaps the ends. The place is measured from the left or top in either case,
// hence true for 0.9 in the first row and for 0.1 in the vertical one.
void TstWidgetsInputs::sliderJumpsToClick_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<double>("place"); // where along the groove, 0 = left or top
    QTest::addColumn<bool>("nearMaximum");
    QTest::newRow("horizontal, right") << int(Qt::Horizontal) << false << 0.9 << true;
    QTest::newRow("horizontal, left") << int(Qt::Horizontal) << false << 0.1 << false;
    QTest::newRow("horizontal inverted, right") << int(Qt::Horizontal) << true << 0.9 << false;
    QTest::newRow("vertical, top") << int(Qt::Vertical) << false << 0.1 << true;
    QTest::newRow("vertical, bottom") << int(Qt::Vertical) << false << 0.9 << false;
    QTest::newRow("vertical inverted, top") << int(Qt::Vertical) << true << 0.1 << false;
}

void TstWidgetsInputs::sliderJumpsToClick()
{
    QFETCH(int, orientation);
    QFETCH(bool, inverted);
    QFETCH(double, place);
    QFETCH(bool, nearMaximum);
    auto* slider = new RySlider(m_window.get());
    slider->setOrientation(Qt::Orientation(orientation));
    slider->setInvertedAppearance(inverted);
    slider->setRange(0, 100);
    slider->setValue(50);
    slider->setGeometry(10, 10, orientation == Qt::Horizontal ? 300 : 30, orientation == Qt::Horizontal ? 30 : 250);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QSignalSpy actions(slider, &QAbstractSlider::actionTriggered);

    const int length = orientation == Qt::Horizontal ? slider->width() : slider->height();
    // A place of 0.9 on the 300 pixel slider gives 270, and 0.1 on the 250 pixel one gives 25. The
    // length also sets the tolerance for the handle's centre: 300 / 100 + 1 is 4 pixels, 250 / 100
    // + 1 is 3.
    const int along = int(length * place);
    const QPoint at = orientation == Qt::Horizontal ? QPoint(along, 15) : QPoint(15, along);
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);

    // Wide bands are used because the handle's own size shortens its travel, so a click at 0.9
    // need not give exactly 90. The next check pins the exact value.
    QVERIFY2(nearMaximum ? slider->value() >= 80 : slider->value() <= 20, qPrintable(QString::number(slider->value())));
    QCOMPARE(slider->value(), slider->pixelPosToRangeValue(along));
    // The handle's centre lands on the click, within one value step.
    QVERIFY(qAbs(slider->rangeValueToPixelPos(slider->value()) - along) <= length / 100 + 1);
    // One click must report a single move action, so code listening for user actions handles the
    // jump once, like a drag.
    QCOMPARE(actions.count(), 1);
    QCOMPARE(actions.at(0).at(0).toInt(), int(QAbstractSlider::SliderMove));
}

// Covers the presses that must not jump. The right click at x = 280 is far from the handle at
// value 30, so a wrong jump would change the value clearly.
void TstWidgetsInputs::sliderClickAtValueOrOnHandleOrRightButton()
{
    auto* slider = new RySlider(m_window.get());
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(30);
    slider->setGeometry(10, 10, 300, 30);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QSignalSpy changed(slider, &QAbstractSlider::valueChanged);

    // The slider's own method for filling the option is protected, so it is filled by hand. Range,
    // position and value must match the slider, or the style would return a rectangle where no
    // handle is and the press would miss it.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = 0;
    option.maximum = 100;
    option.sliderPosition = option.sliderValue = 30;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);

    // On the handle: a normal drag starts, nothing jumps.
    QTest::mousePress(slider, Qt::LeftButton, {}, handle.center());
    QVERIFY(slider->isSliderDown());
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle.center());
    // Right button: as a plain slider, no jump.
    QTest::mousePress(slider, Qt::RightButton, {}, QPoint(280, 15));
    QTest::mouseRelease(slider, Qt::RightButton, {}, QPoint(280, 15));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(slider->value(), 30);
}

void TstWidgetsInputs::scrollAreaBringsSectionToTop()
{
    RyAutoMoveScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.resize(300, 200);
    // Made without a parent; setWidget hands it to the scroll area, which deletes it along with
    // the sections.
    auto* page = new QWidget;
    page->setFixedSize(280, 1000);
    QList<QWidget*> sections;
    for (int i = 0; i < 5; ++i) {
        auto* section = new QWidget(page);
        // Tops lie at 0, 200, 400, 600 and 800. With a height of 120 in a view 200 high, a section
        // at the top and one at the bottom edge give clearly different scroll values.
        section->setGeometry(0, i * 200, 280, 120);
        sections << section;
    }
    area.setWidget(page);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QScrollBar* bar = area.verticalScrollBar();

    // A section below the view comes to the top, not only into the bottom edge.
    area.ensureWidgetVisible(sections[2], 0, 0);
    // Section 2 covers rows 400 to 519. Scrolling just far enough to show its lower edge would
    // stop near 320, so 400 proves that its top was aligned.
    QCOMPARE(bar->value(), 400);
    // One above the view: the plain scroll area's move.
    area.ensureWidgetVisible(sections[1], 0, 0);
    QCOMPARE(bar->value(), 200);
    // The last one cannot reach the top: the end of the page.
    area.ensureWidgetVisible(sections[4], 0, 0);
    QCOMPARE(bar->value(), bar->maximum());
}

void TstWidgetsInputs::centreOnParent()
{
    QWidget parent;
    parent.setGeometry(100, 100, 400, 300);
    QWidget child;
    child.setGeometry(0, 0, 100, 20);
    // An explicit minimum keeps the layout from imposing its own larger one, so the child can
    // really be 20 high although its content needs at least 80.
    child.setMinimumHeight(20);
    auto* layout = new QVBoxLayout(&child);
    auto* tall = new QWidget;
    tall->setMinimumHeight(80);
    layout->addWidget(tall);

    // With either widget null the call must do nothing, not even show the child.
    UIHelper::moveParentWidgetCenter(nullptr, &parent, true);
    UIHelper::moveParentWidgetCenter(&child, nullptr, true);
    QVERIFY(!child.isVisible());

    UIHelper::moveParentWidgetCenter(&child, &parent, false);
    QVERIFY(child.isVisible());
    // The two are separate windows, so both rectangles are in screen coordinates. The parent's
    // centre is (299, 249), as QRect rounds (100 + 499) / 2 and (100 + 399) / 2 down.
    QCOMPARE(child.geometry().center(), parent.geometry().center());

    // Back to the small size, so the next call has to enlarge the child itself. It must do so
    // before centring, because growing afterwards would move the centre away from the parent's.
    child.setGeometry(0, 0, 100, 20);
    UIHelper::moveParentWidgetCenter(&child, &parent, true);
    QVERIFY(child.height() >= child.sizeHint().height());
    QCOMPARE(child.geometry().center(), parent.geometry().center());
}

QTEST_MAIN(TstWidgetsInputs)
#include "tst_widgets_inputs.moc"
