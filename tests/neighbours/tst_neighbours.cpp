/*
 * Checks that the hotkey reminder stores its checkbox state whichever way it closes: OK button,
 * Escape or a modal run. The data function crosses those three ways with both box states, giving
 * six rows. init() gives each row a settings file in the temporary directory and a reset engine,
 * and cleanup() empties that directory.
 */
#include "FakeEngine.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "preferences/DlgHotKeyMessage.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TstNeighbours : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void hotkeyReminderStoresChoice_data();
    void hotkeyReminderStoresChoice();

private:
    QTemporaryDir m_work;
};

void TstNeighbours::init()
{
    QVERIFY(m_work.isValid());
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
    FakeEngine::instance().reset();
    // The "exec" rows install an answerer that would otherwise stay in place for later rows.
    RyModalAnswerer::clearAnswerer();
}

void TstNeighbours::cleanup()
{
    QDir(m_work.path()).removeRecursively();
    // QTemporaryDir creates its directory only once, so the path has to be made again for the next
    // row.
    QDir().mkpath(m_work.path());
}

void TstNeighbours::hotkeyReminderStoresChoice_data()
{
    QTest::addColumn<bool>("dontRemind");
    QTest::addColumn<QString>("way");
    for (bool dontRemind : { true, false }) {
        const char* tick = dontRemind ? "ticked" : "unticked";
        QTest::addRow("%s, OK", tick) << dontRemind << "ok";
        QTest::addRow("%s, Escape", tick) << dontRemind << "escape";
        QTest::addRow("%s, modal run", tick) << dontRemind << "exec";
    }
}

// However the reminder closes, the box's state is what "HotkeyRemind" holds afterwards.
void TstNeighbours::hotkeyReminderStoresChoice()
{
    QFETCH(bool, dontRemind);
    QFETCH(QString, way);
    // Starts from the opposite value, so a dialog that stores nothing fails the final comparison.
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), !dontRemind);

    DlgHotKeyMessage reminder;
    auto* box = reminder.findChild<QCheckBox*>(QStringLiteral("chbRemindAgain"));
    QVERIFY(box);
    box->setChecked(dontRemind);
    if (way == QLatin1String("exec")) {
        // Lets exec() return Accepted with no user present; the box is already set by then.
        RyModalAnswerer::setAnswerer([](const RyModalRequest&) {
            RyModalAnswer closed;
            closed.result = QDialog::Accepted;
            return std::optional<RyModalAnswer>(closed);
        });
        reminder.exec();
    } else {
        reminder.show();
        // The click and the key press go to a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&reminder));
        if (way == QLatin1String("ok"))
            reminder.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        else
            QTest::keyClick(&reminder, Qt::Key_Escape);
        QVERIFY(!reminder.isVisible());
    }
    QCOMPARE(RySettings::applicationParam(QStringLiteral("HotkeyRemind")).toBool(), dontRemind);
}

QTEST_MAIN(TstNeighbours)
#include "tst_neighbours.moc"
