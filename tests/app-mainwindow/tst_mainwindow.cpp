/*
 * Drives the real recorder window against a scripted engine, through the same clicks, switches and
 * number inputs a user would use. A test first sets engine results and stored settings, then
 * builds the window, acts on it, and compares the widgets with the recording parameters, the
 * settings file and the dialogs asked. That order matters, because the window reads devices,
 * displays and settings while it is built or when a mode is entered. Modal dialogs do not wait for
 * a user: an answerer installed before each test records them and replies at once. The engine,
 * settings, clock and recording parameters are shared by the whole process, so setup and teardown
 * around each test put back what the tests rely on.
 */
#include "FakeEngine.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "app/AppStartup.h"
#include "app/FfMenu.h"
#include "app/MainWindow.h"
#include "app/MainWindowBase.h"
#include "app/PersetMenu.h"
#include "capture/CameraDlg.h"
#include "foundation/Clock.h"
#include "foundation/SignalsTransfer.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "recorder/RecordParameter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
const QSize kFullHd(1920, 1080);
// While a preview shows, closing the webcam window tries again after this long.
const int kCameraCloseRetryMs = 1000;

// The bounds hold edges rather than a size, so the left offset is added to the right edge as well:
// a 1280 x 800 display placed at 2560 gets the edges 2560, 0, 3840, 800.
DisplayInfo display(const QString& name, const QSize& size, double left = 0)
{
    DisplayInfo info;
    info.name = name;
    info.bounds = CRect { left, 0, left + size.width(), double(size.height()) };
    info.scaleFactor = 1.0;
    return info;
}

// Counts the hides of one widget.
class HideCounter : public QObject {
public:
    // Takes no ownership of the widget. The counter can live on a test's stack, since Qt drops a
    // destroyed object from the filters of the widget it watched.
    explicit HideCounter(QWidget* watched) { watched->installEventFilter(this); }
    int hides = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Counting events catches a hide that is followed at once by a show, which a later look at
        // isVisible() would miss.
        if (event->type() == QEvent::Hide)
            ++hides;
        // False passes the event on; true would swallow it and change how the watched widget
        // behaves.
        return false;
    }
};
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name, and init() and cleanup() run around each row, so no row
// inherits a window from the one before.
class TstMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildsFromItsForm();
    void microphoneNeedsAWorkingDevice_data();
    void microphoneNeedsAWorkingDevice();
    void tilesSlideToTheirPageAndHome_data();
    void tilesSlideToTheirPageAndHome();
    void frameComesBackWhereItWasSaved();
    void toolTilesKeepTheChooser();
    void modeRestoresItsSwitches_data();
    void modeRestoresItsSwitches();
    void switchesStoreUnderTheirModeKeys();
    void systemSoundOffersThePlugin_data();
    void systemSoundOffersThePlugin();
    void permissionPrompts_data();
    void permissionPrompts();
    void accessibilityAsksOnceAndNeverBlinks();
    void displaySwitchRestoresTheRegion();
    void displayOffTakesTheWebcamAlong();
    void cameraMenuElidesLongNames();
    void noCameraMessageShowsOnce();
    void webcamWindowWaitsForThePreview();
    void customSizes_data();
    void customSizes();
    void typedSizeKeepsTheRegionOnTheDisplay();
    void ratioLock_data();
    void ratioLock();
    void displayChange_data();
    void displayChange();
    void aroundMouse_data();
    void aroundMouse();
    void presetChoosesTheMode();
    void languageChangeKeepsTheModeTexts();

private:
    // Call it after the engine results and stored settings a test depends on are in place, since
    // the window picks them up from here on. By default there is a single full HD display.
    void build(const QList<DisplayInfo>& displays = { display(QStringLiteral("Main"), kFullHd) });
    MainWindow* panel() const { return m_frame->mainWindow(); }
    // Searches the frame first and then the panel inside it. The type has to fit as well as the
    // name: the default finds widgets only, so actions need find<QAction> and layouts need
    // find<QObject>. The result is null when nothing fits, and the callers that use it directly
    // rely on the name being right.
    template <class T = QWidget> T* find(const char* name) const
    {
        T* widget = m_frame->findChild<T*>(QLatin1String(name));
        if (!widget)
            widget = panel()->findChild<T*>(QLatin1String(name));
        return widget;
    }
    FfSwitchButton* source(const char* name) const { return find<FfSwitchButton>(name); }
    // Reads the recording parameters, not the widgets. Tests compare it with sizeInputs() to show
    // that the stored region and the displayed size agree.
    QRect region() const { return RecordParameter::instance()->getVideoRect(); }
    QSize sizeInputs() const
    {
        return QSize(find<QSpinBox>("editWidth")->value(), find<QSpinBox>("editHeight")->value());
    }
    // A full click, press and release. The mode is entered by the release; the press on its own
    // just highlights the tile.
    void release(const char* tile) { QTest::mouseClick(find(tile), Qt::LeftButton); }
    void enterVideoMode() { release("frmChoseVideo"); }
    bool slidTo(bool recordingPage) const;
    QStringList askedDialogs() const;

    // Holds the settings files and is deleted together with the test object, so nothing reaches
    // the user's own settings.
    QTemporaryDir m_work;
    // Owns the window under test. It is null until build() runs and again after cleanup(), so
    // find() and panel() must not be used outside that span.
    std::unique_ptr<MainWindowBase> m_frame;
    // Filled by the answerer from init(), in the order of asking. A test that installs its own
    // answerer adds nothing here.
    QList<RyModalRequest> m_asked;
    // Runs when the permission guide is asked, before it is answered.
    std::function<void(const RyModalRequest&)> m_onGuide;
    // Runs when a message box is asked, before it is answered.
    std::function<void(const RyModalRequest&)> m_onBox;
};

void TstMainWindow::initTestCase()
{
    // Resources compiled into a static library are not registered by themselves, so this comes
    // before the skin is applied.
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
}

