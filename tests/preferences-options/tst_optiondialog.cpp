/*
 * Operates the preferences window, and the tool bar that opens it, against a scripted engine, a
 * fake hot key backend and an answerer that replies to modal dialogs. init() resets these for each
 * test; the answerer notes a request in m_asked and returns the reply the test has prepared.
 * Typically a test sets parameters, calls openWindow(), works the controls found by their object
 * names and compares the window with what stored() reads back. The tests of the bar install an
 * answerer of their own, because they have to act while the window is open.
 */
#include "../recorder/RecorderTestSupport.h"
#include "DockSchema.h"
#include "FakeEngine.h"
#include "FakeOpener.h"
#include "support/FakeHotKeyBackend.h"

#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "SettingsKeys.h"
#include "foundation/Utils.h"
#include "preferences/FrameMASShotcut.h"
#include "preferences/HotKeyBackend.h"
#include "preferences/MASShortcut.h"
#include "preferences/MASShortcutView.h"
#include "preferences/NsViewWidget.h"
#include "preferences/OptionDialog.h"
#include "preferences/ShortcutStore.h"
#include "preferences/ShortcutTool.h"
#include "recorder/RecordParameter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// What the fake engine records: MOV and MP4 with H.264, HEVC and both ProRes, GIF with its own
// codec; M4V with nothing, so it is refused.
void scriptCodecs()
{
    FakeEngine& engine = FakeEngine::instance();
    // The codec list in the window is expected to offer these codecs in this same order.
    for (int container : { int(OutputVideo_MOV), int(OutputVideo_MP4) })
        engine.setCodecs(container, { RP_H264, RP_HEVC, RP_ProRes422, RP_ProRes4444 }, {});
    engine.setCodecs(OutputVideo_GIF, { RP_GIFCodec }, {});
}

// The result is invalid for a setting that was not written, which lets tests tell "not saved" from
// a saved false or 0.
QVariant stored(const char* key)
{
    return RySettings::applicationParam(QLatin1String(key));
}

// Reads the entries in row order, so a comparison with its result checks the order of a list as
// well as its contents.
QList<int> entryData(const QComboBox* list)
{
    QList<int> data;
    for (int row = 0; row < list->count(); ++row)
        data << list->itemData(row).toInt();
    return data;
}

template <class T> T* child(const QWidget& window, const char* name)
{
    // The type has to match as well as the name: a control of another class gives null. The
    // warning puts the name in the log before a caller uses the result.
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no %s in the window", name);
    return found;
}

void choose(const QWidget& window, const char* listName, const QString& text)
{
    auto* list = child<QComboBox>(window, listName);
    // Selects by the text shown, as a user does. Choosing the row that is already current changes
    // nothing and so sets off no reaction in the window. A text that is not found must not reach
    // setCurrentIndex(), where -1 would clear the selection.
    const int row = list->findText(text);
    QVERIFY2(row >= 0, qPrintable(text));
    list->setCurrentIndex(row);
}
} // namespace

class TstOptionDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void leavePrompt_data();
    void leavePrompt();
    void escapeInARecordingHotkeyRowStaysThere();
    void hotkeyRowStoresATypedCombination();
    void restoreThenOkStoresTheWindowsDefaults();
    void restoredHotkeysStayAfterNo();
    void loadsStoredValues_data();
    void loadsStoredValues();
    void gifAndBackToMov();
    void refusedFormatFallsBackToMovWithItsLists();
    void cancelledCodecReturnsToThePreviousOne_data();
    void cancelledCodecReturnsToThePreviousOne();
    void sixtyFramesWarnsAndStays();
    void clickOnCheckedEffectLeavesNone();
    void blinkShowsItsColourRow();
    void cancelledColourChoiceRechecksTheSwatchInForce();
    void storedCustomColourChecksChoose();
    void openingOnOutputKeepsItInView();
    void openingOnEachPage_data();
    void openingOnEachPage();
    void openingWithoutPageStaysAtTheTop();
    void scrollingChecksTheSectionAtTheTop();
    void folderRows_data();
    void folderRows();
    void openFolderShowsTheFolder_data();
    void openFolderShowsTheFolder();
    void delayPairFollowEachOther();
    void settingsProgramsOnPath();
    void dockBoxOnlyWhereTheDesktopCanHideItsDock();
    void excludeRowSaysBlackWithoutACompositingManager();
    void languageChangeKeepsListDataAndSelection();

    void pageButtonsAskForTheirPages_data();
    void pageButtonsAskForTheirPages();
    void barRunsOneWindowAndReportsItsEndOnce_data();
    void barRunsOneWindowAndReportsItsEndOnce();
    void hideWithoutAShownWindowDoesNothing();

private:
    // A window loaded from the store and shown, as the bar opens it (without the modal loop).
    std::unique_ptr<OptionDialog> openWindow(int page = -1);
    // Message texts asked since the last clear.
    QStringList messages() const;

    QTemporaryDir m_work;
    // Requests in the order they were asked. Tests clear it halfway to look just at what a later
    // step asks.
    QList<RyModalRequest> m_asked;
    // The answer to message boxes by a piece of their text; Ok to any other.
    QMap<QString, int> m_boxAnswers;
    // The answer to the colour dialog and the folder chooser.
    RyModalAnswer m_colourAnswer;
    RyModalAnswer m_folderAnswer;
    // PATH as it was at the start; cleanup() puts it back after a test has replaced it.
    QByteArray m_path;
};

void TstOptionDialog::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    QVERIFY(m_work.isValid());
    m_path = qgetenv("PATH");
}

