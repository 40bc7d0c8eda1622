/*
 * Builds the paths of the two helper programs from the running program's folder; "." and ".." are
 * resolved as text, without looking at the disk.
 */
#include "FeedbackPrograms.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString helperProgram(const QString& name)
{
    return QDir::toNativeSeparators(QDir::cleanPath(
        QCoreApplication::applicationDirPath() + QStringLiteral("/" VUDORAVE_HELPERDIR_FROM_BIN "/") + name));
}
} // namespace

QString FeedbackPrograms::launcher()
{
    return helperProgram(QStringLiteral("Launcher"));
}

QString FeedbackPrograms::sender()
{
    return helperProgram(QStringLiteral("Feedback"));
}
