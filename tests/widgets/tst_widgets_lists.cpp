/*
 * Drives the list widgets through real mouse, wheel and paint events and checks what the user
 * would see. For the combo with removable rows, makeCombo() shows it in a fresh window,
 * removePoint() asks the list's own delegate where the remove picture of a row lies, and the test
 * presses there. The removal runs later from the event loop, so tests poll for an expected change
 * and wait a fixed time where nothing should change. The remaining tests paint a row delegate into
 * images, open a menu twice, send a wheel event and read style metrics. The skin is selected once,
 * before the first test.
 */
#include "RyComboboxViewItemDelegate.h"
#include "RyResourceMgr.h"
#include "foundation/widgets/CusMenuItemIconStyle.h"
#include "foundation/widgets/CustomCombox.h"
#include "foundation/widgets/CustomMenu.h"
#include "foundation/widgets/NoWheelCombobox.h"
#include "foundation/widgets/PrivateListWidget.h"
#include "foundation/widgets/PrivateListWidgetDelegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTimer>
#include <QtTest>

namespace {
// Long enough for a pending removal to have run. It is used where the expected outcome is "no
// further change", which polling with QTRY_ macros cannot show.
const int kAfterRemovalMs = 50;
// kTexts and kData run in parallel: entry i of both belongs to row i. makeCombo() reads them with
// at(), so it can be asked for three rows at most.
const QStringList kTexts { "first.log", "second.log", "third.log" };
const QVariantList kData { "/tmp/first.log", "/tmp/second.log", "/tmp/third.log" };
} // namespace

class TstWidgetsLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void comboHiddenWhileEmpty();
    void comboRemovesPressedRow_data();
    void comboRemovesPressedRow();
    void comboTapRemovesRow();
    void comboRemovingOnlyRowHidesIt();
    void comboAfterLastRowGoneClickCloses();
    void comboPressOnTextChoosesRow();
    void comboWithoutPictureRemovesNothing();
    void comboRemovalIsDelayed();
    void deleteRectHitTest_data();
    void deleteRectHitTest();

    void viewDelegatePaintsRows();
    void viewDelegateCheckImageSpec_data();
    void viewDelegateCheckImageSpec();
    void viewDelegateKeepsPainterForUnsetColours();

    void menuTakesKeyboardFromSecondShowing();
    void noWheelComboPassesWheelOn();
    void menuIconStyleSize();

private:
    // Returns null when the window is not exposed in time, so callers check the result before
    // using it. The combo belongs to m_window.
    CustomCombox* makeCombo(int rows);
    // The cast gives null for a view of another class, and callers use the result unchecked.
    PrivateListWidget* listOf(CustomCombox* combo) { return qobject_cast<PrivateListWidget*>(combo->view()); }
    QStyleOptionViewItem rowOption(CustomCombox* combo, int row);
    QPoint removePoint(CustomCombox* combo, int row);

    // Parent of the combos made by makeCombo(), and so their owner.
    std::unique_ptr<QWidget> m_window;
};

void TstWidgetsLists::initTestCase()
{
    // Registers the compiled-in resources explicitly, since a linker may drop them from a static
    // library. This has to come before the skin is selected.
    Q_INIT_RESOURCE(resources);
    QVERIFY(RyResourceMgr::setCurrentSkin("default"));
}

void TstWidgetsLists::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 300);
}

void TstWidgetsLists::cleanup()
{
    // Deleting the window deletes the combo parented to it, popup included, so no rows or open
    // popups reach the next test. QtTest calls this after a failed test too.
    m_window.reset();
}

CustomCombox* TstWidgetsLists::makeCombo(int rows)
{
    auto* combo = new CustomCombox(m_window.get());
    combo->move(20, 20);
    for (int row = 0; row < rows; ++row)
        combo->addText(kTexts.at(row), kData.at(row));
    // Shown after the rows are added, then awaited, because the left indent that places the remove
    // picture is measured by the first paint.
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    return combo;
}