void TstOptionDialog::init()
{
    // Runs here and again in cleanup(), so a test neither finds nor leaves settings of another
    // one.
    resetRecorderWorld(m_work);
    HotKeyBackend::setInstance(std::make_unique<FakeHotKeyBackend>());
    QFile::remove(ShortcutStore::filePath());
    scriptCodecs();
    m_asked.clear();
    m_boxAnswers.clear();
    m_colourAnswer = RyModalAnswer {};
    m_folderAnswer = RyModalAnswer {};
    // The answers are read from the members at the moment of a request, so a test can change them
    // after init() and even between two clicks.
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        m_asked.append(request);
        if (request.kind == RyModalRequest::Color)
            return m_colourAnswer;
        if (request.kind == RyModalRequest::OpenDirectory)
            return m_folderAnswer;
        RyModalAnswer answer;
        answer.result = QDialogButtonBox::Ok;
        for (auto it = m_boxAnswers.constBegin(); it != m_boxAnswers.constEnd(); ++it) {
            // Matches a part of the text, so a test need not know the whole message. If several
            // pieces match, the last one in the map's key order decides.
            if (request.text.contains(it.key()))
                answer.result = it.value();
        }
        return answer;
    });
}

void TstOptionDialog::cleanup()
{
    qputenv("PATH", m_path);
    // Set by the test of the dock box.
    qunsetenv("XDG_CURRENT_DESKTOP");
    resetRecorderWorld(m_work);
}

std::unique_ptr<OptionDialog> TstOptionDialog::openWindow(int page)
{
    auto window = std::make_unique<OptionDialog>(nullptr);
    // The page is asked for before the window has a layout, so the window has to remember it and
    // scroll once it is shown. A page of -1 asks for none.
    window->showSettingPage(page);
    window->init();
    window->adjustSize();
    window->show();
    // Lets the first layout and what follows from it happen before the test looks at positions or
    // visibility.
    QCoreApplication::processEvents();
    return window;
}

QStringList TstOptionDialog::messages() const
{
    QStringList texts;
    for (const RyModalRequest& request : m_asked) {
        // Leaves out the colour and folder requests, which m_asked holds too.
        if (request.kind == RyModalRequest::MessageBox)
            texts << request.text;
    }
    return texts;
}

void TstOptionDialog::leavePrompt_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("stays");
    QTest::addColumn<bool>("saved");

    const int yes = QDialogButtonBox::Yes;
    const int no = QDialogButtonBox::No;
    const int cancel = QDialogButtonBox::Cancel;
    QTest::newRow("beep, Cancel, No") << "beep"
                                      << "btnCancel" << no << true << false << false;
    QTest::newRow("beep, close, Yes") << "beep"
                                      << "close" << yes << true << false << true;
    QTest::newRow("beep, Escape, Cancel") << "beep"
                                          << "escape" << cancel << true << true << false;
    QTest::newRow("beep, Escape, Yes") << "beep"
                                       << "escape" << yes << true << false << true;
    // In this row and the two below, the edit does not count as a change worth asking about, so
    // the window closes without a question and the edit is lost. The answer Yes is prepared all
    // the same: if the question did come up, the settings would be saved and the row would fail.
    QTest::newRow("audio quality") << "quality"
                                   << "btnCancel" << yes << false << false << false;
    QTest::newRow("colour") << "colour"
                            << "close" << yes << false << false << false;
    QTest::newRow("highlight") << "indicate"
                               << "escape" << yes << false << false << false;
}

void TstOptionDialog::leavePrompt()
{
    QFETCH(QString, edit);
    QFETCH(QString, leave);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, stays);
    QFETCH(bool, saved);
    const QString question = QStringLiteral("You have changed some settings");
    m_boxAnswers.insert(question, answer);

    auto window = openWindow();
    // A row changes one control and then leaves by one of three ways: the Cancel button, closing
    // the window, or Escape. All three must lead to the same question.
    if (edit == QLatin1String("beep"))
        child<QCheckBox>(*window, "chbBeep")->click();
    else if (edit == QLatin1String("quality"))
        child<QComboBox>(*window, "cbAudioQuality")->setCurrentIndex(0);
    else if (edit == QLatin1String("colour"))
        child<QToolButton>(*window, "btnArea3")->click();
    else
        child<QCheckBox>(*window, "chbIndicate")->click();

    if (leave == QLatin1String("btnCancel"))
        child<QPushButton>(*window, "btnCancel")->click();
    else if (leave == QLatin1String("close"))
        window->close();
    else
        QTest::keyClick(window.get(), Qt::Key_Escape);

    // The count must be exact, since one way of leaving could otherwise ask twice, for instance
    // once for Escape and once more for the close.
    QCOMPARE(messages().filter(question).size(), asked ? 1 : 0);
    QCOMPARE(window->isVisible(), stays);
    // After Cancel the window stays open with the edit still in it.
    if (stays)
        QVERIFY(child<QCheckBox>(*window, "chbBeep")->isChecked());
    // Yes stores every control, not only the changed one; otherwise nothing is written.
    QCOMPARE(stored(SettingsKeys::kBeep).isValid(), saved);
    QCOMPARE(stored(SettingsKeys::kVideoFormat).isValid(), saved);
    QCOMPARE(stored(SettingsKeys::kAudioQuality).isValid(), saved);
    QCOMPARE(stored(SettingsKeys::kCursorIndicate).isValid(), saved);
}

void TstOptionDialog::escapeInARecordingHotkeyRowStaysThere()
{
    auto window = openWindow();
    // An unsaved change is made first, so an Escape that got past the hotkey row would bring up
    // the question and show in messages() as well.
    child<QCheckBox>(*window, "chbBeep")->click();
    MASShortcutView* stop = child<NsViewWidget>(*window, "viewStop")->shortcutView();
    stop->setRecording(true);
    stop->setFocus();

    QTest::keyClick(stop, Qt::Key_Escape);

    QVERIFY(!stop->isRecording());
    QVERIFY(window->isVisible());
    QCOMPARE(messages(), QStringList());
}

// A click on a hotkey row, then a combination typed: the row shows it and the store keeps it.
void TstOptionDialog::hotkeyRowStoresATypedCombination()
{
    auto window = openWindow(SettingPage_Hotkey);
    MASShortcutView* snapshot = child<NsViewWidget>(*window, "viewSnapshot")->shortcutView();
    // Clicks near the left edge, away from the button at the right end of the field.
    QTest::mouseClick(snapshot, Qt::LeftButton, {}, QPoint(10, snapshot->height() / 2));
    QVERIFY(snapshot->isRecording());

    QTest::keyClick(snapshot, Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);

    // Ctrl is kept as Command and Alt as Option; 15 is the key code of R.
    const MASShortcut typed(15, MASShortcut::Command | MASShortcut::Option);
    QVERIFY(!snapshot->isRecording());
    QCOMPARE(snapshot->shortcutValue(), std::optional<MASShortcut>(typed));
    // The store has the combination although OK was not pressed: hotkey rows write at once, unlike
    // the other controls.
    QCOMPARE(ShortcutStore::instance()->shortcut(QStringLiteral("keysSnapshot")), std::optional<MASShortcut>(typed));
}

