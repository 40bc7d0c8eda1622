/*
 * Exercises the dialog classes through two routes: an installed answerer that replies in place of
 * the user, and real dialogs driven by a timer inside exec(). The answerer receives a request
 * describing the dialog, and its reply becomes the result of exec() along with any text or colour.
 * It is shared by the whole program, so cleanup() removes it after each test and then checks that
 * no dialog still counts as open. The remaining tests cover the registry of running dialogs, the
 * count of open ones and window flags.
 */
#include "RyColorDialog.h"
#include "RyDialogBase.h"
#include "RyInputDialog.h"
#include "RyMessageBox.h"
#include "RyModalAnswerer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using Button = QDialogButtonBox::StandardButton;
// Lets the flag type travel in a QVariant, which the test data column for button sets needs.
Q_DECLARE_METATYPE(QDialogButtonBox::StandardButtons)

namespace {
// Answers every request with one answer and keeps what was asked.
class RecordingAnswerer {
public:
    // The callback keeps this object's address, so the object must stay in place until its
    // destructor removes the callback.
    explicit RecordingAnswerer(RyModalAnswer answer)
    {
        RyModalAnswerer::setAnswerer([this, answer](const RyModalRequest& request) {
            asked.append(request);
            return std::optional<RyModalAnswer>(answer);
        });
    }
    ~RecordingAnswerer() { RyModalAnswerer::clearAnswerer(); }
    QList<RyModalRequest> asked;
};
} // namespace

class TestRyDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void staticBoxesAskThroughTheSeam_data();
    void staticBoxesAskThroughTheSeam();
    void instanceBoxShowsItsButtons();
    void realBoxReturnsTheClickedButton();
    void escapeGivesTheEscapeButton_data();
    void escapeGivesTheEscapeButton();
    void inputDialogAnswerObeysTheLengthLimit();
    void decliningAnswererRunsTheRealDialog();
    void colorDialogTakesTheAnsweredColour();
    void colorDialogCancelledKeepsNoSelection();
    void execRegistryFollowsNestedDialogs();
    void realExecIsRegistered();
    void onlyModalDialogsCountAsOpen();
    void hintOnlyFlagsKeepTheDialogAWindow();
    void postCreateDecoratesTheDialog();
};

void TestRyDialogs::initTestCase()
{
    // Resources linked in from a static library are not registered on their own, so this is done
    // by hand before a dialog is built.
    Q_INIT_RESOURCE(resources);
}

void TestRyDialogs::cleanup()
{
    // Some tests install callbacks that refer to their local variables; removing the callback here
    // keeps it from being called after those are gone.
    RyModalAnswerer::clearAnswerer();
    QCOMPARE(RyDialogBase::getPopupDialogCount(), 0);
}

void TestRyDialogs::staticBoxesAskThroughTheSeam_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<int>("icon");
    QTest::newRow("information") << "information" << int(RyMessageBox::Information);
    QTest::newRow("warning") << "warning" << int(RyMessageBox::Warning);
    QTest::newRow("question") << "question" << int(RyMessageBox::Question);
}

void TestRyDialogs::staticBoxesAskThroughTheSeam()
{
    QFETCH(QString, helper);
    QFETCH(int, icon);
    RecordingAnswerer answerer(RyModalAnswer { Button::Cancel, {}, {} });
    const auto buttons = QDialogButtonBox::Ok | QDialogButtonBox::Cancel;

    int result = 0;
    if (helper == "information")
        result = RyMessageBox::information(
            nullptr, "Vuviro Vudorave", "Failed to start", buttons, Button::Ok, Button::Cancel);
    else if (helper == "warning")
        result
            = RyMessageBox::warning(nullptr, "Vuviro Vudorave", "Failed to start", buttons, Button::Ok, Button::Cancel);
    else
        result = RyMessageBox::question(
            nullptr, "Vuviro Vudorave", "Failed to start", buttons, Button::Ok, Button::Cancel);

    // The number is QDialogButtonBox::Cancel written out, which pins the value callers get as well
    // as the name. The answer was Cancel although the default is OK, so a helper that ignored the
    // answer would show.
    QCOMPARE(result, 0x400000);
    QCOMPARE(answerer.asked.size(), 1);
    const RyModalRequest& asked = answerer.asked.first();
    QCOMPARE(asked.kind, RyModalRequest::MessageBox);
    QCOMPARE(asked.title, QStringLiteral("Vuviro Vudorave"));
    QCOMPARE(asked.text, QStringLiteral("Failed to start"));
    QCOMPARE(asked.icon, icon);
    QCOMPARE(asked.buttons, int(buttons));
    QCOMPARE(asked.defaultButton, int(Button::Ok));
    QCOMPARE(asked.escapeButton, int(Button::Cancel));
    QCOMPARE(RyDialogBase::getAllExecDialogs().size(), 0);
}

