/*
 * Checks that the quit dialog writes the user's choice to the settings only when it is accepted.
 * Each data row may seed the settings, then builds a dialog, picks a radio button and the check
 * box, and ends it by OK, Cancel, closing or an answered exec(). The dialog's result and the two
 * stored values are then compared with the row. Every row starts from a deleted settings file,
 * since a value left by the previous row would look like one written by this dialog.
 */
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "app/DlgQuitMessage.h"
#include "recorder/RecordParameter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The case reads the store directly, so both strings must match the dialog's keys letter for
// letter.
const QString kCloseWhenClose = QStringLiteral("CloseWhenClos");
const QString kRemindClose = QStringLiteral("RemindClose");
} // namespace

class TstDlgQuitMessage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void choiceIsStoredOnlyOnOk_data();
    void choiceIsStoredOnlyOnOk();

private:
    // Lives as long as the test object, so all rows share one folder and one file name.
    QTemporaryDir m_work;
};

void TstDlgQuitMessage::init()
{
    RecordParameter::release();
    RyModalAnswerer::clearAnswerer();
    QFile::remove(m_work.filePath(QStringLiteral("settings.ini")));
    RySettings::setStorePath(m_work.filePath(QStringLiteral("settings.ini")));
}

void TstDlgQuitMessage::cleanup()
{
    RecordParameter::release();
    RyModalAnswerer::clearAnswerer();
}

void TstDlgQuitMessage::choiceIsStoredOnlyOnOk_data()
{
    QTest::addColumn<bool>("closeWhenClose");
    QTest::addColumn<QString>("choose"); // "" keeps the selection, else the radio button clicked
    QTest::addColumn<bool>("dontRemind");
    QTest::addColumn<QString>("finish"); // "ok", "cancel", "close" or "answered ok" (exec() answered)
    QTest::addColumn<QVariant>("storedCloseWhenClose"); // invalid: not written
    QTest::addColumn<QVariant>("storedRemindClose");

    // OK writes both values even if nothing was changed: false is stored, which differs from not
    // being written.
    QTest::newRow("tray preselected, OK unchanged")
        << false << "" << false << "ok" << QVariant(false) << QVariant(false);
    QTest::newRow("cancel after a change") << false << "rdbClose" << true << "cancel" << QVariant() << QVariant();
    QTest::newRow("closing the window") << false << "rdbClose" << false << "close" << QVariant() << QVariant();
    QTest::newRow("exit, don't remind me") << false << "rdbClose" << true << "ok" << QVariant(true) << QVariant(true);
    // The only row with a seeded value: true is there before and must be overwritten by false.
    QTest::newRow("exit preselected, to tray")
        << true << "rdbTray" << false << "answered ok" << QVariant(false) << QVariant(false);
}

void TstDlgQuitMessage::choiceIsStoredOnlyOnOk()
{
    QFETCH(bool, closeWhenClose);
    QFETCH(QString, choose);
    QFETCH(bool, dontRemind);
    QFETCH(QString, finish);
    QFETCH(QVariant, storedCloseWhenClose);
    QFETCH(QVariant, storedRemindClose);
    // Written only when true, so the other rows also check that a missing key preselects the tray.
    if (closeWhenClose)
        RySettings::setApplicationParam(kCloseWhenClose, true);

    DlgQuitMessage dialog(nullptr);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("label"))->text(),
        QString::fromUtf8("Are you sure you want to exit program\xEF\xBC\x9F"));
    QCOMPARE(dialog.findChild<QRadioButton*>(QStringLiteral("rdbClose"))->isChecked(), closeWhenClose);
    QCOMPARE(dialog.findChild<QRadioButton*>(QStringLiteral("rdbTray"))->isChecked(), !closeWhenClose);
    if (!choose.isEmpty())
        dialog.findChild<QRadioButton*>(choose)->click();
    dialog.findChild<QCheckBox*>(QStringLiteral("chbRemindAgain"))->setChecked(dontRemind);

    if (finish == QLatin1String("ok")) {
        dialog.findChild<QAbstractButton*>(QStringLiteral("btnOK"))->click();
    } else if (finish == QLatin1String("cancel")) {
        dialog.findChild<QAbstractButton*>(QStringLiteral("btnCancel"))->click();
    } else if (finish == QLatin1String("close")) {
        // QDialog turns a close into reject() only while it is visible, so it has to be shown
        // first.
        dialog.show();
        dialog.close();
    } else {
        // Accepts this dialog without a user; any other dialog gets no answer from here.
        RyModalAnswerer::setAnswerer([](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
            if (request.dialogClass != QLatin1String("DlgQuitMessage"))
                return std::nullopt;
            return RyModalAnswer { QDialog::Accepted, QString(), {} };
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }
    // The rows give a stored remind value exactly when they accept, so its validity also tells the
    // expected result.
    QCOMPARE(dialog.result(), int(storedRemindClose.isValid() ? QDialog::Accepted : QDialog::Rejected));
    // Untouched: what was there before, if anything.
    const QVariant before = closeWhenClose ? QVariant(true) : QVariant();
    const QVariant afterCloseWhenClose = RySettings::applicationParam(kCloseWhenClose);
    // A value must exist if this row wrote one or seeded one. In the last row the seed is true and
    // the written false wins, so valid and false are expected.
    QCOMPARE(afterCloseWhenClose.isValid(), storedCloseWhenClose.isValid() || before.isValid());
    QCOMPARE(afterCloseWhenClose.toBool(), (storedCloseWhenClose.isValid() ? storedCloseWhenClose : before).toBool());
    const QVariant afterRemindClose = RySettings::applicationParam(kRemindClose);
    QCOMPARE(afterRemindClose.isValid(), storedRemindClose.isValid());
    QCOMPARE(afterRemindClose.toBool(), storedRemindClose.toBool());
}

QTEST_MAIN(TstDlgQuitMessage)
#include "tst_dlgquitmessage.moc"
