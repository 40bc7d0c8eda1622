// The engine's side of bench/record: records the whole screen, or (with
// --animate) keeps the screen busy for whoever records it.
//
//   bench_record_screen --record <file> <seconds>
//                       [--canvas | --watermark <png> <x> <y> <width> <height>
//                        | --bar-hidden | --bar-shown]
//       prints "frames=<n> stop_s=<s> recorded_s=<s> cpu_s=<s>": recorded_s is
//       the wall time from start() until release() returned, stop_s that release
//       alone, cpu_s the CPU time of this process without its children. With
//       --canvas, 50 shapes are drawn on the recording's canvas right after the
//       start, with the real pointer (xdotool), as a user draws them; with
//       --watermark, the picture is burned into the recording at that rectangle;
//       with --bar-hidden and --bar-shown the program's own windows are left out,
//       as the program does by default, and with --bar-shown a window of its own
//       the size of the control bar (714x44) stands at the bottom of the screen
//   bench_record_screen --wait-compositing
//       waits until a recording would show what lies beneath left-out windows
//       (a compositing manager runs); fails after ten seconds
//   bench_record_screen --watermark-picture <png> <width> <height>
//       writes a translucent watermark: antialiased text and shapes, about half
//       opaque, on a transparent ground
//   bench_record_screen --record-until-killed <file>
//       prints "started" once start() returned, then records until it is killed
//   bench_record_screen --animate [--shapes]          paints until it is killed;
//       with --shapes also the 50 shapes of --canvas, as the busy window's own
//       content: the same picture to record, without a canvas
//   bench_record_screen --type                         a full screen of text
//       where a few characters a second are typed, until it is killed

#include "engine/ScreenCast.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

// One shape of the canvas case: the tool and the drag that draws it.
struct DrawnShape {
    int tool;
    QPoint from;
    QPoint through;
    QPoint to;
};

// 50 shapes in rows all over a 1920x1080 screen, the canvas's tools in turn.
std::vector<DrawnShape> benchShapes()
{
    constexpr int count = 50;
    constexpr int columns = 10;
    const int tools[] = { Canvas_Rect, Canvas_Ellipse, Canvas_Arrow, Canvas_Line, Canvas_Brush };
    std::vector<DrawnShape> shapes;
    for (int index = 0; index < count; ++index) {
        const QPoint from(60 + (index % columns) * 185, 60 + (index / columns) * 200);
        shapes.push_back({ tools[index % std::size(tools)], from, from + QPoint(60, 120), from + QPoint(140, 150) });
    }
    return shapes;
}

const QColor shapeColour = Qt::red;
constexpr int shapePenPx = 4;

// What the canvas draws for a shape, near enough for an encoder.
void paintShape(QPainter& painter, const DrawnShape& shape)
{
    switch (shape.tool) {
    case Canvas_Rect:
        painter.drawRect(QRect(shape.from, shape.to));
        break;
    case Canvas_Ellipse:
        painter.drawEllipse(QRect(shape.from, shape.to));
        break;
    case Canvas_Brush:
        painter.drawPolyline(QPolygon({ shape.from, shape.through, shape.to }));
        break;
    case Canvas_Arrow: {
        constexpr double headPx = 22;
        constexpr double headHalfAngle = 19;
        painter.drawLine(shape.from, shape.to);
        const QLineF back(shape.to, shape.from);
        QLineF left = back;
        left.setLength(headPx);
        left.setAngle(back.angle() + headHalfAngle);
        QLineF right = left;
        right.setAngle(back.angle() - headHalfAngle);
        painter.setBrush(shapeColour);
        painter.drawPolygon(QPolygonF({ shape.to, left.p2(), right.p2() }));
        painter.setBrush(Qt::NoBrush);
        break;
    }
    default:
        painter.drawLine(shape.from, shape.to);
        break;
    }
}

