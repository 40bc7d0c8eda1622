/*
 * Exercises the preset list behind PersetMenu and the CustomSpin number box on real widgets.
 * Before each case a new spin box is placed beside a line edit that serves only to take the focus
 * away; afterwards both are destroyed and the shared menu object is released, so that checked
 * buttons and added presets do not carry over. The menu cases find buttons by their visible text,
 * click them and watch FfMenu::buttonClicked. The spin box cases enter, type and leave through
 * three small helpers while a spy counts valueChanged.
 */
#include "app/CustomSpin.h"
#include "app/FfMenu.h"
#include "app/PersetMenu.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// The order matters: lookups_data() derives the expected mode from the position as i + 1, so
// "Video Recorder" is 1 and "Webcam Recorder" is 4, while 0 means not found.
const QStringList kPresets = { "Video Recorder", "Audio Recorder", "Window Recorder", "Webcam Recorder" };

// Answers from a table keyed "context/source". A text that is not in the table gives a null
// QString, which Qt takes as no translation and replaces by the source text; that is why "Audio
// Recorder" stays English in the language case.
class GermanTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const QHash<QString, QString> texts = {
            { "PersetMenu/Video Recorder", "Videoaufnahme" },
            { "PersetMenu/Default", "Standard" },
            { "FfMenu/Manage", "Verwalten" },
        };
        return texts.value(QString("%1/%2").arg(context, source));
    }
    // The base class reports itself empty while no file is loaded, and installTranslator() sends
    // no LanguageChange event for an empty translator.
    bool isEmpty() const override { return false; }
};

// Searches the shared menu again on every call. The callers dereference the result at once, so
// they pass only names from kPresets.
QAbstractButton* preset(const QString& name)
{
    return PersetMenu::instance()->getButtonByName(name);
}
} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each data row. The helpers further down are plain private methods so that they are not taken for
// tests.
class TstPresetMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lookups_data();
    void lookups();
    void webcamClickLeavesPresetChecked();
    void clearKeepsGroupExclusive_data();
    void clearKeepsGroupExclusive();
    void lastMenuHoldsTheOneFrame();
    void frameOutlivesItsMenu_data();
    void frameOutlivesItsMenu();
    void releaseDeletesFrameOnce();
    void manageButtonForwarded();
    void removeLeavesForeignWidgetsAlone();
    void languageChangeRetranslatesAndLookupsFollow();
    void userPresetIsElidedAndAppended();

    void typingEmitsNothing();
    void returnEmitsThenLeavingEmitsAgain();
    void typingThenLeavingEmitsOnce();
    void focusWithoutChangeEmitsNothing();
    void confirmingKeysEmitAtOnce_data();
    void confirmingKeysEmitAtOnce();
    void callersBlockingSurvivesTyping();

private:
    void focusSpin();
    void leaveSpin();
    void typeIntoSpin(const QString& text);

    // Owns the two widgets below through Qt parentage, so both raw pointers are valid only between
    // init() and cleanup().
    std::unique_ptr<QWidget> m_window;
    CustomSpin* m_spin = nullptr;
    QLineEdit* m_other = nullptr;
};

void TstPresetMenu::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariant and needs the pointer type registered;
    // webcamClickLeavesPresetChecked() reads the button back that way.
    qRegisterMetaType<QAbstractButton*>();
}

void TstPresetMenu::init()
{
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_spin = new CustomSpin(m_window.get());
    // The range holds every final value used here, from 630 after a page down to the typed 1280,
    // so no expected result is changed by clamping. The window stays hidden until focusSpin()
    // needs it.
    m_spin->setCustomRange(64, 4096);
    m_spin->setCustomValue(640);
    m_other = new QLineEdit(m_window.get());
    layout->addWidget(m_spin);
    layout->addWidget(m_other);
}