void TstMainWindow::init()
{
    // The name comes from the test function, not the data row, so all rows of one test share a
    // file. Removing it below is what lets each row start from default settings.
    RySettings::setStorePath(m_work.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
    QFile::remove(RySettings::storePath());
    FakeEngine& engine = FakeEngine::instance();
    engine.reset();
    // With all four permissions granted, a permission guide appears only in a test that takes one
    // of them back.
    for (const char* permission : { "RequestPermissionCamera", "RequestPermissionMicrophone",
             "RequestPermissionMouseEvent", "RequestPermissionScreenCapture" })
        engine.setResult(QLatin1String(permission), int(Permission_Authorized));
    // A microphone has to be present, or the microphone switch would be disabled in the tests that
    // use it.
    engine.setAudioCaptureDevices({ DeviceInfo { QStringLiteral("Built-in microphone"), QStringLiteral("mic") } });
    // The around-mouse entries start a recording: it may go ahead without asking about the disk.
    engine.setResult(QStringLiteral("GetFileSystemFreeSize"), 100LL * 1024 * 1024 * 1024);
    engine.setCodecs(OutputVideo_MP4, { RP_H264 }, { AudioCodec_AAC });
    m_asked.clear();
    m_onGuide = nullptr;
    m_onBox = nullptr;
    // Stands in for the user in each modal dialog. The request is noted first, then a hook may
    // look at the window or change the engine while the asking code is still waiting, and last
    // comes the answer.
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) {
        m_asked.append(request);
        if (request.dialogClass == QLatin1String("DlgSetPermissions") && m_onGuide)
            m_onGuide(request);
        if (request.kind == RyModalRequest::MessageBox && m_onBox)
            m_onBox(request);
        // Message boxes are confirmed with Ok. Other dialogs get 0, the value of
        // QDialog::Rejected, so a guide counts as closed without a choice and its effect has to
        // come from the engine's state.
        const int result = request.kind == RyModalRequest::MessageBox ? int(QDialogButtonBox::Ok) : 0;
        return std::optional<RyModalAnswer>(RyModalAnswer { result, {}, {} });
    });
}

void TstMainWindow::cleanup()
{
    // The frame goes first, while dialogs are still answered. Real time is restored here and not
    // at the end of a test because a failed check returns early and would skip it there.
    m_frame.reset();
    Clock::setVirtualTime(false);
    RyModalAnswerer::clearAnswerer();
}

void TstMainWindow::build(const QList<DisplayInfo>& displays)
{
    // Set before the frame is created, because the display list and the size limits are already
    // filled from it when the window first shows.
    FakeEngine::instance().setDisplays(displays);
    m_frame = std::make_unique<MainWindowBase>();
    m_frame->show();
    // The page machine enters its first state in the event loop, as it does before any click.
    QCoreApplication::processEvents();
}

// True only when both pages have arrived: the chooser at 0 with the recording page one width to
// its right, or the chooser one width to the left with the recording page at 0. With a width of
// 600 the recording page counts as shown at chooser x = -600 and recording x = 0. It is false in
// the middle of a slide, so callers expecting a move poll it with QTRY_VERIFY.
bool TstMainWindow::slidTo(bool recordingPage) const
{
    const QRect chooser = find("frameChoseContent")->geometry();
    const QRect recording = find("frameAVContent")->geometry();
    const int width = chooser.width();
    return chooser == QRect(recordingPage ? -width : 0, 0, width, chooser.height())
        && recording == QRect(recordingPage ? 0 : width, 0, width, chooser.height());
}

// Gives one entry for each request, message boxes included. Comparing it with a list of one name
// therefore also proves that nothing else was asked.
QStringList TstMainWindow::askedDialogs() const
{
    QStringList asked;
    for (const RyModalRequest& request : m_asked)
        asked.append(request.dialogClass);
    return asked;
}

void TstMainWindow::buildsFromItsForm()
{
    build();
    // Looked up as plain QObjects because the list mixes widgets, a layout, menus and actions. The
    // spelling must match the object names letter for letter, odd ones such as frmBtnAuido and
    // actionsleect included, since the other tests and the window find their parts by them.
    const char* const names[] = { "ryDialogExClient", "frameContent", "horizontalLayout_18", "frameHistory",
        "recordHistory", "frameChoseContent", "frmChoseVideo", "label", "lblVideoText", "frmChoseWindow", "label_4",
        "lblWindowtext", "frmChoseAudio", "label_3", "lblAudioText", "frmChoseMore", "frmChoseWebCam", "label_2",
        "lblCamText", "frmChoseSnap", "label_6", "lblSnapText", "frameAVContent", "frame_2", "line", "frameRecord",
        "frameTool", "frmTopBg", "btnHome", "Vline", "btnPresetMenu", "shortcutTool", "frameAVInfo", "frameAudioImage",
        "frameVideo", "frameCamera", "frameAudio", "frameMicrophone", "frmlblWinRec_2", "lblIconWinRec",
        "frmBtnVideoBg", "btnFull", "btnCustom", "frmBtnSelectWind", "btnSelectWind", "frmlblWinRec", "lblWindowRecord",
        "frmBtnLock", "editWidth", "btnLockOff", "btnLockOn", "editHeight", "frmBtnUseDisplay", "btnUseDisplay",
        "cmbDisplay", "frmBtnCamBg", "btnCamera", "btnCameraNotUse", "frmBtnTakePhoto", "btnTakePhoto", "frmUseCamera",
        "btnUseCamera", "LblCamera", "frmBtnAuido", "lblAudio", "lblAudioNotUse", "frmUseAudio", "btnUseAudio",
        "lblAudioName", "frmBtnMic", "lblMicorphone", "lblMicorphoneNotUsed", "frmUseMic", "btnUseMic", "lblMicName",
        "frame_4", "btnSnapshot", "frmGif", "frame", "btnAroundMouse", "menuBar", "actionsleect",
        "action1920x1080_1080p", "action1280x720_720p", "action854x480_480p", "action1024x768", "action640x480",
        "actionOptions", "action4096x2304", "action5120x2880" };
    for (const char* name : names)
        QVERIFY2(find<QObject>(name), name);
    QCOMPARE(panel()->windowTitle(), QStringLiteral("Video Recorder"));
    QCOMPARE(find<QLabel>("lblWindowRecord")->text(), QStringLiteral("Window Recorder"));
    QCOMPARE(find<QToolButton>("btnLockOff")->toolTip(), QStringLiteral("Lock width-height ratio (OFF)"));
    QCOMPARE(find<QAction>("action1920x1080_1080p")->iconText(), QStringLiteral("1920x1080"));
    QCOMPARE(find<QToolButton>("btnPresetMenu")->popupMode(), QToolButton::MenuButtonPopup);

    // Fresh: every source OFF, the chooser showing, nothing to record, the lock open.
    for (const char* name : { "btnUseAudio", "btnUseCamera", "btnUseDisplay", "btnUseMic" })
        QVERIFY2(!source(name)->isChecked(), name);
    // No polling here: the chooser has to be in place from the start, without a slide.
    QVERIFY(slidTo(false));
    QVERIFY(find("frameChoseContent")->isVisible());
    QVERIFY(!find("frameRecord")->isEnabled());
    // isVisibleTo() tells whether the button would show if the central widget did, so the answer
    // concerns the button's own state and not whether the window is on screen.
    QVERIFY(!find("btnLockOn")->isVisibleTo(panel()->centralWidget()));
    // The recording page is disabled while it is off screen, which makes isEnabled() false for
    // everything in it. Asking relative to the page leaves that out and shows the state of the
    // switch itself.
    QVERIFY(find("btnUseMic")->isEnabledTo(find("frameAVContent")));
    // The display list is filled with the display in use selected, and the sizes bounded by it.
    QCOMPARE(find<QComboBox>("cmbDisplay")->currentText(), QStringLiteral("Display 1"));
    // The limits are the size of the display, so a larger region cannot be typed at all.
    QCOMPARE(find<QSpinBox>("editWidth")->maximum(), kFullHd.width());
    QCOMPARE(find<QSpinBox>("editHeight")->maximum(), kFullHd.height());
}

