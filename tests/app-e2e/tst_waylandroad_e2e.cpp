// The real program on a Wayland desktop (headless sway): its windows through XWayland, the
// screen through the desktop's screen-cast portal. A recording started from the main window's
// record button, stopped from the control bar and saved from the preview holds what the
// desktop showed, native windows included.

#include "RecordedPictures.h"
#include "RunningProgram.h"
#include "WaylandDesktop.h"

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <algorithm>

namespace {

using namespace programlayout;

const QPoint SaveButton(905, 545);
// Stop is offered once the bar's count, which moves on once a second, has reached 4 s: up to 5 s
// after the start. A second more, so that a busy machine's late tick does not meet the click.
const int RecordMs = 6000;
// The first start in a fresh home builds the media framework's registry: slow.
const int WindowTimeoutMs = 60000;

// The desktop's one output.
const QSize OutputSize(1280, 720);

QString hostProgram()
{
    return QStringLiteral(VUDORAVE_HOST_PROGRAM);
}

// The program's first visible window of that width: sway sizes a window's height by its own
// rules, XWayland reports where it really is.
quint32 waitForWindowOfWidth(const RunningProgram& program, int width, int timeoutMs)
{
    quint32 window = 0;
    (void)QTest::qWaitFor(
        [&] {
            for (const quint32 candidate : program.windows()) {
                if (RunningProgram::geometryOf(candidate).width() == width)
                    window = candidate;
            }
            return window != 0 || !program.isRunning();
        },
        timeoutMs);
    return window;
}

// The program's log as it stands.
QByteArray programLog()
{
    QFile log(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/VuviroVudorave/VuviroVudorave/sr.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// The last count lines of the log but the sound server's retries, which a desktop without one
// repeats every two seconds.
QString lastLines(const QByteArray& log, int count)
{
    QStringList lines = QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                    [](const QString& line) { return line.contains(QLatin1String("sound server:")); }),
        lines.end());
    return lines.mid(std::max(0, int(lines.size()) - count)).join(QLatin1Char('\n'));
}

} // namespace

class TstWaylandRoadE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void recordButtonToSavedFileHoldsTheNativeWindow();
    void refusedSharingSaysSoAndRecordsNothing();

private:
    // Starts the program and presses record on the full-screen page; its frame, or 0.
    quint32 pressRecord(RunningProgram& program);
    static bool portalRefuses() { return qgetenv("VUDORAVE_TEST_PORTAL") == "refuse"; }

    QString outFolder() const { return QDir::home().filePath(QStringLiteral("out")); }

    WaylandDesktop m_desktop;
    QRect m_nativeWindow; // where sway shows the native client
};

void TstWaylandRoadE2e::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("WAYLAND_DISPLAY"), "a Wayland desktop is needed");
    QVERIFY(m_desktop.startAnimatedClient(WindowTimeoutMs));
    m_nativeWindow = m_desktop.animatedClientRect();
    // No hotkey reminder and no countdown in the way, a folder of the test's own.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(config + "/VuviroVudorave");
    QSettings settings(config + "/VuviroVudorave/VuviroVudorave.ini", QSettings::IniFormat);
    settings.setValue("HotkeyRemind", true);
    settings.setValue("CountDown", false);
    settings.setValue("VideoFormat", 0);
    settings.setValue("Path/VideoFolder", outFolder());
    settings.setValue("Path/TempFilePath", QDir::home().filePath(QStringLiteral("tmp")));
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}

quint32 TstWaylandRoadE2e::pressRecord(RunningProgram& program)
{
    const quint32 frame = program.waitForWindow(FrameSize, WindowTimeoutMs);
    // The clicks reach the program in order: the page slides in before Full screen is pressed.
    if (!frame || !RunningProgram::click(frame, VideoTile))
        return 0;
    QTest::qWait(1500);
    if (!RunningProgram::click(frame, FullScreenButton))
        return 0;
    QTest::qWait(500);
    return RunningProgram::click(frame, RecordButton) ? frame : 0;
}