void TstOptionDialog::restoreThenOkStoresTheWindowsDefaults()
{
    RecordParameter* parameters = RecordParameter::instance();
    // The values set here differ from the defaults expected below, so a setting that the restore
    // button missed would show up with its old value.
    parameters->setMini(false);
    parameters->setExcludeFloatBar(true);
    parameters->setMouseClick(RP_MouseClick_Blink);
    parameters->setMouseShow(true);
    parameters->setAudioQuality(RP_Quality_Low);
    parameters->setVideoOpt(24, RP_HEVC, RP_Quality_Low);
    parameters->setUsedVideoFmt(RP_MP4);
    Utils::setVideoOutputPath(m_work.filePath(QStringLiteral("videos")));
    Utils::setSnapshotPath(m_work.filePath(QStringLiteral("shots")));

    auto window = openWindow();
    child<QPushButton>(*window, "btnRestor")->click();
    // Restoring changes the controls; the values are read back after OK has stored them.
    child<QPushButton>(*window, "btnOK")->click();

    QCOMPARE(stored(SettingsKeys::kMini).toBool(), true);
    QCOMPARE(stored(SettingsKeys::kExcludeFloatBar).toBool(), false);
    QCOMPARE(stored(SettingsKeys::kMouseClick).toInt(), 0);
    QCOMPARE(stored(SettingsKeys::kCursorIndicate).toBool(), false);
    QCOMPARE(stored(SettingsKeys::kAudioQuality).toInt(), 4);
    QCOMPARE(stored(SettingsKeys::kVideoFrameRate).toInt(), 30);
    QCOMPARE(stored(SettingsKeys::kVideoFormat).toInt(), 1);
    QCOMPARE(stored("VideoCodec").toInt(), int(RP_H264));
    QCOMPARE(stored(SettingsKeys::kVideoFolder).toString(), Utils::getOriginalVideoOutputPath());
    QCOMPARE(stored(SettingsKeys::kScreenshotsFolder).toString(), Utils::getOriginalSnapshotPath());
    // Just the beginning is compared, so the stored folder may continue below the original
    // temporary path.
    QVERIFY(stored(SettingsKeys::kTempFolder).toString().startsWith(Utils::getOriginalRecorderTmpPath()));
    // The two colours were not changed above, so this checks that restoring and saving leaves them
    // at their defaults.
    QCOMPARE(parameters->getMouseNormalColor(), QColor("#d9252b"));
    QCOMPARE(parameters->getMouseClickColor(), QColor("#ffb517"));
}

void TstOptionDialog::restoredHotkeysStayAfterNo()
{
    m_boxAnswers.insert(QStringLiteral("You have changed some settings"), QDialogButtonBox::No);
    auto window = openWindow();
    MASShortcutView* stop = child<NsViewWidget>(*window, "viewStop")->shortcutView();
    // Setting the value in the row passes it straight to the store, as the next line shows,
    // without OK.
    stop->setShortcutValue(MASShortcut::shortcutWithKeyCode(17, MASShortcut::Control | MASShortcut::Command));
    QCOMPARE(ShortcutStore::instance()->shortcut(QStringLiteral("keysStop"))->keyCode(), 17);

    child<QPushButton>(*window, "btnRestor")->click();
    child<QPushButton>(*window, "btnCancel")->click();

    QVERIFY(!window->isVisible());
    // Key code 1 is the restored default, not the 17 set before. Restoring writes hotkeys to the
    // store immediately, and answering No discards the other settings without bringing the old
    // hotkey back.
    QCOMPARE(ShortcutStore::instance()->shortcut(QStringLiteral("keysStop"))->keyCode(), 1);
}

void TstOptionDialog::loadsStoredValues_data()
{
    QTest::addColumn<int>("videoFormat");
    QTest::addColumn<int>("frameRate");
    QTest::addColumn<int>("audioFormat");
    QTest::addColumn<int>("imageFormat");
    QTest::addColumn<QString>("formatShown");
    QTest::addColumn<QList<int>>("rates");
    QTest::addColumn<int>("rateShown");
    QTest::addColumn<int>("audioShown");
    QTest::addColumn<int>("imageShown");

    const QList<int> gifRates { 3, 4, 5, 6, 7, 8 };
    const QList<int> videoRates { 20, 24, 25, 30, 60 };
    QTest::newRow("GIF at 5 fps") << int(RP_GIF) << 5 << int(RP_WAV) << int(RP_TIFF) << "Gif" << gifRates << 5
                                  << int(RP_WAV) << int(RP_TIFF);
    QTest::newRow("MOV at 60 fps") << int(RP_MOV) << 60 << int(RP_FLAC) << int(RP_JPG) << "MOV" << videoRates << 60
                                   << int(RP_FLAC) << int(RP_JPG);
    // Stored values that their lists do not offer: 27 is no video rate, MP4 no audio format and
    // MP3 no image format. The window then shows 20, MP3 and PNG instead, and the video format
    // itself is valid and stays.
    QTest::newRow("formats of no entry") << int(RP_MP4) << 27 << int(RP_MP4) << int(RP_MP3) << "MP4" << videoRates << 20
                                         << int(RP_MP3) << int(RP_PNG);
}