// Each row has one thing wrong: no device with a good status, or a device with a bad status.
// Neither cause can then cover for the other.
void TstMainWindow::microphoneNeedsAWorkingDevice_data()
{
    QTest::addColumn<bool>("device");
    QTest::addColumn<int>("status");
    QTest::newRow("no microphone") << false << 0;
    QTest::newRow("microphone failing") << true << 1;
}

void TstMainWindow::microphoneNeedsAWorkingDevice()
{
    QFETCH(bool, device);
    QFETCH(int, status);
    // Stored as on, so the check at the end proves that the window wrote false back and did not
    // merely find the default.
    RySettings::setApplicationParam(QStringLiteral("Video/MicEnable"), true);
    if (!device)
        FakeEngine::instance().setAudioCaptureDevices({});
    FakeEngine::instance().setResult(QStringLiteral("GetAudioCaptureDeviceStatus"), status);
    build();
    QVERIFY(!find("btnUseMic")->isEnabledTo(find("frameAVContent")));
    QCOMPARE(RySettings::applicationParam(QStringLiteral("Video/MicEnable")), QVariant(false));
}

// The name column serves twice, as the expected text of btnPresetMenu and as the key that finds
// the matching button in the preset menu.
void TstMainWindow::tilesSlideToTheirPageAndHome_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::newRow("video") << "frmChoseVideo" << int(RecWhat_Video) << "Video Recorder";
    QTest::newRow("window") << "frmChoseWindow" << int(RecWhat_Window) << "Window Recorder";
    QTest::newRow("audio") << "frmChoseAudio" << int(RecWhat_Audio) << "Audio Recorder";
}

void TstMainWindow::tilesSlideToTheirPageAndHome()
{
    QFETCH(QString, tile);
    QFETCH(int, mode);
    QFETCH(QString, name);
    build();
    QWidget* chosen = find(qPrintable(tile));
    // The page off screen takes no keys.
    QVERIFY(!find("frameAVContent")->isEnabled());
    // Press and release are sent separately because the highlight exists only between them.
    QTest::mousePress(chosen, Qt::LeftButton);
    QCOMPARE(chosen->property("selected"), QVariant(true));
    QTest::mouseRelease(chosen, Qt::LeftButton);
    QCOMPARE(chosen->property("selected"), QVariant(false));

    // The mode, the button text and the preset change at once with the release, while the page
    // slides in over time. That is why only the position below is polled.
    QCOMPARE(panel()->currentMode(), mode);
    QCOMPARE(find<QToolButton>("btnPresetMenu")->text(), name);
    // The preset menu has to follow a choice made on the tiles, or the two would show different
    // modes.
    QVERIFY(PersetMenu::instance()->getButtonByName(name)->isChecked());
    QTRY_VERIFY(slidTo(true));
    QVERIFY(find("frameRecord")->isEnabled());
    QVERIFY(!find("frameChoseContent")->isEnabled());

    // Home clears the mode straight away. Once the slide back ends, the chooser takes input again
    // and the recording page does not.
    QTest::mouseClick(find("btnHome"), Qt::LeftButton);
    QCOMPARE(panel()->currentMode(), int(RecWhat_None));
    QTRY_VERIFY(slidTo(false));
    QVERIFY(find("frameChoseContent")->isEnabled());
    QVERIFY(!find("frameAVContent")->isEnabled());
}

void TstMainWindow::frameComesBackWhereItWasSaved()
{
    build();
    m_frame->move(400, 300);
    m_frame->saveWindowPos();
    m_frame->hide();
    // Moved while hidden, so the show has something to undo. Without it the frame would stand at
    // 400, 300 even if the saved position were ignored.
    m_frame->move(10, 10);
    m_frame->show();
    QCOMPARE(m_frame->pos(), QPoint(400, 300));
    // Used once: a later hide and show without saving leaves the frame where it is.
    m_frame->move(500, 350);
    m_frame->hide();
    m_frame->show();
    QCOMPARE(m_frame->pos(), QPoint(500, 350));
}

void TstMainWindow::toolTilesKeepTheChooser()
{
    build();
    // No camera: the webcam tile says so and nothing opens.
    QTest::mousePress(find("frmChoseWebCam"), Qt::LeftButton);
    QCOMPARE(find("frmChoseWebCam")->property("selected"), QVariant(true));
    // Compared with a false variant, not merely tested for being unset: the press marks the tile,
    // and its label has to carry an explicit false.
    QCOMPARE(find("lblCamText")->property("selected"), QVariant(false));
    QTest::mouseRelease(find("frmChoseWebCam"), Qt::LeftButton);
    // The mode becomes the camera mode although no webcam window could open.
    QCOMPARE(panel()->currentMode(), int(RecWhat_Camera));
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.at(0).text,
        QStringLiteral("No camera devices detected. Please make sure your camera is connected and available."));

    release("frmChoseSnap");
    QCOMPARE(panel()->currentMode(), int(RecWhat_None));
    // A fixed wait, not a poll: the chooser is in place already, so a poll would pass at once. The
    // pause gives a slide started by mistake time to show.
    QTest::qWait(400);
    QVERIFY(slidTo(false));
    // The frame window steps aside for the screenshot and comes back when it ends.
    FakeEngine::instance().callbacks().imageCapture->OnClose();
    QVERIFY(m_frame->isVisible());
}

