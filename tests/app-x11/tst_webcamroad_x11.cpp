// Webcam recordings through the real program and engine, with a generated camera: the webcam
// recorder's movie with a paused stretch and the microphone, its photo, a camera lost while
// recording, and the overlay seen in a screen recording.

#include "RoadTestSupport.h"
#include "RyModalAnswerer.h"
#include "RySettings.h"
#include "app/AppStartup.h"
#include "app/MainWindow.h"
#include "app/MainWindowBase.h"
#include "app/SystemStatusBar.h"
#include "capture/CameraDlg.h"
#include "capture/CameraManager.h"
#include "foundation/Utils.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "library/DlgVideoClip.h"
#include "recorder/RecordParameter.h"
#include "recorder/VideoRecCtlWdg.h"
#include "screencast-audio/MediaAnalysis.h"
#include "screencast-audio/PulseTestTools.h"
#include "screencast-camera/CameraTestTools.h"
#include "support/EngineAccount.h"
#include "support/RecordedPictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Covers the whole finish after a stop, until the file is in place and the preview dialog is gone.
const int kSaveTimeoutMs = 60000;

// How many of the picture's pixels within area are strongly coloured: the test picture is, a
// desktop's grey is not.
double colouredShare(const QImage& picture, const QRect& area)
{
    // Every fourth pixel in both directions is enough for a share: 1280 x 720 gives 320 * 180 =
    // 57600 samples. The area isn't clipped here, so callers must pass one that lies inside the
    // picture.
    int coloured = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4) {
        for (int x = area.left(); x <= area.right(); x += 4) {
            ++all;
            // Saturation runs from 0 to 255 and is 0 for any grey, however bright, so the limit in
            // the middle separates the colours from a plain desktop.
            if (QColor(picture.pixel(x, y)).hsvSaturation() > 128)
                ++coloured;
        }
    }
    // An empty area has no samples and counts as uncoloured instead of dividing by zero.
    return all ? double(coloured) / all : 0.0;
}
} // namespace

// Each test starts the main window itself through build(), because the camera source has to be
// chosen first. init() gives it empty folders and its own settings, and cleanup() destroys the
// window. The tests then compare the saved file with the account the engine writes to its log and
// with times taken around the clicks.
class TstWebcamRoadX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void webcamMovieIsSavedWithItsSound();
    void photoIsTheCamerasPicture();
    void cameraLostWhileRecordingKeepsThePartialMovie();
    void overlayShowsInAScreenRecording();

private:
    void build(const QString& cameraSource = cameratest::LivePicture);
    // Valid only after build(), which makes the frame.
    MainWindow* panel() const { return m_frame->mainWindow(); }
    template <class T = QWidget> T* find(const char* name) const { return panelChild<T>(m_frame.get(), name); }
    CameraDlg* openWebcamRecorder();
    // The path of the single file in that folder below the work directory. No file and several
    // files both give an empty string, so waiting on it also fails when something extra is saved.
    QString savedFile(const char* folder) const;

    // One log serves all tests; the helper that reads it back takes the last camera recording in
    // it.
    QString logPath() const { return m_work.filePath(QStringLiteral("engine.log")); }

    QTemporaryDir m_work;
    std::unique_ptr<MainWindowBase> m_frame;
    // The texts of the message boxes, in the order they came up.
    QStringList m_boxes;
    // The path in the first row of the saved files list at the moment the recordings window was
    // asked for; empty if it never was.
    QString m_firstListed;
};

void TstWebcamRoadX11::initTestCase()
{
    Q_INIT_RESOURCE(resources);
    AppStartup::applySkin();
    // Set up before any main window exists, since the engine starts with that window.
    QVERIFY(engineaccount::logInto(logPath()));
}

