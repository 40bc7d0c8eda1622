/*
 * Asks the desktop over D-Bus to share one monitor and keeps the PipeWire node, the monitor's area
 * and a descriptor for the PipeWire connection. The calls build on each other: CreateSession gives
 * the session that SelectSources, Start and OpenPipeWireRemote name, and Start gives the node. The
 * first three are answered later by a signal, so they go through PortalRequest, which runs a local
 * event loop meanwhile. A restore token passes from one run to the next through an ini file.
 */
#include "core/ScreenCastPortal.h"

#include "Log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>

#include <atomic>
#include <optional>

using screencast::ScreenCastPortal;

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

// The portal's source types and pointer modes (bit flags).
constexpr uint kMonitorSource = 1;
constexpr uint kPointerHidden = 1;
constexpr uint kPointerEmbedded = 2;
// Kept until the user takes the permission back.
constexpr uint kPersistUntilRevoked = 2;
// The first portal version that takes a restore token.
constexpr uint kRestoreTokenVersion = 4;
// The user may take a while in the desktop's dialog; a portal that never
// answers must not hold the program for ever.
constexpr int kAnswerTimeoutMs = 180 * 1000;

// Where the engine keeps what the portal gave to be asked again without a dialog.
QString tokenStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)
        + QStringLiteral("/VuviroVudorave/ScreenCast.ini");
}
const QString kRestoreTokenKey = QStringLiteral("RestoreToken");

QString storedRestoreToken()
{
    return QSettings(tokenStorePath(), QSettings::IniFormat).value(kRestoreTokenKey).toString();
}

void storeRestoreToken(const QString& token)
{
    QSettings store(tokenStorePath(), QSettings::IniFormat);
    store.setValue(kRestoreTokenKey, token);
    store.sync();
    if (store.status() != QSettings::NoError)
        Log("Screencast", 2, "the screen sharing permission cannot be kept in %s: the desktop will ask again",
            qUtf8Printable(tokenStorePath()));
}

// Names are unique within the process, also across threads: vudorave1, vudorave2 and so on.
// Sessions and requests draw from the same counter.
QString nextToken()
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("vudorave%1").arg(++counter);
}

// What the portal offers, in one round trip; empty when there is no portal.
QVariantMap portalProperties(const QDBusConnection& bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    get << kScreenCast;
    const QDBusReply<QVariantMap> reply = bus.call(get);
    // A failed call gives an empty map, whose values read as 0; open() then finds no monitor
    // source offered and stops there.
    return reply.isValid() ? reply.value() : QVariantMap();
}

// The first stream of a Start answer: its node and where its monitor lies.
struct StartedStream {
    uint nodeId = 0;
    QRect area;
};

// Walks the D-Bus array of structures (node id, property map) by hand, since Qt hands over such
// nested types undecoded, as a QDBusArgument. None when the value is missing or the array is
// empty.
std::optional<StartedStream> firstStream(const QVariant& streams)
{
    if (!streams.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument list = streams.value<QDBusArgument>();
    std::optional<StartedStream> first;
    list.beginArray();
    while (!list.atEnd()) {
        StartedStream stream;
        QVariantMap properties;
        list.beginStructure();
        list >> stream.nodeId >> properties;
        list.endStructure();
        // Later streams are still read in full, since reading is what moves the list towards its
        // end.
        if (first)
            continue;
        const auto pair = [&](const QString& key) -> std::optional<QPoint> {
            const QVariant value = properties.value(key);
            if (!value.canConvert<QDBusArgument>())
                return std::nullopt;
            int a = 0;
            int b = 0;
            const QDBusArgument argument = value.value<QDBusArgument>();
            argument.beginStructure();
            argument >> a >> b;
            argument.endStructure();
            return QPoint(a, b);
        };
        const std::optional<QPoint> position = pair(QStringLiteral("position"));
        const std::optional<QPoint> size = pair(QStringLiteral("size"));
        // Without a size the area stays null, meaning the place is unknown. A size without a
        // position counts from 0,0; position 1920,0 with size 2560,1440 gives a 2560x1440
        // rectangle starting at x 1920.
        if (size)
            stream.area = QRect(position.value_or(QPoint()), QSize(size->x(), size->y()));
        first = stream;
    }
    list.endArray();
    return first;
}

} // namespace