void TstOptionDialog::loadsStoredValues()
{
    QFETCH(int, videoFormat);
    QFETCH(int, frameRate);
    QFETCH(int, audioFormat);
    QFETCH(int, imageFormat);
    QFETCH(QString, formatShown);
    QFETCH(QList<int>, rates);
    QFETCH(int, rateShown);
    QFETCH(int, audioShown);
    QFETCH(int, imageShown);
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setUsedVideoFmt(RP_Format(videoFormat));
    // The codec is chosen to suit the format, so that no row fails on the codec.
    parameters->setVideoOpt(frameRate, videoFormat == RP_GIF ? RP_GIFCodec : RP_H264, RP_Quality_Middle);
    parameters->setUsedAudioFmt(RP_Format(audioFormat));
    parameters->setUsedImgFmt(RP_Format(imageFormat));

    auto window = openWindow();
    // Loading must be silent. Choosing GIF or 60 fps by hand brings up a message, but finding them
    // in the stored settings must not.
    QCOMPARE(messages(), QStringList());
    QCOMPARE(child<QComboBox>(*window, "cbType")->currentText(), formatShown);
    QCOMPARE(entryData(child<QComboBox>(*window, "cbVideoFrameRate")), rates);
    QCOMPARE(child<QComboBox>(*window, "cbVideoFrameRate")->currentData().toInt(), rateShown);
    QCOMPARE(child<QComboBox>(*window, "cbAudioFormat")->currentData().toInt(), audioShown);
    QCOMPARE(child<QComboBox>(*window, "cmbImgFormat")->currentData().toInt(), imageShown);

    // What OK stores is what the window shows.
    child<QPushButton>(*window, "btnOK")->click();
    QCOMPARE(stored("AudioFormat").toInt(), audioShown);
    QCOMPARE(stored("ImageFormat").toInt(), imageShown);
    // For the last row this means that 27 is replaced by 20 in the store as well, once OK is
    // pressed.
    QCOMPARE(stored(SettingsKeys::kVideoFrameRate).toInt(), rateShown);
}

void TstOptionDialog::gifAndBackToMov()
{
    auto window = openWindow();
    auto* rates = child<QComboBox>(*window, "cbVideoFrameRate");
    auto* codecs = child<QComboBox>(*window, "cbVideoCodec");

    choose(*window, "cbType", QStringLiteral("Gif"));
    // One message is expected. Refilling the rate and codec lists for the new format must not add
    // others.
    QCOMPARE(messages(), QStringList { "The recorded file size is limited to 400 MB if you choose GIF format." });
    QCOMPARE(entryData(rates), (QList<int> { 3, 4, 5, 6, 7, 8 }));
    // Changing to GIF selects 4 fps, which is neither the first entry nor the rate used for video;
    // going back selects 30 fps.
    QCOMPARE(rates->currentText(), QStringLiteral("4 fps"));
    QCOMPARE(entryData(codecs), QList<int> { RP_GIFCodec });
    QCOMPARE(codecs->currentText(), QStringLiteral("GIF"));

    // Forgets the GIF message, so the next check covers the way back alone.
    m_asked.clear();
    choose(*window, "cbType", QStringLiteral("MOV"));
    QCOMPARE(messages(), QStringList());
    QCOMPARE(entryData(rates), (QList<int> { 20, 24, 25, 30, 60 }));
    QCOMPARE(rates->currentText(), QStringLiteral("30 fps"));
    QCOMPARE(codecs->currentData().toInt(), int(RP_H264));
}

void TstOptionDialog::refusedFormatFallsBackToMovWithItsLists()
{
    auto window = openWindow();
    // Starts from GIF so that the rate and codec lists hold GIF's entries when M4V is refused. The
    // fallback then has to refill both lists for MOV, not just put the format's text back.
    choose(*window, "cbType", QStringLiteral("Gif"));
    m_asked.clear();

    choose(*window, "cbType", QStringLiteral("M4V"));

    const QStringList asked = messages();
    // The refusal is the one message: switching to MOV as a consequence must not ask anything
    // more.
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().contains(QStringLiteral("don't support 'M4V' recording")));
    QCOMPARE(child<QComboBox>(*window, "cbType")->currentText(), QStringLiteral("MOV"));
    QCOMPARE(entryData(child<QComboBox>(*window, "cbVideoFrameRate")), (QList<int> { 20, 24, 25, 30, 60 }));
    QCOMPARE(entryData(child<QComboBox>(*window, "cbVideoCodec")),
        (QList<int> { RP_H264, RP_HEVC, RP_ProRes422, RP_ProRes4444 }));
}

void TstOptionDialog::cancelledCodecReturnsToThePreviousOne_data()
{
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QString>("cancelled");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("warning");

    // The codec to return to is the last one accepted, not the default. In the third row ProRes
    // 4444 was accepted before HEVC is cancelled, so the list goes back to ProRes 4444 and not to
    // H.264.
    QTest::newRow("HEVC") << QStringList() << "HEVC"
                          << "H.264"
                          << "Higher computer configurations";
    QTest::newRow("ProRes 422 after H.264") << QStringList { "HEVC", "H.264" } << "Apple ProRes 422"
                                            << "H.264"
                                            << "Apple ProRes is a lossless";
    QTest::newRow("HEVC after ProRes 4444") << QStringList { "Apple ProRes 4444" } << "HEVC"
                                            << "Apple ProRes 4444"
                                            << "Higher computer configurations";
}

void TstOptionDialog::cancelledCodecReturnsToThePreviousOne()
{
    QFETCH(QStringList, accepted);
    QFETCH(QString, cancelled);
    QFETCH(QString, shown);
    QFETCH(QString, warning);
    auto window = openWindow();
    for (const QString& codec : accepted)
        choose(*window, "cbVideoCodec", codec);
    // The accepted choices may have brought up warnings of their own, answered with Ok; they are
    // dropped here.
    m_asked.clear();

    // Added after the accepted choices, so that Cancel applies to the last one.
    m_boxAnswers.insert(warning, QDialogButtonBox::Cancel);
    choose(*window, "cbVideoCodec", cancelled);

    // Going back selects the earlier codec again in the list. That must not repeat the earlier
    // codec's own warning, which would matter most for the ProRes 4444 row.
    QCOMPARE(messages().size(), 1);
    QVERIFY(messages().first().startsWith(warning));
    QCOMPARE(child<QComboBox>(*window, "cbVideoCodec")->currentText(), shown);
}

