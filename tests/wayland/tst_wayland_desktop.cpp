/*
 * Checks a headless Wayland session through what it offers its clients: the output, the ScreenCast
 * portal on the session bus, PipeWire, and windows of native and XWayland clients. The portal
 * tests rest on askScreenCast, which turns the portal's pattern of method call and later signal
 * into one blocking call, and on streamSizes, which unpacks the nested D-Bus value a started cast
 * reports. A cast needs CreateSession, SelectSources and Start in that order, the last two with
 * the session handle from the first answer.
 */
#include "support/WaylandDesktop.h"
#include "support/XTestWindow.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QTest>

namespace {

const QString Portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
// The ScreenCast source type of whole outputs.
const uint MonitorSource = 1;

// The answer the portal gives to a request through the request's Response signal.
class PortalRequest : public QObject {
    Q_OBJECT

public:
    // -1 until it answered.
    int code = -1;
    QVariantMap results;

public slots:
    // Matches the D-Bus signature of Response, a uint and a map of variants. Changing the
    // parameter types would break the string-based SLOT connection in askScreenCast at run time,
    // not at compile time.
    void answer(uint responseCode, const QVariantMap& responseResults)
    {
        code = int(responseCode);
        results = responseResults;
    }
};

// Calls a ScreenCast method that answers through a request: its arguments, then the options.
// Waits for the answer; a code of -1 when none came.
std::pair<int, QVariantMap> askScreenCast(const QString& method, QVariantList arguments, QVariantMap options)
{
    // Gives each request a token of its own, request1, request2 and so on, so a late answer to an
    // earlier call cannot be taken for the answer to a later one.
    static int requests = 0;
    const QString token = QStringLiteral("request%1").arg(++requests);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The portal builds request paths from the caller's unique bus name without its colon and with
    // dots as underscores: ":1.42" becomes "1_42".
    const QString sender = bus.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    PortalRequest request;
    // Connected before the call is made, because the portal may emit Response before a connection
    // made after the reply would be in place.
    bus.connect(QString(), PortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token,
        QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"), &request,
        SLOT(answer(uint, QVariantMap)));
    // Has to be the token used in the path above, as the portal names the request object after it.
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(
        Portal, PortalPath, QStringLiteral("org.freedesktop.portal.ScreenCast"), method);
    call.setArguments(arguments << options);
    // After an error reply no Response will come, so this returns at once and does not sit out the
    // ten seconds.
    if (bus.call(call).type() == QDBusMessage::ErrorMessage)
        return { -1, {} };
    (void)QTest::qWaitFor([&] { return request.code >= 0; }, 10000);
    return { request.code, request.results };
}

// The sizes of the streams a started cast reports.
QList<QSize> streamSizes(const QVariantMap& startResults)
{
    QList<QSize> sizes;
    // The value has the D-Bus type a(ua{sv}). Qt has no ready conversion for it, so it stays a
    // QDBusArgument and is read element by element, in the order of the wire format.
    const QDBusArgument streams = startResults.value(QStringLiteral("streams")).value<QDBusArgument>();
    streams.beginArray();
    while (!streams.atEnd()) {
        uint node = 0;
        QVariantMap properties;
        streams.beginStructure();
        streams >> node >> properties;
        streams.endStructure();
        // The size is a structure of two ints inside the variant map and needs unpacking by hand
        // as well.
        const QDBusArgument size = properties.value(QStringLiteral("size")).value<QDBusArgument>();
        int width = 0;
        int height = 0;
        size.beginStructure();
        size >> width >> height;
        size.endStructure();
        sizes.append(QSize(width, height));
    }
    streams.endArray();
    return sizes;
}

} // namespace

// The desktop that tests labelled wayland get: one headless output, XWayland, PipeWire and the
// ScreenCast portal, each of the test's own.
class TestWaylandDesktop : public QObject {
    Q_OBJECT

private slots:
    void hasOneHeadlessOutputOf1280x720();
    void portalOffersScreenCastsOfMonitors();
    void portalCastsTheOutputWithoutAsking();
    void pipeWireAnswers();
    void showsAnAnimatedNativeClientUntilItStops();
    void showsXWaylandWindows();
};