// Full-screen content that changes everywhere at 60 pictures a second: moving
// bands of colour and text, costly for an encoder like a video playing would be.
class BusyScreen : public QWidget {
public:
    explicit BusyScreen(bool withShapes)
        : m_shapes(withShapes ? benchShapes() : std::vector<DrawnShape>())
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_step;
            update();
        });
        m_timer.start(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        constexpr int bands = 24;
        const int bandHeight = height() / bands + 1;
        for (int band = 0; band < bands; ++band) {
            painter.fillRect(0, band * bandHeight, width(), bandHeight,
                QColor::fromHsv((m_step * 3 + band * 15) % 360, 180, 160 + band * 3));
            painter.setPen(Qt::white);
            painter.drawText((m_step * 7 + band * 53) % width(), band * bandHeight + bandHeight / 2,
                QStringLiteral("frame %1 band %2").arg(m_step).arg(band));
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(shapeColour, shapePenPx));
        for (const DrawnShape& shape : m_shapes)
            paintShape(painter, shape);
    }

private:
    const std::vector<DrawnShape> m_shapes;
    QTimer m_timer;
    int m_step = 0;
};

// A page of text on the whole screen where someone types eight characters a
// second at a blinking caret: only a few words' worth of the screen changes.
class TypingScreen : public QWidget {
public:
    TypingScreen()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        setFont(QFont(QStringLiteral("Monospace"), 11));
        connect(&m_keys, &QTimer::timeout, this, [this] {
            const QRect before = lineArea();
            m_typed = (m_typed + 1) % typedLine().size();
            update(before | lineArea());
        });
        m_keys.start(125);
        connect(&m_caret, &QTimer::timeout, this, [this] {
            m_caretShown = !m_caretShown;
            update(lineArea());
        });
        m_caret.start(500);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        painter.setPen(Qt::black);
        const int lineHeight = fontMetrics().height();
        const QString page = QStringLiteral("%1: the quick brown fox jumps over the lazy dog, "
                                            "then writes another line of this report.");
        for (int line = 0; line * lineHeight < height(); ++line) {
            if (line == typingLine)
                continue;
            const QRect row(margin, line * lineHeight, width() - 2 * margin, lineHeight);
            if (row.intersects(event->rect()))
                painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, page.arg(line));
        }
        const QString typed = typedLine().left(m_typed);
        painter.drawText(lineArea(), Qt::AlignLeft | Qt::AlignVCenter, typed);
        if (m_caretShown) {
            const int x = margin + fontMetrics().horizontalAdvance(typed);
            painter.drawLine(x, typingLine * lineHeight + 2, x, (typingLine + 1) * lineHeight - 2);
        }
    }

private:
    static constexpr int margin = 12;
    static constexpr int typingLine = 20;

    static QString typedLine()
    {
        return QStringLiteral("Meeting notes: the recording starts at nine and ends when the demo is done.");
    }

    QRect lineArea() const
    {
        const int lineHeight = fontMetrics().height();
        return QRect(margin, typingLine * lineHeight, fontMetrics().horizontalAdvance(typedLine()) + 2, lineHeight);
    }

    QTimer m_keys;
    QTimer m_caret;
    int m_typed = 0;
    bool m_caretShown = true;
};

class NoNotices : public CDeviceNotifies {
    void OnDisplayChanged() override { }
    void OnAudioCaptureChanged() override { }
    void OnAudioRenderChanged() override { }
    void OnVideoCaptureChanged() override { }
};

class PrintErrors : public CRecoderCallback {
    void OnError(SRErrorCode code) override { std::fprintf(stderr, "recording error %d\n", code); }
    void OnRecordingRegionBeginDrag() override { }
    void OnRecordingRegionEndDrag(CRect) override { }
};

// A recording of the whole screen as the program makes it by default.
CBasePtr<CScreenRecoderObject> recordScreen(CRecoderCallback* errors, const QString& path, WindowListOption windows)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    VideoOpt video;
    video.capture = CRect { 0, 0, double(screen.width()), double(screen.height()) };
    video.frameRate = 30;
    video.codec = RP_H264;
    video.quality = RP_Quality_Middle; // the program's default
    MouseOpt mouse;
    mouse.recordCursor = true;
    return scVideoRecord(errors, OutputVideo_MP4, path, video, AudioOpt(), mouse, false, windows);
}

