/*
 * Carries a one-word message over a local socket from a second start to the running instance. Both
 * sides need the same path from socketPath: one listens there, the other calls send. A matching
 * message ends in reopenRequested.
 */
#include "ReopenNotice.h"

#include "Log.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {
const QByteArray kReopenMessage("reopen");
// A running instance answers from its event loop; a frozen one must not hold up the new start.
const int kSendTimeoutMs = 1000;
} // namespace

ReopenNotice::ReopenNotice(QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &ReopenNotice::onNewConnection);
}

ReopenNotice::~ReopenNotice()
{
    m_server->close();
}

QString ReopenNotice::socketPath(const QString& productName)
{
    // The runtime folder is private to the user; without one the socket name carries the uid.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // Without a runtime folder, uid 1000 gets a name ending in "-1000.reopen" in the temporary
    // folder.
    return QStringLiteral("%1/%2-%3.reopen").arg(folder, productName).arg(getuid());
}

bool ReopenNotice::listen(const QString& path)
{
    // A leftover socket file would make listen fail. The removal would equally cut off a live
    // listener, hence the need to hold the segment.
    QLocalServer::removeServer(path);
    // Takes effect only if set before listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        Log("MAIN", 2, "cannot listen for a second start at %s: %s", qUtf8Printable(path),
            qUtf8Printable(m_server->errorString()));
        return false;
    }
    return true;
}

bool ReopenNotice::send(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(kSendTimeoutMs))
        return false;
    socket.write(kReopenMessage);
    // True means the bytes were written, not that the other instance has acted on them.
    const bool sent = socket.waitForBytesWritten(kSendTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

void ReopenNotice::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Frees each connection when its sender leaves, rather than keeping it until the server
        // goes.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(kReopenMessage)) {
                Log("MAIN", 1, "started again: bringing the running window forward");
                emit reopenRequested();
            }
        });
    }
}