void TestWaylandDesktop::hasOneHeadlessOutputOf1280x720()
{
    QCOMPARE(WaylandDesktop::outputSize(QStringLiteral("HEADLESS-1")), QSize(1280, 720));
    QVERIFY(WaylandDesktop::outputSize(QStringLiteral("HEADLESS-2")).isEmpty());
}

void TestWaylandDesktop::portalOffersScreenCastsOfMonitors()
{
    QDBusInterface screenCast(
        Portal, PortalPath, QStringLiteral("org.freedesktop.portal.ScreenCast"), QDBusConnection::sessionBus());
    QVERIFY2(screenCast.isValid(), qPrintable(screenCast.lastError().message()));
    QVERIFY(screenCast.property("version").toUInt() >= 4);
    // The property is a bit mask, so only the monitor bit is tested and further source types do no
    // harm.
    QVERIFY(screenCast.property("AvailableSourceTypes").toUInt() & MonitorSource);
}

void TestWaylandDesktop::portalCastsTheOutputWithoutAsking()
{
    const auto [created, session] = askScreenCast(
        QStringLiteral("CreateSession"), {}, { { QStringLiteral("session_handle_token"), QStringLiteral("cast") } });
    // Code 0 is the portal's success. With nobody there to confirm a dialog, getting it in time
    // shows that none was waited for.
    QCOMPARE(created, 0);
    // The handle arrives as a string, but the later calls expect an object path, and D-Bus would
    // reject a plain string by its signature.
    const QDBusObjectPath handle(session.value(QStringLiteral("session_handle")).toString());
    const QVariantMap monitors { { QStringLiteral("types"), MonitorSource } };
    const auto [selected, unused]
        = askScreenCast(QStringLiteral("SelectSources"), { QVariant::fromValue(handle) }, monitors);
    QCOMPARE(selected, 0);
    const auto [started, streams]
        = askScreenCast(QStringLiteral("Start"), { QVariant::fromValue(handle), QString() }, {});
    QCOMPARE(started, 0);
    QCOMPARE(streamSizes(streams), QList<QSize>({ QSize(1280, 720) }));
    // Ends the cast, which would otherwise stay open on the bus connection that the whole test
    // program shares.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        Portal, handle.path(), QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
}

void TestWaylandDesktop::pipeWireAnswers()
{
    QProcess info;
    info.start(QStringLiteral("pw-cli"), { QStringLiteral("info"), QStringLiteral("0") });
    QVERIFY(info.waitForFinished(10000));
    QCOMPARE(info.exitCode(), 0);
    // Object 0 is PipeWire's core, so its interface type in the output shows that a running server
    // replied.
    QVERIFY(info.readAllStandardOutput().contains("PipeWire:Interface:Core"));
}

void TestWaylandDesktop::showsAnAnimatedNativeClientUntilItStops()
{
    WaylandDesktop desktop;
    QVERIFY(desktop.startAnimatedClient(10000));
    const QRect shown = desktop.animatedClientRect();
    QVERIFY(!shown.isEmpty());
    QVERIFY(QRect(0, 0, 1280, 720).contains(shown));
    QVERIFY(desktop.stopAnimatedClient(10000));
    // Read once and without polling, so stopAnimatedClient may return true only after the window
    // has gone.
    QVERIFY(desktop.animatedClientRect().isNull());
}

void TestWaylandDesktop::showsXWaylandWindows()
{
    const std::unique_ptr<XTestWindow> window = WaylandDesktop::openXWaylandWindow(QSize(320, 200), "x-client", 10000);
    QVERIFY(window);
    QVERIFY(!WaylandDesktop::xWaylandWindowRect(window->id()).isEmpty());
}

QTEST_MAIN(TestWaylandDesktop)
#include "tst_wayland_desktop.moc"