// A window of the program's own where the control bar stands, shown once it is on the screen;
// false when it does not show within a few seconds.
bool showBar(QWidget& bar)
{
    constexpr int maxWaitMs = 5000;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize size(714, 44);
    bar.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    bar.setGeometry(QRect(QPoint((screen.width() - size.width()) / 2, screen.height() - 120), size));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(40, 44, 52));
    bar.setPalette(palette);
    bar.setAutoFillBackground(true);
    bar.show();
    QElapsedTimer waited;
    waited.start();
    while (!(bar.windowHandle() && bar.windowHandle()->isExposed()) && waited.elapsed() < maxWaitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return bar.windowHandle() && bar.windowHandle()->isExposed();
}

class NoCanvasNotices : public CScreenCanvasCallback {
    void OnUndoRedoEnabled(bool, bool) override { }
    void OnNumberChanged(int) override { }
};

// Moves the real pointer as xdotool is told to, and waits for it with the event
// loop running, and a little longer, until the program has taken the pointer's
// events. Spawned, not forked: a fork would copy every page the encoder writes
// until xdotool starts, which costs more than all the drawing.
void xdotool(const QStringList& arguments)
{
    constexpr int pollMs = 5;
    constexpr int settleMs = 30;
    std::vector<QByteArray> words { QByteArrayLiteral("xdotool") };
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "xdotool cannot be run\n");
        return;
    }
    QEventLoop done;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &done, [&] {
        if (waitpid(child, nullptr, WNOHANG) == 0)
            return;
        poll.stop();
        QTimer::singleShot(settleMs, &done, &QEventLoop::quit);
    });
    poll.start(pollMs);
    done.exec();
}

// Draws the bench's shapes on the canvas, one drag each.
void drawShapes(CScreenCanvasObject* canvas)
{
    const auto at = [](const QPoint& p) { return QStringList { QString::number(p.x()), QString::number(p.y()) }; };
    canvas->setPenSize(shapePenPx);
    canvas->setColor(MakeColorRef(255, shapeColour.red(), shapeColour.green(), shapeColour.blue()));
    for (const DrawnShape& shape : benchShapes()) {
        canvas->start(shape.tool);
        // Pauses between the moves, or the program takes them as one.
        xdotool(QStringList { "mousemove" } + at(shape.from) + QStringList { "mousedown", "1", "mousemove" }
            + at(shape.through) + QStringList { "sleep", "0.01", "mousemove" } + at(shape.to)
            + QStringList { "sleep", "0.01", "mouseup", "1" });
    }
    canvas->stop();
}

// A watermark as a user would make one: a translucent plate with a round logo
// and a line of text, its edges antialiased, the ground around it transparent.
bool writeWatermarkPicture(const QString& path, QSize size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = size.height() / 12;
    const QRect plate = picture.rect().adjusted(margin, margin, -margin, -margin);
    painter.setPen(QPen(QColor(255, 255, 255, 160), margin / 2));
    painter.setBrush(QColor(40, 40, 40, 110));
    painter.drawRoundedRect(plate, plate.height() / 4, plate.height() / 4);
    const QRect logo(
        plate.left() + margin, plate.top() + margin, plate.height() - 2 * margin, plate.height() - 2 * margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 40, 40, 140));
    painter.drawEllipse(logo);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(plate.height() / 4);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 150));
    painter.drawText(plate.adjusted(logo.right() + margin, 0, -margin, 0), Qt::AlignVCenter | Qt::AlignLeft,
        QStringLiteral("Screen recording"));
    painter.end();
    return picture.save(path);
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Records for seconds, then releases the recorder: the file is complete then.
int recordFor(CBasePtr<CScreenRecoderObject>& recorder, int seconds, bool canvas)
{
    NoCanvasNotices notices;
    QElapsedTimer clock;
    clock.start();
    recorder->start();
    if (canvas) {
        CScreenCanvasObject* drawing = recorder->canvas(&notices);
        if (!drawing)
            return 1;
        QTimer::singleShot(0, qApp, [drawing] { drawShapes(drawing); });
    }
    // A coarse timer may fire 5% late or early, which would make runs of
    // different lengths.
    const qint64 remaining = std::max<qint64>(0, seconds * 1000 - clock.elapsed());
    QTimer::singleShot(int(remaining), Qt::PreciseTimer, qApp, &QCoreApplication::quit);
    qApp->exec();
    const qint64 frames = recorder->size();
    const qint64 stopAt = clock.elapsed();
    recorder = nullptr;
    const qint64 end = clock.elapsed();
    std::printf("frames=%lld stop_s=%.3f recorded_s=%.3f cpu_s=%.2f\n", qint64(frames), (end - stopAt) / 1000.0,
        end / 1000.0, cpuSeconds());
    return 0;
}

