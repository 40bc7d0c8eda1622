/*
 * Drives the real main window through taking, saving and pinning a screenshot and through picking
 * a window, with a fake engine in place of screen capture. init() gives each row its own settings
 * file, a fixed clock and an answerer that replies to modal dialogs and records them. A test then
 * sets up the engine, calls build(), clicks the window's own controls and compares what was asked,
 * shown and stored. Many dialogs are destroyed later than the click that closes them, so the tests
 * watch them through QPointer and wait. cleanup() must take everything down again, since the
 * engine, clock and answerer are shared by the whole process.
 */
#include "FakeEngine.h"
#include "PanelWorld.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "app/AppStartup.h"
#include "app/MainWindow.h"
#include "app/MainWindowBase.h"
#include "capture/CameraDlg.h"
#include "capture/DlgSnapshot.h"
#include "foundation/Clock.h"
#include "foundation/HistoryFileUtils.h"
#include "foundation/Utils.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "platform/framework/SettingsKeys.h"
#include "recorder/DlgLockWindow.h"
#include "recorder/RecordParameter.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Returns the first match, hidden widgets included, or null. A dialog left over from an earlier
// row would be found as well, which is why cleanup() flushes pending deletions.
template <class T> T* topLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget))
            return found;
    }
    return nullptr;
}

} // namespace

// The main window's side of screenshots and of the window picker.
class TstScreenshotRoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void screenshotCommand_data();
    void screenshotCommand();
    void savePanel_data();
    void savePanel();
    void pinnedPictureStaysUntilClosed();
    void windowChoice_data();
    void windowChoice();
    void pickerRejectedByACommand();

private:
    void build();
    // Usable only after build(), which creates the frame.
    MainWindow* panel() const { return m_frame->mainWindow(); }
    // The panel's form lives in the frame window.
    template <class T = QWidget> T* find(const char* name) const
    {
        // The frame's children are searched first and the panel's only if that fails; the result
        // is null when neither has a child of that name and type.
        T* widget = m_frame->findChild<T*>(QLatin1String(name));
        return widget ? widget : panel()->findChild<T*>(QLatin1String(name));
    }
    // Starts a screenshot from its tile and selects a region in it.
    DlgSnapshot* takeScreenshot();
    QStringList askedClasses() const;

    // One folder for the whole run, so settings files and save targets are kept apart by function
    // or row name.
    QTemporaryDir m_work;
    std::unique_ptr<MainWindowBase> m_frame;
    QList<RyModalRequest> m_asked;
    // What the save panel answers, in turn; an empty answer is Cancel.
    QStringList m_saveAnswers;
};

void TstScreenshotRoad::initTestCase()
{
    // Registers the compiled-in resources by hand, as Qt requires when they are linked from a
    // static library, and does so before the skin is applied.
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
}

void TstScreenshotRoad::init()
{
    // Named after the function and the row, so settings written by one row are not read by the
    // next; the removal below also covers a file that already exists.
    RySettings::setStorePath(m_work.filePath(
        QStringLiteral("%1-%2.ini").arg(QTest::currentTestFunction(), QString::fromLatin1(QTest::currentDataTag()))));
    QFile::remove(RySettings::storePath());
    FakeEngine& engine = FakeEngine::instance();
    PanelWorld::grantAll(engine);
    Clock::setFixedNow(QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7)));
    m_asked.clear();
    m_saveAnswers.clear();
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) {
        // Recorded before it is answered, so m_asked keeps the order in which the dialogs came up.
        m_asked.append(request);
        // Result 0 equals QDialog::Rejected, so other dialogs, and a save panel with no answers
        // left, count as cancelled.
        RyModalAnswer answer { 0, {}, {} };
        if (request.kind == RyModalRequest::MessageBox)
            answer.result = int(QDialogButtonBox::Ok);
        if (request.kind == RyModalRequest::SaveFile && !m_saveAnswers.isEmpty()) {
            answer.text = m_saveAnswers.takeFirst();
            answer.result = answer.text.isEmpty() ? QDialog::Rejected : QDialog::Accepted;
        }
        return std::optional<RyModalAnswer>(answer);
    });
}