void TstWaylandRoadE2e::recordButtonToSavedFileHoldsTheNativeWindow()
{
    if (portalRefuses())
        QSKIP("the desktop refuses to share its screen in this run");
    RunningProgram program(hostProgram(), QDir::home().filePath(QStringLiteral("program.log")));
    QVERIFY2(pressRecord(program), "the program shows no frame to record from");
    const quint32 bar = waitForWindowOfWidth(program, BarSize.width(), WindowTimeoutMs);
    QVERIFY2(bar, "no control bar: the recording did not start");
    // The recording starts once the bar is on the screen; Stop is counted from there.
    QTRY_VERIFY2_WITH_TIMEOUT(
        programLog().contains("Screencast L1: recording "), "the recording did not start", WindowTimeoutMs);
    QVERIFY2(!programLog().contains("the control bar is not on the screen"),
        "the recording waited for a control bar that XWayland never showed");
    QTest::qWait(RecordMs);
    QVERIFY(RunningProgram::click(bar, StopButton));
    const quint32 preview = program.waitForWindow(PreviewSize, WindowTimeoutMs);
    QVERIFY2(preview, qPrintable("no preview; the program's log ends:\n" + lastLines(programLog(), 8)));
    // Save once the preview shows the recording's picture: the player is loaded by then, and a
    // player that hangs the program shows it here.
    QTRY_VERIFY2_WITH_TIMEOUT(
        programLog().contains("first picture shown on"), "the preview shows no picture", WindowTimeoutMs);
    QVERIFY(RunningProgram::click(preview, SaveButton));

    QString saved;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QStringList files = QDir(outFolder()).entryList({ "Video_*.mp4" }, QDir::Files);
            saved = files.size() == 1 ? QDir(outFolder()).filePath(files.first()) : QString();
            return !saved.isEmpty();
        }(),
        WindowTimeoutMs);

    // The whole output, for as long as it was recorded, with the native window's picture
    // changing in it: the X server alone would have given black there.
    int pictures = 0;
    int changes = 0;
    int blackWindowPictures = 0;
    double lastS = 0.0;
    QImage before;
    QVERIFY(forEachPicture(saved, [&](const RecordedPicture& picture) {
        if (picture.image.size() != OutputSize)
            return false;
        ++pictures;
        lastS = picture.seconds;
        const QImage window = picture.image.copy(m_nativeWindow);
        int lit = 0;
        for (int y = 0; y < window.height(); y += 10) {
            for (int x = 0; x < window.width(); x += 10)
                lit += qGray(window.pixel(x, y)) > 16;
        }
        blackWindowPictures += lit == 0;
        if (!before.isNull() && before != window)
            ++changes;
        before = window;
        return true;
    }));
    QVERIFY2(pictures > 0, qPrintable(saved));
    QVERIFY2(lastS >= RecordMs / 1000.0 - 1.0, qPrintable(QString::number(lastS)));
    QCOMPARE(blackWindowPictures, 0);
    QVERIFY2(changes >= pictures / 2, qPrintable(QStringLiteral("%1 of %2").arg(changes).arg(pictures)));
}

void TstWaylandRoadE2e::refusedSharingSaysSoAndRecordsNothing()
{
    if (!portalRefuses())
        QSKIP("the desktop shares its screen in this run");
    RunningProgram program(hostProgram(), QDir::home().filePath(QStringLiteral("program.log")));
    const quint32 frame = pressRecord(program);
    QVERIFY2(frame, "the program shows no frame to record from");
    // The start-failure message: a box of its own beside the frame, and no control bar.
    quint32 box = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const quint32 window : program.windows()) {
                if (window != frame && RunningProgram::geometryOf(window).width() != BarSize.width())
                    box = window;
            }
            return box != 0;
        },
        WindowTimeoutMs));
    QCOMPARE(waitForWindowOfWidth(program, BarSize.width(), 0), 0u);
    const QByteArray logged = programLog();
    QVERIFY2(logged.contains("screen sharing was cancelled") || logged.contains("refused to share the screen"),
        logged.right(2000).constData());
    // Nothing recorded is left behind, neither a saved file nor a temporary one.
    QCOMPARE(QDir(outFolder()).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(QDir::home().filePath(QStringLiteral("tmp"))).entryList(QDir::Files | QDir::Hidden), QStringList());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TstWaylandRoadE2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_waylandroad_e2e.moc"
