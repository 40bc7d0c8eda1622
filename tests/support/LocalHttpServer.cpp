/*
 * Serves canned or generated replies over HTTP from a thread of its own. A listener in that thread
 * gives each client a socket and a connection object, which collects one request, records it with
 * the server, takes a copy of the reply for its path and streams it out in pieces. The test's
 * thread sets replies and reads the recorded requests meanwhile, so both lists are reached under
 * one mutex. The constructor returns only after the attempt to listen is over, and the destructor
 * waits for the thread to end.
 */
#include "LocalHttpServer.h"

#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// Bytes queued in the socket before more of a body is produced: keeps a generated gigabyte
// streaming without piling up in memory.
constexpr qint64 kChunkBytes = 256 * 1024;
// Tested before a chunk is written, so the queue can pass it by nearly one chunk: just under 1 MiB
// queued plus 256 KiB stays below 1.25 MiB.
constexpr qint64 kQueuedLimitBytes = 1024 * 1024;
// The generated pattern repeats after a prime number of bytes, so it never lines up with chunks.
constexpr qint64 kPatternPeriod = 65521;

// The table is built on first use. The language guards the initialisation of a local static, so
// the server's thread and a test's thread may both ask first.
const QByteArray& patternTable()
{
    static const QByteArray table = [] {
        QByteArray bytes(kPatternPeriod, Qt::Uninitialized);
        quint32 state = 12345;
        for (qint64 i = 0; i < kPatternPeriod; ++i) {
            // A linear congruential step that wraps at 32 bits. The fixed start gives the same
            // bytes in every run, and the top byte is taken because the low bits of such a
            // generator repeat after very few steps.
            state = state * 1103515245u + 12345u;
            bytes[int(i)] = char(state >> 24);
        }
        return bytes;
    }();
    return table;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Finds name=value among the pieces between semicolons. The match is at the start of a piece, so
// asking for "name" does not hit "filename=". An absent parameter gives an empty array.
QByteArray headerParameter(const QByteArray& header, const QByteArray& name)
{
    const QByteArray key = name + "=";
    for (const QByteArray& piece : header.split(';')) {
        const QByteArray trimmed = piece.trimmed();
        if (!trimmed.startsWith(key))
            continue;
        QByteArray value = trimmed.mid(key.size());
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// Walks from delimiter to delimiter. A part is taken only when its blank line and the delimiter
// after it are both found; otherwise parsing ends with the parts gathered so far.
QList<HttpFormPart> parseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    QList<HttpFormPart> parts;
    if (!contentType.startsWith("multipart/form-data"))
        return parts;
    const QByteArray delimiter = "--" + headerParameter(contentType, "boundary");
    int position = body.indexOf(delimiter);
    while (position >= 0) {
        const int headersStart = position + delimiter.size() + 2; // past the CRLF
        if (body.mid(position + delimiter.size(), 2) == "--")
            break;
        const int headersEnd = body.indexOf("\r\n\r\n", headersStart);
        // The CRLF before a delimiter belongs to the delimiter, so searching for both together
        // keeps it out of the part's data, while a newline that ends the data itself stays.
        const int next = body.indexOf("\r\n" + delimiter, headersEnd);
        if (headersEnd < 0 || next < 0)
            break;
        HttpFormPart part;
        for (const QByteArray& line : body.mid(headersStart, headersEnd - headersStart).split('\n')) {
            if (line.toLower().startsWith("content-disposition:")) {
                part.name = headerParameter(line.trimmed(), "name");
                part.fileName = headerParameter(line.trimmed(), "filename");
            }
        }
        // Four bytes of blank line lie between headers and data: with headersEnd 60 and next 69,
        // the data is the 5 bytes from 64 to 68.
        part.data = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Steps over the CRLF, so the next round starts on the delimiter's own dashes.
        position = next + 2;
    }
    return parts;
}

} // namespace

// One client connection: reads one request, answers it, closes.
class HttpConnection : public QObject {
public:
    // The connection is a child of its socket and needs no other owner: a disconnect schedules the
    // socket's deletion, and this object goes with it.
    HttpConnection(QTcpSocket* socket, LocalHttpServer* server)
        : QObject(socket)
        , m_socket(socket)
        , m_server(server)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { readRequest(); });
        // Refills the queue as it drains; without this a body larger than the queue limit would
        // stop partway.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { sendMore(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    // Runs for every piece that arrives and parses again from the start of the buffer until
    // headers and body are complete. Once a request is answered, further bytes are read but not
    // parsed.
    void readRequest()
    {
        m_buffer += m_socket->readAll();
        if (m_answered)
            return;
        const int headersEnd = m_buffer.indexOf("\r\n\r\n");
        if (headersEnd < 0)
            return;
        HttpRequestRecord request;
        const QList<QByteArray> lines = m_buffer.left(headersEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            // Lines without a name before the colon are skipped. A repeated header replaces the
            // earlier value.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const int bodyLength = request.headers.value("content-length", "0").toInt();
        if (m_buffer.size() < headersEnd + 4 + bodyLength) {
            // Such a client holds its body back until told to go on. The flag keeps the interim
            // reply to one, since this branch is reached again for each incomplete piece of the
            // body.
            if (request.headers.value("expect").toLower() == "100-continue" && !m_continued) {
                m_continued = true;
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        request.body = m_buffer.mid(headersEnd + 4, bodyLength);
        request.parts = parseMultipart(request.headers.value("content-type"), request.body);
        // Must come before answer(), because sendMore() returns at once while this is false.
        // Recording also comes first, so a client that has its reply can count on finding the
        // request in requests().
        m_answered = true;
        m_server->record(request);
        answer(request);
    }

    void answer(const HttpRequestRecord& request)
    {
        const QByteArray path
            = request.path.left(request.path.indexOf('?') < 0 ? request.path.size() : request.path.indexOf('?'));
        // A copy taken under the server's lock: a later setReply() does not alter a transfer under
        // way. The query was cut off for this lookup only; the record keeps it.
        m_reply = m_server->replyFor(path);
        const qint64 size = m_reply.generatedSize >= 0 ? m_reply.generatedSize : m_reply.body.size();
        int status = m_reply.status;
        QByteArray extraHeaders;
        m_offset = 0;
        m_end = size;
        const QByteArray range = request.headers.value("range");
        if (status == 200 && m_reply.honourRange && range.startsWith("bytes=")) {
            // For "bytes=100-" the dash is at index 9, so three characters from index 6 give 100.
            // With a body of 1000 bytes the reply is "bytes 100-999/1000" and a length of 900.
            const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
            if (from >= size) {
                status = 416;
                // Start and end are now both 0, which makes the length 0 and sends no body. An
                // empty body ends up here for any range starting at 0 or later.
                m_end = 0;
                extraHeaders = "Content-Range: bytes */" + QByteArray::number(size) + "\r\n";
            } else {
                status = 206;
                m_offset = from;
                extraHeaders = "Content-Range: bytes " + QByteArray::number(from) + "-" + QByteArray::number(size - 1)
                    + "/" + QByteArray::number(size) + "\r\n";
            }
        }
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status) + "\r\n"
            + "Content-Length: " + QByteArray::number(m_end - m_offset) + "\r\n" + extraHeaders
            + "Connection: close\r\n\r\n");
        // Stalls count from here, not from the start of the whole body: a range from 100 with a
        // stall after 50 bytes pauses at offset 150.
        m_bodyStart = m_offset;
        sendMore();
    }

    // Entered from answer(), from bytesWritten and from the pause timers. m_stalled covers both
    // the stall and the drip pauses, so that a drained queue cannot resume sending before the
    // timer does.
    void sendMore()
    {
        if (!m_answered || m_stalled)
            return;
        while (m_offset < m_end && m_socket->bytesToWrite() < kQueuedLimitBytes) {
            qint64 chunk = qMin(kChunkBytes, m_end - m_offset);
            const qint64 sent = m_offset - m_bodyStart;
            const bool stallAhead = m_reply.stallAfterBytes >= 0 && !m_stallDone;
            if (stallAhead && sent >= m_reply.stallAfterBytes) {
                m_stalled = true;
                // Without this mark the sent count would still be past the limit after the pause,
                // and the stall would repeat forever.
                m_stallDone = true;
                QTimer::singleShot(m_reply.stallMs, this, [this] {
                    m_stalled = false;
                    sendMore();
                });
                return;
            }
            // Cuts the chunk so that the pause falls on the exact byte: with a stall after 300000,
            // a first chunk of 262144 is followed by one of 37856.
            if (stallAhead)
                chunk = qMin(chunk, m_reply.stallAfterBytes - sent);
            if (m_reply.dripMs > 0)
                chunk = qMin(chunk, m_reply.dripBytes);
            m_socket->write(m_reply.generatedSize >= 0 ? LocalHttpServer::generatedBytes(m_offset, chunk)
                                                       : m_reply.body.mid(int(m_offset), int(chunk)));
            m_offset += chunk;
            // No pause follows the last piece, so three pieces take two waits and the connection
            // then closes directly.
            if (m_reply.dripMs > 0 && m_offset < m_end) {
                m_stalled = true;
                QTimer::singleShot(m_reply.dripMs, this, [this] {
                    m_stalled = false;
                    sendMore();
                });
                return;
            }
        }
        // The loop also ends when the queue is full; then the offset is short of the end and the
        // socket stays open. disconnectFromHost() still flushes queued bytes, whose bytesWritten
        // signals lead back here, hence the flag.
        if (m_offset >= m_end && !m_closing) {
            m_closing = true;
            m_socket->disconnectFromHost();
        }
    }

    QTcpSocket* m_socket;
    LocalHttpServer* m_server;
    QByteArray m_buffer;
    HttpReply m_reply;
    qint64 m_offset = 0;
    qint64 m_end = 0;
    qint64 m_bodyStart = 0;
    bool m_answered = false;
    bool m_continued = false;
    bool m_stalled = false;
    bool m_stallDone = false;
    bool m_closing = false;
};

// Takes raw descriptors itself so that it can choose between plain and TLS sockets. The sockets
// are its children, so those still open go when it does.
class HttpListener : public QTcpServer {
public:
    HttpListener(LocalHttpServer* server, LocalHttpServer::Transport transport)
        : m_server(server)
        , m_transport(transport)
    {
    }

    // Has to run in the listener's own thread, where its socket events are handled. Port 0 lets
    // the system pick a free one; a result of 0 means that listening failed or that the
    // certificate or key could not be opened.
    quint16 startListening()
    {
        if (m_transport == LocalHttpServer::Transport::Tls) {
            QFile certificate(QStringLiteral(LOCAL_HTTP_SERVER_CERT_DIR "/localhost.crt"));
            QFile key(QStringLiteral(LOCAL_HTTP_SERVER_CERT_DIR "/localhost.key"));
            if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
                return 0;
            m_certificate = QSslCertificate(certificate.readAll());
            m_key = QSslKey(key.readAll(), QSsl::Rsa);
        }
        return listen(QHostAddress::LocalHost, 0) ? serverPort() : 0;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (m_transport == LocalHttpServer::Transport::Plain) {
            auto* socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            new HttpConnection(socket, m_server);
            return;
        }
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // A client that refuses the certificate drops the handshake; nothing to report.
        connect(socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), socket,
            [socket] { socket->ignoreSslErrors(); });
        new HttpConnection(socket, m_server);
        socket->startServerEncryption();
    }

private:
    LocalHttpServer* m_server;
    LocalHttpServer::Transport m_transport;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

LocalHttpServer::LocalHttpServer(Transport transport)
    : m_thread(std::make_unique<QThread>())
    , m_transport(transport)
{
    // Lives in the server's thread and is deleted there when it ends.
    auto* listener = new HttpListener(this, transport);
    // Only an object without a parent can change threads, so the listener is created without one.
    listener->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, listener, &QObject::deleteLater);
    m_thread->start();
    // Blocks until the new thread has run the call, so m_port is final when the constructor
    // returns and can be read without the lock.
    QMetaObject::invokeMethod(
        listener, [this, listener] { m_port = listener->startListening(); }, Qt::BlockingQueuedConnection);
}