void TstWebcamRoadX11::init()
{
    // The test function's name becomes the file's name, as in photoIsTheCamerasPicture.ini, so no
    // test sees the settings of the one before.
    RySettings::setStorePath(m_work.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
    QFile::remove(RySettings::storePath());
    // savedFile() expects exactly one file, so what an earlier test saved has to go.
    QDir(m_work.filePath(QStringLiteral("out"))).removeRecursively();
    QDir(m_work.filePath(QStringLiteral("shots"))).removeRecursively();
    RySettings::setApplicationParam(QStringLiteral("Path/TempFilePath"), m_work.filePath(QStringLiteral("tmp")));
    RySettings::setApplicationParam(QStringLiteral("Path/VideoFolder"), m_work.filePath(QStringLiteral("out")));
    RySettings::setApplicationParam(QStringLiteral("Path/ScreenshotsFolder"), m_work.filePath(QStringLiteral("shots")));
    RySettings::setApplicationParam(QStringLiteral("HotkeyRemind"), true);
    RySettings::setApplicationParam(QStringLiteral("CountDown"), false);
    // With saving left to the program, the tests only wait for the file and don't have to handle a
    // save step.
    RySettings::setApplicationParam(QStringLiteral("AutoSave"), true);
    RySettings::setApplicationParam(QStringLiteral("CameraMicEnable"), true);
    m_boxes.clear();
    m_firstListed.clear();
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        if (request.dialogClass == QLatin1String("RecordHistoryDlg")) {
            // The setting is a list of rows, each a list of strings, and the path is the second
            // string of a row. value() gives an empty default where a row or a string is missing,
            // so an empty list leaves an empty path and no crash.
            m_firstListed = RySettings::applicationParam(QStringLiteral("Path/SavefilesHistroy"))
                                .toList()
                                .value(0)
                                .toStringList()
                                .value(1);
            return RyModalAnswer { int(QDialog::Accepted), QString(), {} };
        }
        if (request.kind != RyModalRequest::MessageBox)
            return std::nullopt;
        // Boxes are noted and cancelled, not treated as failures here: one test expects none,
        // another expects a certain one.
        m_boxes.append(request.text);
        return RyModalAnswer { int(QDialogButtonBox::Cancel), QString(), {} };
    });
}

void TstWebcamRoadX11::cleanup()
{
    // The window goes first, so that anything it asks while closing still finds the answerer.
    m_frame.reset();
    RyModalAnswerer::clearAnswerer();
}

