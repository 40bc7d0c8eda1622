// The program's side of bench/download: Utils::downloadFile of one URL into a file, its digest
// fetched from the URL + ".md5", as the program would call it.
//
//   bench_download <url> <local file>
//
// Prints "result=<downloadFile's code> download_file_s=<seconds> load_peak_mb=<MB>", the last
// being the peak memory before the download began (the program's libraries, loaded), so that
// the process's peak can be told apart from what the download adds. The exit status is
// downloadFile's code.

#include "foundation/Utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char* argv[])
{
    const double loadPeakMb = peakMegabytes();
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_download <url> <local file>\n");
        return 2;
    }
    const QString url = QString::fromLocal8Bit(argv[1]);
    const QString local = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer timer;
    timer.start();
    const int result = Utils::downloadFile(local, url, QString(), nullptr, nullptr);
    std::printf("result=%d download_file_s=%.3f load_peak_mb=%.1f\n", result, timer.nsecsElapsed() / 1e9, loadPeakMb);
    return result;
}
