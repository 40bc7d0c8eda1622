// The serving side of bench/download, in a process of its own so that its work is not counted
// as the client's: the local HTTP server with a generated body of the given size at /file.bin
// and its digest file at /file.bin.md5 ("<md5>  file.bin").
//
//   bench_download_serve <bytes>
//
// Prints "url=<url of /file.bin>" once it serves, then serves until it is killed.

#include "LocalHttpServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <cstdio>

namespace {

// The digest is computed over the generated body in pieces of this size.
constexpr qint64 kDigestChunkBytes = 4 * 1024 * 1024;

QByteArray generatedDigest(qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (qint64 offset = 0; offset < size; offset += kDigestChunkBytes)
        hash.addData(LocalHttpServer::generatedBytes(offset, qMin(kDigestChunkBytes, size - offset)));
    return hash.result().toHex();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    bool ok = false;
    const qint64 size = argc == 2 ? QByteArray(argv[1]).toLongLong(&ok) : 0;
    if (!ok || size < 0) {
        std::fprintf(stderr, "usage: bench_download_serve <bytes>\n");
        return 2;
    }
    LocalHttpServer server;
    if (server.port() == 0) {
        std::fprintf(stderr, "bench_download_serve: cannot listen\n");
        return 1;
    }
    HttpReply file;
    file.generatedSize = size;
    server.setReply(QStringLiteral("/file.bin"), file);
    HttpReply digest;
    digest.body = generatedDigest(size) + "  file.bin\n";
    server.setReply(QStringLiteral("/file.bin.md5"), digest);
    std::printf("url=%s\n", qUtf8Printable(server.url(QStringLiteral("/file.bin"))));
    std::fflush(stdout);
    return app.exec();
}