void TstOptionDialog::sixtyFramesWarnsAndStays()
{
    auto window = openWindow();
    choose(*window, "cbVideoFrameRate", QStringLiteral("60 fps"));
    QCOMPARE(messages().size(), 1);
    QVERIFY(messages().first().startsWith(QStringLiteral("Recording 60 frames of video")));
    // The message is a notice about the chosen rate; once it is answered, 60 stays selected.
    QCOMPARE(child<QComboBox>(*window, "cbVideoFrameRate")->currentData().toInt(), 60);
}

void TstOptionDialog::clickOnCheckedEffectLeavesNone()
{
    RecordParameter::instance()->setMouseClick(RP_MouseClick_Show);
    auto window = openWindow();
    auto* click = child<QToolButton>(*window, "btnMouseClick");
    // The stored effect must have checked its button first, since the test is about clicking a
    // button that is already checked.
    QVERIFY(click->isChecked());

    click->click();

    // No button is left checked, not even the one for no effect, and OK then stores 0.
    for (const char* effect : { "btnMouseNone", "btnMouseClick", "btnMouseFlash" })
        QVERIFY2(!child<QToolButton>(*window, effect)->isChecked(), effect);
    child<QPushButton>(*window, "btnOK")->click();
    QCOMPARE(stored(SettingsKeys::kMouseClick).toInt(), 0);
}

void TstOptionDialog::blinkShowsItsColourRow()
{
    auto window = openWindow();
    auto* colours = child<QWidget>(*window, "frmClickColor");
    auto* blink = child<QToolButton>(*window, "btnMouseFlash");
    QVERIFY(!colours->isVisible());

    blink->click();
    QVERIFY(colours->isVisible());
    // Also the click that unchecks it.
    blink->click();
    // The effect is off again, yet its colour row remains. Clicking btnMouseNone is what hides the
    // row, so its visibility does not simply follow the checked state of the blink button.
    QVERIFY(!blink->isChecked());
    QVERIFY(colours->isVisible());
    child<QToolButton>(*window, "btnMouseNone")->click();
    QVERIFY(!colours->isVisible());
}

void TstOptionDialog::cancelledColourChoiceRechecksTheSwatchInForce()
{
    auto window = openWindow();
    QVERIFY(child<QToolButton>(*window, "btnArea1")->isChecked());
    // A result of 0 stands for a colour dialog that was cancelled.
    m_colourAnswer.result = 0;

    child<QToolButton>(*window, "btnAreaChoose")->click();

    QCOMPARE(m_asked.size(), 1);
    // The dialog must open on the colour in force, here the default that belongs to btnArea1.
    QCOMPARE(QColor(m_asked.first().value), QColor("#d9252b"));
    QVERIFY(child<QToolButton>(*window, "btnArea1")->isChecked());
    // The click had already moved the check mark to btnAreaChoose, so cancelling has to move it
    // back.
    QVERIFY(!child<QToolButton>(*window, "btnAreaChoose")->isChecked());

    // Now the dialog is accepted with a colour. btnAreaChoose keeps the check mark, and OK stores
    // #102030 as the normal colour.
    m_colourAnswer = RyModalAnswer { 1, QStringLiteral("#102030"), {} };
    child<QToolButton>(*window, "btnAreaChoose")->click();
    QVERIFY(child<QToolButton>(*window, "btnAreaChoose")->isChecked());
    child<QPushButton>(*window, "btnOK")->click();
    QCOMPARE(RecordParameter::instance()->getMouseNormalColor(), QColor("#102030"));
}

void TstOptionDialog::storedCustomColourChecksChoose()
{
    // The first colour is the one for clicks and belongs to the swatch btnClick2. The second, the
    // normal colour, has no swatch, so btnAreaChoose has to stand for it and show it as its
    // background.
    RecordParameter::instance()->setMouseColor(QColor("#ffb517"), QColor("#123456"));
    auto window = openWindow();
    auto* choose = child<QToolButton>(*window, "btnAreaChoose");
    QVERIFY(choose->isChecked());
    QCOMPARE(choose->styleSheet(), QStringLiteral("background-color:#123456"));
    QVERIFY(child<QToolButton>(*window, "btnClick2")->isChecked());
}

void TstOptionDialog::openingOnOutputKeepsItInView()
{
    auto window = openWindow(SettingPage_Output);
    auto* scrollArea = child<QScrollArea>(*window, "scrollArea");
    auto* output = child<QGroupBox>(*window, "gbOutput");
    QScrollBar* bar = scrollArea->verticalScrollBar();
    // The section's top edge, limited by how far the page can scroll. If the section began at 900
    // and the bar ended at 700, the expected value would be 700. The positions are read again at
    // each call because the page changes its size below.
    const auto outputAtTop = [&] { return bar->value() == std::min(output->y(), bar->maximum()); };
    // Makes sure that the page really scrolled, as a bar resting at 0 could satisfy the next check
    // on a page that does not scroll.
    QVERIFY(bar->value() > 0);
    QVERIFY(outputAtTop());
    QVERIFY(child<QPushButton>(*window, "btnOutput")->isChecked());

    // The page grows after the first layout (a row shown later): Output stays in view.
    child<QWidget>(*window, "frmClickColor")->show();
    QCoreApplication::processEvents();
    // Polls, because the new layout and the scroll that follows it can take more than one round of
    // events.
    QTRY_VERIFY(outputAtTop());
    QVERIFY(child<QPushButton>(*window, "btnOutput")->isChecked());

    // Once the user has scrolled, a change of the page's size leaves the view where the user put it.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    // The scroll above goes through triggerAction(), which emits actionTriggered() as a user's own
    // scrolling does; setValue() does not emit it. Hiding the row then changes the page's height
    // once more.
    child<QWidget>(*window, "frmClickColor")->hide();
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), 0);
    // The navigation follows the user's scroll as well: Output was checked before, and at the top
    // it is Recording.
    QVERIFY(child<QPushButton>(*window, "btnRecording")->isChecked());
}

void TstOptionDialog::openingOnEachPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("button");
    QTest::newRow("mouse") << int(SettingPage_Mouse) << "gbMouse"
                           << "btnMouse";
    QTest::newRow("hotkeys") << int(SettingPage_Hotkey) << "gbHotkeys"
                             << "btnHotkeys";
    QTest::newRow("output") << int(SettingPage_Output) << "gbOutput"
                            << "btnOutput";
    QTest::newRow("recording") << int(SettingPage_Record) << "gbRecording"
                               << "btnRecording";
}