QStyleOptionViewItem TstWidgetsLists::rowOption(CustomCombox* combo, int row)
{
    QStyleOptionViewItem option;
    // visualRect() is in viewport coordinates, so points derived from it can be passed straight to
    // mouse events on the viewport. Call this once the popup is visible and its rows are laid out.
    option.rect = combo->view()->visualRect(combo->model()->index(row, 0));
    return option;
}

QPoint TstWidgetsLists::removePoint(CustomCombox* combo, int row)
{
    return listOf(combo)->delegate()->deletePixRect(rowOption(combo, row)).center();
}

void TstWidgetsLists::comboHiddenWhileEmpty()
{
    CustomCombox* combo = makeCombo(0);
    QVERIFY(combo);
    // The window itself is showing here, so an invisible combo means that it hid itself for lack
    // of rows. The first added text brings it back.
    QVERIFY(!combo->isVisible());
    combo->addText("only.log", "/tmp/only.log");
    QVERIFY(combo->isVisible());
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->getAllText(), QStringList { "only.log" });
}

void TstWidgetsLists::comboRemovesPressedRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QVariantList>("data");
    QTest::addColumn<int>("currentRow");
    // After a removal the row that moved up into the gap becomes the list's current row: removing
    // 0 gives 0, removing 1 gives 1. Behind row 2 nothing follows, so the list is left with no
    // current row, -1.
    QTest::newRow("first") << 0 << QStringList { kTexts[1], kTexts[2] } << QVariantList { kData[1], kData[2] } << 0;
    QTest::newRow("middle") << 1 << QStringList { kTexts[0], kTexts[2] } << QVariantList { kData[0], kData[2] } << 1;
    QTest::newRow("last") << 2 << QStringList { kTexts[0], kTexts[1] } << QVariantList { kData[0], kData[1] } << -1;
}

void TstWidgetsLists::comboRemovesPressedRow()
{
    QFETCH(int, row);
    QFETCH(QStringList, texts);
    QFETCH(QVariantList, data);
    QFETCH(int, currentRow);
    CustomCombox* combo = makeCombo(3);
    QVERIFY(combo);
    // The remove picture is placed from this indent, so a missing measurement fails here and not
    // later as a press that misses.
    QVERIFY2(combo->getLeftIndent() >= 0, "the first paint measured the indent");
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());

    // Taken before the press, because the rows shift once one is gone. The release has to land on
    // the same spot.
    const QPoint at = removePoint(combo, row);
    // The press alone must start the removal; the button stays down until the list has shrunk.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(combo->getAllText(), texts);
    QCOMPARE(combo->getAllTextData(), data);
    QCOMPARE(combo->count(), texts.size());
    QCOMPARE(listOf(combo)->currentRow(), currentRow);

    // This release falls where another row may now lie. It must not count as choosing that row,
    // which would close the popup.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(kAfterRemovalMs);
    QVERIFY2(view->isVisible(), "the popup stays open for further removals");
    if (currentRow >= 0)
        QCOMPARE(combo->currentIndex(), currentRow);
}

void TstWidgetsLists::comboTapRemovesRow()
{
    CustomCombox* combo = makeCombo(3);
    QVERIFY(combo);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());

    // A touchpad tap delivers the release before the delayed removal runs.
    const QPoint at = removePoint(combo, 1);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QTRY_COMPARE(combo->getAllText(), (QStringList { kTexts[0], kTexts[2] }));
    QVERIFY(view->isVisible());
}

void TstWidgetsLists::comboRemovingOnlyRowHidesIt()
{
    CustomCombox* combo = makeCombo(1);
    QVERIFY(combo);
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());

    QTest::mousePress(combo->view()->viewport(), Qt::LeftButton, {}, removePoint(combo, 0));
    // An empty combo hides itself, and its popup has to go with it although the button was never
    // released.
    QTRY_VERIFY(!combo->isVisible());
    QVERIFY(combo->getAllText().isEmpty());
    QVERIFY(combo->getAllTextData().isEmpty());
    QVERIFY(!combo->view()->isVisible());
}

