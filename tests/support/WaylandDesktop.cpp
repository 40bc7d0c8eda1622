#include "WaylandDesktop.h"

#include "XTestWindow.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

namespace {

using ViewMatch = std::function<bool(const QJsonObject&)>;

// sway's answer to a query of that type (get_tree, get_outputs); null when it did not answer.
QJsonDocument askSway(const QString& type)
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), { QStringLiteral("--raw"), QStringLiteral("--type"), type });
    if (!swaymsg.waitForFinished(10000) || swaymsg.exitStatus() != QProcess::NormalExit || swaymsg.exitCode() != 0)
        return QJsonDocument();
    return QJsonDocument::fromJson(swaymsg.readAllStandardOutput());
}

// The first window of the tree below node, tiled or floating, that matches; empty when none does.
QJsonObject findView(const QJsonObject& node, const ViewMatch& matches)
{
    // Only windows carry the process id of their client.
    if (node.contains(QLatin1String("pid")) && matches(node))
        return node;
    for (const QLatin1String children : { QLatin1String("nodes"), QLatin1String("floating_nodes") }) {
        for (const QJsonValue& child : node.value(children).toArray()) {
            const QJsonObject found = findView(child.toObject(), matches);
            if (!found.isEmpty())
                return found;
        }
    }
    return QJsonObject();
}

QRect rectOf(const QJsonObject& rect)
{
    return QRect(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
        rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt());
}

// The inside of the first window that matches where sway shows it; null when it shows none.
QRect shownRect(const ViewMatch& matches)
{
    const QJsonObject view = findView(askSway(QStringLiteral("get_tree")).object(), matches);
    if (view.isEmpty() || !view.value(QLatin1String("visible")).toBool())
        return QRect();
    // The window's own rectangle is relative to its frame's.
    const QRect inside = rectOf(view.value(QLatin1String("window_rect")).toObject());
    return inside.translated(rectOf(view.value(QLatin1String("rect")).toObject()).topLeft());
}

ViewMatch ofProcess(qint64 processId)
{
    return [processId](
               const QJsonObject& view) { return qint64(view.value(QLatin1String("pid")).toDouble()) == processId; };
}

} // namespace

WaylandDesktop::~WaylandDesktop()
{
    if (m_animatedClient.state() == QProcess::NotRunning)
        return;
    m_animatedClient.kill();
    m_animatedClient.waitForFinished();
}

QSize WaylandDesktop::outputSize(const QString& outputName)
{
    for (const QJsonValue& output : askSway(QStringLiteral("get_outputs")).array()) {
        if (output.toObject().value(QLatin1String("name")).toString() == outputName)
            return rectOf(output.toObject().value(QLatin1String("rect")).toObject()).size();
    }
    return QSize();
}

bool WaylandDesktop::startAnimatedClient(int timeoutMs)
{
    // It paints each frame from a ring of sixty pictures of a turning disc and commits one on every
    // frame the compositor asks for; its timing report on standard output is of no use here.
    m_animatedClient.setStandardOutputFile(QProcess::nullDevice());
    m_animatedClient.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_animatedClient.start(QStringLiteral("weston-presentation-shm"), QStringList());
    if (!m_animatedClient.waitForStarted())
        return false;
    return QTest::qWaitFor([this] { return !animatedClientRect().isNull(); }, timeoutMs);
}

QRect WaylandDesktop::animatedClientRect() const
{
    if (m_animatedClient.state() != QProcess::Running)
        return QRect();
    return shownRect(ofProcess(m_animatedClient.processId()));
}

bool WaylandDesktop::stopAnimatedClient(int timeoutMs)
{
    const qint64 processId = m_animatedClient.processId();
    m_animatedClient.kill();
    m_animatedClient.waitForFinished();
    return QTest::qWaitFor([&] { return shownRect(ofProcess(processId)).isNull(); }, timeoutMs);
}

std::unique_ptr<XTestWindow> WaylandDesktop::openXWaylandWindow(
    const QSize& size, const QByteArray& title, int timeoutMs)
{
    auto window = std::make_unique<XTestWindow>(
        qgetenv("DISPLAY").constData(), QRect(QPoint(0, 0), size), title, title, QCoreApplication::applicationPid());
    if (!window->isOpen())
        return nullptr;
    window->map();
    const quint32 id = window->id();
    if (!QTest::qWaitFor([id] { return !xWaylandWindowRect(id).isNull(); }, timeoutMs))
        return nullptr;
    return window;
}

QRect WaylandDesktop::xWaylandWindowRect(quint32 window)
{
    return shownRect([window](const QJsonObject& view) {
        return view.value(QLatin1String("shell")).toString() == QLatin1String("xwayland")
            && quint32(view.value(QLatin1String("window")).toDouble()) == window;
    });
}