void TstWebcamRoadX11::build(const QString& cameraSource)
{
    // The engine reads its camera when it starts, with the main window.
    qputenv("VUDORAVE_CAMERA_SOURCE", cameraSource.toUtf8());
    m_frame = std::make_unique<MainWindowBase>();
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

CameraDlg* TstWebcamRoadX11::openWebcamRecorder()
{
    panel()->onCameraRedord();
    auto* webcam = m_frame->findChild<CameraDlg*>();
    // No window and a window that is never exposed both come back as null, which leaves the
    // callers a single check.
    if (webcam && !QTest::qWaitForWindowExposed(webcam))
        return nullptr;
    return webcam;
}

QString TstWebcamRoadX11::savedFile(const char* folder) const
{
    const QFileInfoList files = QDir(m_work.filePath(QLatin1String(folder))).entryInfoList(QDir::Files);
    // Two files are treated like none, since neither could be called the recording.
    return files.size() == 1 ? files.first().filePath() : QString();
}

void TstWebcamRoadX11::webcamMovieIsSavedWithItsSound()
{
    build();
    CameraDlg* webcam = openWebcamRecorder();
    QVERIFY(webcam);
    QVERIFY(CameraManager::instance()->isCameraRunning());
    QElapsedTimer wall;
    // Started before the click on record and read after the click on stop, so the wall time can
    // only be longer than the recording.
    wall.start();
    QVERIFY(clickIfEnabled(child(webcam, "btnRec")));
    QTest::qWait(3000);
    QVERIFY(clickIfEnabled(child(webcam, "btnPause")));
    // The recording's own time at the pause. The windows of sound below are placed by it, because
    // the pause takes up no time in the file.
    const double pausedAtS = CameraManager::instance()->getVideoDuration();
    QElapsedTimer paused;
    // Started after the pause took hold and read before the resume, so the measured pause is at
    // most the real one. Subtracting it keeps the upper limit for the recorded time on the
    // generous side.
    paused.start();
    // A tone during the pause is not recorded; the one after it is.
    pulsetest::playTone(QStringLiteral("mic_feed"), 440, 2000);
    QTest::qWait(2000);
    // Started before the resume, so that the tone is already there when recording goes on; its 3.4
    // seconds outlast the 3 seconds waited afterwards.
    pulsetest::playTone(QStringLiteral("mic_feed"), 1000, 3400);
    const double pausedS = double(paused.nsecsElapsed()) / 1e9;
    QVERIFY(clickIfEnabled(child(webcam, "btnResume")));
    QTest::qWait(3000);
    // Read before the stop, which makes it a lower limit for what the engine ends up recording.
    const double recordedS = CameraManager::instance()->getVideoDuration();
    QVERIFY(clickIfEnabled(child(webcam, "btnStop")));
    const double wallS = double(wall.nsecsElapsed()) / 1e9;
    // The file alone isn't enough: the preview dialog must also have closed before the finish is
    // over.
    QTRY_VERIFY_WITH_TIMEOUT(!savedFile("out").isEmpty() && !topLevel<DlgVideoClip>(), kSaveTimeoutMs);

    const QString file = savedFile("out");
    const QString name = QFileInfo(file).fileName();
    QVERIFY2(QRegularExpression(QStringLiteral("^Camera_\\d\\d-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.mov$"))
                 .match(name)
                 .hasMatch(),
        qPrintable(name));
    const cameratest::MovieFacts movie = cameratest::movieFacts(file);
    QCOMPARE(movie.codec, QStringLiteral("h264"));
    QCOMPARE(movie.size, QSize(1280, 720));
    // The file is what the engine recorded, the pause left out.
    const engineaccount::Recording account = engineaccount::lastCameraRecording(logPath());
    engineaccount::verifyFileMatches(
        account, movie.pictures, movie.seconds, 30, recordingtiming::AacFrameS, engineaccount::Pauses::Resumed);
    // The checks in the helper only leave the helper when they fail, so the test has to stop here
    // by itself.
    if (QTest::currentTestFailed())
        return;
    // The engine's figure must lie between the two limits. With 6.0 s read before the stop, 8.2 s
    // of wall time and 2.0 s paused, anything from 6.0 to 6.2 s passes.
    QVERIFY2(account.recordedS >= recordedS && account.recordedS <= wallS - pausedS,
        qPrintable(
            QStringLiteral("%1 s recorded in %2 s with %3 s paused").arg(account.recordedS).arg(wallS).arg(pausedS)));
    QCOMPARE(mediaanalysis::soundCodec(file), QStringLiteral("aac"));
    // Half-second windows on the recording's own time: a long one would blur the
    // tone with the sound server's small drifts. The tone after the pause lasts
    // 3.4 s from a moment before the resume.
    const mediaanalysis::Sound sound = mediaanalysis::readFirstChannel(file);
    // The tone is only counted on for three seconds after the pause, and not beyond what was
    // surely recorded. Paused at 3.1 s with 6.1 s recorded, both limits give 6.1 and the last
    // window is 5.5 to 6.0 s.
    const double toneUntilS = std::min(recordedS, pausedAtS + 3.0);
    for (double at = 0.0; at + 0.5 <= toneUntilS; at += 0.5) {
        const double tone = mediaanalysis::toneLevel(sound, { at, at + 0.5 }, 1000);
        const double toneInPause = mediaanalysis::toneLevel(sound, { at, at + 0.5 }, 440);
        const QByteArray where = QStringLiteral("at %1 s, paused at %2 s: 1000 Hz %3, 440 Hz %4")
                                     .arg(at)
                                     .arg(pausedAtS)
                                     .arg(tone)
                                     .arg(toneInPause)
                                     .toUtf8();
        // Windows that end by the pause must lack the 1000 Hz tone, and those starting half a
        // second or more after it must have it. Between the two nothing is asked. Paused at 3.1 s,
        // the windows up to 2.5 s must be silent, those at 3.0 and 3.5 s are let through, and from
        // 4.0 s on the tone is required.
        QVERIFY2(at + 0.5 <= pausedAtS ? tone < 0.05 : at < pausedAtS + 0.5 || tone > 0.3, where.constData());
        // The 440 Hz tone played only during the pause, so finding it in any window would mean
        // that paused sound got into the file.
        QVERIFY2(toneInPause < 0.05, where.constData());
    }

    // First in the list, and nothing left behind in the temporary folder.
    QCOMPARE(m_firstListed, file);
    // Hidden files are listed as well, since a working file with a leading dot would otherwise go
    // unnoticed.
    const QStringList leftovers
        = QDir(Utils::getRecorderTmpRoot()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(QLatin1Char(' '))));
    QVERIFY(m_boxes.isEmpty());
    // Saving ends the recording, not the recorder: its window has to be back for the next one.
    QVERIFY(webcam->isVisible());
}

void TstWebcamRoadX11::photoIsTheCamerasPicture()
{
    build();
    CameraDlg* webcam = openWebcamRecorder();
    QVERIFY(webcam);
    // The camera's first picture comes a moment after it opens.
    QTest::qWait(1000);
    QVERIFY(clickIfEnabled(child(webcam, "btnSnapshot")));
    // Looked up without waiting, so the photo must be on disk by the time the click returns.
    const QString photo = savedFile("shots");
    QVERIFY(photo.endsWith(QStringLiteral(".jpg")));
    QImageReader reader(photo);
    // The format comes from the decoder that accepts the data, so a file that merely carries the
    // suffix doesn't pass.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(1280, 720));
    // The limit is far below what the test picture gives and still above a black or grey frame,
    // which has no strong colour at all.
    QVERIFY(colouredShare(reader.read(), QRect(0, 0, 1280, 720)) > 0.3);
}

