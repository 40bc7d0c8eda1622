// The main window's tool strip and its record-length panel, in a real main window over the fake
// engine and a fake task daemon, with modal boxes answered by the test.
#include "FakeEngine.h"
#include "FakeTaskClient.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "app/AppStartup.h"
#include "app/MainWindow.h"
#include "app/MainWindowBase.h"
#include "foundation/OSServiceUtils.h"
#include "library/FfTimeSetting.h"
#include "library/RecordHistoryDlg.h"
#include "library/RecordHistoryTool.h"
#include "recorder/RecordParameter.h"
#include "watermark/DlgWatermarkManage.h"
#include "watermark/WMCustomListWidget.h"
#include "watermark/WaterMarkDataManage.h"
#include "watermark/WhaterMarkMenuDlg.h"
#include "watermark/WhaterMarkMenuListItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// Handed straight to the strip's click handler in longWatermarkNamesAreElided(), so no entry of
// the watermark library bears this name. It has to stay wider than the button, or nothing would be
// elided there.
const QString kLongName = QStringLiteral("A watermark whose name is far too long for the strip");

// Takes the place of a loaded translation file. A lookup is keyed by "context/source", so " (ON)"
// asked for by RecordHistoryTool gives " (AN)". A text without an entry gives a null QString,
// which Qt treats as untranslated and answers with the source text.
class GermanTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const QHash<QString, QString> texts = {
            { "FfTimeSetting/Do nothing", "Nichts tun" },
            { "FfTimeSetting/Exit program", "Programm beenden" },
            { "RecordHistoryTool/ (ON)", " (AN)" },
            { "RecordHistoryTool/Record Watermark (OFF)", "Wasserzeichen (AUS)" },
            { "RecordHistoryTool/Recording history", "Aufnahmeverlauf" },
        };
        return texts.value(QString("%1/%2").arg(context, source));
    }
    // A QTranslator without loaded data reports itself empty, and Qt then installs it without
    // sending LanguageChange. Returning false is what makes the widgets retranslate.
    bool isEmpty() const override { return false; }
};

// The name doubles as the watermark's text, so a record is recognisable by either field; picture
// only sets the kind flag.
WaterMarkData record(const QString& name, bool picture)
{
    WaterMarkData data;
    data.m_bPic = picture;
    data.m_strWaterMarkName = name;
    data.m_strWatermarkText = name;
    return data;
}

// Clicks the inner frame of the row whose custom data equals data, not the row at that position.
// With the library from init(), 2 picks "Mine" wherever the list shows it. Without a match nothing
// is clicked.
void chooseRow(const WMCustomListWidget* list, int data)
{
    for (int i = 0; i < list->count(); ++i) {
        auto* row = qobject_cast<WhaterMarkMenuListItem*>(list->itemWidget(list->item(i)));
        if (row && row->cusData().toInt() == data)
            QTest::mouseClick(row->findChild<QFrame*>(QStringLiteral("frmBtn")), Qt::LeftButton);
    }
}

// Reduces a spy on sigShowChildeDlg to the flags it carried, in the order of emission. An empty
// list means the signal did not fire, so one QCOMPARE checks count, values and order together.
QList<bool> shownChildDialogs(const QSignalSpy& spy)
{
    QList<bool> shown;
    for (const QList<QVariant>& call : spy)
        shown << call.at(0).toBool();
    return shown;
}
} // namespace

// init() gives each test its own settings file, a new fake daemon and a known watermark library,
// but no window. The window comes from build(), so that a test can first store settings or fill
// the daemon for the strip to start from. Modal boxes go through m_answer, which tests replace at
// will, and are logged in m_asked.
class TstRecordHistoryTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelFirstOpening();
    void panelTickingKeepsTheValues();
    void panelLengthHasAMinimum();
    void everyCloseStoresThenTells_data();
    void everyCloseStoresThenTells();
    void panelAfterALanguageChange();
    void unknownStoredActionShowsDoNothing();

    void historyLabelOpensTheRecordings_data();
    void historyLabelOpensTheRecordings();
    void taskPrompt_data();
    void taskPrompt();
    void watermarkChoice_data();
    void watermarkChoice();
    void longWatermarkNamesAreElided();
    void onlyTheDropDownsChoiceRenders();
    void manageResults_data();
    void manageResults();
    void manageWhileOpenDoesNothing();
    void stripAfterALanguageChange();
    void stripLookStaysOnTheStrip();