// The expected switches are listed as display, camera, system sound, microphone, and
// modeRestoresItsSwitches() names its switches in the same order. An audioDriver of 0 means the
// sound plug-in is there, 1 that it is missing.
void TstMainWindow::modeRestoresItsSwitches_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("audioDriver");
    // display, camera, system sound, microphone
    QTest::addColumn<QList<bool>>("switches");
    const QVariantMap none;
    // With nothing stored, video mode turns on the display and system sound and leaves the camera
    // and microphone off.
    QTest::newRow("video, defaults") << "frmChoseVideo" << none << 0 << QList<bool> { true, false, true, false };
    // Audio/MicEnable is stored as the opposite of Video/MicEnable, so reading the key of the
    // wrong mode would turn up as a wrong microphone switch.
    QTest::newRow("video, stored") << "frmChoseVideo"
                                   << QVariantMap { { "VideoEnable", false }, { "Video/MicEnable", true },
                                          { "Video/AudioEnable", false }, { "Audio/MicEnable", false } }
                                   << 0 << QList<bool> { false, false, false, true };
    // System sound is on by default, but without the plug-in it has to come up off.
    QTest::newRow("video without the plug-in")
        << "frmChoseVideo" << none << 1 << QList<bool> { true, false, false, false };
    QTest::newRow("audio, stored") << "frmChoseAudio"
                                   << QVariantMap { { "Audio/MicEnable", true }, { "Audio/AudioEnable", false },
                                          { "Video/MicEnable", false } }
                                   << 0 << QList<bool> { false, false, false, true };
    // A stored true does not outweigh the missing plug-in, so all four switches end up off.
    QTest::newRow("audio without the plug-in") << "frmChoseAudio" << QVariantMap { { "Audio/AudioEnable", true } } << 1
                                               << QList<bool> { false, false, false, false };
    // Window mode needs the display, so it ignores the stored false that keeps the display off in
    // video mode.
    QTest::newRow("window turns the display on") << "frmChoseWindow" << QVariantMap { { "VideoEnable", false } } << 0
                                                 << QList<bool> { true, false, true, false };
}

void TstMainWindow::modeRestoresItsSwitches()
{
    QFETCH(QString, tile);
    QFETCH(QVariantMap, stored);
    QFETCH(int, audioDriver);
    QFETCH(QList<bool>, switches);
    // The settings and the driver state are in place before the window exists; the switches take
    // them over when the tile is released.
    for (auto key = stored.cbegin(); key != stored.cend(); ++key)
        RySettings::setApplicationParam(key.key(), key.value());
    FakeEngine::instance().setResult(QStringLiteral("CheckVirtualAudioDriver"), audioDriver);
    build();
    release(qPrintable(tile));
    const char* const names[] = { "btnUseDisplay", "btnUseCamera", "btnUseAudio", "btnUseMic" };
    for (int index = 0; index < 4; ++index)
        QVERIFY2(source(names[index])->isChecked() == switches.at(index), names[index]);
    // Audio mode shows a picture where the other modes show the video controls, so exactly one of
    // the two frames may be visible.
    const bool audioMode = tile == QLatin1String("frmChoseAudio");
    QCOMPARE(find("frameAudioImage")->isVisibleTo(m_frame.get()), audioMode);
    QCOMPARE(find("frameVideo")->isVisibleTo(m_frame.get()), !audioMode);
    // Two labels share the place of the sound icon, and the switch decides which of them shows.
    QCOMPARE(find("lblAudio")->isVisibleTo(m_frame.get()), switches.at(2));
    QCOMPARE(find("lblAudioNotUse")->isVisibleTo(m_frame.get()), !switches.at(2));
}

void TstMainWindow::systemSoundOffersThePlugin_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("installedFromTheDialog");
    QTest::addColumn<bool>("switchOn");

    QTest::newRow("plug-in present") << true << false << true;
    QTest::newRow("missing, prompt cancelled") << false << false << false;
    QTest::newRow("missing, installed from the prompt") << false << true << true;
}

void TstMainWindow::systemSoundOffersThePlugin()
{
    QFETCH(bool, present);
    QFETCH(bool, installedFromTheDialog);
    QFETCH(bool, switchOn);
    // Stored as off so that entering video mode leaves the sound off. Any prompt then comes from
    // the switch being turned on below.
    RySettings::setApplicationParam(QStringLiteral("Video/AudioEnable"), false);
    FakeEngine& engine = FakeEngine::instance();
    engine.setResult(QStringLiteral("CheckVirtualAudioDriver"), present ? 0 : 1);
    build();
    enterVideoMode();

    struct Prompt {
        QString page;
        QWidget* parent = nullptr;
        QPoint offsetFromTheFrame;
    };
    QList<Prompt> prompts; // each plug-in dialog asked
    // Replaces the answerer from init(), because the page, parent and position have to be read
    // while the dialog exists.
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) {
        if (request.dialogClass == QLatin1String("AudioDriverManager")) {
            const auto* pages = request.dialog->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
            prompts.append({ pages->currentWidget()->objectName(), request.dialog->parentWidget(),
                request.dialog->geometry().center() - m_frame->geometry().center() });
            // Plays an installation that finishes while the dialog is open. The dialog is answered
            // with 0 either way, so the window can tell installed from cancelled only by asking
            // the engine again afterwards.
            if (installedFromTheDialog)
                engine.setResult(QStringLiteral("CheckVirtualAudioDriver"), 0);
        }
        return std::optional<RyModalAnswer>(RyModalAnswer { 0, {}, {} });
    });
    source("btnUseAudio")->setBtnChecked(true);

    QCOMPARE(prompts.size(), present ? 0 : 1);
    if (!present) {
        QCOMPARE(prompts.first().page, QStringLiteral("pageWarning"));
        QCOMPARE(prompts.first().parent, panel());
        // One pixel is allowed because the centre of a rectangle with an even side falls between
        // two pixels and is rounded.
        QVERIFY2(prompts.first().offsetFromTheFrame.manhattanLength() <= 1, "centred on the frame");
    }
    // The switch, the recording parameter and the label must agree. A cancelled prompt takes the
    // switch back to off.
    QCOMPARE(source("btnUseAudio")->isChecked(), switchOn);
    QCOMPARE(RecordParameter::instance()->getSysAudioEnable(), switchOn);
    QCOMPARE(find("lblAudioNotUse")->isVisibleTo(m_frame.get()), !switchOn);
}

