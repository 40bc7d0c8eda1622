/*
 * Drives the permission guide through its kinds, languages and links, and checks the widgets it
 * ends up with by their object names. Pictures are recognised by size: initTestCase writes a skin
 * in which each stem has its own dimensions, and tests point the guide at it through the tipImage
 * property. For each test init installs a restart starter that records the command in m_started,
 * and cleanup takes it away again. The last two tests call startAfterExit directly and run real
 * processes, to check when the new instance starts.
 */
#include "FakeEngine.h"
#include "RyModalAnswerer.h"
#include "RyResourceMgr.h"
#include "RySettings.h"
#include "engine/EngineFunctions.h"
#include "foundation/DlgSetPermissions.h"

#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {
// Pictures of a made-up skin, each stem with a size of its own so a test can tell them apart.
const QMap<QString, QSize> kStemSizes {
    { "skin_screen_", QSize(101, 61) },
    { "skin_screen1_", QSize(102, 62) },
    { "skin_cam_", QSize(103, 63) },
    { "skin_cam1_", QSize(104, 64) },
    { "skin_mic_", QSize(105, 65) },
    { "skin_mic1_", QSize(106, 66) },
    { "skin_accessibility_", QSize(107, 67) },
    { "skin_accessibility1_", QSize(108, 68) },
};

// Compared whole in two places: with the title label after a language change, and with the text
// the modal answerer receives.
const char* const kMicrophoneHeadline
    = "Microphone permissions are required for recording. Please follow the instructions below to grant access to microphone.";

// Writes one PNG per stem, named stem plus language: "fr" with an offset of 10 gives
// skin_screen_fr.png at 111 x 71, where the English one is 101 x 61. A failing QVERIFY leaves only
// this function, but it still marks initTestCase as failed, and then no test runs.
void writeSkin(const QString& folder, const QString& language, int sizeOffset = 0)
{
    for (auto it = kStemSizes.cbegin(); it != kStemSizes.cend(); ++it) {
        QImage picture(it.value() + QSize(sizeOffset, sizeOffset), QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QVERIFY(picture.save(folder + "/" + it.key() + language + ".png"));
    }
}

// A label without a picture gives 0 x 0, which pagesByKind relies on for kinds that have no prompt
// picture. The label must exist, since the result of findChild is used directly.
QSize shownSize(DlgSetPermissions& guide, const char* label)
{
    return guide.findChild<QLabel*>(label)->pixmap(Qt::ReturnByValue).size();
}

// Not hidden by the guide (whether its page is the current one or not).
bool visibleIn(DlgSetPermissions& guide, const char* name)
{
    // isVisible() would be false for every widget of a guide that was never shown, and most tests
    // here never show theirs.
    return !guide.findChild<QWidget*>(name)->isHidden();
}

// Gives an empty list while the file does not exist yet, so a polling comparison can call it until
// the content is there. Empty lines are dropped, including the one after the last newline.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}
} // namespace

class TstPermissionGuide : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesByKind_data();
    void pagesByKind();
    void languageChoosesSideAndPictures_data();
    void languageChoosesSideAndPictures();
    void skinPicturesLoad();
    void textsSurviveLanguageChange();
    void centresOnFrameWindow();
    void callerRunsGuideForQueryResult();
    void linuxFactsAndSettingsLink_data();
    void linuxFactsAndSettingsLink();

    void restartLinkRestartsOnce();
    void restartWaitsForOldInstance();
    void restartDoesNotWaitForExitedInstance();

private:
    // Written once in initTestCase and only read afterwards, so the tests can share it.
    QTemporaryDir m_skin;
    // The commands the restart starter received since the current test or data row began.
    QList<DlgSetPermissions::RestartCommand> m_started;
};

void TstPermissionGuide::initTestCase()
{
    // Resources linked in from a static library are not registered on their own, so this has to
    // come before the skin is chosen.
    Q_INIT_RESOURCE(resources);
    QVERIFY(RyResourceMgr::setCurrentSkin("default"));
    QVERIFY(m_skin.isValid());
    writeSkin(m_skin.path(), "en");
    // Only French has pictures besides English. The other languages tested have none, which makes
    // them show the English sizes.
    writeSkin(m_skin.path(), "fr", 10);
}

void TstPermissionGuide::init()
{
    // init runs before every data row, so a language set by languageChoosesSideAndPictures does
    // not reach the next one.
    RyResourceMgr::setCurrentLanguage("en");
    m_started.clear();
    // Returning true tells the guide that the start succeeded. The lambda holds this object, so
    // cleanup has to remove it.
    DlgSetPermissions::setRestartStarter([this](const DlgSetPermissions::RestartCommand& command) {
        m_started << command;
        return true;
    });
}