private:
    void build();
    // Finds the strip by type below the main window, so build() must have run: m_frame is null
    // before that.
    RecordHistoryTool* strip() const { return m_frame->findChild<RecordHistoryTool*>(); }
    // Looks a widget up by object name and type; the default covers the strip's push buttons. A
    // wrong name or type gives null rather than a failure, so a typing error shows up at the first
    // use of the result.
    template <class T = QPushButton> T* part(const char* name) const
    {
        return strip()->findChild<T*>(QLatin1String(name));
    }
    // Opens the length menu with the visible button of its pair, runs whileOpen on the panel
    // and closes the menu with Escape unless whileOpen closed it.
    void withLengthMenu(const std::function<void(FfTimeSetting*, QMenu*)>& whileOpen);
    // The record-length panel: its menu action owns it, so it is no child of the strip until shown.
    static FfTimeSetting* panel();
    // The visible button of a pair, by the name of its (ON) button.
    QPushButton* shownOfPair(const char* onName) const;
    // Returned as a QVariant so that the caller picks the type. taskPrompt() compares it
    // unconverted, which lets it tell a key that was left unset from one holding false.
    QVariant stored(const char* key) const { return RySettings::applicationParam(QLatin1String(key)); }

    // Declared first and therefore destroyed last, after the window and the daemon state. It holds
    // one settings file per test row.
    QTemporaryDir m_work;
    // Handed to the client that the factory in init() makes. A test sets reachable and tasks here
    // before build() connects.
    FakeDaemon m_daemon;
    std::unique_ptr<MainWindowBase> m_frame;
    // Requests in the order they came up, including those passed on to the real box.
    QList<RyModalRequest> m_asked;
    // Answers a request; nullopt lets the real box run.
    std::function<std::optional<RyModalAnswer>(const RyModalRequest&)> m_answer;
};

void TstRecordHistoryTool::initTestCase()
{
    // Qt needs this explicit call when a resource collection is linked in from a static library.
    // It comes before the skin, so that resource paths resolve by then.
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
    // The task window installs the daemon when it opens without one: with a shell that does nothing.
    OSServiceUtils::setScriptShell(QStringLiteral("/bin/true"));
}

void TstRecordHistoryTool::init()
{
    // The file is named after the function and the data row, for example "taskPrompt broken,
    // now.ini". A test without rows gets an empty second part. This keeps settings stored by one
    // row out of the next.
    RySettings::setStorePath(m_work.filePath(
        QStringLiteral("%1 %2.ini")
            .arg(QTest::currentTestFunction(), QTest::currentDataTag() ? QTest::currentDataTag() : "")));
    QFile::remove(RySettings::storePath());
    // The strip reads the recording settings before the main window loads them again.
    RecordParameter::release();
    // manageResults() and onlyTheDropDownsChoiceRenders() decide by these files' existence whether
    // something was written, so a leftover from an earlier test would give a false result.
    QFile::remove(WaterMarkDataManage::getWaterMarkDataSavePath(false));
    QFile::remove(WaterMarkDataManage::cachePicturePath());
    FakeEngine& engine = FakeEngine::instance();
    // The reset has to come before the permissions and the display are set, since they are the
    // state the window is to meet.
    engine.reset();
    // Permissions read as granted from the start, because some tests count the modal requests
    // exactly and a start-up box would spoil that count.
    for (const char* permission : { "RequestPermissionCamera", "RequestPermissionMicrophone",
             "RequestPermissionMouseEvent", "RequestPermissionScreenCapture" })
        engine.setResult(QLatin1String(permission), int(Permission_Authorized));
    DisplayInfo display;
    display.name = QStringLiteral("Main");
    display.bounds = CRect { 0, 0, 1920, 1080 };
    display.scaleFactor = 1.0;
    engine.setDisplays({ display });

    m_daemon = FakeDaemon();
    // The old TaskManage goes before the factory is set, so that the next instance() starts anew
    // with a client built on this test's m_daemon.
    TaskManage::release();
    TaskManage::setClientFactory([this] { return std::make_unique<FakeTaskClient>(m_daemon); });
    WaterMarkDataManage* manager = WaterMarkDataManage::instance();
    // Tests address these records by position: 0 is the picture, 1 is "Text Watermark", 2 is
    // "Mine". The third is the chosen one, which is why a newly built strip reads "Mine (ON)".
    manager->m_lstWaterMarkData
        = { record("Picture Watermark", true), record("Text Watermark", false), record("Mine", false) };
    manager->m_nCurIndex = 2;

    m_asked.clear();
    // Unless a test says otherwise, a message box is answered with Ok and any other dialog with 0,
    // the value of a rejected QDialog, so nothing waits for a user.
    m_answer = [](const RyModalRequest& request) {
        const int result = request.kind == RyModalRequest::MessageBox ? int(QDialogButtonBox::Ok) : 0;
        return std::optional<RyModalAnswer>(RyModalAnswer { result, {}, {} });
    };
    // The request is logged before it is answered, so a box opened from within an answer is logged
    // after its opener. m_answer is looked up at each request, so replacing it after build() takes
    // effect at once.
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) {
        m_asked << request;
        return m_answer(request);
    });
}

void TstRecordHistoryTool::cleanup()
{
    // The window goes while the answerer is still in place; a box raised during its destruction
    // would otherwise wait for a user. TaskManage follows before its factory is cleared, because
    // the factory captures this object.
    m_frame.reset();
    RyModalAnswerer::clearAnswerer();
    TaskManage::release();
    TaskManage::setClientFactory(nullptr);
}