void TstOptionDialog::openingOnEachPage()
{
    QFETCH(int, page);
    QFETCH(QString, section);
    QFETCH(QString, button);
    auto window = openWindow(page);
    QScrollBar* bar = child<QScrollArea>(*window, "scrollArea")->verticalScrollBar();
    // Limited by the end of the page like in the test above, since a section low on the page may
    // not be able to reach the top.
    QTRY_COMPARE(bar->value(), std::min(child<QWidget>(*window, qPrintable(section))->y(), bar->maximum()));
    QVERIFY(child<QPushButton>(*window, qPrintable(button))->isChecked());
}

void TstOptionDialog::openingWithoutPageStaysAtTheTop()
{
    // With -1 no section is asked for, so nothing may scroll, and the first section's button is
    // checked.
    auto window = openWindow(-1);
    QCOMPARE(child<QScrollArea>(*window, "scrollArea")->verticalScrollBar()->value(), 0);
    QVERIFY(child<QPushButton>(*window, "btnRecording")->isChecked());
}

void TstOptionDialog::scrollingChecksTheSectionAtTheTop()
{
    auto window = openWindow();
    QScrollBar* bar = child<QScrollArea>(*window, "scrollArea")->verticalScrollBar();
    // Recording is the first section of the page but comes last here, so the loop also covers
    // scrolling back up.
    const std::pair<const char*, const char*> sections[] = {
        { "gbMouse", "btnMouse" },
        { "gbHotkeys", "btnHotkeys" },
        { "gbOutput", "btnOutput" },
        { "gbRecording", "btnRecording" },
    };
    for (const auto& [section, button] : sections) {
        const QWidget* group = child<QWidget>(*window, section);
        // One pixel into a section is just past its upper edge and 30 is well inside; its button
        // must be checked at both.
        for (int into : { 1, 30 }) {
            bar->setValue(group->y() + into);
            QVERIFY2(child<QPushButton>(*window, button)->isChecked(), section);
        }
    }
    // A click on a navigation button scrolls there and checks it, even where the page ends first.
    child<QPushButton>(*window, "btnSystem")->click();
    // If the page ends before this section can reach the top, another section is at the top of the
    // view. The clicked button has to stay checked even so.
    QCOMPARE(bar->value(), std::min(child<QWidget>(*window, "gbSystem")->y(), bar->maximum()));
    QVERIFY(child<QPushButton>(*window, "btnSystem")->isChecked());
}

void TstOptionDialog::folderRows_data()
{
    QTest::addColumn<QString>("browse");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("accepted");

    // An empty choice stands for cancelling the chooser.
    QTest::newRow("output, cancelled") << "btnOutputFolderBrowse"
                                       << "edtSaveFile"
                                       << "" << false;
    QTest::newRow("output, writable") << "btnOutputFolderBrowse"
                                      << "edtSaveFile"
                                      << "free" << true;
    // "plain" is created as an ordinary file, so no folder can exist or be made inside it. That
    // fails whatever rights the user running the test has, unlike a folder without write
    // permission.
    QTest::newRow("output, not writable") << "btnOutputFolderBrowse"
                                          << "edtSaveFile"
                                          << "plain/inside" << false;
    QTest::newRow("screenshots, not writable") << "btnSnapshotBrowse"
                                               << "edtSnapshotFile"
                                               << "plain/inside" << false;
    QTest::newRow("temporary, writable") << "btnTempFileBrowse"
                                         << "edtTempFilePath"
                                         << "free" << true;
    QTest::newRow("temporary, not writable") << "btnTempFileBrowse"
                                             << "edtTempFilePath"
                                             << "plain/inside" << false;
}

