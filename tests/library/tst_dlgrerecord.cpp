/*
 * Exercises the re-record prompt as a real widget: which button gives which result, and when its
 * check box reaches the settings. Widgets are found by object name and clicked, and the stored
 * value is read back under the dialog's own key. QtTest runs init() before each test and each data
 * row, so the settings start out empty and the fallback of 0 holds until something writes a value.
 */
#include "RySettings.h"
#include "library/DlgReRecord.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TstDlgReRecord : public QObject {
    Q_OBJECT
private slots:
    void init();

    void registerKeyNamesTheSetting();
    void tickIsStoredWhenTheBoxGoes_data();
    void tickIsStoredWhenTheBoxGoes();
    void cancelledBoxAsksAgain();
    void boxShowsTheStoredTick();

private:
    // The fallback makes a missing entry and a stored 0 look alike, so a result of 1 is what
    // proves a write.
    static int storedTick() { return RySettings::applicationParam(DlgReRecord::registerKey(), 0).toInt(); }

    QTemporaryDir m_work;
};

void TstDlgReRecord::init()
{
    QVERIFY(m_work.isValid());
    QFile::remove(m_work.filePath(QStringLiteral("settings.ini")));
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
}

void TstDlgReRecord::registerKeyNamesTheSetting()
{
    QCOMPARE(DlgReRecord::registerKey(), QStringLiteral("EndRecord/ReRecordChk"));
}

void TstDlgReRecord::tickIsStoredWhenTheBoxGoes_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("ticked, OK") << true << "btnOK" << int(QDialog::Accepted);
    QTest::newRow("unticked, OK") << false << "btnOK" << int(QDialog::Accepted);
    QTest::newRow("ticked, Cancel") << true << "btnCancel" << int(QDialog::Rejected);
    QTest::newRow("unticked, Cancel") << false << "btnCancel" << int(QDialog::Rejected);
}

// Whatever button closed it, the box stores its tick when it is destroyed, not before: a
// preview that keeps a cancelled box stores the tick when it closes.
void TstDlgReRecord::tickIsStoredWhenTheBoxGoes()
{
    QFETCH(bool, tick);
    QFETCH(QString, button);
    QFETCH(int, result);

    auto box = std::make_unique<DlgReRecord>(nullptr);
    box->show();
    box->findChild<QCheckBox*>(QStringLiteral("chkRemind"))->setChecked(tick);
    box->findChild<QPushButton*>(button)->click();
    QCOMPARE(box->result(), result);
    QVERIFY(!box->isVisible());
    // The box is hidden here but still exists, so a ticked row would read 1 if the click itself
    // had stored the tick.
    QCOMPARE(storedTick(), 0);

    box.reset();
    QCOMPARE(storedTick(), tick ? 1 : 0);
}

// Cancel leaves the setting alone, so the next "Re-Record" in the same preview shows the kept
// box again and it still works.
void TstDlgReRecord::cancelledBoxAsksAgain()
{
    DlgReRecord box(nullptr);
    for (int press = 0; press < 2; ++press) {
        QCOMPARE(storedTick(), 0);
        box.show();
        box.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        QCOMPARE(box.result(), int(QDialog::Rejected));
    }
    box.show();
    box.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

void TstDlgReRecord::boxShowsTheStoredTick()
{
    // The box made in a pass is destroyed at its end and stores its tick then, so it must be gone
    // before the next value is written.
    for (int stored : { 1, 0 }) {
        RySettings::setApplicationParam(DlgReRecord::registerKey(), stored);
        const DlgReRecord box(nullptr);
        QCOMPARE(box.findChild<QCheckBox*>(QStringLiteral("chkRemind"))->isChecked(), stored != 0);
    }
}

QTEST_MAIN(TstDlgReRecord)
#include "tst_dlgrerecord.moc"