// Connects the task client first, so that the strip finds the daemon's state when it is created;
// taskPrompt() checks the task pair right after this call. Running the event queue once delivers
// the show and layout events on which visibility and geometry checks depend.
void TstRecordHistoryTool::build()
{
    TaskManage::instance()->connectXPCServer();
    m_frame = std::make_unique<MainWindowBase>();
    m_frame->show();
    QCoreApplication::processEvents();
}

FfTimeSetting* TstRecordHistoryTool::panel()
{
    // allWidgets() lists widgets whatever their parent, so the panel turns up even before its
    // first opening. The first match is taken, which relies on one main window being alive at a
    // time.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* found = qobject_cast<FfTimeSetting*>(widget))
            return found;
    }
    return nullptr;
}

// The partner's name is the given one plus "Off": "btnTask" pairs with "btnTaskOff". If both or
// neither are visible the result is null, so a comparison with the expected button fails.
// Visibility counts the ancestors too, so the window has to be shown.
QPushButton* TstRecordHistoryTool::shownOfPair(const char* onName) const
{
    QPushButton* on = part(onName);
    QPushButton* off = strip()->findChild<QPushButton*>(QLatin1String(onName) + QLatin1String("Off"));
    if (on->isVisible() == off->isVisible())
        return nullptr; // a pair shows exactly one
    return on->isVisible() ? on : off;
}

void TstRecordHistoryTool::withLengthMenu(const std::function<void(FfTimeSetting*, QMenu*)>& whileOpen)
{
    bool ran = false;
    // Queued before the click because the click is expected to block in the menu's own event loop;
    // the timer then fires in there, with the menu as active popup. Capturing locals by reference
    // works since the call does not return before that loop ends.
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        auto* panel = menu->findChild<FfTimeSetting*>();
        QVERIFY(panel && panel->isVisible());
        whileOpen(panel, menu);
        // Reached only when the checks above passed. A failing QVERIFY leaves just this lambda, so
        // the flag carries the failure to the outer function. A failure inside whileOpen leaves
        // whileOpen alone, and the menu still gets closed below.
        ran = true;
        if (menu->isVisible())
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    // Either button of the pair may be the visible one, depending on the stored TimerEnable, so
    // the helper serves both states.
    QPushButton* button = shownOfPair("btnTimeDuration");
    QVERIFY(button);
    button->click();
    QVERIFY(ran);
    QVERIFY(!QApplication::activePopupWidget());
}

// With an empty settings file the panel shows its defaults: unticked, three minutes, "Do nothing",
// once. Closing it untouched writes those defaults out, which the checks after the menu confirm.
void TstRecordHistoryTool::panelFirstOpening()
{
    build();
    withLengthMenu([](FfTimeSetting* panel, QMenu*) {
        QVERIFY(!panel->findChild<QCheckBox*>("cbRecordLenth")->isChecked());
        // The stop action is tested through its frame, whose disabled state passes down to the
        // combo box inside it.
        for (const char* name : { "timeEdit", "frmStopEvent", "rbtOnce", "rbtAlways" })
            QVERIFY2(!panel->findChild<QWidget*>(name)->isEnabled(), name);
        QCOMPARE(panel->findChild<QTimeEdit*>("timeEdit")->time(), QTime(0, 3, 0));
        QCOMPARE(panel->findChild<QComboBox*>("cbStopEvent")->currentText(), QStringLiteral("Do nothing"));
        QVERIFY(panel->findChild<QRadioButton*>("rbtOnce")->isChecked());
    });
    QCOMPARE(stored("TimerEnable").toBool(), false);
    QCOMPARE(stored("TimerDuration").toTime(), QTime(0, 3, 0));
    QCOMPARE(stored("TimerStopEvent").toInt(), 0);
    QCOMPARE(stored("TimerRepeat").toBool(), false);
    QCOMPARE(shownOfPair("btnTimeDuration"), part("btnTimeDurationOff"));
}

// The checkbox decides whether the other controls can be used, not what they hold. The test ticks
// it, edits the values, unticks it, and expects the edits to survive both in the settings and at
// the next opening.
void TstRecordHistoryTool::panelTickingKeepsTheValues()
{
    build();
    withLengthMenu([](FfTimeSetting* panel, QMenu*) {
        auto* box = panel->findChild<QCheckBox*>("cbRecordLenth");
        // Clicks near the left edge at mid-height, because a checkbox reacts only on its indicator
        // and label. The centre of a wide one, the default position, could miss both.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        for (const char* name : { "timeEdit", "frmStopEvent", "rbtOnce", "rbtAlways" })
            QVERIFY2(panel->findChild<QWidget*>(name)->isEnabled(), name);
        panel->findChild<QTimeEdit*>("timeEdit")->setTime(QTime(1, 2, 3));
        panel->findChild<QComboBox*>("cbStopEvent")->setCurrentIndex(3);
        panel->findChild<QRadioButton*>("rbtAlways")->click();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        for (const char* name : { "timeEdit", "frmStopEvent", "rbtOnce", "rbtAlways" })
            QVERIFY2(!panel->findChild<QWidget*>(name)->isEnabled(), name);
    });
    // Unticked, with the values kept and stored.
    QCOMPARE(stored("TimerEnable").toBool(), false);
    QCOMPARE(stored("TimerDuration").toTime(), QTime(1, 2, 3));
    QCOMPARE(stored("TimerStopEvent").toInt(), 3);
    QCOMPARE(stored("TimerRepeat").toBool(), true);

    // The second opening shows the values kept from the first although the timer was off. Ticking
    // the box this time leaves the timer on, and the pair has to switch to its (ON) button.
    withLengthMenu([](FfTimeSetting* panel, QMenu*) {
        QCOMPARE(panel->findChild<QTimeEdit*>("timeEdit")->time(), QTime(1, 2, 3));
        QCOMPARE(panel->findChild<QComboBox*>("cbStopEvent")->currentIndex(), 3);
        QVERIFY(panel->findChild<QRadioButton*>("rbtAlways")->isChecked());
        panel->findChild<QCheckBox*>("cbRecordLenth")->click();
    });
    QCOMPARE(stored("TimerEnable").toBool(), true);
    QCOMPARE(shownOfPair("btnTimeDuration"), part("btnTimeDuration"));
}

