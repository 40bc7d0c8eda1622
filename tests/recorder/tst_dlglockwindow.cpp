/*
 * Drives the window picker dialog through its child widgets, found by object name, and checks the
 * result in three places: the widgets, the calls recorded by the fake engine, and RecordParameter.
 * A test stores a mode and sets the engine's windows first, because the dialog reads both when it
 * is built; initModeSelected then brings the mode buttons in line. Choosing a row passes the
 * choice to the composited picture, the timer tick redraws or rebuilds, and accepting writes mode
 * and window ids back. Shared state is reset around each test and data row.
 */
#include "RecorderTestSupport.h"
#include "SessionEnvironment.h"
#include "recorder/DlgLockWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {

// The full name under which the fake engine records a redraw; pictureCalls shortens it to the part
// after the last "::".
const char* const kRedraw = "CWindowCompositedImageObject::redraw";

// The owner has a default because it matters only when the title is empty: the row then shows the
// owner's name instead.
WindowItem window(quint32 id, const QString& title, const QString& owner = QStringLiteral("Owner"))
{
    WindowItem item;
    item.id = id;
    item.windowName = title;
    item.ownerName = owner;
    return item;
}

// Three windows for every kind of list.
void setThreeWindows()
{
    // Rows 0, 1 and 2 carry the ids 11, 22 and 33, which the expected values below rely on. No
    // kind is given, so the same windows turn up whichever mode asks.
    FakeEngine::instance().setWindows({ window(11, QStringLiteral("Editor")), window(22, QStringLiteral("Terminal")),
        window(33, QStringLiteral("Mail")) });
}

QListWidget* list(DlgLockWindow& dialog)
{
    // The lookup rests on the object name in the dialog's layout; after a rename there findChild
    // gives null.
    return dialog.findChild<QListWidget*>(QStringLiteral("listWdgWindow"));
}

QAbstractButton* button(DlgLockWindow& dialog, const char* name)
{
    return dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

QString page(DlgLockWindow& dialog)
{
    // Gives the object name of the visible page: "pageView" holds the picture, "pageTip" the hint.
    return dialog.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget()->objectName();
}

QCheckBox* rowBox(DlgLockWindow& dialog, int row)
{
    QListWidget* rows = list(dialog);
    // Null when the row has no widget of its own, as in single mode. Callers use that to tell
    // plain rows from rows with a check box.
    return qobject_cast<QCheckBox*>(rows->itemWidget(rows->item(row)));
}

QStringList checkedModeButtons(DlgLockWindow& dialog)
{
    QStringList names;
    // The names come back in this fixed order. Comparing the whole list, not one button, also
    // proves that the other modes are unchecked.
    for (const char* name : { "btnSingle", "btnInclude", "btnExclude" }) {
        if (button(dialog, name)->isChecked())
            names << QString::fromLatin1(name);
    }
    return names;
}

// The engine calls that put windows into the picture, in order, with their arguments.
QStringList pictureCalls()
{
    QStringList calls;
    for (const EngineCall& call : FakeEngine::instance().calls()) {
        // Other engine calls, such as finding windows or asking whether one is visible, are left
        // out, so they cannot disturb a comparison of the sequence.
        if (call.name.startsWith(QLatin1String("IncludeWindow")) || call.name.startsWith(QLatin1String("ExcludeWindow"))
            || call.name == QLatin1String(kRedraw)) {
            QStringList args;
            for (const QVariant& arg : call.args)
                args << arg.toString();
            // "CWindowCompositedImageObject::redraw" with argument 1 becomes "redraw(1)". A name
            // without "::" stays whole.
            calls << call.name.section(QStringLiteral("::"), -1) + QLatin1Char('(') + args.join(QLatin1Char(','))
                    + QLatin1Char(')');
        }
    }
    return calls;
}

} // namespace

class TstDlgLockWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rowsNameTheWindows_data();
    void rowsNameTheWindows();
    void modeSwitches();
    void choicesReachThePicture_data();
    void choicesReachThePicture();
    void tickRedrawsOrRebuilds_data();
    void tickRedrawsOrRebuilds();
    void rebuildKeepsTheUsersPlace();
    void okStoresTheChoice_data();
    void okStoresTheChoice();
    void closingIsCancel();
    void worksWithoutComposite();
    void modesNeedAnX11Session_data();
    void modesNeedAnX11Session();

private:
    QTemporaryDir m_work;
};

void TstDlgLockWindow::init()
{
    resetRecorderWorld(m_work);
}

void TstDlgLockWindow::cleanup()
{
    resetRecorderWorld(m_work);
}

// Single mode asks the engine for a different kind of window list than exclude and multiple, which
// share one.
void TstDlgLockWindow::rowsNameTheWindows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kind");
    QTest::newRow("single") << int(WindowModle_Single) << int(WindowFind_SingleWindow);
    QTest::newRow("exclude") << int(WindowModle_Exclude) << int(WindowFind_Recordable);
    QTest::newRow("multiple") << int(WindowModle_Multiple) << int(WindowFind_Recordable);
}

void TstDlgLockWindow::rowsNameTheWindows()
{
    QFETCH(int, mode);
    QFETCH(int, kind);
    RecordParameter::instance()->setWindowModle(mode);
    QString longName;
    // Measured and not counted in letters, so that the title is too wide for the row in whatever
    // font the test runs with: at least 400 pixels against the 260 allowed below.
    while (QFontMetrics(QApplication::font()).horizontalAdvance(longName) < 400)
        longName += QStringLiteral("Long window title ");
    // Only the list of the mode's kind is shown.
    FakeEngine::instance().setWindows(kind,
        { window(5, QString(), QStringLiteral("Calculator")), window(6, longName),
            window(7, QStringLiteral("Notes")) });

    DlgLockWindow dialog(nullptr);
    QListWidget* rows = list(dialog);
    QCOMPARE(rows->count(), 3);
    const QStringList expectedTips { QStringLiteral("Calculator"), longName, QStringLiteral("Notes") };
    for (int row = 0; row < rows->count(); ++row) {
        // The id travels in the item's user data. The windows have ids 5, 6 and 7, so row 1 must
        // carry 6.
        QCOMPARE(rows->item(row)->data(Qt::UserRole).toInt(), 5 + row);
        QCOMPARE(rows->item(row)->toolTip(), expectedTips.at(row));
        QCheckBox* box = rowBox(dialog, row);
        QCOMPARE(box == nullptr, mode == WindowModle_Single);
        // With a check box the title is the box's text; in single mode it is the text of the item
        // itself.
        const QString shown = box ? box->text() : rows->item(row)->text();
        // The long title is cut: it contains an ellipsis character, fits 260 pixels and still
        // begins with its own first word, so the cut is not at the front. The tooltip checked
        // above keeps the full title.
        if (row == 1) {
            QVERIFY(shown != longName);
            QVERIFY(shown.contains(QChar(0x2026)));
            QVERIFY(dialog.fontMetrics().horizontalAdvance(shown) <= 260);
            QVERIFY(shown.startsWith(QStringLiteral("Long")));
        } else {
            QCOMPARE(shown, expectedTips.at(row));
        }
        if (box)
            QCOMPARE(box->toolTip(), expectedTips.at(row));
    }
    // With nothing chosen yet, exclude mode already has a picture, since it shows everything that
    // is not excluded. Single and multiple have nothing to show and stay on the hint.
    QCOMPARE(page(dialog), QString::fromLatin1(mode == WindowModle_Exclude ? "pageView" : "pageTip"));
}

