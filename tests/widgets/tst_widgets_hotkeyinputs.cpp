/*
 * Drives two hotkey fields with synthetic key events and checks what they show, keep, paint and
 * signal, then checks the key code table. Each test gets a fresh window, which showField fills
 * with a plain line edit and the field under test. A marking translator stays installed for the
 * whole run, so expected texts carry their context in brackets. The test for a non-Latin keyboard
 * changes the X server's layouts, which outlive the process, so they are read at the start and put
 * back in cleanup.
 */
#include "RyMessageBox.h"
#include "RyModalAnswerer.h"
#include "foundation/KeyboardLayout.h"
#include "foundation/widgets/CustomKeySequenceEdit.h"
#include "foundation/widgets/CustomLineEdit.h"
#include "foundation/widgets/MapUtils.h"
#include "foundation/widgets/inputMethod.h"

#include <QDialogButtonBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <utility>

namespace {
const QString kNoHotkey = QStringLiteral("No Hotkey [QLineEdit]");
const QString kSwitchQuestion
    = QStringLiteral("The current input method doesn't support shortcut keys. Please click "
                     "\"OK\" button to switch to system default input method. [QKeySequenceEdit]");

// Marks the fields' own texts with the context they are looked up in, so a test sees that each is
// translated where translators will find it; every other text stays as it is.
class ContextMarkingTranslator : public QTranslator {
public:
    // Matches the long question by its beginning and the short text exactly. The null string
    // returned for other texts makes Qt go on to the next translator or fall back to the source
    // text.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        const QByteArray text(source);
        if (text == "No Hotkey" || text.startsWith("The current input method"))
            return QStringLiteral("%1 [%2]").arg(QString::fromUtf8(source), QString::fromUtf8(context));
        return {};
    }
    // The base class counts as empty while no translation file is loaded, and Qt sends no language
    // change event when an empty translator is installed.
    bool isEmpty() const override { return false; }
};

// The limits accept strong red and drop faint edge pixels: (255, 0, 0) passes, while the same red
// blended half and half with white, about (255, 128, 128), does not.
bool isRed(const QColor& pixel)
{
    return pixel.red() > 180 && pixel.green() < 110 && pixel.blue() < 110;
}

bool isBlue(const QColor& pixel)
{
    return pixel.blue() > 180 && pixel.red() < 110 && pixel.green() < 110;
}