void TstOptionDialog::folderRows()
{
    QFETCH(QString, browse);
    QFETCH(QString, edit);
    QFETCH(QString, chosen);
    QFETCH(bool, accepted);
    QVERIFY(QDir(m_work.path()).mkpath(QStringLiteral("free")));
    QFile plain(m_work.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString path = chosen.isEmpty() ? QString() : m_work.filePath(chosen);
    // Result 0 with an empty path is a cancelled chooser; result 1 carries the path both as the
    // value and as the single entry of the list.
    m_folderAnswer = RyModalAnswer { path.isEmpty() ? 0 : 1, path, { path } };

    auto window = openWindow();
    auto* folder = child<QLineEdit>(*window, qPrintable(edit));
    const QString before = folder->text();
    // The browse controls are looked up as QAbstractButton, the common base class, so the rows
    // need not name their exact button type.
    child<QAbstractButton>(*window, qPrintable(browse))->click();

    // The chooser is the first request, and it has to start from the folder the row shows at that
    // moment.
    QCOMPARE(m_asked.first().kind, RyModalRequest::OpenDirectory);
    QCOMPARE(m_asked.first().value, before);
    QCOMPARE(m_asked.first().title,
        edit == QLatin1String("edtTempFilePath") ? QStringLiteral("Select Temporary Folder")
                                                 : QStringLiteral("Select Output Folder"));
    QCOMPARE(folder->text(), accepted ? path : before);
    const QStringList refusals = messages();
    // Cancelling is silent, whereas a folder that cannot be written to is named in a message. In
    // both cases the row keeps its earlier folder.
    if (accepted || path.isEmpty()) {
        QCOMPARE(refusals, QStringList());
    } else {
        QCOMPARE(
            refusals, QStringList { QStringLiteral("\"%1\" is not writable, please select another one.").arg(path) });
    }
}

void TstOptionDialog::openFolderShowsTheFolder_data()
{
    QTest::addColumn<bool>("openerPresent");
    QTest::newRow("opened") << true;
    QTest::newRow("no opener: the path is told") << false;
}

void TstOptionDialog::openFolderShowsTheFolder()
{
    QFETCH(bool, openerPresent);
    // Has to live until the end of the test, as the click below depends on it and its record of
    // opened folders is read afterwards.
    const FakeOpener opener(openerPresent ? FakeOpener::Opens : FakeOpener::Missing);
    const QString folder = Utils::getSnapshotPath();
    auto window = openWindow();
    child<QToolButton>(*window, "btnSnapshotFileOpen")->click();
    if (openerPresent) {
        QTRY_COMPARE(opener.opened(), QStringList { folder });
        // Waits for the opener to end before looking at the messages, so that a failure reported
        // late would still be seen.
        FakeOpener::waitUntilAllEnded();
        QVERIFY(messages().isEmpty());
    } else {
        QTRY_COMPARE(messages().size(), 1);
        // The folder is on a line of its own at the end of the message, where the user can read or
        // copy it.
        QVERIFY2(messages().first().endsWith(QLatin1Char('\n') + folder), qPrintable(messages().first()));
    }
}

void TstOptionDialog::delayPairFollowEachOther()
{
    auto window = openWindow();
    auto* slider = child<QSlider>(*window, "sliderSpeakDelay");
    auto* spin = child<QDoubleSpinBox>(*window, "spSpeakDelay");

    slider->setSliderPosition(-250);
    // The spin box may follow the slider after a delay, so this polls. In the other direction, the
    // slider must follow at once.
    QTRY_COMPARE(spin->value(), -250.0);

    spin->setValue(-35);
    QCOMPARE(slider->value(), -35);
    // Checked again after the slider has moved, because the slider in turn updates the spin box
    // and must not alter the value that was entered.
    QCOMPARE(spin->value(), -35.0);

    child<QPushButton>(*window, "btnOK")->click();
    QCOMPARE(stored(SettingsKeys::kSpeakerDelay).toInt(), -35);
}

void TstOptionDialog::settingsProgramsOnPath()
{
    // Fake settings programs that write down the arguments they were started with.
    const QString bin = m_work.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    const auto addProgram = [&](const QString& name) {
        QFile script(bin + QLatin1Char('/') + name);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Writes the arguments to a file named after the program: "gnome-control-center mouse"
        // leaves "mouse" in gnome-control-center.args. The shell is given by its full path and
        // echo is built into it, so the script runs with the reduced PATH set below.
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1/%2.args'\n").arg(m_work.path(), name).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    };
    // PATH is now one empty directory, so no settings program can be found until the test adds
    // some.
    qputenv("PATH", bin.toUtf8());

    auto bare = openWindow();
    for (const char* link : { "btnCursor", "lblSysSound", "lblSysDisplay" })
        QVERIFY2(!child<QWidget>(*bare, link)->isVisible(), link);

    addProgram(QStringLiteral("gnome-control-center"));
    addProgram(QStringLiteral("pavucontrol"));
    // Opened after the programs were added. The first window, opened without them, had to hide all
    // three links.
    auto window = openWindow();
    for (const char* link : { "btnCursor", "lblSysSound", "lblSysDisplay" })
        QVERIFY2(child<QWidget>(*window, link)->isVisible(), link);

    const auto argumentsOf = [&](const QString& name) {
        QFile file(m_work.filePath(name + QStringLiteral(".args")));
        // Empty as long as the program has not written its file, so the callers can poll for the
        // expected text.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    };
    child<QToolButton>(*window, "btnCursor")->click();
    QTRY_COMPARE(argumentsOf(QStringLiteral("gnome-control-center")), QStringLiteral("mouse"));
    QTest::mouseClick(child<QWidget>(*window, "lblSysDisplay"), Qt::LeftButton);
    // The second start overwrites the file, so "display" cannot be mistaken for what the mouse
    // link left there.
    QTRY_COMPARE(argumentsOf(QStringLiteral("gnome-control-center")), QStringLiteral("display"));
    QTest::mouseClick(child<QWidget>(*window, "lblSysSound"), Qt::LeftButton);
    // Just the start of the program is checked here, not its arguments.
    QTRY_VERIFY(QFile::exists(m_work.filePath(QStringLiteral("pavucontrol.args"))));
}

// The engine says whether a recording can show what lies beneath its left-out windows.
void TstOptionDialog::excludeRowSaysBlackWithoutACompositingManager()
{
    for (const bool composited : { false, true }) {
        FakeEngine::instance().setResult(QStringLiteral("LeftOutWindowsShowDesktop"), composited);
        // The engine's answer is set before the window is opened, and each of the two answers gets
        // a window of its own.
        const auto window = openWindow();
        const auto* note = child<QLabel>(*window, "lblExcludeFloatBarBlack");
        QCOMPARE(note->isVisible(), !composited);
        // The text is the same in both cases; the engine's answer decides whether it is visible.
        QVERIFY(note->text().contains(QLatin1String("black")));
    }
}

void TstOptionDialog::dockBoxOnlyWhereTheDesktopCanHideItsDock()
{
    // GNOME with its dock extension's settings, kept in a file of the test's own.
    const QString schemas = m_work.filePath(QStringLiteral("schemas"));
    QVERIFY(QDir().mkpath(schemas));
    QVERIFY(dockschema::compile(schemas));
    qputenv("GSETTINGS_SCHEMA_DIR", QFile::encodeName(schemas));
    // Makes GSettings keep its values in a key file instead of the desktop's own database.
    qputenv("GSETTINGS_BACKEND", "keyfile");

    // The variable is a list separated by colons, so GNOME has to be recognised as one of several
    // names.
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    // The temporary window lives until the end of the whole statement, so the check box found in
    // it is still valid when its visibility is read.
    QVERIFY(child<QCheckBox>(*openWindow(), "chbAutoHide")->isVisible());
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    QVERIFY(!child<QCheckBox>(*openWindow(), "chbAutoHide")->isVisible());
}

void TstOptionDialog::languageChangeKeepsListDataAndSelection()
{
    auto window = openWindow();
    choose(*window, "cbType", QStringLiteral("Gif"));
    // Picks 3 fps because a list filled anew for GIF would come back at 4 fps, so a lost selection
    // would show.
    choose(*window, "cbVideoFrameRate", QStringLiteral("3 fps"));
    choose(*window, "cbAudioQuality", QStringLiteral("Lowest"));

    QEvent languageChange(QEvent::LanguageChange);
    // Sent straight to the window, which then has to renew the texts of its lists. The texts are
    // free to change with the language, but the data behind the entries and the selected rows must
    // stay.
    QCoreApplication::sendEvent(window.get(), &languageChange);

    auto* rates = child<QComboBox>(*window, "cbVideoFrameRate");
    QCOMPARE(entryData(rates), (QList<int> { 3, 4, 5, 6, 7, 8 }));
    QCOMPARE(rates->currentText(), QStringLiteral("3 fps"));
    QCOMPARE(child<QComboBox>(*window, "cbType")->currentData().toInt(), int(RP_GIF));
    QCOMPARE(child<QComboBox>(*window, "cbType")->currentText(), QStringLiteral("Gif"));
    for (const char* list : { "cbVideoQuality", "cbAudioQuality" })
        QCOMPARE(entryData(child<QComboBox>(*window, list)), (QList<int> { 1, 2, 3, 4, 5, 6 }));
    QCOMPARE(child<QComboBox>(*window, "cbAudioQuality")->currentText(), QStringLiteral("Lowest"));
    // The numbers are the formats in the order they are listed, which is not ascending, so a list
    // that was refilled in another order fails here.
    QCOMPARE(entryData(child<QComboBox>(*window, "cbAudioFormat")), (QList<int> { 7, 4, 11, 5, 10, 8, 9, 6 }));
    QCOMPARE(entryData(child<QComboBox>(*window, "cmbImgFormat")), (QList<int> { 12, 13, 14, 3, 15 }));
}

void TstOptionDialog::pageButtonsAskForTheirPages_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("page");
    QTest::newRow("record") << "btnRecordSetting" << int(SettingPage_Record);
    QTest::newRow("mouse") << "btnMouseSetting" << int(SettingPage_Mouse);
    QTest::newRow("hotkey") << "btnHotkeySetting" << int(SettingPage_Hotkey);
    QTest::newRow("output") << "btnOutputSetting" << int(SettingPage_Output);
}

void TstOptionDialog::pageButtonsAskForTheirPages()
{
    QFETCH(QString, button);
    QFETCH(int, page);
    ShortcutTool bar;
    // Has to be connected before the click, since it records just the signals sent from then on.
    QSignalSpy asked(&bar, &ShortcutTool::sigShowOptionDlg);
    child<QToolButton>(bar, qPrintable(button))->click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first().toInt(), page);
    // The bar sends a signal and opens no window by itself; opening is left to whoever receives
    // it.
    QVERIFY(bar.findChildren<OptionDialog*>().isEmpty());
}

void TstOptionDialog::barRunsOneWindowAndReportsItsEndOnce_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("saved");
    QTest::newRow("OK") << "ok" << true;
    QTest::newRow("close") << "close" << false;
    QTest::newRow("hideOptionDlg") << "hide" << false;
}