void TstDlgLockWindow::modeSwitches()
{
    RecordParameter::instance()->setWindowModle(WindowModle_Exclude);
    setThreeWindows();
    DlgLockWindow dialog(nullptr);
    QSignalSpy regionBox(&dialog, &DlgLockWindow::showRegionBox);
    dialog.initModeSelected();
    QCOMPARE(checkedModeButtons(dialog), QStringList { QStringLiteral("btnExclude") });
    // takeFirst also empties the spy, so each later check sees only the signal of its own step.
    QCOMPARE(regionBox.takeFirst(), QVariantList { true });

    rowBox(dialog, 1)->setChecked(true);
    // A ticked window in exclude mode is taken out of the picture, and the picture page stays in
    // front.
    QCOMPARE(page(dialog), QStringLiteral("pageView"));

    // 2 -> 3: the choice is cleared, and with nothing checked there is nothing to show.
    button(dialog, "btnInclude")->click();
    QCOMPARE(checkedModeButtons(dialog), QStringList { QStringLiteral("btnInclude") });
    QCOMPARE(regionBox.takeFirst(), QVariantList { true });
    for (int row = 0; row < 3; ++row)
        QVERIFY(!rowBox(dialog, row)->isChecked());
    QCOMPARE(page(dialog), QStringLiteral("pageTip"));
    rowBox(dialog, 0)->setChecked(true);
    QCOMPARE(page(dialog), QStringLiteral("pageView"));

    // The active mode's button changes nothing.
    FakeEngine::instance().clearCalls();
    button(dialog, "btnInclude")->click();
    QCOMPARE(checkedModeButtons(dialog), QStringList { QStringLiteral("btnInclude") });
    QVERIFY(regionBox.isEmpty());
    QVERIFY(rowBox(dialog, 0)->isChecked());
    // No search means the list was not rebuilt, which is also why the tick in row 0 survives.
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("scFindWindow")), 0);

    // Single mode: rows without boxes, one can be selected, and the region box goes.
    button(dialog, "btnSingle")->click();
    QCOMPARE(checkedModeButtons(dialog), QStringList { QStringLiteral("btnSingle") });
    QCOMPARE(regionBox.takeFirst(), QVariantList { false });
    QCOMPARE(list(dialog)->selectionMode(), QAbstractItemView::SingleSelection);
    // The missing box shows that the rows were built anew for single mode, not just given another
    // selection mode.
    QVERIFY(!rowBox(dialog, 0));
    QCOMPARE(FakeEngine::instance().calls(QStringLiteral("scFindWindow")).last().args,
        QVariantList { int(WindowFind_SingleWindow) });
}

// Each choice clears both the include and the exclude list, adds the whole current choice again
// and then redraws, passing 1, 2 or 3 according to the mode. In single mode the second choice
// replaces the first, so 33 gives way to 11.
void TstDlgLockWindow::choicesReachThePicture_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("calls");
    // Rows 2 and 0 are chosen, in that order.
    QTest::newRow("single") << int(WindowModle_Single)
                            << QStringList { "IncludeWindowClear()", "ExcludeWindowClear()", "IncludeWindowAdd(33)",
                                   "redraw(1)", "IncludeWindowClear()", "ExcludeWindowClear()", "IncludeWindowAdd(11)",
                                   "redraw(1)" };
    // Ids are added in row order, not in the order of ticking: after rows 2 and 0 the calls add 11
    // before 33.
    QTest::newRow("exclude") << int(WindowModle_Exclude)
                             << QStringList { "IncludeWindowClear()", "ExcludeWindowClear()", "ExcludeWindowAdd(33)",
                                    "redraw(2)", "IncludeWindowClear()", "ExcludeWindowClear()", "ExcludeWindowAdd(11)",
                                    "ExcludeWindowAdd(33)", "redraw(2)" };
    QTest::newRow("multiple") << int(WindowModle_Multiple)
                              << QStringList { "IncludeWindowClear()", "ExcludeWindowClear()", "IncludeWindowAdd(33)",
                                     "redraw(3)", "IncludeWindowClear()", "ExcludeWindowClear()",
                                     "IncludeWindowAdd(11)", "IncludeWindowAdd(33)", "redraw(3)" };
}