void TstScreenshotRoad::cleanup()
{
    // The window goes first, while the answerer is still there to reply to a dialog raised during
    // its destruction.
    m_frame.reset();
    RyModalAnswerer::clearAnswerer();
    Clock::setFixedNow(std::nullopt);
    // Objects given to deleteLater() would otherwise live on into the next row, where topLevel()
    // could find them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstScreenshotRoad::build()
{
    m_frame = std::make_unique<MainWindowBase>();
    m_frame->show();
    QCoreApplication::processEvents();
}

DlgSnapshot* TstScreenshotRoad::takeScreenshot()
{
    QTest::mouseClick(find("frmChoseSnap"), Qt::LeftButton);
    DlgSnapshot* dialog = topLevel<DlgSnapshot>();
    // Stands in for the user's drag: the fake engine hands the selection to the callback
    // registered when the screenshot started.
    if (dialog && FakeEngine::instance().callbacks().imageCapture)
        FakeEngine::instance().callbacks().imageCapture->OnScreenSelCompleted(CRect { 100, 100, 1500, 600 });
    return dialog;
}

QStringList TstScreenshotRoad::askedClasses() const
{
    // Save panels appear under a fixed label and other dialogs by their message text, so one list
    // shows how the two alternate.
    QStringList asked;
    for (const RyModalRequest& request : m_asked)
        asked.append(request.kind == RyModalRequest::SaveFile ? QStringLiteral("save panel") : request.text);
    return asked;
}

void TstScreenshotRoad::screenshotCommand_data()
{
    QTest::addColumn<bool>("restart");
    QTest::addColumn<bool>("hideMain");
    QTest::addColumn<bool>("starts");
    QTest::newRow("plain") << false << false << true;
    QTest::newRow("hide the main window") << false << true << true;
    // The program was just restarted to take a permission: the first command only clears that.
    QTest::newRow("after a restart") << true << false << false;
}

void TstScreenshotRoad::screenshotCommand()
{
    QFETCH(bool, restart);
    QFETCH(bool, hideMain);
    QFETCH(bool, starts);
    // Stored before build(), so the window is created with the flag already in place.
    RySettings::setApplicationParam(SettingsKeys::kRestart, restart);
    FakeEngine::instance().setCameraDevices({ DeviceInfo { QStringLiteral("Front camera"), QStringLiteral("cam0") } });
    FakeEngine::instance().setResult(QStringLiteral("GetCameraDefaultDevice"), QStringLiteral("cam0"));
    build();
    RecordParameter::instance()->setHideMainWhenScreenshot(hideMain);
    QTest::mouseClick(find("frmChoseVideo"), Qt::LeftButton);
    find<FfSwitchButton>("btnUseCamera")->setBtnChecked(true);
    // The overlay may be a window of its own or a child of the frame, so both places are searched.
    QVERIFY(topLevel<CameraDlg>() || m_frame->findChild<CameraDlg*>());

    find<QToolButton>("btnSnapshot")->click();
    // Read with a default of true, so a key that is merely missing fails the check: false must
    // really be stored.
    QCOMPARE(RySettings::applicationParam(SettingsKeys::kRestart, true).toBool(), false);
    DlgSnapshot* dialog = topLevel<DlgSnapshot>();
    QCOMPARE(dialog != nullptr, starts);
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("CreateImageCapture")), starts ? 1 : 0);
    if (!starts)
        return;
    // The webcam overlay would be in the picture: it closes.
    QTRY_VERIFY(!m_frame->findChild<CameraDlg*>());
    QCOMPARE(m_frame->isVisible(), !hideMain);
    // No selection is reported in this test, so the dialog exists but has not been shown yet.
    QVERIFY(dialog->isHidden());
    // A second command while one runs starts nothing.
    find<QToolButton>("btnSnapshot")->click();
    QCOMPARE(FakeEngine::instance().callCount(QStringLiteral("CreateImageCapture")), 1);

    // Turns null when the dialog is destroyed, so the wait below proves deletion and not just
    // hiding.
    QPointer<DlgSnapshot> watched(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!watched);
    QVERIFY(m_frame->isVisible());
}