void TstMainWindow::switchesStoreUnderTheirModeKeys()
{
    build();
    enterVideoMode();
    source("btnUseMic")->setBtnChecked(true);
    source("btnUseAudio")->setBtnChecked(false);
    QCOMPARE(RySettings::applicationParam(QStringLiteral("Video/MicEnable")), QVariant(true));
    QCOMPARE(RySettings::applicationParam(QStringLiteral("Video/AudioEnable")), QVariant(false));
    QVERIFY(find("lblMicName")->isEnabled());

    QTest::mouseClick(find("btnHome"), Qt::LeftButton);
    release("frmChoseAudio");
    // Still off although Video/MicEnable has just been stored as true: the audio mode reads its
    // own key.
    QVERIFY(!source("btnUseMic")->isChecked());
    source("btnUseMic")->setBtnChecked(true);
    QCOMPARE(RySettings::applicationParam(QStringLiteral("Audio/MicEnable")), QVariant(true));

    // Back in video mode the video keys count again.
    QTest::mouseClick(find("btnHome"), Qt::LeftButton);
    enterVideoMode();
    QVERIFY(source("btnUseMic")->isChecked());
    QVERIFY(!source("btnUseAudio")->isChecked());
    // The display has a single key without a mode prefix, unlike the two sound switches.
    source("btnUseDisplay")->setBtnChecked(false);
    QCOMPARE(RySettings::applicationParam(QStringLiteral("VideoEnable")), QVariant(false));
    // Microphone alone still makes a recording.
    QVERIFY(find("frameRecord")->isEnabled());
    // The microphone was the last source left on, the display and system sound being off already,
    // so there is nothing left to record.
    source("btnUseMic")->setBtnChecked(false);
    QVERIFY(!find("frameRecord")->isEnabled());
}

// The column named first is the permission state found when the switch is turned on, and
// grantedInGuide tells whether the user gives the permission while the guide is open.
void TstMainWindow::permissionPrompts_data()
{
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QString>("permission");
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("grantedInGuide");
    QTest::newRow("microphone, first request, granted")
        << "btnUseMic"
        << "RequestPermissionMicrophone" << int(Permission_NotDetermined) << true;
    QTest::newRow("microphone denied") << "btnUseMic"
                                       << "RequestPermissionMicrophone" << int(Permission_Denied) << false;
    QTest::newRow("camera denied") << "btnUseCamera"
                                   << "RequestPermissionCamera" << int(Permission_Denied) << false;
    QTest::newRow("camera granted in the guide") << "btnUseCamera"
                                                 << "RequestPermissionCamera" << int(Permission_NotDetermined) << true;
}

void TstMainWindow::permissionPrompts()
{
    QFETCH(QString, switchName);
    QFETCH(QString, permission);
    QFETCH(int, first);
    QFETCH(bool, grantedInGuide);
    FakeEngine::instance().setCameraDevices({ DeviceInfo { QStringLiteral("Front camera"), QStringLiteral("cam0") } });
    FakeEngine::instance().setResult(QStringLiteral("GetCameraDefaultDevice"), QStringLiteral("cam0"));
    build();
    enterVideoMode();
    // Taken back only after the mode is entered. Any guide now belongs to the switch under test,
    // and clearing the list drops whatever was asked before.
    FakeEngine::instance().setResult(permission, first);
    m_asked.clear();
    bool frameHiddenDuringGuide = false;
    m_onGuide = [&](const RyModalRequest&) {
        // Read inside the hook, since the frame is already back by the time setBtnChecked()
        // returns.
        frameHiddenDuringGuide = !m_frame->isVisible();
        if (grantedInGuide)
            FakeEngine::instance().setResult(permission, int(Permission_Authorized));
    };
    source(qPrintable(switchName))->setBtnChecked(true);

    QCOMPARE(askedDialogs(), QStringList { QStringLiteral("DlgSetPermissions") });
    QCOMPARE(source(qPrintable(switchName))->isChecked(), grantedInGuide);
    // The microphone has a key for each mode, the camera one key for all. A refused permission
    // must also be stored as false, or the next start would try to turn the source on again.
    const QString key = switchName == QLatin1String("btnUseMic") ? "Video/MicEnable" : "CameraEnable";
    QCOMPARE(RySettings::applicationParam(key), QVariant(grantedInGuide));
    // The frame steps aside for the guide and comes back when it is closed.
    QVERIFY(frameHiddenDuringGuide);
    QVERIFY(m_frame->isVisible());
}

void TstMainWindow::accessibilityAsksOnceAndNeverBlinks()
{
    build();
    // Attached after build(), so the count covers just the mode change and the toggling of the
    // display.
    HideCounter frameHides(m_frame.get());
    enterVideoMode();
    source("btnUseDisplay")->setBtnChecked(false);
    source("btnUseDisplay")->setBtnChecked(true);
    // Granted, as X11 always is: no guide, and the frame never left the screen.
    QVERIFY(askedDialogs().isEmpty());
    QCOMPARE(frameHides.hides, 0);

    // Turning the display on is what asks for this permission, so the switch goes off and on again
    // to meet the refusal. One guide is expected, not one for each request made on the way.
    FakeEngine::instance().setResult(QStringLiteral("RequestPermissionMouseEvent"), int(Permission_Denied));
    source("btnUseDisplay")->setBtnChecked(false);
    source("btnUseDisplay")->setBtnChecked(true);
    QCOMPARE(askedDialogs(), QStringList { QStringLiteral("DlgSetPermissions") });
    QVERIFY(m_frame->isVisible());
}