// Works on the grabbed picture's own pixels. A null image has no rows and gives 0, so a failed
// grab looks like a colour that was not painted.
int countPixels(const QImage& image, bool (*matches)(const QColor&))
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += matches(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

// One chord as one key press and release with its modifiers held; QTest would also press each
// modifier on its own, and every press is a capture of its own in a hotkey field.
void typeChord(QWidget* field, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // sendEvent delivers the event before it returns and takes no ownership, so events on the
    // stack are enough and the caller can check the field at once.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(field, &release);
}

// The keyboard layouts of the X server the test runs on, as setxkbmap lists them ("us" or "ru,us").
QString xkbLayouts()
{
    QProcess query;
    query.start(QStringLiteral("setxkbmap"), { QStringLiteral("-query") });
    // An empty result stands for a tool that could not be started, did not finish in time or
    // reported an error, just as for output without a layout line.
    if (!query.waitForFinished() || query.exitCode() != 0)
        return {};
    for (const QString& line : QString::fromUtf8(query.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // The value is padded with blanks: "layout:     ru,us" loses its first 7 characters and is
        // then trimmed to "ru,us".
        if (line.startsWith(QLatin1String("layout:")))
            return line.mid(int(qstrlen("layout:"))).trimmed();
    }
    return {};
}

bool setXkbLayouts(const QString& layouts)
{
    // execute returns a negative number when the program cannot start or crashes, so comparing
    // with 0 covers these cases as well as an error exit.
    return QProcess::execute(QStringLiteral("setxkbmap"), { QStringLiteral("-layout"), layouts }) == 0;
}

// Gives the keyboard a Cyrillic and a Latin group with the Cyrillic one active. The server keeps
// its group lock across layout changes (an earlier run may have locked the second group), so the
// order of the two is chosen to put the Cyrillic one under the lock.
bool activateCyrillicGroup()
{
    if (!setXkbLayouts(QStringLiteral("ru,us")))
        return false;
    // With the first group locked, "ru,us" makes ru active and the work is done. With the second
    // locked, us is active here, and the swapped order below puts ru in that place.
    if (!KeyboardLayout::activeGroupIsLatin())
        return true;
    return setXkbLayouts(QStringLiteral("us,ru")) && !KeyboardLayout::activeGroupIsLatin();
}
} // namespace

class TstWidgetsHotkeyInputs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row, with init and cleanup around each run.
    void lineEditShowsTakenKeys_data();
    void lineEditShowsTakenKeys();
    void lineEditReleaseEndsCapture_data();
    void lineEditReleaseEndsCapture();
    void lineEditPaintsTipAndFocusFrame_data();
    void lineEditPaintsTipAndFocusFrame();

    void sequenceEditKeepsHotkeyChords_data();
    void sequenceEditKeepsHotkeyChords();
    void sequenceEditHoldsOneChord();
    void sequenceEditBackspaceClears();
    void sequenceEditAsksOnNonLatinKeyboard();

    void keyMapInstanceLivesUntilReleased();
    void keyMapCodes_data();
    void keyMapCodes();

private:
    // A shown, active window with a plain line edit above the field, to hold the focus elsewhere.
    template <typename Field> Field* showField();

    // The application keeps just a pointer to it, so it lives as long as the test object and is
    // removed in cleanupTestCase.
    ContextMarkingTranslator m_translator;
    QString m_layouts; // as the server had them, put back after a test changed them
    // Set before the layouts are touched, so cleanup restores them even if the test fails halfway.
    bool m_layoutsChanged = false;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window and set by showField; after cleanup it points to a deleted widget until
    // the next showField call.
    QLineEdit* m_other = nullptr;
};

void TstWidgetsHotkeyInputs::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QCoreApplication::installTranslator(&m_translator);
    // Must be read before a test changes the layouts. If this fails, Qt Test skips the test
    // functions, so no layout is changed that could not be put back.
    m_layouts = xkbLayouts();
    QVERIFY2(!m_layouts.isEmpty(), "setxkbmap reads the X server's keyboard layouts");
}

void TstWidgetsHotkeyInputs::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(300, 120);
}

void TstWidgetsHotkeyInputs::cleanup()
{
    // Window and answerer go first, because the check at the end returns from the function when it
    // fails.
    m_window.reset();
    RyModalAnswerer::clearAnswerer();
    // Reads and clears the flag in one step, so a failed restore is not tried again after each
    // later test.
    const bool restore = std::exchange(m_layoutsChanged, false);
    if (restore)
        QVERIFY(setXkbLayouts(m_layouts));
}

void TstWidgetsHotkeyInputs::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
    MapUtils::release();
}

// Returns the field once its window is active, or null if the window is not exposed or activated
// in time, so callers check the result before use. Call it at most once per test: a widget takes
// one layout, and a second one would be refused. It sets no focus; the tests do that themselves.
template <typename Field> Field* TstWidgetsHotkeyInputs::showField()
{
    auto* layout = new QVBoxLayout(m_window.get());
    m_other = new QLineEdit(m_window.get());
    auto* field = new Field(m_window.get());
    layout->addWidget(m_other);
    layout->addWidget(field);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    QApplication::setActiveWindow(m_window.get());
    return QTest::qWaitForWindowActive(m_window.get()) ? field : nullptr;
}

