/*
 * Builds photo paths that are free on disk, keeping the last stamp and a counter between calls.
 */
#include "PhotoFileName.h"

#include "foundation/Clock.h"

#include <QFileInfo>

PhotoFileName::PhotoFileName(QString prefix)
    : m_prefix(std::move(prefix))
{
}

QString PhotoFileName::next(const QString& folder)
{
    const QString stamp = Clock::now().toString(QStringLiteral("yy-MM-dd_hh-mm-ss"));
    if (stamp != m_lastStamp) {
        m_lastStamp = stamp;
        m_counter = 0;
    } else {
        ++m_counter;
    }
    const auto pathOf = [&](int counter) {
        const QString name = counter == 0
            ? QStringLiteral("/%1%2%3").arg(m_prefix, stamp, QStringLiteral(".jpg"))
            : QStringLiteral("/%1%2(%3)%4").arg(m_prefix, stamp).arg(counter).arg(QStringLiteral(".jpg"));
        return folder + name;
    };
    // Raises m_counter itself, so a later call in the same second continues after the names found
    // taken: with the plain name and "(1)" present, "(2)" is returned.
    while (QFileInfo::exists(pathOf(m_counter)))
        ++m_counter;
    return pathOf(m_counter);
}