void TstRecordHistoryTool::panelLengthHasAMinimum()
{
    build();
    withLengthMenu([](FfTimeSetting* panel, QMenu*) {
        panel->findChild<QCheckBox*>("cbRecordLenth")->click();
        auto* edit = panel->findChild<QTimeEdit*>("timeEdit");
        // One second is below the minimum and is raised to three seconds instead of being refused.
        edit->setTime(QTime(0, 0, 1));
        QCOMPARE(edit->time(), QTime(0, 0, 3));
        edit->setTime(QTime(0, 0, 4));
        // stepDown() works on the current section, so the seconds have to be selected first. From
        // 4 the first step gives 3 and the second has to stay there.
        edit->setCurrentSection(QDateTimeEdit::SecondSection);
        edit->stepDown();
        edit->stepDown();
        QCOMPARE(edit->time(), QTime(0, 0, 3));
    });
    QCOMPARE(stored("TimerDuration").toTime(), QTime(0, 0, 3));
}

// The four rows cross the stored timer state, which decides the button that opens the menu, with
// the two ways to dismiss it.
void TstRecordHistoryTool::everyCloseStoresThenTells_data()
{
    QTest::addColumn<bool>("timerOn");
    QTest::addColumn<bool>("escape");
    QTest::newRow("under (OFF), Escape") << false << true;
    QTest::newRow("under (OFF), click outside") << false << false;
    QTest::newRow("under (ON), Escape") << true << true;
    QTest::newRow("under (ON), click outside") << true << false;
}

void TstRecordHistoryTool::everyCloseStoresThenTells()
{
    QFETCH(bool, timerOn);
    QFETCH(bool, escape);
    RySettings::setApplicationParam(QStringLiteral("TimerEnable"), timerOn);
    build();
    QPushButton* button = shownOfPair("btnTimeDuration");
    QCOMPARE(button, part(timerOn ? "btnTimeDuration" : "btnTimeDurationOff"));
    // The menu is expected at the button's lower left corner. The point is taken before the menu
    // opens, since closing it swaps the visible button.
    const QPoint under = button->mapToGlobal(QPoint(0, button->height()));

    // What the settings held when the panel said it had closed.
    QList<QVariantList> toldWith;
    // Limits the life of the connection. It is declared after toldWith and so destroyed before it,
    // which keeps a late signal from writing into a dead list.
    QObject receiver;
    // Reads the settings from inside the signal. Reading them after the menu closed would not show
    // whether the values were stored before the signal or after it.
    connect(panel(), &FfTimeSetting::statusChanged, &receiver, [&](bool b) {
        toldWith << QVariantList { b, stored("TimerEnable"), stored("TimerDuration"), stored("TimerStopEvent"),
            stored("TimerRepeat") };
    });
    withLengthMenu([&](FfTimeSetting* shown, QMenu* menu) {
        QCOMPARE(menu->pos(), under);
        // Toggles whatever was stored, so the expected state below is !timerOn in all four rows.
        shown->findChild<QCheckBox*>("cbRecordLenth")->click();
        shown->findChild<QTimeEdit*>("timeEdit")->setTime(QTime(0, 0, 5));
        shown->findChild<QComboBox*>("cbStopEvent")->setCurrentIndex(2);
        // The negative coordinates lie above and to the left of the menu. An open popup receives
        // clicks outside its own area and closes on them.
        if (escape)
            QTest::keyClick(menu, Qt::Key_Escape);
        else
            QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(!menu->isVisible());
    });
    QCOMPARE(toldWith.size(), 1);
    // The first value is the signal's own argument, false even when the timer has just been
    // switched on. Then come the stored values; for a timer that was on: disabled, five seconds,
    // action 2, not repeated.
    QCOMPARE(
        toldWith.first(), QVariantList({ false, !timerOn, QVariant(QTime(0, 0, 5)), QVariant(2), QVariant(false) }));
    QCOMPARE(shownOfPair("btnTimeDuration"), part(!timerOn ? "btnTimeDuration" : "btnTimeDurationOff"));
}