void TstWidgetsHotkeyInputs::lineEditShowsTakenKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown");
    // The text set before the key press. Rows that expect it say that the key is ignored, which
    // differs from Backspace, where the old hotkey gives way to the translated text for none.
    const QString unchanged = QStringLiteral("F9");
    QTest::newRow("Ctrl+Shift+R") << int(Qt::Key_R) << int(Qt::ControlModifier | Qt::ShiftModifier) << "Ctrl+Shift+R";
    QTest::newRow("letter, not typed text") << int(Qt::Key_A) << int(Qt::NoModifier) << "A";
    QTest::newRow("Alt+Home") << int(Qt::Key_Home) << int(Qt::AltModifier) << "Alt+Home";
    QTest::newRow("Meta not taken") << int(Qt::Key_F5) << int(Qt::MetaModifier) << "F5";
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << "Esc";
    QTest::newRow("digit") << int(Qt::Key_7) << int(Qt::ControlModifier) << "Ctrl+7";
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << kNoHotkey;
    QTest::newRow("Up arrow") << int(Qt::Key_Up) << int(Qt::NoModifier) << unchanged;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << unchanged;
    QTest::newRow("unnamed symbol") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << unchanged;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << unchanged;
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << unchanged;
    QTest::newRow("Alt alone") << int(Qt::Key_Alt) << int(Qt::AltModifier) << unchanged;
}

void TstWidgetsHotkeyInputs::lineEditShowsTakenKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);

    CustomLineEdit edit;
    edit.setText(QStringLiteral("F9"));
    // For Ctrl+Shift+R this first sends presses of the two modifiers alone, then R with both held.
    // The modifiers must therefore leave the text as it was, and the last press sets it.
    QTest::keyPress(&edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit.text(), shown);
}

void TstWidgetsHotkeyInputs::lineEditReleaseEndsCapture_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("taken key") << int(Qt::Key_F5);
    QTest::newRow("ignored key") << int(Qt::Key_Up);
    QTest::newRow("modifier") << int(Qt::Key_Shift);
}

// The field keeps the focus through the press and gives it up on the release, whether the key was
// taken, ignored or a modifier. A window is needed because an unshown widget cannot hold the
// focus.
void TstWidgetsHotkeyInputs::lineEditReleaseEndsCapture()
{
    QFETCH(int, key);

    auto* edit = showField<CustomLineEdit>();
    QVERIFY(edit);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyPress(edit, Qt::Key(key));
    QVERIFY(edit->hasFocus());
    QTest::keyRelease(edit, Qt::Key(key));
    QVERIFY(!edit->hasFocus());
}

void TstWidgetsHotkeyInputs::lineEditPaintsTipAndFocusFrame_data()
{
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("tipWhenFocused");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tipShown");
    QTest::addColumn<bool>("frameShown");
    QTest::newRow("empty") << false << true << "" << true << false;
    QTest::newRow("holds a hotkey") << false << true << "F5" << false << false;
    QTest::newRow("focused, empty") << true << true << "" << true << true;
    QTest::newRow("focused, holds a hotkey") << true << true << "F5" << false << true;
    // The tip needs an empty field, and while focused also the switch for showing it. This row
    // expects the focus frame to depend on that same switch: the field has the focus, yet neither
    // tip nor frame is painted.
    QTest::newRow("focused, tip off while focused") << true << false << "" << false << false;
}

void TstWidgetsHotkeyInputs::lineEditPaintsTipAndFocusFrame()
{
    QFETCH(bool, focused);
    QFETCH(bool, tipWhenFocused);
    QFETCH(QString, text);
    QFETCH(bool, tipShown);
    QFETCH(bool, frameShown);

    auto* edit = showField<CustomLineEdit>();
    QVERIFY(edit);
    edit->setTipText(QStringLiteral("Press a hotkey"));
    // Tip and frame get different pure colours, so that counting blue and red pixels tells which
    // of the two was painted.
    edit->setTipColor(Qt::blue);
    edit->setSelectColor(Qt::red);
    const int penWidth = 8;
    edit->setPenWidth(penWidth);
    edit->setShowTipTextWhenFocused(tipWhenFocused);
    edit->setText(text);
    (focused ? static_cast<QWidget*>(edit) : m_other)->setFocus();
    // Focus can arrive late, so the picture is taken only once the field has reached the state the
    // row asks for.
    QTRY_COMPARE(edit->hasFocus(), focused);

    const QImage picture = edit->grab().toImage();
    QCOMPARE(countPixels(picture, isBlue) > 0, tipShown);
    QCOMPARE(countPixels(picture, isRed) > 0, frameShown);
    if (!frameShown)
        return;
    // A frame line two pixels wide, centred inset by half the pen width from the widget's edge.
    const int inset = penWidth / 2;
    // The middle row crosses the frame at its left and right sides, away from the horizontal
    // lines, so the outermost red pixels give the frame's two edges.
    const int middle = picture.height() / 2;
    // Stays -1 if no red is found in this row, which then fails the comparison, as the expected
    // column is 3.
    int left = -1;
    int right = -1;
    for (int x = 0; x < picture.width(); ++x) {
        if (isRed(picture.pixelColor(x, middle))) {
            left = left < 0 ? x : left;
            right = x;
        }
    }
    // A pen width of 8 gives an inset of 4: the first red column is 3, and in a picture 300 pixels
    // wide the last would be 295.
    QCOMPARE(left, inset - 1);
    QCOMPARE(right, picture.width() - 1 - inset);
}

