// Real recordings of a Wayland desktop (headless sway), read through its
// screen-cast portal and PipeWire, checked with libavformat and libavcodec.

#include "core/FfmpegPtr.h"
#include "engine/ScreenCast.h"
#include "support/EngineAccount.h"
#include "support/RecordedPictures.h"
#include "support/ShownWindows.h"
#include "support/WaylandDesktop.h"
#include "video/PortalScreenGrabber.h"

#include <QApplication>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {

// The desktop's one output.
const QRect kOutput(0, 0, 1280, 720);
const int kShowTimeoutMs = 20000;

class Callback : public CRecoderCallback {
public:
    void OnError(SRErrorCode) override { }
    void OnRecordingRegionBeginDrag() override { }
    void OnRecordingRegionEndDrag(CRect) override { }
};

VideoOpt videoOpt(QRect area)
{
    VideoOpt video;
    video.capture
        = CRect { double(area.left()), double(area.top()), double(area.right() + 1), double(area.bottom() + 1) };
    video.frameRate = 30;
    video.codec = RP_H264;
    video.quality = 3;
    return video;
}

CBasePtr<CScreenRecoderObject> startRecording(CRecoderCallback* callback, const QString& path, QRect area)
{
    CBasePtr<CScreenRecoderObject> recorder = scVideoRecord(
        callback, OutputVideo_MP4, path, videoOpt(area), AudioOpt(), MouseOpt(), false, WindowListOption_None);
    if (recorder)
        recorder->start();
    return recorder;
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24
        && std::abs(qBlue(a) - qBlue(b)) <= 24;
}

// Pixels of area whose colour is not near colour.
int pixelsOtherThan(const QImage& picture, QRect area, QRgb colour)
{
    int other = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            other += !near(picture.pixel(x, y), colour);
    }
    return other;
}

// What a file's pictures show in the area where the native window is.
struct Pictures {
    QSize size;
    int count = 0;
    double lastS = 0.0;
    int changes = 0; // pictures whose window area differs from the one before
    int fewestLit = 0; // the fewest pixels of the window area in a picture that are not black
    int mostOffDesktop = 0; // the most pixels outside it in a picture that are not the desktop's colour
};

Pictures readPictures(const QString& path, QRect window, QRgb desktop)
{
    Pictures pictures;
    pictures.fewestLit = std::numeric_limits<int>::max();
    QImage before;
    forEachPicture(path, [&](const RecordedPicture& picture) {
        const QImage& image = picture.image;
        pictures.size = image.size();
        ++pictures.count;
        pictures.lastS = picture.seconds;
        pictures.fewestLit = std::min(pictures.fewestLit, pixelsOtherThan(image, window, qRgb(0, 0, 0)));
        const int off = pixelsOtherThan(image, image.rect(), desktop) - pixelsOtherThan(image, window, desktop);
        pictures.mostOffDesktop = std::max(pictures.mostOffDesktop, off);
        if (!before.isNull() && before.copy(window) != image.copy(window))
            ++pictures.changes;
        before = image;
        return true;
    });
    return pictures;
}

// Records area into path for durationMs; false when the engine refused.
bool recordFor(CRecoderCallback* callback, const QString& path, QRect area, int durationMs)
{
    CBasePtr<CScreenRecoderObject> recorder = startRecording(callback, path, area);
    if (!recorder)
        return false;
    QTest::qWait(durationMs);
    return true;
}

int recordUntilKilled(const QString& path)
{
    scInitialize(nullptr);
    Callback callback;
    CBasePtr<CScreenRecoderObject> recorder = startRecording(&callback, path, kOutput);
    if (!recorder)
        return 1;
    std::printf("started\n");
    std::fflush(stdout);
    QTest::qWait(60'000);
    return 0;
}

} // namespace

class TestScreenWayland : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeScreenHoldsTheNativeWindow();
    void regionHasItsSizeAndContent();
    void stillScreenSendsNoPictures();
    void killedRecordingKeepsWhatItRecorded();
    void screenshotFreezesTheNativeWindow();
    void refusedSharingStartsNothing();

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("engine.log")); }

    Callback m_callback;
    QTemporaryDir m_dir { QDir::tempPath() + QStringLiteral("/wayland-test-XXXXXX") };
    WaylandDesktop m_desktop;
    QRect m_nativeWindow; // where sway shows the native client
    QRgb m_desktopColour = 0; // of the desktop's background, from the whole screen's recording
};

void TestScreenWayland::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(engineaccount::logInto(logPath()));
    QCOMPARE(scInitialize(nullptr), 0);
}

void TestScreenWayland::cleanupTestCase()
{
    scUninitialize();
}