void TstMainWindow::displaySwitchRestoresTheRegion()
{
    // The right edge would be at 1700 + 400 = 2100, beyond the display's 1920, so this region
    // cannot be restored as it stands.
    RySettings::setApplicationParam(QStringLiteral("VideoLast/VideoRect"), QRect(1700, 100, 400, 300));
    build();
    enterVideoMode();
    // The stored region leaves the display on the right: the default width, centred.
    const QRect expected(321, 391, 1280, 300);
    // The stored height of 300 is kept and the width becomes 1280. Plain centring gives (1920 -
    // 1280) / 2 = 320 and (1080 - 300) / 2 = 390; the window places the corner one pixel further
    // on both axes.
    QCOMPARE(region(), expected);
    QCOMPARE(sizeInputs(), expected.size());
    QVERIFY(find<QToolButton>("btnCustom")->isChecked());
    QVERIFY(!find<QToolButton>("btnFull")->isChecked());
    QVERIFY(FakeEngine::instance().callCount(QStringLiteral("scShowScreenCropBox")) > 0);

    // The full button replaces the restored region with the whole display and takes the check mark
    // over from btnCustom.
    find<QToolButton>("btnFull")->click();
    QCOMPARE(region(), QRect(QPoint(0, 0), kFullHd));
    QCOMPARE(sizeInputs(), kFullHd);
    QVERIFY(find<QToolButton>("btnFull")->isChecked());
}

void TstMainWindow::displayOffTakesTheWebcamAlong()
{
    FakeEngine& engine = FakeEngine::instance();
    engine.setCameraDevices({ DeviceInfo { QStringLiteral("Front camera"), QStringLiteral("cam0") } });
    engine.setResult(QStringLiteral("GetCameraDefaultDevice"), QStringLiteral("cam0"));
    build();
    enterVideoMode();
    source("btnUseCamera")->setBtnChecked(true);
    // Checked first, because the later check that the camera is off would prove nothing if it had
    // not come on.
    QVERIFY(source("btnUseCamera")->isChecked());
    QVERIFY(find("btnTakePhoto")->isEnabled());

    source("btnUseDisplay")->setBtnChecked(false);
    QVERIFY(!source("btnUseCamera")->isChecked());
    // The off state is stored as well, so the camera stays off when the mode is entered again.
    QCOMPARE(RySettings::applicationParam(QStringLiteral("CameraEnable")), QVariant(false));
    QVERIFY(!find("btnUseCamera")->isEnabled());
    QVERIFY(!find("btnAroundMouse")->isEnabled());
}

void TstMainWindow::cameraMenuElidesLongNames()
{
    const QString name = QStringLiteral("Integrated camera of the docking station in the meeting room");
    FakeEngine& engine = FakeEngine::instance();
    engine.setCameraDevices({ DeviceInfo { name, QStringLiteral("cam7") } });
    engine.setResult(QStringLiteral("GetCameraDefaultDevice"), QStringLiteral("cam7"));
    build();
    // The cameras are radio buttons on a widget carried by the first menu action, not actions of
    // their own. An empty menu gives a null action, and the check below catches it.
    auto* carrier = qobject_cast<QWidgetAction*>(find<QToolButton>("btnCamera")->menu()->actions().value(0));
    QVERIFY(carrier);
    const QList<QRadioButton*> entries = carrier->defaultWidget()->findChildren<QRadioButton*>();
    QCOMPARE(entries.size(), 1);
    QVERIFY(entries.first()->text().endsWith(QChar(0x2026)));
    // The limit is 150 pixels in the panel's font, not a number of characters, and the ellipsis
    // counts towards it.
    QVERIFY(panel()->fontMetrics().horizontalAdvance(entries.first()->text()) <= 150);
    QCOMPARE(entries.first()->toolTip(), name);
    QVERIFY(entries.first()->isChecked());

    // The full name in the tool tip is what chooses the camera.
    panel()->onCameraRedord();
    QVERIFY(m_frame->findChild<CameraDlg*>());
    // Drops the calls made while the webcam window opened, so that the count below belongs to the
    // menu choice alone.
    engine.clearCalls();
    panel()->onCameraMenu(entries.first());
    QCOMPARE(engine.calls(QStringLiteral("OpenCamera")).size(), 1);
    // The second argument has to be the device id. The menu entry carries just the name, so the id
    // must have been looked up from it.
    QCOMPARE(engine.calls(QStringLiteral("OpenCamera")).first().args.value(1), QVariant(QStringLiteral("cam7")));
}

// The hook asks for the camera again while the first message is still waiting for its answer.
// Without a guard that request would open another message, which would run the hook again, and so
// on without end.
void TstMainWindow::noCameraMessageShowsOnce()
{
    build();
    // A second request while the message is on screen opens no second one.
    m_onBox = [this](const RyModalRequest&) { panel()->onCameraRedord(); };
    panel()->onCameraRedord();
    QCOMPARE(m_asked.size(), 1);
    // Without the hook the next request is an ordinary one. The count going from 1 to 2 shows that
    // the guard is lifted once the message is closed.
    m_onBox = nullptr;
    panel()->onCameraRedord();
    QCOMPARE(m_asked.size(), 2);
    QVERIFY(!m_frame->findChild<CameraDlg*>());
}

void TstMainWindow::webcamWindowWaitsForThePreview()
{
    FakeEngine& engine = FakeEngine::instance();
    engine.setCameraDevices({ DeviceInfo { QStringLiteral("Front camera"), QStringLiteral("cam0") } });
    engine.setResult(QStringLiteral("GetCameraDefaultDevice"), QStringLiteral("cam0"));
    build();
    // Virtual time starts before the webcam window opens, so the retry timers begun later run on
    // it and advance() can trigger them without real waiting.
    Clock::setVirtualTime(true);
    panel()->onCameraRedord();
    // A QPointer turns null when the dialog is destroyed, so it can be tested safely after the
    // window has closed.
    QPointer<CameraDlg> webcam = m_frame->findChild<CameraDlg*>();
    QVERIFY(webcam);
    RecordingSession::instance()->previewOpened();
    panel()->closeCamera();
    // Every retry finds the preview still open.
    Clock::advance(kCameraCloseRetryMs * 3);
    QVERIFY(webcam);
    RecordingSession::instance()->previewClosed();
    // One more interval is enough: the retry that falls due now finds the preview closed and lets
    // the window go.
    Clock::advance(kCameraCloseRetryMs);
    // Polled because a deferred delete takes effect only when the event loop runs.
    QTRY_VERIFY(!webcam);
    QVERIFY(m_frame->isVisible());
}

void TstMainWindow::customSizes_data()
{
    QTest::addColumn<QSize>("displaySize");
    QTest::addColumn<bool>("fullHdOffered");
    QTest::newRow("1280 x 720 display") << QSize(1280, 720) << false;
    QTest::newRow("1920 x 1080 display") << kFullHd << true;
}

