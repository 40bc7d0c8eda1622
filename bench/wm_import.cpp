// The program's side of bench/wm-import: brings one picture into a watermark
// library folder the way the management dialog does, scaled to fit 1920x1080
// when it has more pixels.
//
//   bench_wm_import <picture> <target>
//
// Prints "import_ms=<ms> path=<stored picture>"; the exit status is 1 when the
// picture could not be read or was not stored at target.

#include "watermark/PictureImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_wm_import <picture> <target>\n");
        return 2;
    }
    const QString chosen = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer timer;
    timer.start();
    const PictureImport::Result result = PictureImport::import(chosen, target);
    const double elapsedMs = timer.nsecsElapsed() / 1e6;
    std::printf("import_ms=%.1f path=%s\n", elapsedMs, qUtf8Printable(result.path));
    return result.readable && result.path == target ? 0 : 1;
}
