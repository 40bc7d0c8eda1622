// Drives one recording of the real program over the busy scene and measures the road from the
// bar's Stop to the preview: when its window is shown and when it shows the recording's first
// picture. Prints "<window s> <picture s>". Run with a fresh home; the program's path is the
// argument.

#include "BusyScene.h"
#include "RunningProgram.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>

namespace {

using namespace programlayout;

const int RecordMs = 5000;
const int WaitMs = 60000;

bool presetUser()
{
    const QString home = QDir::homePath();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings settings(config + "/VuviroVudorave/VuviroVudorave.ini", QSettings::IniFormat);
    settings.setValue("HotkeyRemind", true);
    settings.setValue("CountDown", false);
    settings.setValue("VideoFormat", 0);
    settings.setValue("Path/VideoFolder", home + "/out");
    settings.setValue("Path/TempFilePath", home + "/tmp");
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// When the preview's log says its first picture is shown, by the log's clock; null before.
QDateTime pictureLogged(const QString& logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return QDateTime();
    const QRegularExpression line(QStringLiteral("^(\\S+ \\S+) .*Screencast.*first picture shown on "));
    for (const QString& text : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch found = line.match(text);
        if (found.hasMatch())
            return QDateTime::fromString(found.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    return QDateTime();
}

int fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2)
        return fail("usage: bench_stop_preview <program>");
    if (!presetUser())
        return fail("the settings cannot be written");
    BusyScene scene;
    scene.show();
    if (!QTest::qWaitForWindowExposed(&scene))
        return fail("the scene did not show");

    RunningProgram program(QString::fromLocal8Bit(argv[1]), QDir::home().filePath("program.out"));
    const quint32 frame = program.waitForWindow(FrameSize, WaitMs);
    if (!frame)
        return fail("the program shows no frame");
    RunningProgram::click(frame, VideoTile);
    QTest::qWait(1500);
    RunningProgram::click(frame, FullScreenButton);
    QTest::qWait(500);
    RunningProgram::click(frame, RecordButton);
    const quint32 bar = program.waitForWindow(BarSize, WaitMs);
    if (!bar)
        return fail("no control bar");
    QTest::qWait(RecordMs);

    const QDateTime stopped = QDateTime::currentDateTime();
    QElapsedTimer sinceStop;
    sinceStop.start();
    RunningProgram::click(bar, StopButton);
    const quint32 preview = program.waitForWindow(PreviewSize, WaitMs);
    if (!preview)
        return fail("no preview");
    const double windowS = sinceStop.elapsed() / 1000.0;
    // Until the preview logs its first picture, its picture is seen on the screen: the scene's frame.
    const QRect place = RunningProgram::geometryOf(preview);
    const bool shown = QTest::qWaitFor(
        [&] {
            const QImage shot = QGuiApplication::primaryScreen()
                                    ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                                    .toImage();
            return BusyScene::areaIn(shot).width() > place.width() / 2;
        },
        WaitMs);
    if (!shown)
        return fail("the preview shows no picture");
    double pictureS = sinceStop.elapsed() / 1000.0;
    const QDateTime logged = pictureLogged(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + "/VuviroVudorave/VuviroVudorave/sr.log");
    if (logged.isValid())
        pictureS = stopped.msecsTo(logged) / 1000.0;
    std::printf("%.3f %.3f\n", windowS, pictureS);
    return 0;
}