void TstRecordHistoryTool::panelAfterALanguageChange()
{
    RySettings::setApplicationParam(QStringLiteral("TimerStopEvent"), 3);
    build();
    GermanTranslator german;
    QCoreApplication::installTranslator(&german);
    // Qt posts LanguageChange to the top-level widgets, so the texts change only once the event
    // queue has run.
    QCoreApplication::processEvents();
    auto* actions = panel()->findChild<QComboBox*>("cbStopEvent");
    // Retranslating has to replace the four entries, not add to them. The translator knows the
    // first and the last; the two between keep their English text.
    QCOMPARE(actions->count(), 4);
    QCOMPARE(actions->itemText(0), QStringLiteral("Nichts tun"));
    withLengthMenu([](FfTimeSetting* panel, QMenu*) {
        QCOMPARE(panel->findChild<QComboBox*>("cbStopEvent")->currentText(), QStringLiteral("Programm beenden"));
    });
    QCoreApplication::removeTranslator(&german);
    // Refilling a combo box can drop its selection. Action 3 still being stored after the menu
    // closed shows that the choice outlived the new texts.
    QCOMPARE(stored("TimerStopEvent").toInt(), 3);
}

// Valid actions are 0 to 3, the indexes of the combo box. A stored 7 is shown as 0, and closing
// the panel writes that 0 back over the 7.
void TstRecordHistoryTool::unknownStoredActionShowsDoNothing()
{
    RySettings::setApplicationParam(QStringLiteral("TimerStopEvent"), 7);
    build();
    withLengthMenu(
        [](FfTimeSetting* panel, QMenu*) { QCOMPARE(panel->findChild<QComboBox*>("cbStopEvent")->currentIndex(), 0); });
    QCOMPARE(stored("TimerStopEvent").toInt(), 0);
}

// told lists the flags expected from sigShowChildeDlg: false then true for a screen recording, but
// a lone false when just the webcam is recorded.
void TstRecordHistoryTool::historyLabelOpensTheRecordings_data()
{
    QTest::addColumn<bool>("webcamOnly");
    QTest::addColumn<QList<bool>>("told");
    QTest::newRow("screen") << false << QList<bool> { false, true };
    QTest::newRow("webcam only") << true << QList<bool> { false };
}

void TstRecordHistoryTool::historyLabelOpensTheRecordings()
{
    QFETCH(bool, webcamOnly);
    QFETCH(QList<bool>, told);
    build();
    auto* label = part<QLabel>("label");
    QSignalSpy childDialogs(strip(), &RecordHistoryTool::sigShowChildeDlg);
    // These start out invalid, false and null, so a history dialog that is not requested makes the
    // comparisons below fail.
    QVariant selectedWhileShown;
    bool flaggedWhileShown = false;
    QPoint centreWhileShown;
    // Runs while the dialog counts as open, the one moment at which the label's mark, the strip's
    // flag and the dialog's position can be seen together.
    m_answer = [&](const RyModalRequest& request) {
        if (request.dialogClass == QLatin1String("RecordHistoryDlg")) {
            selectedWhileShown = label->property("selected");
            flaggedWhileShown = strip()->isShowHistory();
            centreWhileShown = request.dialog->geometry().center();
        }
        return std::optional<RyModalAnswer>(RyModalAnswer { 0, {}, {} });
    };

    // Press and release are sent apart: the press alone has to mark the label, while the dialog
    // comes with the release. The webcam mode is set just for the release and taken back right
    // after it.
    QTest::mousePress(label, Qt::LeftButton);
    QCOMPARE(label->property("selected"), QVariant(true));
    RecordParameter::instance()->setOnlyRecordCamera(webcamOnly);
    QTest::mouseRelease(label, Qt::LeftButton);
    RecordParameter::instance()->setOnlyRecordCamera(false);

    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(selectedWhileShown, QVariant(true));
    QVERIFY(flaggedWhileShown);
    // Halving odd sizes in whole pixels can move a centre by one pixel per axis, hence the
    // tolerance of two.
    QVERIFY((centreWhileShown - m_frame->geometry().center()).manhattanLength() <= 2);
    QCOMPARE(label->property("selected"), QVariant(false));
    QVERIFY(!strip()->isShowHistory());
    QCOMPARE(shownChildDialogs(childDialogs), told);
}