namespace screencast {

// One call whose answer comes later, as the Response signal of a request
// object; listens on that object before calling, so the answer cannot be missed.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    explicit PortalRequest(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    // The answer's results; none, with error filled, when the call failed or the
    // user or the desktop said no.
    std::optional<QVariantMap> call(const QString& method, QVariantList arguments, QString* error)
    {
        const QString token = nextToken();
        // The portal builds the request's path from the caller's bus name and token, so it is
        // known beforehand: :1.42 becomes 1_42, and with token vudorave2 the path ends in
        // /request/1_42/vudorave2.
        QString sender = m_bus.baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
        m_bus.connect(kPortalService, path, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
        // The last argument must be the options map: it is taken out, given the token the path was
        // built from, and put back last.
        QVariantMap options = arguments.takeLast().toMap();
        options.insert(QStringLiteral("handle_token"), token);
        arguments.append(options);

        QDBusMessage message = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenCast, method);
        message.setArguments(arguments);
        const QDBusMessage sent = m_bus.call(message);
        std::optional<QVariantMap> results;
        if (sent.type() == QDBusMessage::ErrorMessage)
            *error
                = QStringLiteral("the desktop's screen sharing did not take %1: %2").arg(method, sent.errorMessage());
        else
            results = waitForResponse(method, error);
        // One object serves several calls in a row; a late answer to this one must not be taken
        // for the answer to the next.
        m_bus.disconnect(kPortalService, path, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
        return results;
    }

private slots:
    void onResponse(uint code, const QVariantMap& results)
    {
        m_code = code;
        m_results = results;
        m_loop.quit();
    }

private:
    std::optional<QVariantMap> waitForResponse(const QString& method, QString* error)
    {
        // An answer that arrives while call() blocks is queued until the loop runs, so clearing
        // the previous call's code here loses nothing.
        m_code.reset();
        QTimer::singleShot(kAnswerTimeoutMs, &m_loop, &QEventLoop::quit);
        m_loop.exec();
        if (!m_code) {
            *error = QStringLiteral("the desktop's screen sharing did not answer %1").arg(method);
            return std::nullopt;
        }
        switch (*m_code) {
        case 0:
            return m_results;
        case 1:
            *error = QStringLiteral("screen sharing was cancelled");
            return std::nullopt;
        default:
            *error = QStringLiteral("the desktop refused to share the screen");
            return std::nullopt;
        }
    }

    QDBusConnection m_bus;
    QEventLoop m_loop;
    // Empty until an answer arrives, which sets a silent desktop apart from code 0, success.
    std::optional<uint> m_code;
    QVariantMap m_results;
};

} // namespace screencast