void TestScreenWayland::wholeScreenHoldsTheNativeWindow()
{
    QCOMPARE(WaylandDesktop::outputSize(QStringLiteral("HEADLESS-1")), kOutput.size());
    QVERIFY(m_desktop.startAnimatedClient(kShowTimeoutMs));
    m_nativeWindow = m_desktop.animatedClientRect();
    QVERIFY(kOutput.contains(m_nativeWindow));
    const QString path = m_dir.filePath(QStringLiteral("whole.mp4"));
    QVERIFY(recordFor(&m_callback, path, kOutput, 5000));
    const engineaccount::Recording account = engineaccount::lastScreenRecording(logPath());
    QVERIFY(account.found);
    const QImage first = pictureAt(path, 0.0);
    QVERIFY(!first.isNull());
    m_desktopColour = first.pixel(0, 0);
    const Pictures pictures = readPictures(path, m_nativeWindow, m_desktopColour);
    QCOMPARE(pictures.size, kOutput.size());
    // Started 5 s before it stopped; the clock starts with the first picture.
    QVERIFY2(account.recordedS >= 4.5, qPrintable(engineaccount::describe(account)));
    // The file lasts as long as the engine recorded.
    QVERIFY2(std::abs(pictures.lastS + 1.0 / 30 - account.recordedS) <= 0.3,
        qPrintable(QStringLiteral("%1 s of pictures, %2").arg(pictures.lastS).arg(engineaccount::describe(account))));
    QVERIFY2(pictures.fewestLit > m_nativeWindow.width() * m_nativeWindow.height() / 4,
        qPrintable(QString::number(pictures.fewestLit)));
    QVERIFY2(pictures.changes >= pictures.count / 2,
        qPrintable(QStringLiteral("%1 changes in %2 pictures").arg(pictures.changes).arg(pictures.count)));
    // What lets the desktop share its screen again without asking is kept.
    const QSettings kept(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)
            + QStringLiteral("/VuviroVudorave/ScreenCast.ini"),
        QSettings::IniFormat);
    QVERIFY(!kept.value(QStringLiteral("RestoreToken")).toString().isEmpty());
}

void TestScreenWayland::regionHasItsSizeAndContent()
{
    // The left half over the native window, the right half over the empty desktop.
    const QRect region(m_nativeWindow.left() + 50, m_nativeWindow.top() + 20, 400, 200);
    const QString path = m_dir.filePath(QStringLiteral("region.mp4"));
    QVERIFY(recordFor(&m_callback, path, region, 2000));
    const QRect windowInRegion = (m_nativeWindow & region).translated(-region.topLeft());
    const Pictures pictures = readPictures(path, windowInRegion, m_desktopColour);
    QCOMPARE(pictures.size, region.size());
    QVERIFY(pictures.fewestLit > windowInRegion.width() * windowInRegion.height() / 4);
    // The window's shadow-free edge may blur a little in the encoding.
    QVERIFY2(pictures.mostOffDesktop < 4 * region.height(), qPrintable(QString::number(pictures.mostOffDesktop)));
    QVERIFY(pictures.changes >= pictures.count / 2);
}

void TestScreenWayland::stillScreenSendsNoPictures()
{
    QVERIFY(m_desktop.stopAnimatedClient(kShowTimeoutMs));
    const QString path = m_dir.filePath(QStringLiteral("still.mp4"));
    QVERIFY(recordFor(&m_callback, path, kOutput, 3000));
    // The stream's damage says nothing changed: pictures are neither converted
    // nor compared, only those that keep the file in step go out.
    const engineaccount::Recording account = engineaccount::lastScreenRecording(logPath());
    QVERIFY(account.found);
    QVERIFY2(account.unchanged >= account.slotCount * 8 / 10, qPrintable(engineaccount::describe(account)));
    QVERIFY(m_desktop.startAnimatedClient(kShowTimeoutMs));
}

void TestScreenWayland::killedRecordingKeepsWhatItRecorded()
{
    const QString path = m_dir.filePath(QStringLiteral("killed.mp4"));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--record-until-killed"), path });
    QVERIFY(child.waitForReadyRead(30'000));
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("started"));
    QTest::qWait(5000);
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    const Pictures pictures = readPictures(path, m_nativeWindow, m_desktopColour);
    QCOMPARE(pictures.size, kOutput.size());
    QVERIFY2(pictures.lastS >= 4.0, qPrintable(QString::number(pictures.lastS)));
}

void TestScreenWayland::screenshotFreezesTheNativeWindow()
{
    // One picture, as the screenshot's overlay freezes it: the native window is in it.
    QString error;
    const QImage picture = screencast::PortalScreenPicture(kOutput, &error);
    QVERIFY2(!picture.isNull(), qPrintable(error));
    QCOMPARE(picture.size(), kOutput.size());
    QVERIFY(pixelsOtherThan(picture, m_nativeWindow, m_desktopColour)
        > m_nativeWindow.width() * m_nativeWindow.height() / 2);
    QCOMPARE(pixelsOtherThan(picture, QRect(0, 0, 400, 200), m_desktopColour), 0);

    // The capture shows it in its overlay.
    class NoCaptureNotices : public CImageCaptureCallback {
        void OnClose() override { }
        bool OnScreenSelCompleted(CRect) override { return true; }
        void OnBeginResize() override { }
        void OnSizeChanged(CRect) override { }
        void OnEndResize() override { }
    } notices;
    CBasePtr<CImageCaptureObject> capture = CreateImageCapture(&notices);
    QVERIFY(capture);
    QTRY_VERIFY_WITH_TIMEOUT(shownTopLevel(QStringLiteral("Selection")), 20000);
    const QImage shown = shownTopLevel(QStringLiteral("Selection"))->grab().toImage();
    QVERIFY(pixelsOtherThan(shown, m_nativeWindow.intersected(shown.rect()), qRgb(0, 0, 0)) > 0);
}

void TestScreenWayland::refusedSharingStartsNothing()
{
    if (qgetenv("VUDORAVE_TEST_PORTAL") != "refuse")
        QSKIP("the desktop shares its screen in this run");
    const QString path = m_dir.filePath(QStringLiteral("refused.mp4"));
    QVERIFY(!startRecording(&m_callback, path, kOutput));
    QVERIFY(!QFile::exists(path));
    // The log says why, for whoever reads it after the program's start-failure message.
    QFile log(logPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    QVERIFY2(logged.contains("screen sharing was cancelled") || logged.contains("refused to share the screen"),
        logged.constData());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--record-until-killed")
        return recordUntilKilled(QString::fromLocal8Bit(argv[2]));
    TestScreenWayland test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screencast_wayland.moc"