void TstPermissionGuide::cleanup()
{
    DlgSetPermissions::setRestartStarter(nullptr);
    RyModalAnswerer::clearAnswerer();
    // Drops results that a test set on the shared engine, such as the refused microphone in
    // callerRunsGuideForQueryResult.
    FakeEngine::instance().reset();
}

void TstPermissionGuide::pagesByKind_data()
{
    QTest::addColumn<int>("kind");
    // The second argument of setshowGuide. In the rows below, false takes away step one and the
    // number of step two, and only a camera or microphone guide with true opens on page_2.
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("stepOne");
    QTest::addColumn<bool>("stepTwoNumber");
    QTest::addColumn<bool>("restartLink");
    QTest::addColumn<QString>("stepOnePicture");
    QTest::addColumn<QString>("stepTwoPicture");
    // The stem columns are looked up in kStemSizes. An empty stem is not in the map and gets the
    // default of 0 x 0, the size of a label without a picture.
    QTest::addColumn<QString>("promptPicture");
    QTest::addColumn<QString>("namedIn"); // the kind's name as the texts give it

    QTest::newRow("camera, prompt just raised")
        << int(Privacy_Camera) << true << "page_2" << true << true << true << "skin_screen_"
        << "skin_cam1_"
        << "skin_cam_"
        << "camera";
    // The prompt picture is expected here too, although the current page is not page_2: the label
    // is filled whichever page is shown.
    QTest::newRow("camera, denied") << int(Privacy_Camera) << false << "page" << false << false << true
                                    << "skin_screen_"
                                    << "skin_cam1_"
                                    << "skin_cam_"
                                    << "\"video\" group";
    QTest::newRow("microphone, prompt just raised")
        << int(Privacy_Microphone) << true << "page_2" << true << true << true << "skin_screen_"
        << "skin_mic1_"
        << "skin_mic_"
        << "microphone";
    QTest::newRow("screen, prompt just raised")
        << int(Privacy_ScreenCapture) << true << "page" << true << true << true << "skin_screen_"
        << "skin_screen1_"
        << ""
        << "X server";
    QTest::newRow("screen, denied") << int(Privacy_ScreenCapture) << false << "page" << false << false << true
                                    << "skin_screen_"
                                    << "skin_screen1_"
                                    << ""
                                    << "X server";
    // The only kind whose guide offers no restart link.
    QTest::newRow("accessibility") << int(Privacy_Accessibility) << true << "page" << true << true << false
                                   << "skin_accessibility_"
                                   << "skin_accessibility1_"
                                   << ""
                                   << "X server";
}

void TstPermissionGuide::pagesByKind()
{
    QFETCH(int, kind);
    QFETCH(bool, full);
    QFETCH(QString, page);
    QFETCH(bool, stepOne);
    QFETCH(bool, stepTwoNumber);
    QFETCH(bool, restartLink);
    QFETCH(QString, stepOnePicture);
    QFETCH(QString, stepTwoPicture);
    QFETCH(QString, promptPicture);
    QFETCH(QString, namedIn);

    DlgSetPermissions guide;
    // No file of this name is ever written. The expected pictures lie beside it, so only the
    // folder of the path can matter.
    guide.setProperty("tipImage", m_skin.filePath("anything.png"));
    guide.setshowGuide(Privacy_Setting(kind), full);

    QCOMPARE(guide.findChild<QStackedWidget*>("stackedWidget")->currentWidget()->objectName(), page);
    QCOMPARE(visibleIn(guide, "frmSystem"), stepOne);
    QCOMPARE(visibleIn(guide, "frmIcon2"), stepTwoNumber);
    // The _R number frames belong to the right-to-left layout and must stay hidden in English.
    QVERIFY(!visibleIn(guide, "frmIcon2_R"));
    QCOMPARE(visibleIn(guide, "lblUrlReStart"), restartLink);
    // Left to right: numbers on the left, pictures on the right.
    QCOMPARE(shownSize(guide, "lblSysPic1_R"), kStemSizes.value(stepOnePicture));
    QCOMPARE(shownSize(guide, "lblSysPic2_R"), kStemSizes.value(stepTwoPicture));
    QCOMPARE(shownSize(guide, "lblSysPic3"), kStemSizes.value(promptPicture, QSize(0, 0)));
    QVERIFY(!visibleIn(guide, "lblSysPic1"));

    // The kind may be named in either of the two texts, so they are searched as one.
    const QString texts = guide.findChild<QLabel*>("lblText3")->text() + guide.findChild<QLabel*>("lblText5")->text();
    QVERIFY2(texts.contains(namedIn), qPrintable(texts));
    QVERIFY(!guide.findChild<QLabel*>("lblTittleTips")->text().isEmpty());
    // The label must not open links itself, because the click is meant to start a settings program
    // through the guide.
    QVERIFY(!guide.findChild<QLabel*>("lblUrlOpenSet")->openExternalLinks());
}

