#pragma once

#include <QString>

// The files of one feedback request, shared by the form that writes them and the sender that
// uploads and then removes them.
namespace FeedbackFiles {

// The archive of logs and attachments that goes with the request file at requestPath.
inline QString archivePath(const QString& requestPath)
{
    return requestPath + QStringLiteral(".log.7z");
}

} // namespace FeedbackFiles