// The rows keep chords that hold Ctrl and another key, and a function key with Shift. A letter
// alone, with Alt or with Alt+Shift is turned down, as is Ctrl by itself. An empty expected text
// means that the field ends up empty, not that it keeps its earlier chord.
void TstWidgetsHotkeyInputs::sequenceEditKeepsHotkeyChords_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("kept");
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << "Ctrl+A";
    QTest::newRow("Ctrl+Alt+A") << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::AltModifier) << "Ctrl+Alt+A";
    QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << "Shift+F5";
    // The key's name is also the separator in the text form, so a check that splits the text at
    // "+" has to cope with this row.
    QTest::newRow("Ctrl+plus") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << "Ctrl++";
    QTest::newRow("A") << int(Qt::Key_A) << int(Qt::NoModifier) << "";
    QTest::newRow("Alt+A") << int(Qt::Key_A) << int(Qt::AltModifier) << "";
    QTest::newRow("Alt+Shift+A") << int(Qt::Key_A) << int(Qt::AltModifier | Qt::ShiftModifier) << "";
    // Its name holds a "+" but it has no modifier.
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << "";
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << "";
}

void TstWidgetsHotkeyInputs::sequenceEditKeepsHotkeyChords()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, kept);

    // Starts with a chord that no row uses, so a rejected press that empties the field can be told
    // from one that is ignored.
    CustomKeySequenceEdit edit(QKeySequence(QStringLiteral("Ctrl+Q")));
    QSignalSpy finished(&edit, &CustomKeySequenceEdit::editFinished);
    typeChord(&edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(edit.keySequence().toString(QKeySequence::PortableText), kept);
    // The signal comes once per chord even when the chord is rejected and the field is emptied.
    QCOMPARE(finished.count(), 1);
}

void TstWidgetsHotkeyInputs::sequenceEditHoldsOneChord()
{
    CustomKeySequenceEdit edit;
    // keyClick also presses Ctrl on its own before the letter, so this covers a lone modifier
    // followed by the full chord.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit.keySequence(), QKeySequence(QStringLiteral("Ctrl+A")));
    QTest::keyClick(&edit, Qt::Key_B, Qt::ControlModifier);
    // Each press starts a new capture: the second chord replaces the first, never follows it.
    QCOMPARE(edit.keySequence(), QKeySequence(QStringLiteral("Ctrl+B")));
}

void TstWidgetsHotkeyInputs::sequenceEditBackspaceClears()
{
    CustomKeySequenceEdit edit(QKeySequence(QStringLiteral("Ctrl+Q")));
    QSignalSpy finished(&edit, &CustomKeySequenceEdit::editFinished);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QVERIFY(edit.keySequence().isEmpty());
    // Backspace leaves the field empty as a rejected chord does, but without the signal, so a
    // listener to editFinished does not hear of it.
    QCOMPARE(finished.count(), 0);
}