void TstPresetMenu::cleanup()
{
    m_window.reset();
    PersetMenu::release();
    // A deleteLater() is normally carried out only by a running event loop. Flushing it here keeps
    // a pending deletion from falling into the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstPresetMenu::lookups_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    for (int i = 0; i < kPresets.size(); ++i)
        QTest::newRow(qPrintable(kPresets.at(i))) << kPresets.at(i) << i + 1;
    // The remaining rows show that a lookup needs the exact text, including its case.
    QTest::newRow("unknown") << "Screen Recorder" << 0;
    QTest::newRow("other case") << "video recorder" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TstPresetMenu::lookups()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    PersetMenu* menu = PersetMenu::instance();
    QCOMPARE(menu->getChooseWhat(name), mode);
    QAbstractButton* button = menu->getButtonByName(name);
    // Both lookups have to agree: a name with mode 0 has no button either.
    if (mode == 0) {
        QVERIFY(!button);
        return;
    }
    QVERIFY(button);
    QCOMPARE(button->text(), name);
    QCOMPARE(button->toolTip(), name);
    QCOMPARE(button->objectName(), QString("btnMenuPreset"));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    // Webcam is the one preset that cannot be checked, so clicking it cannot take the check mark
    // from another preset.
    QCOMPARE(button->isCheckable(), name != "Webcam Recorder");
}

void TstPresetMenu::webcamClickLeavesPresetChecked()
{
    QSignalSpy clicked(PersetMenu::instance()->getPersetMenu(), &FfMenu::buttonClicked);
    preset("Audio Recorder")->click();
    preset("Webcam Recorder")->click();

    QCOMPARE(clicked.count(), 2);
    // The second emission must carry the webcam button, although the click changed no check state.
    QCOMPARE(clicked.at(1).at(0).value<QAbstractButton*>(), preset("Webcam Recorder"));
    QVERIFY(preset("Audio Recorder")->isChecked());
    QVERIFY(!preset("Webcam Recorder")->isChecked());
}

void TstPresetMenu::clearKeepsGroupExclusive_data()
{
    QTest::addColumn<QString>("checkedFirst");
    QTest::newRow("a preset checked") << "Window Recorder";
    QTest::newRow("nothing checked") << "";
}

// An exclusive group normally refuses to end up with nothing checked, so clearing has to suspend
// that rule for a moment. The clicks after the clearing prove that the rule is in force again.
void TstPresetMenu::clearKeepsGroupExclusive()
{
    QFETCH(QString, checkedFirst);
    if (!checkedFirst.isEmpty())
        preset(checkedFirst)->click();

    PersetMenu::instance()->clearCheckButton();
    for (const QString& name : kPresets)
        QVERIFY2(!preset(name)->isChecked(), qPrintable(name));

    preset("Video Recorder")->click();
    preset("Audio Recorder")->click();
    QVERIFY(!preset("Video Recorder")->isChecked());
    QVERIFY(preset("Audio Recorder")->isChecked());
    // An exclusive group does not let a click uncheck its checked button.
    preset("Audio Recorder")->click();
    QVERIFY(preset("Audio Recorder")->isChecked());
}

// The same action is added to two menus, but there is one frame: it moves to the menu that
// received the action last.
void TstPresetMenu::lastMenuHoldsTheOneFrame()
{
    QMenu first;
    QMenu second;
    first.addAction(PersetMenu::instance());
    FfMenu* frame = PersetMenu::instance()->getPersetMenu();
    QCOMPARE(frame->parent(), &first);
    second.addAction(PersetMenu::instance());
    QCOMPARE(PersetMenu::instance()->getPersetMenu(), frame);
    QCOMPARE(frame->parent(), &second);
}

void TstPresetMenu::frameOutlivesItsMenu_data()
{
    QTest::addColumn<bool>("menuDestroyed");
    QTest::newRow("menu destroyed") << true;
    QTest::newRow("action removed") << false;
}

void TstPresetMenu::frameOutlivesItsMenu()
{
    QFETCH(bool, menuDestroyed);
    // Turns null if the frame is deleted, so the check below does not touch a dead object.
    QPointer<FfMenu> frame = PersetMenu::instance()->getPersetMenu();
    auto menu = std::make_unique<QMenu>();
    menu->addAction(PersetMenu::instance());
    if (menuDestroyed)
        menu.reset();
    else
        menu->removeAction(PersetMenu::instance());
    // Also carries out a deletion that was merely postponed, which would otherwise go unnoticed by
    // the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(frame);
    QVERIFY(!frame->parent());
    // A frame without a parent is a top-level widget and would appear as a window of its own if it
    // were not hidden.
    QVERIFY(frame->isHidden());
    QSignalSpy clicked(frame.data(), &FfMenu::buttonClicked);
    preset("Video Recorder")->click();
    QCOMPARE(clicked.count(), 1);
}