void TstDlgLockWindow::choicesReachThePicture()
{
    QFETCH(int, mode);
    QFETCH(QStringList, calls);
    RecordParameter::instance()->setWindowModle(mode);
    setThreeWindows();
    DlgLockWindow dialog(nullptr);
    dialog.initModeSelected();
    // Construction and mode setup may touch the picture as well; from here on only the two choices
    // are recorded.
    FakeEngine::instance().clearCalls();

    // Single mode chooses by the current row, the other modes by ticking the row's box.
    for (int row : { 2, 0 }) {
        if (mode == WindowModle_Single)
            list(dialog)->setCurrentRow(row);
        else
            rowBox(dialog, row)->setChecked(true);
    }
    QCOMPARE(pictureCalls(), calls);
    QCOMPARE(page(dialog), QStringLiteral("pageView"));
    // The name follows the latest choice, row 0, and not the first one, row 2.
    if (mode == WindowModle_Single)
        QCOMPARE(dialog.getWindowName(), QStringLiteral("Editor"));
}

void TstDlgLockWindow::tickRedrawsOrRebuilds_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("visible");
    QTest::newRow("single, visible") << int(WindowModle_Single) << true;
    QTest::newRow("single, gone") << int(WindowModle_Single) << false;
    QTest::newRow("exclude, visible") << int(WindowModle_Exclude) << true;
    QTest::newRow("exclude, gone") << int(WindowModle_Exclude) << false;
    QTest::newRow("multiple, visible") << int(WindowModle_Multiple) << true;
    QTest::newRow("multiple, gone") << int(WindowModle_Multiple) << false;
}

// Chooses window 22, lets it stay or vanish, and runs the timer handler once by hand. A visible
// window costs one redraw and no search. A vanished one costs one search, which shortens the list
// from three rows to two and drops the tick in exclude and multiple mode.
void TstDlgLockWindow::tickRedrawsOrRebuilds()
{
    QFETCH(int, mode);
    QFETCH(bool, visible);
    RecordParameter::instance()->setWindowModle(mode);
    setThreeWindows();
    DlgLockWindow dialog(nullptr);
    dialog.initModeSelected();
    if (mode == WindowModle_Single)
        list(dialog)->setCurrentRow(1);
    else
        rowBox(dialog, 1)->setChecked(true);
    FakeEngine& engine = FakeEngine::instance();
    // The answer is tied to window 22, the one that row 1 stands for.
    engine.setResultFor(QStringLiteral("IsWindowVisible"), 22u, visible);
    if (!visible) {
        // The engine's list has to lose the window as well, or the rebuilt list would still show
        // three rows.
        engine.setWindows({ window(11, QStringLiteral("Editor")), window(33, QStringLiteral("Mail")) });
    }
    engine.clearCalls();

    dialog.onTimerOut();
    // The tick asks about the chosen window before anything else is decided.
    QCOMPARE(engine.calls(QStringLiteral("IsWindowVisible")).first().args, QVariantList { 22u });
    QCOMPARE(engine.callCount(QStringLiteral("scFindWindow")), visible ? 0 : 1);
    QCOMPARE(list(dialog)->count(), visible ? 3 : 2);
    // A single window that is gone leaves nothing to draw.
    QCOMPARE(engine.callCount(QLatin1String(kRedraw)), visible || mode != WindowModle_Single ? 1 : 0);
    if (visible) {
        QCOMPARE(page(dialog), QStringLiteral("pageView"));
    } else {
        // Single and multiple have nothing left to show; exclude shows everything.
        QCOMPARE(page(dialog), QString::fromLatin1(mode == WindowModle_Exclude ? "pageView" : "pageTip"));
    }

    // Single mode keeps the chosen id until another row is chosen.
    dialog.onAccept();
    // In exclude and multiple mode the stored ids come from the ticks, and the ticked row went
    // with the rebuild, so the list is empty. Single mode still stores 22.
    const QList<int> expected = visible || mode == WindowModle_Single ? QList<int> { 22 } : QList<int> {};
    QCOMPARE(RecordParameter::instance()->getWindowList(), expected);
}

