// Feedback <request path>: uploads one feedback request file, then removes it and its archive.
// A request that fails to upload is kept, with its archive, for another attempt. Exits 0 after
// an upload the endpoint accepted, 1 otherwise.

#include "FeedbackFiles.h"
#include "FeedbackTask.h"
#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

namespace {
const char* const logTag = "Feedback";

// curl's process-wide state, set up before any transfer and released after the last.
class CurlGlobal {
public:
    CurlGlobal()
        : m_result(curl_global_init(CURL_GLOBAL_DEFAULT))
    {
    }
    ~CurlGlobal()
    {
        if (m_result == CURLE_OK)
            curl_global_cleanup();
    }
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;

    CURLcode result() const { return m_result; }

private:
    CURLcode m_result;
};

// The log goes beside the requests, where whoever looks for a request that stayed finds it.
void openLog(const QString& requestPath)
{
    const QString logPath = QFileInfo(requestPath).absoluteDir().filePath(QStringLiteral("feedback.log"));
    const QByteArray encoded = QFile::encodeName(logPath);
    if (!SetLogfile(encoded.constData()))
        Log(logTag, 2, "cannot open the log file %s", encoded.constData());
}

void removeSentFile(const QString& path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        Log(logTag, 2, "cannot remove %s after sending: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        Log(logTag, 2, "usage: %s <request path>", argc > 0 ? argv[0] : "Feedback");
        return 1;
    }
    const QString requestPath = QFile::decodeName(argv[1]);
    openLog(requestPath);
    Log(logTag, 1, "sending the request %s", qUtf8Printable(requestPath));

    QFile requestFile(requestPath);
    if (!requestFile.open(QIODevice::ReadOnly)) {
        Log(logTag, 2, "cannot read the request %s: %s", qUtf8Printable(requestPath),
            qUtf8Printable(requestFile.errorString()));
        return 1;
    }
    const QByteArray request = requestFile.readAll();
    requestFile.close();

    FeedbackTask task;
    if (!task.loadFrom(request))
        return 1;

    const CurlGlobal curl;
    if (curl.result() != CURLE_OK) {
        Log(logTag, 2, "cannot set up curl: %s", curl_easy_strerror(curl.result()));
        return 1;
    }
    if (!task.sendFeedback())
        return 1;

    // Only the request's own files: anything else it names belongs to the user.
    removeSentFile(requestPath);
    removeSentFile(FeedbackFiles::archivePath(requestPath));
    return 0;
}