std::unique_ptr<ScreenCastPortal> ScreenCastPortal::open(Pointer pointer, QString* error)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *error = QStringLiteral("no session bus: the desktop cannot be asked to share the screen");
        return nullptr;
    }
    const QVariantMap offered = portalProperties(bus);
    const uint sources = offered.value(QStringLiteral("AvailableSourceTypes")).toUInt();
    if (!(sources & kMonitorSource)) {
        *error = QStringLiteral("the desktop offers no screen sharing (xdg-desktop-portal with a back end for this "
                                "desktop is needed)");
        return nullptr;
    }
    const uint version = offered.value(QStringLiteral("version")).toUInt();
    const uint pointerModes = offered.value(QStringLiteral("AvailableCursorModes")).toUInt();

    // Made before the session exists, so that a failing return below destroys it and, once
    // m_session is set, closes the session too. The constructor is private, hence the plain new.
    std::unique_ptr<ScreenCastPortal> portal(new ScreenCastPortal);
    PortalRequest request(bus);
    const std::optional<QVariantMap> created = request.call(QStringLiteral("CreateSession"),
        { QVariantMap { { QStringLiteral("session_handle_token"), nextToken() } } }, error);
    if (!created)
        return nullptr;
    // The answer carries the handle as a string, while the later calls take an object path.
    portal->m_session = QDBusObjectPath(created->value(QStringLiteral("session_handle")).toString());

    QVariantMap selection { { QStringLiteral("types"), kMonitorSource }, { QStringLiteral("multiple"), false } };
    const uint wanted = pointer == Pointer::Drawn ? kPointerEmbedded : kPointerHidden;
    // A mode the desktop does not list is left out, and the desktop's default applies. If it lists
    // 3 (1 + 2), Drawn tests 3 & 2 and is requested; a portal without the property reads as 0 and
    // is sent no mode.
    if (pointerModes & wanted)
        selection.insert(QStringLiteral("cursor_mode"), wanted);
    else
        Log("Screencast", 1, "the desktop cannot %s the pointer in what it shares",
            pointer == Pointer::Drawn ? "draw" : "hide");
    if (version >= kRestoreTokenVersion) {
        selection.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        // Without a stored token the selection still carries persist_mode, which asks for a token
        // to use next time.
        const QString token = storedRestoreToken();
        if (!token.isEmpty())
            selection.insert(QStringLiteral("restore_token"), token);
    }
    if (!request.call(QStringLiteral("SelectSources"), { QVariant::fromValue(portal->m_session), selection }, error))
        return nullptr;

    const std::optional<QVariantMap> started = request.call(
        QStringLiteral("Start"), { QVariant::fromValue(portal->m_session), QString(), QVariantMap() }, error);
    if (!started)
        return nullptr;
    const std::optional<StartedStream> stream = firstStream(started->value(QStringLiteral("streams")));
    if (!stream) {
        *error = QStringLiteral("the desktop shared no screen");
        return nullptr;
    }
    portal->m_nodeId = stream->nodeId;
    portal->m_monitorArea = stream->area;
    const QString token = started->value(QStringLiteral("restore_token")).toString();
    // An answer without a token leaves the stored one in place; a new one replaces it for the next
    // open().
    if (!token.isEmpty())
        storeRestoreToken(token);

    // This call returns the descriptor in its own reply, with no Response signal to wait for, so
    // it goes straight to the bus.
    QDBusMessage openRemote = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    openRemote << QVariant::fromValue(portal->m_session) << QVariantMap();
    const QDBusReply<QDBusUnixFileDescriptor> remote = bus.call(openRemote);
    if (!remote.isValid() || !remote.value().isValid()) {
        *error = QStringLiteral("the desktop gave no connection to its screen: %1").arg(remote.error().message());
        return nullptr;
    }
    // The reply's descriptor closes with the reply: keep a copy of our own.
    portal->m_pipeWire = OwnedFd(::fcntl(remote.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0));
    if (portal->m_pipeWire.get() < 0) {
        *error = QStringLiteral("the connection to the desktop's screen cannot be kept");
        return nullptr;
    }
    Log("Screencast", 1, "the desktop shares its screen: PipeWire node %u, %dx%d+%d+%d", portal->m_nodeId,
        portal->m_monitorArea.width(), portal->m_monitorArea.height(), portal->m_monitorArea.x(),
        portal->m_monitorArea.y());
    return portal;
}

ScreenCastPortal::~ScreenCastPortal()
{
    // The path is empty when no session was created, and there is nothing to close. NoBlock below
    // sends the call without waiting for a reply, so a slow portal does not hold up the
    // destructor.
    if (m_session.path().isEmpty())
        return;
    // Ending the session ends the desktop's sharing (and its indicator).
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(kPortalService, m_session.path(),
                                           QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")),
        QDBus::NoBlock);
}

#include "ScreenCastPortal.moc"