void TstRecordHistoryTool::taskPrompt_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QVariant>("firstTime"); // "ShowTaskDlg" as stored
    QTest::addColumn<QString>("reply"); // "later", "now", "Escape" or "close"
    QTest::addColumn<QStringList>("buttons"); // later, now; none when nothing is asked
    QTest::addColumn<bool>("windowOpens");

    // The first text belongs to the Ok button and means "later", the second to Cancel and means
    // "now". A key that is unset or true selects the install wording, a stored false the fix
    // wording.
    const QStringList install { "Install later", "Install now" };
    const QStringList fix { "Fix later", "Fix now" };
    QTest::newRow("first time, later") << false << QVariant() << "later" << install << false;
    QTest::newRow("first time, now") << false << QVariant(true) << "now" << install << true;
    QTest::newRow("first time, Escape") << false << QVariant() << "Escape" << install << false;
    QTest::newRow("first time, close") << false << QVariant() << "close" << install << false;
    QTest::newRow("broken, later") << false << QVariant(false) << "later" << fix << false;
    QTest::newRow("broken, now") << false << QVariant(false) << "now" << fix << true;
    QTest::newRow("broken, Escape") << false << QVariant(false) << "Escape" << fix << false;
    QTest::newRow("daemon reachable") << true << QVariant() << QString() << QStringList() << true;
}

void TstRecordHistoryTool::taskPrompt()
{
    QFETCH(bool, reachable);
    QFETCH(QVariant, firstTime);
    QFETCH(QString, reply);
    QFETCH(QStringList, buttons);
    QFETCH(bool, windowOpens);
    // An invalid variant stands for a key that was not written, the state of a first start, so
    // nothing is stored for it.
    if (firstTime.isValid())
        RySettings::setApplicationParam(QStringLiteral("ShowTaskDlg"), firstTime);
    m_daemon.reachable = reachable;
    TaskInfo enabled;
    enabled.name = QStringLiteral("Daily");
    enabled.enable = true;
    m_daemon.tasks << enabled;
    build();
    QCOMPARE(shownOfPair("btnTask"), part(reachable ? "btnTask" : "btnTaskOff"));

    const bool realBox = reply == QLatin1String("Escape") || reply == QLatin1String("close");
    m_answer = [&](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        if (request.kind != RyModalRequest::MessageBox)
            return RyModalAnswer { 0, {}, {} };
        if (realBox) {
            // Queued before the nullopt below lets the real box run, so it fires inside the box's
            // event loop and finds it as the active modal widget. Without it the box would wait
            // for good.
            QTimer::singleShot(0, this, [&] {
                QWidget* box = QApplication::activeModalWidget();
                QVERIFY(box && box->inherits("RyMessageBox"));
                if (reply == QLatin1String("Escape"))
                    QTest::keyClick(box, Qt::Key_Escape);
                else
                    box->close();
            });
            return std::nullopt;
        }
        // The roles are the reverse of what the names suggest: Ok declines ("Install later") and
        // Cancel goes ahead ("Install now"). Cancel is also the default button, as the loop below
        // checks.
        return RyModalAnswer {
            reply == QLatin1String("later") ? int(QDialogButtonBox::Ok) : int(QDialogButtonBox::Cancel), {}, {}
        };
    };
    QSignalSpy childDialogs(strip(), &RecordHistoryTool::sigShowChildeDlg);
    shownOfPair("btnTask")->click();

    QStringList boxes;
    int windows = 0;
    for (const RyModalRequest& request : m_asked) {
        if (request.kind == RyModalRequest::MessageBox) {
            boxes << request.text;
            QCOMPARE(request.buttonTexts.value(QDialogButtonBox::Ok), buttons.value(0));
            QCOMPARE(request.buttonTexts.value(QDialogButtonBox::Cancel), buttons.value(1));
            QCOMPARE(request.defaultButton, int(QDialogButtonBox::Cancel));
            QCOMPARE(request.icon, 2);
        }
        // Adds 1 for each request by the task window and 0 for others, so message boxes do not
        // count as windows.
        windows += request.dialogClass == QLatin1String("dlgTaskScheduler");
    }
    QCOMPARE(boxes.size(), buttons.isEmpty() ? 0 : 1);
    if (!buttons.isEmpty()) {
        QVERIFY2(boxes.first().startsWith(buttons.first() == QLatin1String("Install later")
                         ? QLatin1String("If it's your first time using Task Schedule")
                         : QLatin1String("Detected that the Task Schedule configuration is abnormal")),
            qPrintable(boxes.first()));
    }
    QCOMPARE(windows, int(windowOpens));
    // Declining the prompt opens no child window and so emits nothing. The signal belongs to the
    // task window, not to the message box.
    QCOMPARE(shownChildDialogs(childDialogs), windowOpens ? QList<bool>({ false, true }) : QList<bool>());
    // Opening the window stores false, so a later prompt uses the "Fix" wording. Declining leaves
    // the key as it was: unset stays unset and false stays false.
    QCOMPARE(stored("ShowTaskDlg"), windowOpens ? QVariant(false) : firstTime);
    QCOMPARE(shownOfPair("btnTask"), part(reachable ? "btnTask" : "btnTaskOff"));
}

// An index of -1 means no watermark and selects the (OFF) button with its fixed text; another
// index shows the name followed by " (ON)".
void TstRecordHistoryTool::watermarkChoice_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << -1 << "btnWatermarkOff"
                          << "Record Watermark (OFF)";
    QTest::newRow("named") << 1 << "btnWatermark"
                           << "Text Watermark (ON)";
}