void TstPermissionGuide::languageChoosesSideAndPictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<int>("sizeOffset"); // of the language's pictures, 0 for English
    // No Arabic or Urdu pictures exist in the skin, so these rows test the mirrored layout and the
    // fallback to English together.
    QTest::newRow("arabic") << "ar" << true << 0;
    QTest::newRow("urdu") << "ur" << true << 0;
    QTest::newRow("german without pictures") << "de" << false << 0;
    QTest::newRow("french with pictures") << "fr" << false << 10;
}

void TstPermissionGuide::languageChoosesSideAndPictures()
{
    QFETCH(QString, language);
    QFETCH(bool, rightToLeft);
    QFETCH(int, sizeOffset);
    RyResourceMgr::setCurrentLanguage(language);

    DlgSetPermissions guide;
    guide.setProperty("tipImage", m_skin.filePath("anything.png"));
    guide.setshowGuide(Privacy_ScreenCapture, true);

    // In a right-to-left language the sides swap: pictures go to the labels without a suffix, on
    // the left, and numbers to the _R frames on the right.
    const char* stepOne = rightToLeft ? "lblSysPic1" : "lblSysPic1_R";
    const char* stepTwo = rightToLeft ? "lblSysPic2" : "lblSysPic2_R";
    QVERIFY(visibleIn(guide, stepOne));
    QVERIFY(!visibleIn(guide, rightToLeft ? "lblSysPic1_R" : "lblSysPic1"));
    QCOMPARE(visibleIn(guide, "frmIcon1_R"), rightToLeft);
    QCOMPARE(visibleIn(guide, "frmIcon1"), !rightToLeft);
    QCOMPARE(visibleIn(guide, "lblTittleIcon_R"), rightToLeft);
    const QSize offset(sizeOffset, sizeOffset);
    QCOMPARE(shownSize(guide, stepOne), kStemSizes.value("skin_screen_") + offset);
    // For French, step two must measure 102 + 10 by 62 + 10, that is 112 x 72. For the languages
    // without pictures the offset is 0 and the English 102 x 62 remains.
    QCOMPARE(shownSize(guide, stepTwo), kStemSizes.value("skin_screen1_") + offset);
}

void TstPermissionGuide::skinPicturesLoad()
{
    // Without tipImage the guide has to find its pictures by itself. Their sizes are not known
    // here, so only their presence is checked.
    for (const Privacy_Setting kind :
        { Privacy_Camera, Privacy_Microphone, Privacy_ScreenCapture, Privacy_Accessibility }) {
        DlgSetPermissions guide;
        guide.setshowGuide(kind, true);
        QVERIFY(!guide.findChild<QLabel*>("lblSysPic1_R")->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(!guide.findChild<QLabel*>("lblSysPic2_R")->pixmap(Qt::ReturnByValue).isNull());
        // Camera and microphone have a third picture, of the prompt. For the other two kinds the
        // label must stay empty, which the comparison below checks as well.
        const bool prompt = kind == Privacy_Camera || kind == Privacy_Microphone;
        QCOMPARE(!guide.findChild<QLabel*>("lblSysPic3")->pixmap(Qt::ReturnByValue).isNull(), prompt);
    }
}

void TstPermissionGuide::textsSurviveLanguageChange()
{
    DlgSetPermissions guide;
    guide.setshowGuide(Privacy_Microphone, false);
    // Sent directly, so the guide has handled it when sendEvent returns. The language itself stays
    // the same, hence the texts of the microphone kind must come out as before.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&guide, &change);
    QCOMPARE(guide.findChild<QLabel*>("lblTittleTips")->text(), QString(kMicrophoneHeadline));
    QVERIFY(!guide.findChild<QLabel*>("lblText3")->text().isEmpty());
    QCOMPARE(guide.findChild<QLabel*>("lblIcon1")->text(), QStringLiteral("1."));
}

void TstPermissionGuide::centresOnFrameWindow()
{
    QWidget frame;
    // The odd size makes the rounding count. QRect's right edge is 100 + 801 - 1 = 900 and its
    // bottom 80 + 601 - 1 = 680, so the centre is (500, 380), and a guide of 400 x 300 would
    // belong at (300, 230).
    frame.setGeometry(100, 80, 801, 601);
    DlgSetPermissions guide;
    guide.setMainWindow(&frame);
    guide.setshowGuide(Privacy_Camera, false);
    guide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&guide));
    QCOMPARE(guide.pos(), QPoint((100 + 900) / 2 - guide.width() / 2, (80 + 680) / 2 - guide.height() / 2));
}

