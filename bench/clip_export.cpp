// The engine's side of bench/clip: exports one clip of a recording and waits
// for it.
//
//   bench_clip_export <source> <target> <begin seconds> <end seconds> [mp4|mov|m4v|gif]
//       exits 0 when the clip was written, 1 when the export failed, 2 on
//       wrong arguments

#include "player/ClipExport.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <future>

using screencast::player::ClipContainer;
using screencast::player::ClipExportJob;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QStringList containers = { "mp4", "mov", "m4v", "gif" };
    const int container = arguments.size() == 6 ? containers.indexOf(arguments[5]) : 0;
    bool beginRead = false;
    bool endRead = false;
    const double beginS = arguments.value(3).toDouble(&beginRead);
    const double endS = arguments.value(4).toDouble(&endRead);
    if (arguments.size() < 5 || arguments.size() > 6 || container < 0 || !beginRead || !endRead) {
        std::fprintf(stderr, "usage: %s <source> <target> <begin s> <end s> [mp4|mov|m4v|gif]\n", argv[0]);
        return 2;
    }
    // The encoders' statistics would bury what went wrong.
    av_log_set_level(AV_LOG_ERROR);
    std::promise<bool> finished;
    ClipExportJob job(arguments[1], arguments[2], beginS, endS, ClipContainer(container),
        [&finished](bool succeeded) { finished.set_value(succeeded); });
    job.start();
    return finished.get_future().get() ? 0 : 1;
}