void TstWebcamRoadX11::cameraLostWhileRecordingKeepsThePartialMovie()
{
    // A camera that stops delivering six seconds after it opened, as one unplugged.
    build(QStringLiteral("testsrc2=size=1280x720:rate=30:duration=6,realtime"));
    CameraDlg* webcam = openWebcamRecorder();
    QVERIFY(webcam);
    // Leaves about five of the camera's six seconds for the recording.
    QTest::qWait(1000);
    QElapsedTimer wall;
    wall.start();
    QVERIFY(clickIfEnabled(child(webcam, "btnRec")));
    // Nobody clicks stop in this test: the end of the recording and the save have to follow from
    // the loss of the camera.
    QTRY_VERIFY_WITH_TIMEOUT(!savedFile("out").isEmpty() && !topLevel<DlgVideoClip>(), kSaveTimeoutMs);
    const double wallS = double(wall.nsecsElapsed()) / 1e9;
    // The whole list is compared, so the failure must be reported exactly once and with nothing
    // else beside it.
    QCOMPARE(m_boxes,
        QStringList { QStringLiteral(
            "Webcam recording failed, (error code: 1001), you can click OK to give feedback on this issue.") });
    // The movie up to the camera's end is saved whole: what the engine recorded until then.
    const cameratest::MovieFacts movie = cameratest::movieFacts(savedFile("out"));
    const engineaccount::Recording account = engineaccount::lastCameraRecording(logPath());
    engineaccount::verifyFileMatches(account, movie.pictures, movie.seconds, 30, recordingtiming::AacFrameS);
    if (QTest::currentTestFailed())
        return;
    // The wall time includes the save, so it is only a loose upper limit; the lower one rules out
    // an empty recording.
    QVERIFY2(account.recordedS > 0.0 && account.recordedS <= wallS,
        qPrintable(QStringLiteral("%1 s recorded in %2 s").arg(account.recordedS).arg(wallS)));
    QVERIFY(!RecordParameter::instance()->m_bRecording);
}

void TstWebcamRoadX11::overlayShowsInAScreenRecording()
{
    // Written before the main window is made, so that the format is already in the store when the
    // panel reads its settings.
    RySettings::setApplicationParam(QStringLiteral("VideoFormat"), int(RP_MP4));
    build();
    QTest::mouseClick(find("frmChoseVideo"), Qt::LeftButton);
    find<FfSwitchButton>("btnUseDisplay")->setBtnChecked(true);
    // Neither sound source is needed for a test that looks only at a picture.
    find<FfSwitchButton>("btnUseAudio")->setBtnChecked(false);
    find<FfSwitchButton>("btnUseMic")->setBtnChecked(false);
    find<QAbstractButton>("btnFull")->click();
    // Turning the camera on brings up the overlay, which the next line looks for among the frame's
    // children.
    find<FfSwitchButton>("btnUseCamera")->setBtnChecked(true);
    auto* overlay = m_frame->findChild<CameraDlg*>();
    QVERIFY(overlay);
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    // A known place away from the screen's edges, large enough to leave plenty of picture after
    // the margin is cut off.
    overlay->setGeometry(200, 150, 480, 300);
    QTest::qWait(1000);
    // Read back rather than assumed, since the window manager or the overlay itself may have
    // changed what was asked for.
    const QRect seen = overlay->geometry();

    // The record button takes the click on its picture.
    QTest::mouseClick(find("frmGif")->findChild<QLabel*>(), Qt::LeftButton);
    // The recording starts half a second after the click, shows the bar and gives the status menu back.
    QTRY_VERIFY(SystemStatusBar::instance()->isActionEnable());
    VideoRecCtlWdg* bar = topLevel<VideoRecCtlWdg>();
    QVERIFY(bar);
    // Long enough for the recording to contain the moment at 3.0 s from which the picture is
    // taken.
    QTest::qWait(4500);
    QVERIFY(clickIfEnabled(child(bar, "btnStop")));
    QTRY_VERIFY_WITH_TIMEOUT(!savedFile("out").isEmpty() && !topLevel<DlgVideoClip>(), kSaveTimeoutMs);
    const QImage picture = pictureAt(savedFile("out"), 3.0);
    QVERIFY(!picture.isNull());
    // The full screen is recorded, so the overlay's screen coordinates serve as picture
    // coordinates. Twenty pixels come off each side, 480 x 300 becoming 440 x 260, to keep the
    // border and the desktop around it out of the count.
    QVERIFY2(colouredShare(picture, seen.adjusted(20, 20, -20, -20)) > 0.3,
        qPrintable(QString::number(colouredShare(picture, seen.adjusted(20, 20, -20, -20)))));
}

QTEST_MAIN(TstWebcamRoadX11)
#include "tst_webcamroad_x11.moc"