void TestRyDialogs::instanceBoxShowsItsButtons()
{
    RecordingAnswerer answerer(RyModalAnswer { Button::Cancel, {}, {} });
    RyMessageBox box(nullptr, false);
    box.setIcon(RyMessageBox::Warning);
    box.setMsgTitle("Vuviro Vudorave");
    box.setLabelInfo("Install the task service?");
    // The box must offer OK from construction, since button() is used here before any button is
    // added.
    box.button(Button::Ok)->setText("Install later");
    box.addButton("Install now", Button::Cancel);
    box.setDefaultButton(Button::Cancel);

    QCOMPARE(box.exec(), int(Button::Cancel));

    QCOMPARE(answerer.asked.size(), 1);
    const RyModalRequest& asked = answerer.asked.first();
    // The request carries the address of the dialog itself, which lets a callback tell several
    // dialogs apart.
    QCOMPARE(asked.dialog, &box);
    QCOMPARE(asked.icon, 2);
    QCOMPARE(asked.text, QStringLiteral("Install the task service?"));
    QCOMPARE(asked.defaultButton, int(Button::Cancel));
    // Texts are keyed by button value, and both a renamed button and an added one must show up.
    const QMap<int, QString> texts { { Button::Ok, "Install later" }, { Button::Cancel, "Install now" } };
    QCOMPARE(asked.buttonTexts, texts);
    // An answered exec() must also set result(), as a real run does, for callers that read it
    // later.
    QCOMPARE(box.result(), int(Button::Cancel));
}

void TestRyDialogs::realBoxReturnsTheClickedButton()
{
    RyMessageBox box;
    box.setButtons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    box.setDefaultButton(Button::Yes);
    QVERIFY(box.button(Button::Yes)->isDefault());
    // A zero timer fires once exec() runs its event loop. Clicking before exec() would be too
    // early, and without a click exec() would not return.
    QTimer::singleShot(0, &box, [&box] { box.button(Button::No)->click(); });
    // 0x10000 is QDialogButtonBox::No. It differs from the default, Yes, so the result must come
    // from the click.
    QCOMPARE(box.exec(), 0x10000);
}

void TestRyDialogs::escapeGivesTheEscapeButton_data()
{
    QTest::addColumn<QDialogButtonBox::StandardButtons>("buttons");
    QTest::addColumn<int>("escapeButton");
    QTest::addColumn<int>("expected");
    // NoButton in the second column means no escape button was set, so the box has to choose:
    // Cancel when it is offered, otherwise a sole button.
    QTest::newRow("Cancel offered") << (QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel)
                                    << int(Button::NoButton) << int(Button::Cancel);
    QTest::newRow("only OK") << QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok) << int(Button::NoButton)
                             << int(Button::Ok);
    // With two buttons and no Cancel there is no clear choice, so Escape closes the box with
    // NoButton, which is 0.
    QTest::newRow("Yes and No") << (QDialogButtonBox::Yes | QDialogButtonBox::No) << int(Button::NoButton)
                                << int(Button::NoButton);
    // The same two buttons with No set explicitly: the setting now decides.
    QTest::newRow("explicit No") << (QDialogButtonBox::Yes | QDialogButtonBox::No) << int(Button::No)
                                 << int(Button::No);
}