void TstRecordHistoryTool::watermarkChoice()
{
    QFETCH(int, index);
    QFETCH(QString, shown);
    QFETCH(QString, text);
    build();
    QCOMPARE(shownOfPair("btnWatermark"), part("btnWatermark"));
    QCOMPARE(part("btnWatermark")->text(), QStringLiteral("Mine (ON)"));
    const int frameWidth = m_frame->width();

    // Calls the slot directly instead of going through the drop-down. The choice has to reach the
    // button, the settings and the manager alike, and each is checked below.
    strip()->onPopViewListItemClicked(index, WaterMarkDataManage::instance()->getWatermarkName(index), 2);
    QCOMPARE(m_frame->width(), frameWidth); // both buttons of the pair never show at once
    QCOMPARE(shownOfPair("btnWatermark"), part(qPrintable(shown)));
    QCOMPARE(part(qPrintable(shown))->text(), text);
    // The tooltip is meant for elided names; a text that fits leaves it empty.
    QCOMPARE(part(qPrintable(shown))->toolTip(), QString());
    QCOMPARE(stored("WatermarkIndex").toInt(), index);
    QCOMPARE(WaterMarkDataManage::instance()->m_nCurIndex, index);
}

void TstRecordHistoryTool::longWatermarkNamesAreElided()
{
    build();
    QPushButton* button = part("btnWatermark");
    const QString whole = kLongName + QStringLiteral(" (ON)");
    strip()->onPopViewListItemClicked(2, kLongName, 2);
    // Checks that the cut falls inside the name: U+2026 is the ellipsis, and both the start of the
    // name and the " (ON)" ending have to survive.
    QVERIFY2(button->text().contains(QChar(0x2026)), qPrintable(button->text()));
    QVERIFY(button->text().startsWith(QStringLiteral("A water")));
    QVERIFY(button->text().endsWith(QStringLiteral(" (ON)")));
    QVERIFY(QFontMetrics(strip()->font()).boundingRect(button->text()).width() <= button->width() - 35);
    QCOMPARE(button->toolTip(), whole);

    // A narrower button elides again.
    const QString atFullWidth = button->text();
    // Sixty pixels less forces a resize. The text gets shorter while the tooltip keeps the whole
    // name, so the button must elide from the full text and not from what it last showed.
    button->setFixedWidth(button->width() - 60);
    QCoreApplication::processEvents();
    QVERIFY(button->text().size() < atFullWidth.size());
    QCOMPARE(button->toolTip(), whole);

    // A short name after a long one has to clear the old tooltip as well as the text.
    strip()->onPopViewListItemClicked(2, QStringLiteral("Logo"), 2);
    QCOMPARE(button->text(), QStringLiteral("Logo (ON)"));
    QCOMPARE(button->toolTip(), QString());
}

void TstRecordHistoryTool::onlyTheDropDownsChoiceRenders()
{
    build();
    const QString cache = WaterMarkDataManage::cachePicturePath();
    strip()->onPopViewListItemClicked(1, QStringLiteral("Text Watermark"), 2);
    // Leaves time for a deferred rendering to happen, since checking at once would pass even if
    // one were queued.
    QTest::qWait(50);
    QVERIFY(!QFile::exists(cache));

    auto* dropDown = strip()->findChild<WhaterMarkMenuDlg*>();
    QVERIFY(dropDown);
    part("btnWatermark")->click();
    QVERIFY(dropDown->isVisible());
    // Emits the drop-down's signal by hand in place of a click on a row. This route has to close
    // the drop-down at once and write the cache picture a little later, unlike the direct call
    // above.
    emit dropDown->sigPopViewListItemClicked(1, QStringLiteral("Text Watermark"), 2);
    QVERIFY(!dropDown->isVisible());
    QVERIFY(!QFile::exists(cache)); // a turn of the event loop later
    QTRY_VERIFY(QFile::exists(cache));
    QCOMPARE(stored("WatermarkIndex").toInt(), 1);
}

void TstRecordHistoryTool::manageResults_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("libraryWritten");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("text");
    QTest::newRow("closed unchanged") << "none" << false << 2 << "Mine (ON)";
    // Saving without the chosen watermark turns the switch off.
    QTest::newRow("chosen deleted, saved") << "delete" << true << -1 << "Record Watermark (OFF)";
    QTest::newRow("applied") << "apply" << true << 1 << "Text Watermark (ON)";
}