void TstPermissionGuide::callerRunsGuideForQueryResult()
{
    // A caller asks the engine, then opens the guide for what it did not get.
    FakeEngine::instance().setResult("RequestPermissionMicrophone", 0);
    RyModalRequest asked;
    // Answers the dialog in place of a user, as exec() would otherwise block the test. It writes
    // to a local variable, so cleanup clears it after the test.
    RyModalAnswerer::setAnswerer([&asked](const RyModalRequest& request) {
        asked = request;
        return RyModalAnswer { QDialog::Rejected, {}, {} };
    });
    const int permission = RequestPermissionMicrophone();
    DlgSetPermissions guide;
    // A result of 0 selects the full guide, the case that pagesByKind lists as "prompt just
    // raised".
    guide.setshowGuide(Privacy_Microphone, permission == 0);
    QCOMPARE(guide.exec(), int(QDialog::Rejected));
    QCOMPARE(asked.dialogClass, QStringLiteral("DlgSetPermissions"));
    QCOMPARE(asked.text, QString(kMicrophoneHeadline));
    QCOMPARE(asked.title, QStringLiteral("Vuviro Vudorave"));
}

void TstPermissionGuide::linuxFactsAndSettingsLink_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("facts"); // what the steps must tell a user of this system
    QTest::addColumn<QString>("settingsProgram"); // what the link starts, and with which arguments
    QTest::addColumn<QString>("settingsArguments");

    QTest::newRow("camera") << int(Privacy_Camera) << QStringList { "/dev/video", "\"video\" group", "login" }
                            << "gnome-control-center"
                            << "camera";
    QTest::newRow("microphone") << int(Privacy_Microphone)
                                << QStringList { "sound server", "pulseaudio --start", "system sound" } << "pavucontrol"
                                << "";
    // No settings program belongs to this kind, so its link must stay hidden even when both fake
    // programs can be found.
    QTest::newRow("screen") << int(Privacy_ScreenCapture) << QStringList { "X server", "Wayland", "share your screen" }
                            << ""
                            << "";
    QTest::newRow("accessibility") << int(Privacy_Accessibility) << QStringList { "X server", "X11 session" }
                                   << "gnome-control-center"
                                   << "mouse";
}

void TstPermissionGuide::linuxFactsAndSettingsLink()
{
    QFETCH(int, kind);
    QFETCH(QStringList, facts);
    QFETCH(QString, settingsProgram);
    QFETCH(QString, settingsArguments);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString bin = work.filePath("bin");
    QVERIFY(QDir().mkpath(bin));
    const QByteArray path = qgetenv("PATH");
    // Narrows the search path to an empty folder, so that programs installed on the test machine
    // cannot make the link appear.
    qputenv("PATH", bin.toUtf8());
    // Runs on every way out, including a failed check. Without it later tests would not find
    // "sleep" by its name.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

    {
        DlgSetPermissions guide;
        guide.setshowGuide(Privacy_Setting(kind), false);
        QVERIFY2(!visibleIn(guide, "lblUrlOpenSet"), "a link with no settings program to open");
        QString texts;
        // Takes in the labels of pages that are not current too, so a missing fact or a foreign
        // term is noticed wherever it stands.
        for (const QLabel* label : guide.findChildren<QLabel*>())
            texts += label->text() + '\n';
        for (const QString& fact : facts)
            QVERIFY2(texts.contains(fact), qPrintable(fact + " missing in:\n" + texts));
        // Terms from the macOS wording of such steps, which would mislead a user of this system.
        for (const char* foreign : { "Security & Privacy", "System Preferences", "Quit Now" })
            QVERIFY2(!texts.contains(foreign), foreign);
    }

    // Fake settings programs that write down the arguments they were started with.
    for (const char* name : { "gnome-control-center", "pavucontrol" }) {
        QFile script(bin + '/' + name);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Works with the narrowed PATH because the shell is given by its full path and echo is
        // built into it. The arguments go to a file beside bin, not into it.
        script.write(QString("#!/bin/sh\necho \"$@\" > '%1.args'\n").arg(work.filePath(name)).toUtf8());
        script.close();
        // Without the execute bit the program would not count as one when it is looked up in PATH.
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
    }
    // A second guide is needed, as the first decided about its link while bin was still empty.
    DlgSetPermissions guide;
    guide.setshowGuide(Privacy_Setting(kind), false);
    QCOMPARE(visibleIn(guide, "lblUrlOpenSet"), !settingsProgram.isEmpty());
    if (settingsProgram.isEmpty())
        return;
    QTest::mouseRelease(guide.findChild<QLabel*>("lblUrlOpenSet"), Qt::LeftButton, {}, QPoint(5, 5));
    QFile started(work.filePath(settingsProgram + ".args"));
    // The shell creates the file before echo fills it, so existence alone is not enough. Even
    // without arguments echo writes a newline, so the size reaches 1 for pavucontrol.
    QTRY_VERIFY(started.exists() && started.size() > 0);
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(started.readAll()).trimmed(), settingsArguments);
}