void TstWidgetsLists::comboAfterLastRowGoneClickCloses()
{
    CustomCombox* combo = makeCombo(3);
    QVERIFY(combo);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    // The last row is removed on purpose: it is the case that leaves the list without a current
    // row.
    const QPoint at = removePoint(combo, 2);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(combo->count(), 2);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(kAfterRemovalMs);
    QVERIFY(view->isVisible());

    // A plain click on a row now chooses it and closes the popup at once.
    const QPoint onText = view->visualRect(combo->model()->index(0, 0)).center() + QPoint(40, 0);
    // The removal left no current row, so one is set here before the click that should choose it.
    view->setCurrentIndex(combo->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onText);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo->currentIndex(), 0);
}

void TstWidgetsLists::comboPressOnTextChoosesRow()
{
    CustomCombox* combo = makeCombo(3);
    QVERIFY(combo);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());

    // Forty pixels right of the row's centre is well away from the remove picture, which sits at
    // the left indent.
    const QPoint onText = view->visualRect(combo->model()->index(1, 0)).center() + QPoint(40, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onText);
    // Gives a wrongly started removal time to show before the texts are compared.
    QTest::qWait(kAfterRemovalMs);
    QCOMPARE(combo->getAllText(), kTexts);
    QCOMPARE(combo->currentIndex(), 1);
    QTRY_VERIFY(!view->isVisible());
}

void TstWidgetsLists::comboWithoutPictureRemovesNothing()
{
    CustomCombox* combo = makeCombo(2);
    QVERIFY(combo);
    listOf(combo)->setDeletedPicture(QString());
    QVERIFY(listOf(combo)->removePicture().isNull());
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());

    // With a 14-pixel picture the remove area would span indent + 1 to indent + 14, so a press at
    // indent + 3 lands where it would have been.
    const QRect row = view->visualRect(combo->model()->index(0, 0));
    QTest::mousePress(
        view->viewport(), Qt::LeftButton, {}, QPoint(row.left() + combo->getLeftIndent() + 3, row.center().y()));
    QTest::qWait(kAfterRemovalMs);
    QCOMPARE(combo->getAllText(), kTexts.mid(0, 2));
}

void TstWidgetsLists::comboRemovalIsDelayed()
{
    CustomCombox* combo = makeCombo(2);
    QVERIFY(combo);
    combo->triggerRemoveItem(0);
    // Still 2 directly after the call, as the row goes when the event loop next gets to run the
    // removal.
    QCOMPARE(combo->count(), 2);
    QTRY_COMPARE(combo->getAllText(), QStringList { kTexts[1] });
    // A row that does not exist (any more) removes nothing.
    combo->triggerRemoveItem(5);
    QTest::qWait(kAfterRemovalMs);
    QCOMPARE(combo->count(), 1);
}

void TstWidgetsLists::deleteRectHitTest_data()
{
    QTest::addColumn<QPoint>("offset"); // from the remove picture's top-left corner
    QTest::addColumn<bool>("removes");
    // The picture is 14 pixels square, so offsets 0 to 13 hit it, while -1 and 14 are the first
    // misses on either side.
    QTest::newRow("top-left corner") << QPoint(0, 0) << true;
    QTest::newRow("bottom-right corner") << QPoint(13, 13) << true;
    QTest::newRow("left of it") << QPoint(-1, 5) << false;
    QTest::newRow("right of it") << QPoint(14, 5) << false;
    QTest::newRow("above it") << QPoint(5, -1) << false;
}

