#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <memory>

class QThread;

// What the server answers for one path. Paths without a reply get 404.
struct HttpReply {
    int status = 200;
    // The body; ignored when generatedSize is 0 or more.
    QByteArray body;
    // A body of this many bytes of LocalHttpServer::generatedBytes, made while sending, so that
    // a large download needs no memory on the serving side.
    qint64 generatedSize = -1;
    // A 200 reply honours "Range: bytes=N-": 206 with the tail, or 416 when N is at or past the
    // end. False answers every request with the whole body and 200, as servers without ranges do.
    bool honourRange = true;
    // After this many body bytes the server sends nothing more for stallMs (-1: no stall); a
    // client that gives up meanwhile just closes the connection.
    qint64 stallAfterBytes = -1;
    int stallMs = 0;
    // With dripMs above 0 the body goes out dripBytes at a time, one piece every dripMs, as from a
    // server that keeps a client waiting while never quite going silent.
    qint64 dripBytes = 1;
    int dripMs = 0;
};

// One part of a multipart/form-data request body, in the order the client sent it.
struct HttpFormPart {
    QByteArray name;
    QByteArray fileName; // empty for a plain field
    QByteArray data;
};

struct HttpRequestRecord {
    QByteArray method;
    QByteArray path;
    // Header names in lower case.
    QMap<QByteArray, QByteArray> headers;
    QByteArray body;
    // Filled when the body is multipart/form-data.
    QList<HttpFormPart> parts;
};

// An HTTP/1.1 server on 127.0.0.1 at a free port, serving from a thread of its own so that a test
// can block its own thread in a transfer. With Tls it presents the self-signed certificate kept
// beside this file, which a verifying client must refuse.
class LocalHttpServer {
public:
    enum class Transport { Plain, Tls };

    explicit LocalHttpServer(Transport transport = Transport::Plain);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // 0 when the server could not listen.
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" + path ("https://" with Tls); path starts with "/".
    QString url(const QString& path) const;

    void setReply(const QString& path, const HttpReply& reply);
    // Every complete request received so far, in arrival order.
    QList<HttpRequestRecord> requests() const;
    int requestCount(const QString& path) const;

    // The bytes of a generated body from offset on: a repeating pattern that is not all one value.
    static QByteArray generatedBytes(qint64 offset, qint64 size);

private:
    friend class HttpConnection;
    HttpReply replyFor(const QByteArray& path) const;
    void record(const HttpRequestRecord& request);

    mutable QMutex m_mutex;
    QMap<QByteArray, HttpReply> m_replies;
    QList<HttpRequestRecord> m_requests;
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
    Transport m_transport;
};