LocalHttpServer::~LocalHttpServer()
{
    // The wait keeps the mutex, replies and requests alive until no connection can use them any
    // more.
    m_thread->quit();
    m_thread->wait();
}

QString LocalHttpServer::url(const QString& path) const
{
    const QString scheme = m_transport == Transport::Tls ? QStringLiteral("https") : QStringLiteral("http");
    // The path goes in last: a "%20" in it would be taken for a place marker by any arg() that
    // followed.
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(m_port).arg(path);
}

void LocalHttpServer::setReply(const QString& path, const HttpReply& reply)
{
    QMutexLocker lock(&m_mutex);
    m_replies.insert(path.toUtf8(), reply);
}

QList<HttpRequestRecord> LocalHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

// Compares the path as it was sent, query included: "/a?x=1" is not counted for "/a", although
// both get the same reply.
int LocalHttpServer::requestCount(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    const QByteArray wanted = path.toUtf8();
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
        [&](const HttpRequestRecord& request) { return request.path == wanted; }));
}

// Copies runs out of the repeating table. Offset 65500 with size 100 takes 21 bytes up to the
// table's end, then 79 from its start, so a resumed piece matches the same stretch of the whole
// body.
QByteArray LocalHttpServer::generatedBytes(qint64 offset, qint64 size)
{
    const QByteArray& table = patternTable();
    QByteArray bytes(int(size), Qt::Uninitialized);
    qint64 written = 0;
    while (written < size) {
        const qint64 at = (offset + written) % kPatternPeriod;
        const qint64 run = qMin(kPatternPeriod - at, size - written);
        std::memcpy(bytes.data() + written, table.constData() + at, size_t(run));
        written += run;
    }
    return bytes;
}

HttpReply LocalHttpServer::replyFor(const QByteArray& path) const
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_replies.constFind(path);
    if (found != m_replies.cend())
        return *found;
    HttpReply missing;
    missing.status = 404;
    missing.body = "not found";
    return missing;
}

void LocalHttpServer::record(const HttpRequestRecord& request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}