// Sends the same chord twice under the Cyrillic group, first answering Cancel and then OK, and a
// further chord once the Latin group is active. The answerer stands in for the user, so the
// message box does not wait for a click.
void TstWidgetsHotkeyInputs::sequenceEditAsksOnNonLatinKeyboard()
{
    auto* edit = showField<CustomKeySequenceEdit>();
    QVERIFY(edit);
    edit->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Q")));
    QSignalSpy finished(edit, &CustomKeySequenceEdit::editFinished);
    QList<RyModalRequest> asked;
    QList<QWidget*> parents;
    int answer = QDialogButtonBox::Cancel;
    // The lambda reads answer by reference, so assigning it later changes the next reply. The
    // parent is noted while the dialog exists. The lambda refers to locals of this test, and
    // cleanup removes it even after an early return.
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) {
        asked.append(request);
        parents.append(request.dialog->parentWidget());
        return std::optional<RyModalAnswer>(RyModalAnswer { answer, {}, {} });
    });
    m_layoutsChanged = true;
    QVERIFY(activateCyrillicGroup());

    typeChord(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].kind, RyModalRequest::MessageBox);
    QCOMPARE(asked[0].text, kSwitchQuestion);
    QCOMPARE(asked[0].icon, int(RyMessageBox::Information));
    QCOMPARE(asked[0].buttons, int(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    QCOMPARE(parents[0], static_cast<QWidget*>(edit));
    // Cancel discards the press altogether: the old chord stays, nothing is signalled and the
    // keyboard remains on the Cyrillic group.
    QCOMPARE(edit->keySequence(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(finished.count(), 0);
    QVERIFY(!inputMethod::currentInputMethodIsABC());

    answer = QDialogButtonBox::Ok;
    typeChord(edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(asked.size(), 2);
    QVERIFY2(inputMethod::currentInputMethodIsABC(), "OK switched to the Latin group");
    // The press that raised the question is itself captured after the switch, so the user need not
    // type the chord again.
    QCOMPARE(edit->keySequence(), QKeySequence(QStringLiteral("Ctrl+A")));
    QCOMPARE(finished.count(), 1);

    typeChord(edit, Qt::Key_B, Qt::ControlModifier);
    // The count stays at 2 because the Latin group is now active and there is nothing to ask.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(edit->keySequence(), QKeySequence(QStringLiteral("Ctrl+B")));
}

void TstWidgetsHotkeyInputs::keyMapInstanceLivesUntilReleased()
{
    MapUtils* map = MapUtils::instance();
    QCOMPARE(MapUtils::instance(), map);
    MapUtils::release();
    // The new instance is checked by its content, not by its address, because a new object may be
    // placed where the released one was. The size pins the table: adding or removing a key means
    // changing this number.
    QCOMPARE(MapUtils::instance()->keyMap().size(), 78);
}

void TstWidgetsHotkeyInputs::keyMapCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("F1") << "F1" << 0x6B737A00;
    QTest::newRow("F15") << "F15" << 0x6B737100;
    QTest::newRow("Esc") << "Esc" << 0x6B733500;
    QTest::newRow("UpArrow") << "UpArrow" << 0x6B737E00;
    QTest::newRow("Enter") << "Enter" << 0x6B734C00;
    QTest::newRow("Command") << "Command" << 0x4B636D64; // 'Kcmd'
    QTest::newRow("Kclk") << "Kclk" << 0x4B636C6B;
    QTest::newRow("pModifiers") << "pModifiers" << 0x6B4D6F64; // 'kMod'
    QTest::newRow("eModifiers") << "eModifiers" << 0x654D6473; // 'eMds'
    // The digit and the letter rows expect plain character codes, 48 for "0" and 90 for "Z".
    QTest::newRow("0") << "0" << 48;
    QTest::newRow("Z") << "Z" << 90;
}

void TstWidgetsHotkeyInputs::keyMapCodes()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    // No row expects the fallback -1, so a name missing from the table fails here and is not taken
    // for a valid code.
    QCOMPARE(MapUtils::instance()->keyMap().value(name, -1), code);
}

QTEST_MAIN(TstWidgetsHotkeyInputs)
#include "tst_widgets_hotkeyinputs.moc"