// The frame has to be gone while both menus still exist; their destructors run afterwards and must
// not delete it again. cleanup() then calls release() a second time with no instance left.
void TstPresetMenu::releaseDeletesFrameOnce()
{
    QPointer<FfMenu> frame = PersetMenu::instance()->getPersetMenu();
    QMenu first;
    QMenu second;
    first.addAction(PersetMenu::instance());
    second.addAction(PersetMenu::instance());
    PersetMenu::release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frame);
}

void TstPresetMenu::manageButtonForwarded()
{
    FfMenu menu;
    auto* manage = menu.findChild<QToolButton*>("btnManager");
    QVERIFY(manage);
    QCOMPARE(manage->text(), QString("Manage"));
    QCOMPARE(manage->focusPolicy(), Qt::NoFocus);
    QSignalSpy managed(&menu, &FfMenu::manageClicked);
    manage->click();
    QCOMPARE(managed.count(), 1);

    menu.setManagerBtnVisable(false);
    // The menu is never shown, so isVisible() would be false in any case; isHidden() tells that
    // the button itself was hidden.
    QVERIFY(manage->isHidden());
    QVERIFY(PersetMenu::instance()->getPersetMenu()->findChild<QToolButton*>("btnManager")->isHidden());
}

void TstPresetMenu::removeLeavesForeignWidgetsAlone()
{
    FfMenu menu;
    QPointer<QRadioButton> held = new QRadioButton("held", &menu);
    QPointer<QFrame> header = new QFrame(&menu);
    menu.addButton(held);
    menu.addFrame(header);
    // These two live on the stack, so a menu that deleted widgets it does not hold would crash
    // here.
    QRadioButton foreignButton("foreign");
    QFrame foreignFrame;

    menu.removeButton(&foreignButton);
    menu.removeFrame(&foreignFrame);
    menu.removeButton(nullptr);
    QVERIFY(held && header);

    menu.removeButton(held);
    menu.removeFrame(header);
    // No deferred deletions are flushed before this check, so removing a held widget has to delete
    // it at once.
    QVERIFY(!held && !header);
}

void TstPresetMenu::languageChangeRetranslatesAndLookupsFollow()
{
    // Created before the translator is installed, so the buttons start with English texts and
    // really have to be changed.
    PersetMenu* menu = PersetMenu::instance();
    GermanTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // A failing check returns early; the guard still removes the translator, without which later
    // cases would not find the English names.
    const auto restore = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    menu->changeLanguage();

    QCOMPARE(menu->getChooseWhat("Videoaufnahme"), 1);
    QCOMPARE(menu->getButtonByName("Videoaufnahme")->toolTip(), QString("Videoaufnahme"));
    // Lookups go by the text now shown, so the English name no longer matches while the mode stays
    // 1.
    QVERIFY(!menu->getButtonByName("Video Recorder"));
    QCOMPARE(menu->getChooseWhat("Audio Recorder"), 2);
    FfMenu* frame = menu->getPersetMenu();
    QCOMPARE(frame->findChild<QLabel*>("lblMenuGroupName")->text(), QString("Standard"));
    QCOMPARE(frame->findChild<QToolButton*>("btnManager")->text(), QString("Verwalten"));
}

void TstPresetMenu::userPresetIsElidedAndAppended()
{
    PersetMenu* menu = PersetMenu::instance();
    const QString shortName = "Lecture";
    const QString longName = "A preset whose name is far wider than the list frame";
    menu->addPreserMenuAction(shortName);
    menu->addPreserMenuAction(longName);

    QAbstractButton* added = menu->getButtonByName(shortName);
    QVERIFY(added);
    // The four built-in presets take 1 to 4, so the first added one gets 5.
    QCOMPARE(menu->getChooseWhat(shortName), 5);
    QVERIFY(added->isCheckable());
    QCOMPARE(added->objectName(), QString("btnMenuPreset"));
    // The button exists, but its text was shortened to fit, so the full name finds nothing and
    // survives only in the tooltip.
    QCOMPARE(menu->getChooseWhat(longName), 0);
    const QList<QRadioButton*> buttons = menu->getPersetMenu()->findChildren<QRadioButton*>("btnMenuPreset");
    QCOMPARE(buttons.size(), 6);
    QCOMPARE(buttons.last()->toolTip(), longName);
    QVERIFY(buttons.last()->text().endsWith(QChar(0x2026)));
}