void TstScreenshotRoad::savePanel_data()
{
    QTest::addColumn<QStringList>("answers"); // folder names under the work folder; "" is Cancel
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("saved");
    QTest::newRow("cancel") << QStringList { "" } << QStringList {} << false;
    QTest::newRow("saved") << QStringList { "shots" } << QStringList {} << true;
    // A folder under a regular file cannot be written, even by root.
    QTest::newRow("unwritable, then cancel")
        << QStringList { "file.txt", "" }
        << QStringList { "\"%1/file.txt\" is not writable, please select another one." } << false;
    // A folder of the picture's name stands in the way of the move.
    QTest::newRow("failed move, then saved")
        << QStringList { "blocked", "shots" }
        << QStringList { "File exported to \"%1/blocked\" failed! Please select another one." } << true;
}

void TstScreenshotRoad::savePanel()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, messages);
    QFETCH(bool, saved);
    // Built from the clock fixed in init(): two-digit year, the other parts padded with zeros.
    const QString name = QStringLiteral("Snapshot_26-12-13_09-08-07.png");
    const QString root = m_work.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/shots")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/blocked/") + name));
    QFile file(root + QStringLiteral("/file.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A null string stays null and makes the answerer reject; other answers become the full path
    // root/folder/name.
    for (const QString& answer : answers)
        m_saveAnswers.append(answer.isEmpty() ? QString() : root + QLatin1Char('/') + answer + QLatin1Char('/') + name);
    // Read before the save, because a successful one changes this folder.
    const QString folderBefore = Utils::getSnapshotPath();
    build();

    QPointer<DlgSnapshot> dialog(takeScreenshot());
    QVERIFY(dialog);
    dialog->findChild<QToolButton*>(QStringLiteral("btnSaveToDisc"))->click();

    const QString temporary = Utils::getRecorderTmpRoot() + QLatin1Char('/') + name;
    QStringList expected;
    // Each refused answer puts a message after its panel: two answers and one message give panel,
    // message, panel.
    for (int i = 0; i < answers.size(); ++i) {
        expected << QStringLiteral("save panel");
        if (i < messages.size())
            expected << messages.at(i).arg(root);
    }
    // Compared without waiting, so the whole exchange of panels and messages must be over when
    // click() returns.
    QCOMPARE(askedClasses(), expected);
    // The panel proposes the screenshot folder and the picture's name.
    QCOMPARE(m_asked.first().value, QDir(folderBefore).filePath(name));
    QCOMPARE(m_asked.first().title, QStringLiteral("Save as..."));
    QTRY_VERIFY(!dialog);
    QVERIFY(m_frame->isVisible());
    // Nothing is left in the temporary folder either way.
    QVERIFY(!QFile::exists(temporary));

    const QList<HistoryFileUtils::HistoryFile> history = HistoryFileUtils::savefileHistroy();
    // A count of exactly one also requires that the history was empty when the row began.
    QCOMPARE(history.size(), saved ? 1 : 0);
    if (!saved) {
        QCOMPARE(Utils::getSnapshotPath(), folderBefore);
        return;
    }
    const QString target = root + QStringLiteral("/shots/") + name;
    QVERIFY(QFile::exists(target));
    QCOMPARE(history.at(0).filePath, target);
    QCOMPARE(history.at(0).type, int(HistoryFileType_Image));
    // The picture's own size, not that of the much larger selection made in takeScreenshot().
    QCOMPARE(history.at(0).resolution, QStringLiteral("16*16"));
    QCOMPARE(history.at(0).duration, QString());
    QCOMPARE(history.at(0).size, QStringLiteral("0KB"));
    QCOMPARE(Utils::getSnapshotPath(), root + QStringLiteral("/shots"));
}

void TstScreenshotRoad::pinnedPictureStaysUntilClosed()
{
    build();
    QPointer<DlgSnapshot> dialog(takeScreenshot());
    dialog->findChild<QToolButton*>(QStringLiteral("btnPainToScreen"))->click();
    QTRY_VERIFY(!dialog);
    QWidget* pinned = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Matched by class name, so the test needs no header for this window.
        if (widget->inherits("DlgPaintToScreen") && widget->isVisible())
            pinned = widget;
    }
    QVERIFY(pinned);
    // The 16 x 16 picture plus 18 pixels on each axis, 34 x 34 in all.
    QCOMPARE(pinned->size(), QSize(16 + 18, 16 + 18));
    QPointer<QWidget> watched(pinned);
    pinned->findChild<QToolButton*>(QStringLiteral("btnClose"))->click();
    QTRY_VERIFY(!watched);
}