void TstDlgLockWindow::rebuildKeepsTheUsersPlace()
{
    RecordParameter::instance()->setWindowModle(WindowModle_Multiple);
    QList<WindowItem> many;
    // Enough rows to overflow the list, so that there is a scroll position that could be lost.
    for (quint32 id = 1; id <= 80; ++id)
        many << window(id, QStringLiteral("Window %1").arg(id));
    FakeEngine::instance().setWindows(many);
    DlgLockWindow dialog(nullptr);
    dialog.resize(1232, 822);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QScrollBar* scroll = list(dialog)->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    // The middle is used because a rebuild that jumped to either end would then be noticed.
    scroll->setValue(scroll->maximum() / 2);
    const int position = scroll->value();
    // Row 40 of 80 lies near the middle, so making it current should not need to scroll the list
    // away from the noted position.
    list(dialog)->setCurrentRow(40);

    // Nothing is checked: every tick rebuilds the list.
    dialog.onTimerOut();
    // One search was made when the dialog was built and one by the tick, which proves that the
    // list really was rebuilt before its place is compared.
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("scFindWindow")), 2);
    QCOMPARE(scroll->value(), position);
    QCOMPARE(list(dialog)->currentRow(), 40);
}

// Single mode with no choice stores one id of 0, while multiple mode with no choice stores an
// empty list. For exclude, rows 2 and 0 end up as 11 and 33, in row order.
void TstDlgLockWindow::okStoresTheChoice_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("chosenRows");
    QTest::addColumn<QList<int>>("stored");
    QTest::newRow("single") << int(WindowModle_Single) << QList<int> { 2 } << QList<int> { 33 };
    QTest::newRow("single, nothing chosen") << int(WindowModle_Single) << QList<int> {} << QList<int> { 0 };
    QTest::newRow("exclude, in row order") << int(WindowModle_Exclude) << QList<int> { 2, 0 } << QList<int> { 11, 33 };
    QTest::newRow("multiple") << int(WindowModle_Multiple) << QList<int> { 1 } << QList<int> { 22 };
    QTest::newRow("multiple, nothing") << int(WindowModle_Multiple) << QList<int> {} << QList<int> {};
}

void TstDlgLockWindow::okStoresTheChoice()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, chosenRows);
    QFETCH(QList<int>, stored);
    // The dialog opens in another mode; the user switches.
    RecordParameter::instance()->setWindowModle(mode == WindowModle_Single ? WindowModle_Multiple : WindowModle_Single);
    setThreeWindows();
    DlgLockWindow dialog(nullptr);
    dialog.initModeSelected();
    // The stored mode differs from the wanted one, so a correct result at the end can only come
    // from this click.
    button(dialog,
        mode == WindowModle_Single        ? "btnSingle"
            : mode == WindowModle_Exclude ? "btnExclude"
                                          : "btnInclude")
        ->click();
    for (int row : chosenRows) {
        if (mode == WindowModle_Single)
            list(dialog)->setCurrentRow(row);
        else
            rowBox(dialog, row)->setChecked(true);
    }
    QSignalSpy finished(&dialog, &QDialog::finished);
    button(dialog, "btnRecord")->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    RecordParameter* parameters = RecordParameter::instance();
    QVERIFY(parameters->isWindowRecord());
    QCOMPARE(parameters->getWindowList(), stored);
    // Dropping the instance makes the next one start afresh, so the mode read from it must have
    // been saved and not merely remembered.
    RecordParameter::release();
    QCOMPARE(RecordParameter::instance()->getWindowModle(), mode);
}

// Closing the window counts as a rejection even after the user has switched mode and ticked a row.
// No window recording is set, no ids are stored, and the saved mode is still exclude, not the
// multiple mode clicked in between.
void TstDlgLockWindow::closingIsCancel()
{
    RecordParameter::instance()->setWindowModle(WindowModle_Exclude);
    setThreeWindows();
    DlgLockWindow dialog(nullptr);
    dialog.show();
    button(dialog, "btnInclude")->click();
    rowBox(dialog, 0)->setChecked(true);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.close();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    RecordParameter* parameters = RecordParameter::instance();
    QVERIFY(!parameters->isWindowRecord());
    QVERIFY(parameters->getWindowList().isEmpty());
    RecordParameter::release();
    QCOMPARE(RecordParameter::instance()->getWindowModle(), int(WindowModle_Exclude));
}

