// The engine's side of bench/record: records the whole screen, or (with
// --animate) keeps the screen busy for whoever records it.
//
//   bench_record_screen --record <file> <seconds>
//       prints "frames=<n> stop_s=<s> recorded_s=<s>": recorded_s is the wall
//       time from start() until release() returned, stop_s that release alone
//   bench_record_screen --record-until-killed <file>
//       prints "started" once start() returned, then records until it is killed
//   bench_record_screen --animate                    paints until it is killed

#include "engine/ScreenCast.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

// Full-screen content that changes everywhere at 60 pictures a second: moving
// bands of colour and text, costly for an encoder like a video playing would be.
class BusyScreen : public QWidget {
public:
    BusyScreen()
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
    }

private:
    QTimer m_timer;
    int m_step = 0;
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
CBasePtr<CScreenRecoderObject> recordScreen(CRecoderCallback* errors, const QString& path)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    VideoOpt video;
    video.capture = CRect { 0, 0, double(screen.width()), double(screen.height()) };
    video.frameRate = 30;
    video.codec = RP_H264;
    video.quality = RP_Quality_Middle; // the program's default
    MouseOpt mouse;
    mouse.recordCursor = true;
    return scVideoRecord(errors, OutputVideo_MP4, path, video, AudioOpt(), mouse, false, WindowListOption_None);
}

// Records for seconds, then releases the recorder: the file is complete then.
int recordFor(CBasePtr<CScreenRecoderObject>& recorder, int seconds)
{
    QElapsedTimer clock;
    clock.start();
    recorder->start();
    // A coarse timer may fire 5% late or early, which would make runs of
    // different lengths.
    const qint64 remaining = std::max<qint64>(0, seconds * 1000 - clock.elapsed());
    QTimer::singleShot(int(remaining), Qt::PreciseTimer, qApp, &QCoreApplication::quit);
    qApp->exec();
    const qint64 frames = recorder->size();
    const qint64 stopAt = clock.elapsed();
    recorder = nullptr;
    const qint64 end = clock.elapsed();
    std::printf("frames=%lld stop_s=%.3f recorded_s=%.3f\n", qint64(frames), (end - stopAt) / 1000.0, end / 1000.0);
    return 0;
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
    if (arguments.size() == 2 && arguments[1] == QLatin1String("--animate")) {
        BusyScreen busy;
        busy.show();
        return app.exec();
    }
    const bool timed = arguments.size() == 4 && arguments[1] == QLatin1String("--record");
    const bool untilKilled = arguments.size() == 3 && arguments[1] == QLatin1String("--record-until-killed");
    if (!timed && !untilKilled) {
        std::fprintf(
            stderr, "usage: %s --record <file> <seconds> | --record-until-killed <file> | --animate\n", argv[0]);
        return 2;
    }
    NoNotices notices;
    if (scInitialize(&notices) != 0)
        return 1;
    PrintErrors errors;
    CBasePtr<CScreenRecoderObject> recorder = recordScreen(&errors, arguments[2]);
    if (!recorder)
        return 1;
    const int status = timed ? recordFor(recorder, arguments[3].toInt()) : recordUntilKilled(recorder);
    scUninitialize();
    return status;
}