// Shows the window on the first visit only. A widget gets real focus only in an active window,
// hence the wait before setFocus().
void TstPresetMenu::focusSpin()
{
    if (!m_window->isVisible()) {
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    m_spin->setFocus(Qt::MouseFocusReason);
    QVERIFY(m_spin->hasFocus());
}

void TstPresetMenu::leaveSpin()
{
    m_other->setFocus(Qt::MouseFocusReason);
    QVERIFY(m_other->hasFocus());
}

void TstPresetMenu::typeIntoSpin(const QString& text)
{
    // Makes the keys replace the old value; without it the digits would be inserted into the
    // existing 640.
    m_spin->selectAll();
    QTest::keyClicks(m_spin, text);
}

void TstPresetMenu::typingEmitsNothing()
{
    focusSpin();
    QSignalSpy changed(m_spin, QOverload<int>::of(&QSpinBox::valueChanged));
    typeIntoSpin("1280");
    // The text goes from 1280 to 128 and back to 1280, and none of these steps may emit, though
    // customValue() already follows the text.
    QTest::keyClick(m_spin, Qt::Key_Backspace);
    QTest::keyClicks(m_spin, "0");
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_spin->customValue(), 1280);
}

void TstPresetMenu::returnEmitsThenLeavingEmitsAgain()
{
    focusSpin();
    QSignalSpy changed(m_spin, QOverload<int>::of(&QSpinBox::valueChanged));
    typeIntoSpin("1280");
    QTest::keyClick(m_spin, Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1280);

    // Return did not end the visit: 1280 still differs from the 640 found on entering, so leaving
    // reports it a second time.
    leaveSpin();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), 1280);
}

void TstPresetMenu::typingThenLeavingEmitsOnce()
{
    focusSpin();
    QSignalSpy changed(m_spin, QOverload<int>::of(&QSpinBox::valueChanged));
    typeIntoSpin("1280");
    leaveSpin();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 1280);

    // The next visit compares with the value it found.
    focusSpin();
    leaveSpin();
    QCOMPARE(changed.count(), 1);
}

void TstPresetMenu::focusWithoutChangeEmitsNothing()
{
    QSignalSpy changed(m_spin, QOverload<int>::of(&QSpinBox::valueChanged));
    focusSpin();
    leaveSpin();
    // Typing the value it already had is no change either.
    focusSpin();
    typeIntoSpin("640");
    leaveSpin();
    QCOMPARE(changed.count(), 0);
}

void TstPresetMenu::confirmingKeysEmitAtOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // From the 640 set in init(), an arrow key moves by 1 and a page key by 10.
    QTest::newRow("up") << int(Qt::Key_Up) << 641;
    QTest::newRow("down") << int(Qt::Key_Down) << 639;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 650;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 630;
    QTest::newRow("enter after typing") << int(Qt::Key_Enter) << 1280;
}

void TstPresetMenu::confirmingKeysEmitAtOnce()
{
    QFETCH(int, key);
    QFETCH(int, expected);
    focusSpin();
    if (key == Qt::Key_Enter)
        typeIntoSpin("1280");
    // Started after any typing, so the single emission counted below belongs to the key under
    // test.
    QSignalSpy changed(m_spin, QOverload<int>::of(&QSpinBox::valueChanged));
    QTest::keyClick(m_spin, Qt::Key(key));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), expected);
}

void TstPresetMenu::callersBlockingSurvivesTyping()
{
    focusSpin();
    QSignalSpy changed(m_spin, QOverload<int>::of(&QSpinBox::valueChanged));
    // A spin box that blocks its own signals while handling a key must restore the previous state,
    // not simply unblock; otherwise Return or leaving would let 1280 through.
    m_spin->blockSignals(true);
    typeIntoSpin("1280");
    QVERIFY(m_spin->signalsBlocked());
    QTest::keyClick(m_spin, Qt::Key_Return);
    leaveSpin();
    m_spin->blockSignals(false);
    QCOMPARE(changed.count(), 0);

    // And unblocked signals are unblocked again after typing.
    focusSpin();
    typeIntoSpin("900");
    QVERIFY(!m_spin->signalsBlocked());
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TstPresetMenu)
#include "tst_presetmenu.moc"