void TstScreenshotRoad::windowChoice_data()
{
    QTest::addColumn<bool>("fromClick");
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<bool>("accept");
    QTest::newRow("denied, from code: no guide") << false << false << false;
    QTest::newRow("denied, from a click: the guide") << true << false << false;
    QTest::newRow("cancelled keeps the choice") << true << true << false;
    QTest::newRow("accepted") << true << true << true;
}

void TstScreenshotRoad::windowChoice()
{
    QFETCH(bool, fromClick);
    QFETCH(bool, permitted);
    QFETCH(bool, accept);
    FakeEngine::instance().setWindows({ WindowItem { 7, QStringLiteral("Editor"), QStringLiteral("editor") } });
    build();
    QTest::mouseClick(find("frmChoseVideo"), Qt::LeftButton);
    const QString choiceBefore = find<QPushButton>("btnSelectWind")->text();
    // Permission is withdrawn only after build(), so the window comes up with what init() granted
    // and the refusal is met at the choice itself.
    if (!permitted)
        FakeEngine::instance().setResult(QStringLiteral("RequestPermissionScreenCapture"), int(Permission_Denied));
    // Drops whatever was asked during start-up, so the guide check sees only this request.
    m_asked.clear();
    if (fromClick)
        find<QPushButton>("btnSelectWind")->click();
    else
        panel()->onWindowSelect();

    QStringList guides;
    for (const RyModalRequest& request : m_asked)
        guides << request.dialogClass;
    QCOMPARE(guides.contains(QStringLiteral("DlgSetPermissions")), fromClick && !permitted);
    DlgLockWindow* picker = topLevel<DlgLockWindow>();
    if (!picker)
        picker = m_frame->findChild<DlgLockWindow*>();
    QCOMPARE(picker != nullptr && picker->isVisible(), permitted);
    QCOMPARE(panel()->isLockWindowOpen(), permitted);
    if (!permitted)
        return;
    // While the picker is open the frame is hidden and the preferences are disabled; both must be
    // undone after either way of closing.
    QVERIFY(!m_frame->isVisible());
    QVERIFY(!panel()->preferenceAction()->isEnabled());

    QPointer<DlgLockWindow> watched(picker);
    if (accept)
        picker->accept();
    else
        picker->reject();
    QTRY_VERIFY(!watched);
    QVERIFY(!panel()->isLockWindowOpen());
    QVERIFY(m_frame->isVisible());
    QVERIFY(panel()->preferenceAction()->isEnabled());
    // Only a cancelled choice is compared, as accepting may change the label.
    if (!accept)
        QCOMPARE(find<QPushButton>("btnSelectWind")->text(), choiceBefore);
}

void TstScreenshotRoad::pickerRejectedByACommand()
{
    // A command from a hotkey or the status menu closes the picker and takes the screen: the
    // picker's late finished must not bring the frame window back over the screenshot.
    build();
    RecordParameter::instance()->setHideMainWhenScreenshot(true);
    QTest::mouseClick(find("frmChoseVideo"), Qt::LeftButton);
    find<QPushButton>("btnSelectWind")->click();
    QVERIFY(panel()->isLockWindowOpen());
    QPointer<DlgLockWindow> picker(m_frame->findChild<DlgLockWindow*>());
    QVERIFY(picker);

    panel()->onHotkeySnap();
    QTRY_VERIFY(!picker);
    // The checks below include that the frame did not come back. Waiting for that condition would
    // pass at once, so a fixed pause gives late signals time to arrive.
    QTest::qWait(20);
    QVERIFY(topLevel<DlgSnapshot>());
    QVERIFY(!m_frame->isVisible());
    QVERIFY(!panel()->isLockWindowOpen());
    QVERIFY(panel()->preferenceAction()->isEnabled());
}

// Real widgets are shown, so this needs the full QApplication that QTEST_MAIN creates.
QTEST_MAIN(TstScreenshotRoad)
#include "tst_screenshotroad.moc"