void TstOptionDialog::barRunsOneWindowAndReportsItsEndOnce()
{
    QFETCH(QString, end);
    QFETCH(bool, saved);
    ShortcutTool bar;
    QSignalSpy closed(&bar, &ShortcutTool::sigHideOptionDlg);
    bool hotkeysInView = false;
    // Takes the place of the answerer from init(). It is called while the window is up, which is
    // when a second request, a close or a hide has to be tried.
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        // Any other dialog that comes up during the run is simply answered with Ok.
        if (request.dialogClass != QLatin1String("OptionDialog"))
            return RyModalAnswer { QDialogButtonBox::Ok, {}, {} };
        auto* window = qobject_cast<OptionDialog*>(request.dialog);
        hotkeysInView = window->isVisible() && child<QPushButton>(*window, "btnHotkeys")->isChecked();
        // A second request while the window is up does nothing.
        bar.showOptionDlg(SettingPage_Output);
        // QCOMPARE returns without a value on failure, which this function, having a result type,
        // does not allow. The inner lambda gives it a function without a result to return from.
        [&] { QCOMPARE(bar.findChildren<OptionDialog*>().size(), 1); }();
        if (end == QLatin1String("close")) {
            window->close();
            // Passes on the result that closing has set, so the run ends as the window itself
            // decided. For the OK row the answer is Accepted, and this is what makes the settings
            // be saved.
            return RyModalAnswer { window->result(), {}, {} };
        }
        if (end == QLatin1String("hide")) {
            bar.hideOptionDlg();
            return RyModalAnswer { window->result(), {}, {} };
        }
        return RyModalAnswer { QDialog::Accepted, {}, {} };
    });

    bar.showOptionDlg(SettingPage_Hotkey);

    QVERIFY(hotkeysInView);
    // showOptionDlg() comes back when the window has ended, so the signal can be counted right
    // away. Hiding through the bar must not add a second one to that of the run itself.
    QCOMPARE(closed.size(), 1);
    QVERIFY(bar.findChildren<OptionDialog*>().isEmpty());
    QCOMPARE(stored(SettingsKeys::kBeep).isValid(), saved);
}

void TstOptionDialog::hideWithoutAShownWindowDoesNothing()
{
    ShortcutTool bar;
    QSignalSpy closed(&bar, &ShortcutTool::sigHideOptionDlg);
    // First case: no window exists at all, so there is no end to report.
    bar.hideOptionDlg();
    QCOMPARE(closed.size(), 0);

    // Starts at -1 so that an answerer that was not called cannot pass for one that counted no
    // rejection.
    int rejects = -1;
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        auto* window = qobject_cast<OptionDialog*>(request.dialog);
        QSignalSpy rejected(window, &QDialog::rejected);
        // Second case: the window exists and its run is still going on, but it is not visible.
        // hideOptionDlg() must then leave it alone and not reject it.
        window->hide();
        bar.hideOptionDlg();
        rejects = rejected.size();
        return RyModalAnswer { QDialog::Accepted, {}, {} };
    });
    bar.showOptionDlg(SettingPage_Record);
    QCOMPARE(rejects, 0);
    // The end of the run is still reported, once, and comes from the run and not from the call to
    // hide.
    QCOMPARE(closed.size(), 1);
}

QTEST_MAIN(TstOptionDialog)
#include "tst_optiondialog.moc"
