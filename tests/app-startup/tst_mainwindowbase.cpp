/*
 * Tests the application's frame window together with the panel, title bar, menus and status item
 * it brings along. Each case builds its own MainWindowBase instead of leaving that to init(),
 * because some have to store a setting first. Settings go to a temporary file named after the test
 * function, and a FakeEngine stands in for the recording engine and lists the calls made to it.
 * Cases that need a running event loop queue their steps with zero-length timers before entering
 * it.
 */
#include "FakeEngine.h"
#include "RyDialogBase.h"
#include "RyMessageBox.h"
#include "RySettings.h"
#include "SessionStates.h"
#include "app/MainWindow.h"
#include "app/MainWindowBase.h"
#include "app/SystemStatusBar.h"
#include "app/TitleTool.h"
#include "recorder/RecordParameter.h"

#include <QApplication>
#include <QFrame>
#include <QLayout>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TstMainWindowBase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildsPanelTitleBarAndMenus();
    void topMostSwitch_data();
    void topMostSwitch();
    void aboutIsHeldBackWhileBusy_data();
    void aboutIsHeldBackWhileBusy();
    void statusItemBringsForwardFrameOrTheOneDialog();
    void statusItemLeavesTwoDialogsAlone();
    void skinPropertiesReachStatusItem();
    void closingQuitsTheEventLoop();
    void destructionEndsTheEngine();

private:
    // Needs an existing m_frame and gives null if the title bar has no tool button of that name.
    QToolButton* titleButton(const char* name) const
    {
        return m_frame->titleTool()->findChild<QToolButton*>(QLatin1String(name));
    }

    QTemporaryDir m_work;
    // Declared after the folder and therefore destroyed before it; cleanup() normally empties it
    // earlier, even when a case fails.
    std::unique_ptr<MainWindowBase> m_frame;
};

void TstMainWindowBase::initTestCase()
{
    // Qt needs this explicit call when compiled-in resources come from a static library.
    Q_INIT_RESOURCE(resources);
}

void TstMainWindowBase::init()
{
    // Data rows of one function share this file, so a row that depends on a setting has to write
    // it itself, as topMostSwitch() does.
    RySettings::setStorePath(m_work.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
    FakeEngine::instance().reset();
}

void TstMainWindowBase::cleanup()
{
    m_frame.reset();
}

void TstMainWindowBase::buildsPanelTitleBarAndMenus()
{
    m_frame = std::make_unique<MainWindowBase>();
    MainWindow* panel = m_frame->mainWindow();
    QVERIFY(panel->isHidden());
    QCOMPARE(panel->mainWindowBase(), m_frame.get());
    // The panel's content is the frame's only content.
    auto* client = m_frame->findChild<QFrame*>(QStringLiteral("ryMainWindowClient"));
    // The panel window stays hidden while its central widget is shown inside the frame, as the
    // single item of this layout.
    QVERIFY(client && client->layout() && client->layout()->count() == 1);
    QCOMPARE(client->layout()->itemAt(0)->widget()->objectName(), QStringLiteral("centralWidget"));

    QVERIFY(m_frame->isAncestorOf(m_frame->titleTool()));
    QCOMPARE(titleButton("btnFeedback")->toolTip(), QStringLiteral("Feedback"));
    QCOMPARE(titleButton("btnTopHint")->toolTip(), QStringLiteral("Set/Cancel interface always in front"));
    QVERIFY(titleButton("btnMiniBar")->isHidden());
    QVERIFY(m_frame->applicationMenu()->actions().contains(panel->preferenceAction()));
    QCOMPARE(panel->preferenceAction()->menuRole(), QAction::PreferencesRole);

    // A language change gives the title bar its texts again.
    QEvent languageChange(QEvent::LanguageChange);
    // Delivered directly, so the texts are set again by the time the call returns.
    QApplication::sendEvent(m_frame.get(), &languageChange);
    QCOMPARE(titleButton("btnMiniBar")->toolTip(), QStringLiteral("Mini"));
}

void TstMainWindowBase::topMostSwitch_data()
{
    QTest::addColumn<bool>("storedTopMost");
    QTest::newRow("starts plain") << false;
    QTest::newRow("starts in front") << true;
}

void TstMainWindowBase::topMostSwitch()
{
    QFETCH(bool, storedTopMost);
    // Has to be stored before the frame is built, because the frame is expected to start with it.
    RySettings::setApplicationParam(QStringLiteral("TopMost"), storedTopMost);
    m_frame = std::make_unique<MainWindowBase>();
    m_frame->show();
    QToolButton* button = titleButton("btnTopHint");
    QCOMPARE(m_frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint), storedTopMost);
    QCOMPARE(button->isChecked(), storedTopMost);

    button->click();
    QCOMPARE(RySettings::applicationParam(QStringLiteral("TopMost")).toBool(), !storedTopMost);
    QCOMPARE(m_frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint), !storedTopMost);
    QCOMPARE(button->isChecked(), !storedTopMost);
    // Changing window flags hides a visible window in Qt, so the switch has to show the frame
    // again.
    QVERIFY(m_frame->isVisible());
    // Only the two flag sets: a dialog-like frame with minimise and close buttons.
    QVERIFY(m_frame->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(m_frame->windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

void TstMainWindowBase::aboutIsHeldBackWhileBusy_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("onlyCamera");
    QTest::addColumn<bool>("shown");
    QTest::newRow("idle") << false << false << true;
    QTest::newRow("recording") << true << false << false;
    QTest::newRow("webcam recording") << false << true << false;
}

void TstMainWindowBase::aboutIsHeldBackWhileBusy()
{
    QFETCH(bool, recording);
    QFETCH(bool, onlyCamera);
    QFETCH(bool, shown);
    m_frame = std::make_unique<MainWindowBase>();
    // The session and the camera flag are set separately, as either one alone must hold the box
    // back.
    putRecordingSession({ recording });
    RecordParameter::instance()->setOnlyRecordCamera(onlyCamera);

    m_frame->showAboutDialog();
    auto* about = m_frame->findChild<RyMessageBox*>(QStringLiteral("RyAboutDialog"));
    // A box that was never made and one that is not visible both count as held back.
    QCOMPARE(about != nullptr && about->isVisible(), shown);
    if (about) {
        QCOMPARE(about->windowModality(), Qt::WindowModal);
        about->close();
    }
    // The session and the camera flag do not belong to the frame, so cleanup() would leave them
    // set for the next row.
    RecordingSession::release();
    RecordParameter::instance()->setOnlyRecordCamera(false);
}

void TstMainWindowBase::statusItemBringsForwardFrameOrTheOneDialog()
{
    m_frame = std::make_unique<MainWindowBase>();
    m_frame->hide();
    emit SystemStatusBar::instance()->sigShowMain();
    QVERIFY(m_frame->isVisible());

    RyDialogBase dialog(m_frame.get());
    bool dialogCameBack = false;
    // exec() blocks, so the steps are queued to run inside the dialog's own loop. The outcome goes
    // into a variable because a QVERIFY in the lambda would return only from the lambda.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.hide();
        emit SystemStatusBar::instance()->sigShowMain();
        dialogCameBack = dialog.isVisible();
        dialog.reject();
    });
    dialog.exec();
    QVERIFY(dialogCameBack);
}