void TstMainWindow::customSizes()
{
    QFETCH(QSize, displaySize);
    QFETCH(bool, fullHdOffered);
    build({ display(QStringLiteral("Main"), displaySize) });
    enterVideoMode();
    // A size is offered when it fits the display, and an exact fit counts: 1280 x 720 stays
    // visible on the display of that size, 1920 x 1080 does not.
    QCOMPARE(find<QAction>("action1920x1080_1080p")->isVisible(), fullHdOffered);
    QVERIFY(find<QAction>("action1280x720_720p")->isVisible());
    QVERIFY(!find<QAction>("action4096x2304")->isVisible());

    // Starts from the full region, so that btnCustom becoming checked is an effect of the size
    // chosen next.
    find<QToolButton>("btnFull")->click();
    QMenu* sizes = find<QToolButton>("btnCustom")->menu();
    // Emits the menu's own signal, as choosing the entry would, without opening the menu on
    // screen.
    sizes->triggered(find<QAction>("action854x480_480p"));
    // Centred, with the corner one pixel further on both axes. On 1920 x 1080 that gives 960 - 426
    // = 534 and 540 - 239 = 301, where plain centring gives 533 and 300.
    const QRect expected
        = QRect(QPoint(displaySize.width() / 2 - 426, displaySize.height() / 2 - 239), QSize(854, 480));
    QCOMPARE(region(), expected);
    QCOMPARE(sizeInputs(), QSize(854, 480));
    QVERIFY(find<QToolButton>("btnCustom")->isChecked());
    QVERIFY(!find<QToolButton>("btnFull")->isChecked());

    // The same size again changes nothing, not even its place.
    RecordParameter::instance()->setVideoRect(expected.translated(-10, -10));
    // The region was moved by 10 pixels beforehand. Centring it again would undo the move, so its
    // place shows whether the repeated choice was ignored.
    sizes->triggered(find<QAction>("action854x480_480p"));
    QCOMPARE(region(), expected.translated(-10, -10));
}

void TstMainWindow::typedSizeKeepsTheRegionOnTheDisplay()
{
    build();
    enterVideoMode();
    RecordParameter::instance()->setVideoRect(QRect(1500, 800, 400, 200));
    // Brings the inputs in line with the region, so that typing 800 changes the width alone.
    panel()->setEditRect(400, 200);
    // From x = 1500 a width of 800 would end at 2300, past the right edge at 1920, so the region
    // has to move left. The exact place is left open; it just has to lie on the display.
    find<QSpinBox>("editWidth")->setValue(800);
    QCOMPARE(region().size(), QSize(800, 200));
    QVERIFY(QRect(QPoint(0, 0), kFullHd).contains(region()));
    QVERIFY(find<QToolButton>("btnCustom")->isChecked());
}

void TstMainWindow::ratioLock_data()
{
    QTest::addColumn<QRect>("lockedAt");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("typed");
    QTest::addColumn<QSize>("expected");
    const QRect fullHd(QPoint(0, 0), kFullHd);
    // Locked at 1920 x 1080, a width of 1280 gives a height of 1280 * 1080 / 1920 = 720.
    QTest::newRow("width 1280") << fullHd << "editWidth" << 1280 << QSize(1280, 720);
    QTest::newRow("height 720") << fullHd << "editHeight" << 720 << QSize(1280, 720);
    // 600 * 1920 / 1080 is 1066.67, and the fraction is cut off, not rounded up to 1067.
    QTest::newRow("height 600, truncated") << fullHd << "editHeight" << 600 << QSize(1066, 600);
    // An empty input name selects the call from code. It passes a width of 100, which is ignored:
    // the height of 600 decides and the width becomes 1066.
    QTest::newRow("from code, the width follows") << fullHd << "" << 600 << QSize(1066, 600);
    // Tall and wide locks whose second edge would leave the display.
    QTest::newRow("tall lock, wide width") << QRect(0, 0, 540, 1080) << "editWidth" << 1920 << QSize(540, 1080);
    // At 1920 x 480 the ratio is 4 to 1, so a height of 1080 would need a width of 4320. The width
    // stops at 1920 and the height falls back to 480. The tall lock mirrors this: a width of 1920
    // would need a height of 3840, so the height stops at 1080 and the width returns to 540.
    QTest::newRow("wide lock, tall height") << QRect(0, 0, 1920, 480) << "editHeight" << 1080 << QSize(1920, 480);
}

void TstMainWindow::ratioLock()
{
    QFETCH(QRect, lockedAt);
    QFETCH(QString, input);
    QFETCH(int, typed);
    QFETCH(QSize, expected);
    build();
    enterVideoMode();
    // The region and the inputs both get the size before the lock is closed, since the ratio is
    // the one in force at that moment. Setting them afterwards would be subject to the lock.
    RecordParameter::instance()->setVideoRect(lockedAt);
    panel()->setEditRect(lockedAt.width(), lockedAt.height());
    find<QToolButton>("btnLockOff")->click();
    QVERIFY(RecordParameter::instance()->iskeepRatio());
    QVERIFY(find("btnLockOn")->isVisibleTo(m_frame.get()));
    QVERIFY(!find("btnLockOff")->isVisibleTo(m_frame.get()));

    if (input.isEmpty())
        panel()->setCustomRegionBox(100, typed, false);
    else
        find<QSpinBox>(qPrintable(input))->setValue(typed);
    // When one input corrects the other, or even itself, the region and both inputs must settle on
    // the same size.
    QCOMPARE(region().size(), expected);
    QCOMPARE(sizeInputs(), expected);
    QVERIFY(QRect(QPoint(0, 0), kFullHd).contains(region()));
}

void TstMainWindow::displayChange_data()
{
    QTest::addColumn<QSize>("second");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("full");
    // The expected regions start at 0, 0 although the second display begins at 2560, because the
    // region is relative to the chosen display. A full HD region fits a full HD display only at
    // its corner, and it still counts as a custom size.
    QTest::newRow("region fits") << kFullHd << QRect(QPoint(0, 0), kFullHd) << false;
    // 1920 x 1080 does not fit on 1280 x 800, so the region becomes the whole display and the full
    // button takes over.
    QTest::newRow("region too large") << QSize(1280, 800) << QRect(0, 0, 1280, 800) << true;
}