void TstPermissionGuide::restartLinkRestartsOnce()
{
    // Starts from false, so that the true found later can only come from the click.
    RySettings::setApplicationParam("restart", false);
    DlgSetPermissions guide;
    guide.setshowGuide(Privacy_ScreenCapture, false);
    QLabel* link = guide.findChild<QLabel*>("lblUrlReStart");
    // exec() blocks, so the click has to be queued beforehand and is delivered once the dialog's
    // event loop runs.
    QTimer::singleShot(0, &guide, [link] { QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(5, 5)); });
    QCOMPARE(guide.exec(), int(QDialog::Accepted));

    QCOMPARE(RySettings::applicationParam("restart").toBool(), true);
    QCOMPARE(m_started.size(), 1);
    const DlgSetPermissions::RestartCommand& command = m_started.first();
    QCOMPARE(command.program, QCoreApplication::applicationFilePath());
    // The first entry of arguments() is the program itself. Passing it on would hand the new
    // instance its own path as an extra argument, which the next check rules out.
    QCOMPARE(command.arguments, QCoreApplication::arguments().mid(1));
    QVERIFY(!command.arguments.contains(command.program));
    // The process to wait for is this one, so that the two instances do not run side by side.
    QCOMPARE(command.waitForPid, QCoreApplication::applicationPid());
}

void TstPermissionGuide::restartWaitsForOldInstance()
{
    // Stands in for the running program and outlasts the checks, unless it is killed below.
    QProcess oldInstance;
    oldInstance.start("sleep", { "30" });
    QVERIFY(oldInstance.waitForStarted());
    QTemporaryDir dir;
    const QString out = dir.filePath("argv");
    // The "new instance" writes the arguments it got, one a line.
    const QStringList arguments { "-c", "printf '%s\\n' \"$@\" > \"$0\"", out, "--flag", "two words", "$HOME" };
    // With sh -c the first word after the script becomes $0, here the output path, and the rest
    // become "$@". "two words" and "$HOME" have to arrive unchanged, which shows that no shell
    // splits or expands them on the way.
    QVERIFY(DlgSetPermissions::startAfterExit({ "/bin/sh", arguments, oldInstance.processId() }));

    // Leaves time for a premature start to show itself, since the absence of a file cannot be
    // polled for.
    QTest::qWait(500);
    QVERIFY2(!QFile::exists(out), "nothing starts while the old instance runs");
    oldInstance.kill();
    QVERIFY(oldInstance.waitForFinished());
    // The start follows the exit with some delay, so the file is polled, and it may be missing or
    // incomplete at first.
    QTRY_COMPARE_WITH_TIMEOUT(readLines(out), (QStringList { "--flag", "two words", "$HOME" }), 5000);
}

void TstPermissionGuide::restartDoesNotWaitForExitedInstance()
{
    // An instance that has exited but that its parent has not reaped yet is gone all the same.
    const pid_t exited = fork();
    QVERIFY(exited >= 0);
    // The child leaves through _exit, so it neither runs the exit handlers nor flushes the buffers
    // that it inherited from the test program.
    if (exited == 0)
        _exit(0);
    // Gives the child time to exit. It then stays a zombie whose process id still exists, so a
    // wait that only asks whether the id exists would not end.
    QTest::qWait(100);
    QTemporaryDir dir;
    const QString out = dir.filePath("started");
    const bool started = DlgSetPermissions::startAfterExit({ "/bin/sh", { "-c", "touch \"$0\"", out }, exited });
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 5000);
    // The child is reaped only now, because doing it earlier would end the very state this test is
    // about.
    waitpid(exited, nullptr, 0);
    QVERIFY(started);
}

QTEST_MAIN(TstPermissionGuide)
#include "tst_permission_guide.moc"