void TestRyDialogs::escapeGivesTheEscapeButton()
{
    QFETCH(QDialogButtonBox::StandardButtons, buttons);
    QFETCH(int, escapeButton);
    QFETCH(int, expected);

    RyMessageBox box;
    box.setButtons(buttons);
    box.setEscapeButton(Button(escapeButton));
    // The key press is sent from inside the event loop of exec(), to the box itself rather than to
    // one of its buttons.
    QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
    QCOMPARE(box.exec(), expected);
}

void TestRyDialogs::inputDialogAnswerObeysTheLengthLimit()
{
    RecordingAnswerer answerer(RyModalAnswer { QDialog::Accepted, "a name far too long", {} });
    RyInputDialog input;
    input.setLabelText("Please enter new file name:");
    input.setTextValue("Video_24-01-02");
    // The limit is set after the text and must still cut it: at 8 characters "Video_24-01-02"
    // becomes "Video_24". The answer goes through the same limit, so "a name far too long" ends as
    // "a name f".
    input.setMaxLength(8);

    QCOMPARE(input.exec(), int(QDialog::Accepted));

    QCOMPARE(answerer.asked.size(), 1);
    QCOMPARE(answerer.asked.first().kind, RyModalRequest::InputText);
    QCOMPARE(answerer.asked.first().text, QStringLiteral("Please enter new file name:"));
    QCOMPARE(answerer.asked.first().value, QStringLiteral("Video_24"));
    QCOMPARE(input.textValue(), QStringLiteral("a name f"));
}

void TestRyDialogs::decliningAnswererRunsTheRealDialog()
{
    int asked = 0;
    RyModalAnswerer::setAnswerer([&asked](const RyModalRequest&) {
        ++asked;
        // An empty optional declines the request, and exec() then goes on to show the real dialog.
        return std::optional<RyModalAnswer>();
    });
    RyInputDialog input;
    // Queued before exec(), yet run after the answerer has declined, because it needs the real
    // dialog's event loop. Without accept() the test would hang.
    QTimer::singleShot(0, &input, [&input] {
        input.findChild<QLineEdit*>()->setText("typed");
        input.accept();
    });
    QCOMPARE(input.exec(), int(QDialog::Accepted));
    // Declining must not lead to a second request for the same exec().
    QCOMPARE(asked, 1);
    QCOMPARE(input.textValue(), QStringLiteral("typed"));
}

void TestRyDialogs::colorDialogTakesTheAnsweredColour()
{
    RecordingAnswerer answerer(RyModalAnswer { QDialog::Accepted, "#3788e4", {} });
    RyColorDialog dialog(QColor("#d9252b"), nullptr);

    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    QCOMPARE(answerer.asked.first().kind, RyModalRequest::Color);
    // For a colour the request's value holds the starting colour as text, and the answer's value
    // is read back the same way.
    QCOMPARE(QColor(answerer.asked.first().value), QColor("#d9252b"));
    QCOMPARE(dialog.currentColor(), QColor("#3788e4"));
    QCOMPARE(dialog.selectedColor(), QColor("#3788e4"));
}

void TestRyDialogs::colorDialogCancelledKeepsNoSelection()
{
    // The rejected answer still carries a colour, to show that the dialog ignores it: the current
    // colour stays at the starting one and the selected colour is invalid.
    RecordingAnswerer answerer(RyModalAnswer { QDialog::Rejected, "#3788e4", {} });
    RyColorDialog dialog(QColor("#d9252b"), nullptr);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(!dialog.selectedColor().isValid());
    QCOMPARE(dialog.currentColor(), QColor("#d9252b"));
}