void TstWidgetsLists::deleteRectHitTest()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, removes);
    CustomCombox* combo = makeCombo(3);
    QVERIFY(combo);
    PrivateListWidgetDelegate* delegate = listOf(combo)->delegate();
    // The offsets in the data table hold for this size alone.
    QCOMPARE(listOf(combo)->removePicture().size(), QSize(14, 14));

    // Row 1 of a list whose rows are 24 pixels high, 200 wide.
    QStyleOptionViewItem option;
    option.rect = QRect(0, 24, 200, 24);
    const int indent = combo->getLeftIndent();
    // The row's middle is 24 + 12 = 36. moveCenter() goes back (14 - 1) / 2 = 6 pixels from it, so
    // the picture starts at row 30 and ends at row 43.
    const QRect picture = delegate->deletePixRect(option);
    // Centred on (indent + 7, row middle), as QRect::moveCenter places an even-sized rectangle.
    QCOMPARE(picture, QRect(indent + 7 - 6, 24 + 12 - 6, 14, 14));

    // Handed directly to editorEvent() with a made-up row rectangle, so neither an open popup nor
    // the view's own mouse handling takes part.
    QMouseEvent press(
        QEvent::MouseButtonPress, picture.topLeft() + offset, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    const QModelIndex index = combo->model()->index(1, 0);
    // The return value says whether the delegate consumed the press. The row itself is still there
    // at this point, hence the polling below.
    QCOMPARE(delegate->editorEvent(&press, combo->model(), option, index), removes);
    if (removes) {
        QTRY_COMPARE(combo->count(), 2);
    } else {
        QTest::qWait(kAfterRemovalMs);
        QCOMPARE(combo->count(), 3);
    }
}

void TstWidgetsLists::viewDelegatePaintsRows()
{
    QComboBox combo;
    combo.addItems({ "one", "two" });
    // Makes row 1 the current one, the row that should carry the check mark.
    combo.setCurrentIndex(1);
    auto* delegate = new RyComboboxViewItemDelegate(&combo);
    combo.setItemDelegate(delegate);
    QTemporaryDir dir;
    QImage check(8, 8, QImage::Format_ARGB32);
    check.fill(Qt::red);
    QVERIFY(check.save(dir.filePath("check.png")));
    check.fill(Qt::green);
    QVERIFY(check.save(dir.filePath("check_hover.png")));
    // The part before the star is the normal picture (red), the part after it the one for a
    // hovered row (green).
    delegate->setCheckImage(dir.filePath("check.png") + "*" + dir.filePath("check_hover.png"));
    delegate->setBacColorN(Qt::white);
    delegate->setBacColorH(Qt::blue);
    QCOMPARE(delegate->sizeHint(QStyleOptionViewItem(), combo.model()->index(0, 0)), QSize(200, 20));
    QCOMPARE(delegate->sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(0, 0));

    // Paints row `row` into a fresh picture; the check mark sits in the middle of the 30-pixel margin.
    const auto paintRow = [&](int row, bool hovered) {
        QImage image(200, 20, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 200, 20);
        if (hovered)
            option.state |= QStyle::State_MouseOver;
        delegate->paint(&painter, option, combo.model()->index(row, 0));
        return image;
    };
    // An 8-pixel mark centred in the 30-pixel margin covers about columns 11 to 18, so (14, 10)
    // lies inside it. (100, 2) lies outside margin and mark and shows the background.
    QCOMPARE(paintRow(0, false).pixelColor(100, 2), QColor(Qt::white));
    QCOMPARE(paintRow(0, false).pixelColor(14, 10), QColor(Qt::white)); // not current: no check
    QCOMPARE(paintRow(1, false).pixelColor(14, 10), QColor(Qt::red));
    QCOMPARE(paintRow(1, true).pixelColor(14, 10), QColor(Qt::green));
    QCOMPARE(paintRow(1, true).pixelColor(100, 2), QColor(Qt::blue));
}

void TstWidgetsLists::viewDelegateCheckImageSpec_data()
{
    QTest::addColumn<QString>("spec");
    QTest::addColumn<bool>("loads");
    // A spec loads with exactly one star; with none or two, no mark is painted.
    QTest::newRow("two parts") << "check.png*check.png" << true;
    QTest::newRow("no star") << "check.png" << false;
    QTest::newRow("two stars") << "check.png*check.png*check.png" << false;
}