void TstRecordHistoryTool::manageResults()
{
    QFETCH(QString, action);
    QFETCH(bool, libraryWritten);
    QFETCH(int, chosen);
    QFETCH(QString, text);
    build();
    // Turns null by itself once the dialog is deleted, which lets the test wait for the deletion
    // at the end.
    QPointer<QWidget> dialog;
    m_answer = [&](const RyModalRequest& request) {
        if (request.dialogClass != QLatin1String("DlgWatermarkManage"))
            return std::optional<RyModalAnswer>(RyModalAnswer { 0, {}, {} });
        auto* manage = static_cast<DlgWatermarkManage*>(request.dialog);
        dialog = manage;
        // Switches to the text watermarks first, since the rows used below are in that list.
        QTest::mouseClick(manage->findChild<QToolButton*>("btnUseText"), Qt::LeftButton);
        const auto* texts = manage->findChild<WMCustomListWidget*>("listWidget2");
        if (action == QLatin1String("delete")) {
            chooseRow(texts, 2);
            manage->onBtnDeleteClicked();
            manage->onBtnSaveClicked();
        } else if (action == QLatin1String("apply")) {
            chooseRow(texts, 1);
            manage->onBtnApplyClicked();
            // Applying may finish after the click handler has returned, so this waits until the
            // dialog is hidden or gone. The answer is 1, accepted, if that happened and 0 if the
            // wait ran out.
            const bool accepted = QTest::qWaitFor([&] { return !dialog || dialog->isHidden(); });
            return std::optional<RyModalAnswer>(RyModalAnswer { accepted ? 1 : 0, {}, {} });
        }
        return std::optional<RyModalAnswer>(RyModalAnswer { 0, {}, {} });
    };
    QSignalSpy childDialogs(strip(), &RecordHistoryTool::sigShowChildeDlg);
    strip()->onAMWaterMarkClicked();

    QCOMPARE(shownChildDialogs(childDialogs), QList<bool>({ false, true }));
    QCOMPARE(QFile::exists(WaterMarkDataManage::getWaterMarkDataSavePath(false)), libraryWritten);
    QCOMPARE(WaterMarkDataManage::instance()->m_nCurIndex, chosen);
    QPushButton* shown = shownOfPair("btnWatermark");
    QCOMPARE(shown, part(chosen == -1 ? "btnWatermarkOff" : "btnWatermark"));
    QCOMPARE(shown->text(), text);
    // The strip may delete the dialog in a later turn of the event loop, so the check is repeated
    // until the pointer is null.
    QTRY_VERIFY(!dialog);
}

void TstRecordHistoryTool::manageWhileOpenDoesNothing()
{
    build();
    int opened = 0;
    m_answer = [&](const RyModalRequest& request) {
        // Asks for the manager again from inside its own dialog. Counting before comparing keeps a
        // wrongly opened second dialog from recursing further; opened would then be 2 and the test
        // would fail.
        if (request.dialogClass == QLatin1String("DlgWatermarkManage") && ++opened == 1)
            strip()->onAMWaterMarkClicked(); // as after its exec() ended early for a region pick
        return std::optional<RyModalAnswer>(RyModalAnswer { 0, {}, {} });
    };
    QSignalSpy childDialogs(strip(), &RecordHistoryTool::sigShowChildeDlg);
    strip()->onAMWaterMarkClicked();
    QCOMPARE(opened, 1);
    // One pair of flags shows that the inner call returned before announcing a child window.
    QCOMPARE(shownChildDialogs(childDialogs), QList<bool>({ false, true }));
}

void TstRecordHistoryTool::stripAfterALanguageChange()
{
    build();
    GermanTranslator german;
    QCoreApplication::installTranslator(&german);
    QCoreApplication::processEvents();
    QCOMPARE(part<QLabel>("label")->text(), QStringLiteral("Aufnahmeverlauf"));
    // "Mine" is the user's own text and stays as it is; just the suffix is translated.
    QCOMPARE(part("btnWatermark")->text(), QStringLiteral("Mine (AN)"));
    strip()->onPopViewListItemClicked(-1, QString(), 2);
    QCOMPARE(part("btnWatermarkOff")->text(), QStringLiteral("Wasserzeichen (AUS)"));
    // Removing a translator sends LanguageChange too, so after the queue has run the strip has to
    // be back in English, in the state chosen meanwhile.
    QCoreApplication::removeTranslator(&german);
    QCoreApplication::processEvents();
    QCOMPARE(part("btnWatermarkOff")->text(), QStringLiteral("Record Watermark (OFF)"));
}

void TstRecordHistoryTool::stripLookStaysOnTheStrip()
{
    // The recordings list is the strip's child: a box opened over it (a rename refusal, nothing to
    // open a file with) must keep ordinary buttons, not take the strip's flat 40-pixel ones.
    build();
    QPushButton* stripButton = shownOfPair("btnTask");
    QVERIFY(stripButton);
    // The counterpart to the last check: it proves that the 40-pixel rule is in force on the
    // strip, without which a low button in the list would show nothing.
    QVERIFY(stripButton->sizeHint().height() >= 40);
    auto* list = strip()->findChild<RecordHistoryDlg*>();
    QVERIFY(list);
    QPushButton inBox(QStringLiteral("Copy Path"), list);
    // Style sheets are applied when a widget is polished, normally at its first showing. Doing it
    // by hand makes sizeHint() reflect the inherited rules without showing the list.
    inBox.ensurePolished();
    QVERIFY2(inBox.sizeHint().height() < 40, qPrintable(QString::number(inBox.sizeHint().height())));
}

QTEST_MAIN(TstRecordHistoryTool)
#include "tst_recordhistorytool.moc"