void TestRyDialogs::execRegistryFollowsNestedDialogs()
{
    RyDialogBase outer;
    RyDialogBase inner;
    QList<QList<RyDialogBase*>> seen;
    QList<int> counts;
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) {
        seen.append(RyDialogBase::getAllExecDialogs());
        counts.append(RyDialogBase::getPopupDialogCount());
        // The callback is entered again by inner.exec() before it has returned for the outer
        // dialog. The test on the address ends the nesting there, since the inner request does not
        // match.
        if (request.dialog == &outer)
            inner.exec();
        return std::optional<RyModalAnswer>(RyModalAnswer { QDialog::Accepted, {}, {} });
    });

    QCOMPARE(outer.exec(), int(QDialog::Accepted));

    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0), QList<RyDialogBase*> { &outer });
    // Dialogs are listed in the order they started: the first call sees the outer one alone, the
    // second sees outer then inner. The count goes 1, 2 and is back at 0 once both have returned.
    QCOMPARE(seen.at(1), (QList<RyDialogBase*> { &outer, &inner }));
    QCOMPARE(counts, (QList<int> { 1, 2 }));
    QVERIFY(RyDialogBase::getAllExecDialogs().isEmpty());
    QCOMPARE(RyDialogBase::getPopupDialogCount(), 0);
}

void TestRyDialogs::realExecIsRegistered()
{
    RyDialogBase dialog;
    QList<RyDialogBase*> seen;
    QTimer::singleShot(0, &dialog, [&] {
        // Read while the event loop runs, because the entry is gone again once exec() returns.
        seen = RyDialogBase::getAllExecDialogs();
        dialog.reject();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(seen, QList<RyDialogBase*> { &dialog });
}

void TestRyDialogs::onlyModalDialogsCountAsOpen()
{
    // Held by pointer so that it can be destroyed while still shown; the count must drop on
    // destruction, without a close first.
    auto modal = std::make_unique<RyDialogBase>();
    RyDialogBase modeless;
    RyDialogBase hidden;
    modal->setModal(true);
    modal->show();
    modeless.show();
    // A modeless window (an overlay, a pinned picture) must not hold the tray menu back.
    QCOMPARE(RyDialogBase::getPopupDialogCount(), 1);
    // show() does not enter the registry of running dialogs, even for a modal dialog, so the count
    // and the registry can differ.
    QVERIFY(RyDialogBase::getAllExecDialogs().isEmpty());
    modal.reset();
    QCOMPARE(RyDialogBase::getPopupDialogCount(), 0);
}

void TestRyDialogs::hintOnlyFlagsKeepTheDialogAWindow()
{
    QWidget parent;
    RyDialogBase dialog(&parent);
    // A hint alone carries no window type. The dialog's own setWindowFlags() must keep that type,
    // or a dialog with a parent would be embedded in it.
    dialog.setWindowFlags(Qt::WindowStaysOnTopHint);
    QVERIFY(dialog.isWindow());
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // As QWidget::setWindowFlags would have it, the dialog became part of its parent.
    dialog.QWidget::setWindowFlags(Qt::WindowStaysOnTopHint);
    QVERIFY(!dialog.isWindow());
}

void TestRyDialogs::postCreateDecoratesTheDialog()
{
    RyDialogBase titled;
    // An empty title is replaced by the product name, while the title set on the second dialog
    // below is kept.
    titled.setWindowTitle(QString());
    titled.postCreateDerivedDialog(true, false, nullptr);
    QCOMPARE(titled.windowTitle(), QStringLiteral("Vuviro Vudorave"));
    QVERIFY(!titled.windowFlags().testFlag(Qt::FramelessWindowHint));

    // This dialog differs from the first both in its third constructor argument and in the call's
    // two flags, so the frameless, minimise and on-top checks cover the combination.
    RyDialogBase bar(nullptr, Qt::WindowFlags(), true);
    bar.setWindowTitle("Preferences");
    bar.postCreateDerivedDialog(false, true, nullptr);
    QCOMPARE(bar.windowTitle(), QStringLiteral("Preferences"));
    QVERIFY(bar.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(bar.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(bar.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

QTEST_MAIN(TestRyDialogs)
#include "tst_framework_dialogs.moc"