void TstMainWindow::displayChange()
{
    QFETCH(QSize, second);
    QFETCH(QRect, expected);
    QFETCH(bool, full);
    build({ display(QStringLiteral("Wide"), QSize(2560, 1440)), display(QStringLiteral("Other"), second, 2560) });
    enterVideoMode();
    RecordParameter::instance()->setVideoRect(QRect(100, 100, 1920, 1080));
    auto* list = find<QComboBox>("cmbDisplay");
    QCOMPARE(list->count(), 2);
    // Selecting the entry has to reach the engine, the region, the buttons and the limits of the
    // inputs, which are checked one after the other.
    list->setCurrentIndex(1);

    QCOMPARE(FakeEngine::instance().selectedDisplay(), 1);
    QCOMPARE(region(), expected);
    QCOMPARE(find<QToolButton>("btnFull")->isChecked(), full);
    QCOMPARE(find<QToolButton>("btnCustom")->isChecked(), !full);
    QCOMPARE(sizeInputs(), expected.size());
    QCOMPARE(find<QSpinBox>("editWidth")->maximum(), second.width());
    QCOMPARE(find<QSpinBox>("editHeight")->maximum(), second.height());

    // A display unplugged: the list is rebuilt and the first display taken.
    FakeEngine::instance().setDisplays({ display(QStringLiteral("Wide"), QSize(2560, 1440)) });
    // The engine's list changes before the signal is sent, because the window reads the displays
    // again when it arrives. The selected second display is gone, so the choice falls back to
    // index 0.
    emit SignalsTransfer::instance()->displayChange();
    QCOMPARE(list->count(), 1);
    QCOMPARE(FakeEngine::instance().selectedDisplay(), 0);
}

// An entry must match the menu text exactly, and the first two contain the size of the stored
// region. A default QSize is invalid and marks the row in which no recording may start.
void TstMainWindow::aroundMouse_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QSize>("around");
    QTest::newRow("current area") << QRect(0, 0, 300, 200) << "Current area (300x200)" << QSize(300, 200);
    QTest::newRow("current area of 64 refused") << QRect(0, 0, 64, 200) << "Current area (64x200)" << QSize();
    QTest::newRow("device size") << QRect(0, 0, 300, 200) << "1920x1080 (iPhone 6/6s/7/8 Plus)" << QSize(1920, 1080);
    QTest::newRow("smallest size") << QRect(0, 0, 300, 200) << "192x144" << QSize(192, 144);
}

// Each entry starts a recording that goes around the mouse at its size (the recording takes the
// choice up, so it is read when the start shows its hotkey reminder); the first entry follows the mouse.
void TstMainWindow::aroundMouse()
{
    QFETCH(QRect, stored);
    QFETCH(QString, entry);
    QFETCH(QSize, around);
    build();
    enterVideoMode();
    RecordParameter* parameters = RecordParameter::instance();
    // Set after entering the mode, which restores a region of its own, and before the menu opens,
    // whose first size entry is named after this region.
    parameters->setVideoRect(stored);
    QList<QPair<bool, QSize>> aroundAtStarts;
    QList<bool> followAtStarts;
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) {
        if (request.dialogClass == QLatin1String("DlgHotKeyMessage")) {
            // Accepting the reminder lets the start go ahead. The values are copied here because
            // they may have been used up by the time trigger() returns.
            aroundAtStarts.append({ parameters->isAroundMouse(), parameters->getAroundMouseSize() });
            followAtStarts.append(parameters->isFollowMouse());
            return std::optional<RyModalAnswer>(RyModalAnswer { QDialog::Accepted, {}, {} });
        }
        return std::optional<RyModalAnswer>(RyModalAnswer { 0, {}, {} });
    });
    auto* button = find<QToolButton>("btnAroundMouse");
    // Queued before the click, because a menu opened by a click can run its own event loop and
    // hold the test there until it closes.
    QTimer::singleShot(0, button->menu(), &QMenu::close);
    button->click();
    QMenu* aroundMenu = nullptr;
    // The submenu is looked up after the click, by its title, and the size entry in it by its full
    // text.
    for (QAction* action : button->menu()->actions()) {
        if (action->menu() && action->menu()->title() == QLatin1String("Around mouse"))
            aroundMenu = action->menu();
    }
    QVERIFY(aroundMenu);
    QAction* chosen = nullptr;
    for (QAction* action : aroundMenu->actions()) {
        if (action->text() == entry)
            chosen = action;
    }
    QVERIFY2(chosen, qPrintable(entry));
    chosen->trigger();
    if (around.isValid()) {
        // A list of one pair checks the size and also that the recording started exactly once.
        QCOMPARE(aroundAtStarts, (QList<QPair<bool, QSize>> { { true, around } }));
        QCOMPARE(followAtStarts, QList<bool> { false });
        return;
    }
    // Reached only for the refused size, so no recording is under way yet and the first menu entry
    // can start one that follows the mouse.
    QVERIFY(aroundAtStarts.isEmpty());
    QVERIFY(!parameters->isAroundMouse());
    button->menu()->actions().first()->trigger();
    QCOMPARE(followAtStarts, QList<bool> { true });
}

void TstMainWindow::presetChoosesTheMode()
{
    build();
    enterVideoMode();
    QAbstractButton* audio = PersetMenu::instance()->getButtonByName(QStringLiteral("Audio Recorder"));
    // Emits the signal a chosen preset sends, without showing the menu. The mode goes from video
    // straight to audio, with no way back through the home page in between.
    emit PersetMenu::instance()->getPersetMenu()->buttonClicked(audio);
    QCOMPARE(panel()->currentMode(), int(RecWhat_Audio));
    QCOMPARE(find<QToolButton>("btnPresetMenu")->text(), QStringLiteral("Audio Recorder"));
    QVERIFY(find("frameAudioImage")->isVisibleTo(m_frame.get()));
}

void TstMainWindow::languageChangeKeepsTheModeTexts()
{
    build();
    release("frmChoseWindow");
    QEvent languageChange(QEvent::LanguageChange);
    // sendEvent() delivers at once, so the event can live on the stack and the texts can be
    // checked right after it. A retranslation that only put the form's own texts back would lose
    // the mode name on btnPresetMenu.
    QApplication::sendEvent(panel(), &languageChange);
    QCOMPARE(find<QToolButton>("btnPresetMenu")->text(), QStringLiteral("Window Recorder"));
    QCOMPARE(find<QLabel>("lblWindowRecord")->text(), QStringLiteral("Window Recorder"));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