void TstMainWindowBase::statusItemLeavesTwoDialogsAlone()
{
    m_frame = std::make_unique<MainWindowBase>();
    m_frame->show();
    RyDialogBase outer(m_frame.get());
    RyDialogBase inner(m_frame.get());
    bool innerStayedHidden = false;
    // The timers nest like the dialogs: the outer loop starts the inner dialog, and the inner loop
    // runs the check. Rejecting inner lets its exec() return, and only then is outer rejected.
    QTimer::singleShot(0, &outer, [&] {
        QTimer::singleShot(0, &inner, [&] {
            inner.hide();
            m_frame->hide();
            emit SystemStatusBar::instance()->sigShowMain();
            // With two dialogs open the signal must bring back neither the hidden dialog nor the
            // hidden frame.
            innerStayedHidden = !inner.isVisible() && !m_frame->isVisible();
            inner.reject();
        });
        inner.exec();
        outer.reject();
    });
    outer.exec();
    QVERIFY(innerStayedHidden);
}

void TstMainWindowBase::skinPropertiesReachStatusItem()
{
    m_frame = std::make_unique<MainWindowBase>();
    const QString picture = QStringLiteral(":/product/appicon.svg");
    // Sets the property by name, as a style sheet would. A name the class did not declare would
    // only create a dynamic property, which the getter below would not return.
    m_frame->setProperty("normalIcon", picture);
    QCOMPARE(m_frame->normalIcon(), picture);
    QVERIFY(!SystemStatusBar::instance()->icon().isNull());
}

void TstMainWindowBase::closingQuitsTheEventLoop()
{
    m_frame = std::make_unique<MainWindowBase>();
    m_frame->show();
    // Fires once the loop below is running; a close before that would have no loop to quit.
    QTimer::singleShot(0, m_frame.get(), &QWidget::close);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If closing does not end the loop, this does so after 5 seconds with code 2, so the case
    // fails against 0 instead of hanging.
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    watchdog.start(5000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!m_frame->isVisible());
}

void TstMainWindowBase::destructionEndsTheEngine()
{
    m_frame = std::make_unique<MainWindowBase>();
    QVERIFY(!FakeEngine::instance().calls(QStringLiteral("scInitialize")).isEmpty());
    // Destroyed here and not in cleanup(), so that the engine's call list can still be checked;
    // the later reset of the empty pointer does nothing.
    m_frame.reset();
    QVERIFY(!FakeEngine::instance().calls(QStringLiteral("scUninitialize")).isEmpty());
}

QTEST_MAIN(TstMainWindowBase)
#include "tst_mainwindowbase.moc"
