// The engine's side of bench/webcam: records the camera for a while with its
// preview shown in a window, as the webcam recorder does.
//
//   bench_record_webcam <file> <seconds>
//       opens the default camera (VUDORAVE_CAMERA_SOURCE names a test picture)
//       into a 640x360 window, records it into file for seconds, stops and
//       prints "recorded_s=<s> stop_s=<s> finished=<0|1>": recorded_s is what
//       the engine says it recorded, stop_s how long stopRecording() took to
//       complete the file, finished 1 when it called OnFinishRecording(false)

#include "engine/ScreenCast.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class FinishWatch : public CCameraCallback {
public:
    void OnErrorOccurred() override { std::fprintf(stderr, "camera error\n"); }
    void OnRecordingErrorOccurred() override { std::fprintf(stderr, "camera recording error\n"); }
    void OnFinishRecording(bool notSaved) override { saved = !notSaved; }

    bool saved = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: %s <file> <seconds>\n", argv[0]);
        return 2;
    }
    if (scInitialize(nullptr) != 0)
        return 1;
    QWidget view;
    view.setWindowTitle(QStringLiteral("Webcam preview"));
    view.resize(640, 360);
    view.show();
    FinishWatch watch;
    CBasePtr<CCameraObject> camera = OpenCamera(&watch, &view, GetCameraDefaultDevice(), true);
    if (!camera || camera->startRecording(arguments[1]) != 0)
        return 1;
    QTimer::singleShot(arguments[2].toInt() * 1000, Qt::PreciseTimer, &app, &QCoreApplication::quit);
    app.exec();
    QElapsedTimer stop;
    stop.start();
    const int stopped = camera->stopRecording();
    const qint64 stopMs = stop.elapsed();
    std::printf("recorded_s=%.3f stop_s=%.3f finished=%d\n", camera->duration(), stopMs / 1000.0,
        int(stopped == 0 && watch.saved));
    camera = nullptr;
    scUninitialize();
    return 0;
}