void TstDlgLockWindow::worksWithoutComposite()
{
    FakeEngine& engine = FakeEngine::instance();
    // The engine now fails to create the composited picture. The dialog must be built, take a
    // choice, survive a tick and accept without it; only the redraws are missing.
    engine.setFactoryFails(QStringLiteral("scCreateWindowCompositedImage"));
    RecordParameter::instance()->setWindowModle(WindowModle_Single);
    setThreeWindows();
    DlgLockWindow dialog(nullptr);
    dialog.initModeSelected();
    list(dialog)->setCurrentRow(0);
    engine.setResultFor(QStringLiteral("IsWindowVisible"), 11u, true);
    dialog.onTimerOut();
    QCOMPARE(engine.callCount(QLatin1String(kRedraw)), 0);
    // The page follows the choice, not whether a picture could be made.
    QCOMPARE(page(dialog), QStringLiteral("pageView"));
    button(dialog, "btnRecord")->click();
    QCOMPARE(RecordParameter::instance()->getWindowList(), QList<int> { 11 });
}

// A Wayland session is no obstacle by itself: what counts is whether the screen is captured
// through X11, as the last row shows.
void TstDlgLockWindow::modesNeedAnX11Session_data()
{
    QTest::addColumn<int>("session");
    QTest::addColumn<bool>("available");
    QTest::newRow("X11") << int(SessionEnvironment::X11) << true;
    QTest::newRow("Wayland display") << int(SessionEnvironment::WaylandDisplay) << false;
    QTest::newRow("Wayland session type") << int(SessionEnvironment::WaylandSessionType) << false;
    QTest::newRow("Wayland, screen from XWayland") << int(SessionEnvironment::WaylandCapturingX11) << true;
}

// Where the screen comes through the portal the picker says why it offers no choice, and offers none.
void TstDlgLockWindow::modesNeedAnX11Session()
{
    QFETCH(int, session);
    QFETCH(bool, available);
    // Set up before the dialog is built and alive until the test ends, so construction, mode setup
    // and the language change all see the same session.
    const SessionEnvironment environment { SessionEnvironment::Kind(session) };
    RecordParameter::instance()->setWindowModle(WindowModle_Exclude);
    setThreeWindows();
    DlgLockWindow dialog(nullptr);
    QSignalSpy regionBox(&dialog, &DlgLockWindow::showRegionBox);
    dialog.initModeSelected();

    QCOMPARE(regionBox.takeFirst(), QVariantList { available });
    // Exclude mode is stored, yet no button may be checked when the modes are unavailable.
    QCOMPARE(checkedModeButtons(dialog).size(), available ? 1 : 0);
    for (const char* name : { "btnSingle", "btnInclude", "btnExclude", "btnFrash" })
        QCOMPARE(button(dialog, name)->isEnabled(), available);
    QCOMPARE(list(dialog)->isEnabled(), available);
    // The engine has three windows on offer in each case, so an empty list is the dialog's own
    // decision.
    QCOMPARE(list(dialog)->count(), available ? 3 : 0);
    QCOMPARE(page(dialog), QString::fromLatin1(available ? "pageView" : "pageTip"));
    QLabel* tip = dialog.findChild<QLabel*>(QStringLiteral("lblTip"));
    // A language change makes a dialog set its texts again, which could put the ordinary hint
    // back. The explanation has to survive that, and the ordinary hint must not turn into it on
    // X11.
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&dialog, &languageChange);
    QCOMPARE(tip->text() == DlgLockWindow::windowModesNeedX11(), !available);
    QCOMPARE(tip->text().contains(QLatin1String("\"Xorg\" session")), !available);
}

QTEST_MAIN(TstDlgLockWindow)
#include "tst_dlglockwindow.moc"