// Until the engine sees a compositing manager; 0 once it does.
int waitForCompositing()
{
    constexpr int maxWaitMs = 10000;
    constexpr int pollMs = 50;
    NoNotices notices;
    if (scInitialize(&notices) != 0)
        return 1;
    QElapsedTimer waited;
    waited.start();
    bool composited = LeftOutWindowsShowDesktop();
    while (!composited && waited.elapsed() < maxWaitMs) {
        QThread::msleep(pollMs);
        composited = LeftOutWindowsShowDesktop();
    }
    scUninitialize();
    return composited ? 0 : 1;
}

// What a crash leaves of a recording: the caller kills this process and looks
// at the file.
int recordUntilKilled(CBasePtr<CScreenRecoderObject>& recorder)
{
    recorder->start();
    std::puts("started");
    std::fflush(stdout);
    return qApp->exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 2 && arguments[1] == QLatin1String("--animate")) {
        BusyScreen busy(arguments.size() == 3 && arguments[2] == QLatin1String("--shapes"));
        busy.show();
        return app.exec();
    }
    if (arguments.size() == 2 && arguments[1] == QLatin1String("--type")) {
        TypingScreen typing;
        typing.show();
        return app.exec();
    }
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--watermark-picture"))
        return writeWatermarkPicture(arguments[2], QSize(arguments[3].toInt(), arguments[4].toInt())) ? 0 : 1;
    if (arguments.size() == 2 && arguments[1] == QLatin1String("--wait-compositing"))
        return waitForCompositing();
    const bool canvas = arguments.size() == 5 && arguments[4] == QLatin1String("--canvas");
    const bool watermark = arguments.size() == 10 && arguments[4] == QLatin1String("--watermark");
    const bool barShown = arguments.size() == 5 && arguments[4] == QLatin1String("--bar-shown");
    const bool ownLeftOut = barShown || (arguments.size() == 5 && arguments[4] == QLatin1String("--bar-hidden"));
    const bool timed
        = (arguments.size() == 4 || canvas || watermark || ownLeftOut) && arguments[1] == QLatin1String("--record");
    const bool untilKilled = arguments.size() == 3 && arguments[1] == QLatin1String("--record-until-killed");
    if (!timed && !untilKilled) {
        std::fprintf(stderr,
            "usage: %s --record <file> <seconds> [--canvas | --watermark <png> <x> <y> <width> <height> "
            "| --bar-hidden | --bar-shown] "
            "| --record-until-killed <file> | --animate [--shapes] | --type | --wait-compositing "
            "| --watermark-picture <png> <width> <height>\n",
            argv[0]);
        return 2;
    }
    // The engine records on without a watermark it cannot read: that would measure nothing.
    if (watermark && QImage(arguments[5]).isNull()) {
        std::fprintf(stderr, "the watermark %s cannot be read\n", qUtf8Printable(arguments[5]));
        return 1;
    }
    NoNotices notices;
    if (scInitialize(&notices) != 0)
        return 1;
    if (watermark)
        SetWatermark(
            arguments[5], arguments[6].toInt(), arguments[7].toInt(), arguments[8].toInt(), arguments[9].toInt());
    QWidget bar;
    if (barShown && !showBar(bar)) {
        std::fprintf(stderr, "the bar did not show\n");
        return 1;
    }
    PrintErrors errors;
    CBasePtr<CScreenRecoderObject> recorder
        = recordScreen(&errors, arguments[2], ownLeftOut ? WindowListOption_Exclude : WindowListOption_None);
    if (!recorder)
        return 1;
    const int status = timed ? recordFor(recorder, arguments[3].toInt(), canvas) : recordUntilKilled(recorder);
    scUninitialize();
    return status;
}
