#include "SingleInstance.h"

#include "Settings.h"
#include "SettingsKeys.h"
#include "foundation/Utils.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <cstring>

namespace {
const int kSegmentBytes = 1024;

// The kernel's short name of a process ("comm"), empty when it cannot be read.
QByteArray processName(const QString& pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QByteArray();
    return comm.readAll().trimmed();
}
} // namespace

SingleInstance::SingleInstance(const QString& key)
    : m_segment(key)
{
}

SingleInstance::Outcome SingleInstance::acquire()
{
    bool segmentIsNew = false;
    if (!m_segment.attach(QSharedMemory::ReadWrite) && m_segment.error() == QSharedMemory::NotFound) {
        segmentIsNew = m_segment.create(kSegmentBytes, QSharedMemory::ReadWrite);
        // Another start made it meanwhile, or a segment a killed instance left holds the key after
        // its key file went: either way the rule goes on with the segment that is there.
        if (!segmentIsNew && m_segment.error() == QSharedMemory::AlreadyExists)
            m_segment.attach(QSharedMemory::ReadWrite);
    }
    if (!m_segment.isAttached())
        return Outcome::Unavailable;

    const qint64 currentPid = QCoreApplication::applicationPid();
    const qint64 storedPid = Settings::value(SettingsKeys::kPid).toLongLong();
    qDebug() << "current pid" << currentPid << "setting pid" << storedPid;

    m_segment.lock();
    if (!segmentIsNew && isInstanceRunning(storedPid)) {
        m_segment.unlock();
        return Outcome::AlreadyRunning;
    }
    Settings::set(SettingsKeys::kPid, currentPid);
    const QByteArray name = m_segment.key().toLocal8Bit();
    const int length = qMin(name.size(), m_segment.size() - 1);
    auto* bytes = static_cast<char*>(m_segment.data());
    std::memcpy(bytes, name.constData(), length);
    bytes[length] = '\0';
    m_segment.unlock();
    return Outcome::Acquired;
}

void SingleInstance::release()
{
    if (m_segment.isAttached())
        m_segment.detach();
}

bool SingleInstance::isInstanceRunning(qint64 pid)
{
    if (pid == QCoreApplication::applicationPid() || !Utils::processIsRunning(pid))
        return false;
    return processName(QString::number(pid)) == processName(QStringLiteral("self"));
}