void TstWidgetsLists::viewDelegateCheckImageSpec()
{
    QFETCH(QString, spec);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    QImage check(8, 8, QImage::Format_ARGB32);
    check.fill(Qt::red);
    QVERIFY(check.save(dir.filePath("check.png")));
    QComboBox combo;
    combo.addItem("current");
    // Declared after its parent combo, so it is destroyed first and the combo does not delete a
    // stack object.
    RyComboboxViewItemDelegate delegate(&combo);
    // replace() changes every occurrence, so each part of the spec becomes a full path.
    delegate.setCheckImage(spec.replace("check.png", dir.filePath("check.png")));

    QImage image(200, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    delegate.paint(&painter, option, combo.model()->index(0, 0));
    QCOMPARE(image.pixelColor(14, 10) == QColor(Qt::red), loads);
}

void TstWidgetsLists::viewDelegateKeepsPainterForUnsetColours()
{
    // Callers hand the delegate their skin's colours, which a skin may leave unset.
    QComboBox combo;
    combo.addItem("MMMMMMMMMMMM");
    RyComboboxViewItemDelegate delegate(&combo);
    delegate.setBacColorN(QColor());
    delegate.setTextColorN(QColor());

    QImage image(200, 20, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    QPainter painter(&image);
    // With no valid colours of its own, the delegate must leave this pen in force for the text and
    // the yellow background untouched.
    painter.setPen(Qt::darkGreen);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    delegate.paint(&painter, option, combo.model()->index(0, 0));
    painter.end();
    QCOMPARE(image.pixelColor(190, 2), QColor(Qt::yellow));
    // Antialiased glyph edges blend with the background, so one pixel in the exact pen colour is
    // enough. The search starts at column 30, past the check mark's margin.
    bool textInPainterPen = false;
    for (int x = 30; x < 150 && !textInPainterPen; ++x) {
        for (int y = 0; y < 20 && !textInPainterPen; ++y)
            textInPainterPen = image.pixelColor(x, y) == QColor(Qt::darkGreen);
    }
    QVERIFY(textInPainterPen);
}

void TstWidgetsLists::menuTakesKeyboardFromSecondShowing()
{
    CustomMenu menu("Presets");
    menu.addAction("1280 x 720");
    QVERIFY2(menu.testAttribute(Qt::WA_ShowWithoutActivating), "opens without activating the program");

    // Starts as the opposite of what the first showing should report, so a timer that never fired
    // would fail the check.
    bool activatingWhileShown = true;
    const auto showOnce = [&] {
        // exec() blocks in its own event loop until the menu closes, so a timer has to inspect the
        // menu and close it from inside that loop.
        QTimer::singleShot(100, &menu, [&] {
            activatingWhileShown = !menu.testAttribute(Qt::WA_ShowWithoutActivating);
            menu.close();
        });
        menu.exec(QPoint(50, 50));
    };
    showOnce();
    QVERIFY2(!activatingWhileShown, "the first showing does not take the keyboard");
    showOnce();
    QVERIFY2(activatingWhileShown, "later showings take the keyboard");
    QVERIFY2(menu.testAttribute(Qt::WA_ShowWithoutActivating), "hidden, it is non-activating again");
}

void TstWidgetsLists::noWheelComboPassesWheelOn()
{
    NoWheelCombobox combo;
    combo.addItems({ "a", "b", "c" });
    QCOMPARE(combo.focusPolicy(), Qt::NoFocus);
    // An angle delta of -120 is one notch downwards, which would move an ordinary combo from item
    // 0 to item 1.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&combo, &wheel);
    QCOMPARE(combo.currentIndex(), 0);
    QVERIFY2(!wheel.isAccepted(), "the parent gets the wheel");
}

void TstWidgetsLists::menuIconStyleSize()
{
    CusMenuItemIconStyle style;
    QCommonStyle common;
    QCOMPARE(style.pixelMetric(QStyle::PM_SmallIconSize), 18);
    style.SetCustomSize(24);
    QCOMPARE(style.pixelMetric(QStyle::PM_SmallIconSize), 24);
    // Metrics other than the small icon size should come through unchanged; the menu margin stands
    // for them here.
    QCOMPARE(style.pixelMetric(QStyle::PM_MenuHMargin), common.pixelMetric(QStyle::PM_MenuHMargin));
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TstWidgetsLists)
#include "tst_widgets_lists.moc"
