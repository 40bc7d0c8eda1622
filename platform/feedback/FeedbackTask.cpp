/*
 * Carries a feedback request between its XML form and a task's fields, and uploads it as a
 * multipart form over HTTP. One table ties element names to pointers at the fields; saving,
 * loading and posting all go through it. The list of needed names decides which fields are written
 * or sent, and in what order. Loading fills that list from the elements it finds, so a stored
 * request has to be loaded before it is sent.
 */
#include "FeedbackTask.h"

#include "Log.h"
#include "TransferLimits.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>
#include <climits>
#include <memory>

namespace {
const char* const logTag = "Feedback";
const char* const readTag = "FEEDBACK";

const QString rootElement = QStringLiteral("feedback");
const QString urlNode = QStringLiteral("url");
const QString logFileNode = QStringLiteral("log_file");
const QString attachFileNode = QStringLiteral("attach_file");

// The endpoint's answers from 200 to 298 mean it took the request.
constexpr long firstAcceptedHttpCode = 200;
constexpr long lastAcceptedHttpCode = 298;

struct CurlEasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlMimeFree {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct CurlListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;
using CurlMime = std::unique_ptr<curl_mime, CurlMimeFree>;
using CurlList = std::unique_ptr<curl_slist, CurlListFree>;

// Ends the transfer once it has taken longer than its size allows.
int abortWhenOverdue(
    void* clock, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded)
{
    // curl reports a total of 0 while it does not know one, so the larger of total and bytes done
    // stands in. With 1000 of 5000 bytes uploaded and nothing downloaded, the limit is the one for
    // 5000 bytes.
    const qint64 limitMs = TransferLimits::timeLimitMs(qMax(downloadTotal, downloaded) + qMax(uploadTotal, uploaded));
    if (static_cast<QElapsedTimer*>(clock)->elapsed() <= limitMs)
        return 0;
    Log(logTag, 2, "send feedback: not done within %lld s, so given up", limitMs / 1000);
    // Any value but 0 makes curl_easy_perform stop with an error, which sendFeedback reports as a
    // failed upload.
    return 1;
}

bool addTextPart(curl_mime* mime, const QString& name, const QString& value)
{
    const QByteArray nameBytes = name.toUtf8();
    const QByteArray valueBytes = value.toUtf8();
    Log(logTag, 1, "post name: %s", nameBytes.constData());
    Log(logTag, 1, "post value: %s", valueBytes.constData());
    curl_mimepart* part = curl_mime_addpart(mime);
    return part && curl_mime_name(part, nameBytes.constData()) == CURLE_OK
        && curl_mime_data(part, valueBytes.constData(), static_cast<size_t>(valueBytes.size())) == CURLE_OK;
}

// curl reads the file while it sends, so a large archive is never held in memory.
bool addFilePart(curl_mime* mime, const QString& name, const QString& path)
{
    QFile file(path);
    // A file that cannot be opened is left out and counts as success, so the rest of the form
    // still goes out.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray nameBytes = name.toUtf8();
    const QByteArray fileName = QFileInfo(path).fileName().toUtf8();
    Log(logTag, 1, "post key: %s", nameBytes.constData());
    Log(logTag, 1, "post   file name: %s", fileName.constData());
    Log(logTag, 1, "post   data size: %d", int(qMin<qint64>(file.size(), INT_MAX)));
    curl_mimepart* part = curl_mime_addpart(mime);
    // curl_mime_filedata sets the file name to send as well, so curl_mime_filename has to come
    // after it to replace that name.
    return part && curl_mime_name(part, nameBytes.constData()) == CURLE_OK
        && curl_mime_filedata(part, QFile::encodeName(path).constData()) == CURLE_OK
        && curl_mime_filename(part, fileName.constData()) == CURLE_OK;
}
} // namespace

// A single field gives one value even when it is empty, so its element or form part still appears;
// an empty list gives none.
QStringList XmlNodeMap::values() const
{
    switch (kind()) {
    case Kind::Text:
        return { *std::get<QString*>(field) };
    case Kind::Integer:
        return { QString::number(*std::get<int*>(field)) };
    case Kind::TextList:
        return *std::get<QStringList*>(field);
    }
    return {};
}

// Writes through the entry's pointer into the task. A repeated element replaces the text or number
// read before, while a list field grows by one entry each time.
void XmlNodeMap::read(const QString& text) const
{
    switch (kind()) {
    case Kind::Text:
        *std::get<QString*>(field) = text;
        break;
    case Kind::Integer:
        // toInt gives 0 for a text that is not a decimal number.
        *std::get<int*>(field) = text.toInt();
        break;
    case Kind::TextList:
        std::get<QStringList*>(field)->append(text);
        break;
    }
}

// The entries point into this task, so they must not outlive it.
QList<XmlNodeMap> FeedbackTask::nodeTable()
{
    // In ascending order of name, as getNeededNode returns them all. "url" is not among them: it is
    // always added at the end, never as a needed node.
    return {
        { QStringLiteral("affiliate_id"), &m_affiliateId },
        { attachFileNode, &m_attachments },
        { QStringLiteral("brand_id"), &m_brandName },
        { QStringLiteral("content"), &m_content },
        { QStringLiteral("email"), &m_email },
        { QStringLiteral("level"), &m_level },
        { logFileNode, &m_logFile },
        { QStringLiteral("name"), &m_userName },
        { QStringLiteral("os"), &m_osName },
        { QStringLiteral("product_id"), &m_productId },
        { QStringLiteral("product_name"), &m_productName },
        { QStringLiteral("product_version"), &m_productVersion },
        { QStringLiteral("rating"), &m_rating },
        { QStringLiteral("summary"), &m_summary },
        { QStringLiteral("type"), &m_type },
    };
}

// Replaces whatever nodes held. With all set, the needed names are ignored; otherwise the result
// follows their order, and a name without a table entry is dropped. Needed names email and
// content, with withUrl, give email, content, url.
void FeedbackTask::getNeededNode(QList<XmlNodeMap>& nodes, bool withUrl, bool all)
{
    const QList<XmlNodeMap> table = nodeTable();
    if (all) {
        nodes = table;
    } else {
        nodes.clear();
        for (const QString& name : qAsConst(m_neededNodes)) {
            const auto node = std::find_if(
                table.cbegin(), table.cend(), [&name](const XmlNodeMap& entry) { return entry.name == name; });
            if (node != table.cend())
                nodes.append(*node);
        }
    }
    if (withUrl)
        nodes.append({ urlNode, &m_feedbackUrl });
}

bool FeedbackTask::saveTo(QByteArray& out)
{
    QDomDocument document;
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = document.createElement(rootElement);
    document.appendChild(root);

    QList<XmlNodeMap> nodes;
    getNeededNode(nodes, true, false);
    for (const XmlNodeMap& node : qAsConst(nodes)) {
        // A list field with two entries becomes two elements of the same name, which loading
        // appends one by one to the list again.
        for (const QString& value : node.values()) {
            QDomElement element = document.createElement(node.name);
            element.appendChild(document.createTextNode(value));
            root.appendChild(element);
        }
    }
    out = document.toByteArray(1);
    return true;
}

// Malformed XML is refused before any field is touched. Names and list entries are added to those
// the task already holds, so each request needs a fresh task.
bool FeedbackTask::loadFrom(const QByteArray& data)
{
    QDomDocument document;
    QString problem;
    int line = 0;
    int column = 0;
    if (!document.setContent(data, &problem, &line, &column)) {
        Log(readTag, 2, "XML file analysis error !!! (line %d, column %d: %s)", line, column, qUtf8Printable(problem));
        return false;
    }

    // The root's name is not checked: any document of these elements is a request.
    QList<XmlNodeMap> nodes;
    getNeededNode(nodes, true, true);
    for (QDomElement element = document.documentElement().firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        const QString name = element.tagName();
        const auto node = std::find_if(
            nodes.cbegin(), nodes.cend(), [&name](const XmlNodeMap& entry) { return entry.name == name; });
        if (node == nodes.cend())
            continue;
        m_neededNodes.append(name);
        node->read(element.text());
    }
    // The upload sends each needed node once, in the order the request listed them; the URL is
    // where it goes, not a part of it.
    m_neededNodes.removeAll(urlNode);
    // Each repeat of a list element added its name again. With two entries the name would stay
    // twice, and posting both values for each would send four parts instead of two.
    m_neededNodes.removeDuplicates();
    return true;
}

QString FeedbackTask::buildOSName()
{
    // The family and word size, then the release (VERSION_ID of os-release): "LINUX6412".
    return QStringLiteral("LINUX64") + QSysInfo::productVersion();
}

// The os value is replaced by this machine's before the values are read, but goes out only if the
// request listed os. The first part that curl refuses ends the upload before anything is sent.
bool FeedbackTask::buildPostData(curl_mime* mime)
{
    m_osName = buildOSName();
    Log(logTag, 1, "OSName: %s", qUtf8Printable(m_osName));

    QList<XmlNodeMap> nodes;
    getNeededNode(nodes, false, false);
    for (const XmlNodeMap& node : qAsConst(nodes)) {
        const bool isFile = node.name == logFileNode || node.name == attachFileNode;
        for (const QString& value : node.values()) {
            const bool added = isFile ? addFilePart(mime, node.name + QStringLiteral("[]"), value)
                                      : addTextPart(mime, node.name, value);
            if (!added) {
                Log(logTag, 2, "cannot add the form part %s", qUtf8Printable(node.name));
                return false;
            }
        }
    }
    return true;
}

// Blocks until the transfer ends. True needs both a transfer that curl completed and an accepted
// answer; curl follows no redirect unless told to, so a 302 counts as a failure.
bool FeedbackTask::sendFeedback()
{
    // Declared before the handle, which may write to it until it is cleaned up.
    char errorText[CURL_ERROR_SIZE] = {};
    const CurlEasy easy(curl_easy_init());
    if (!easy) {
        Log(logTag, 2, "send feedback fail: no curl handle");
        return false;
    }
    const QByteArray url = m_feedbackUrl.toUtf8();
    Log(logTag, 1, "send feedback Url: %s", url.constData());
    curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.constData());
    // The request file names the address: only a web server may receive the user's text and files.
    curl_easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // These two options end a transfer that stays too slow for too long; abortWhenOverdue ends one
    // that keeps moving but exceeds the time for its size.
    curl_easy_setopt(easy.get(), CURLOPT_LOW_SPEED_LIMIT, TransferLimits::lowSpeedBytesPerSecond);
    curl_easy_setopt(easy.get(), CURLOPT_LOW_SPEED_TIME, TransferLimits::lowSpeedSeconds);
    QElapsedTimer clock;
    // curl calls the progress function only while this option is off.
    curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, &abortWhenOverdue);
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFODATA, &clock);

    // An empty "Expect:" keeps curl from asking for 100-continue, which some endpoints never answer.
    const CurlList headers(curl_slist_append(nullptr, "Expect:"));
    const CurlMime mime(curl_mime_init(easy.get()));
    if (!headers || !mime || !buildPostData(mime.get())) {
        Log(logTag, 2, "send feedback fail: the form could not be built");
        return false;
    }
    // curl keeps pointers to the header list and the form, not copies, so both must live until
    // curl_easy_perform has returned.
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy.get(), CURLOPT_MIMEPOST, mime.get());

    // Started last, so that building the form does not count against the time limit.
    clock.start();
    const CURLcode transfer = curl_easy_perform(easy.get());
    long httpCode = 0;
    const CURLcode codeRead = curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &httpCode);
    // An HTTP error such as 404 still leaves the transfer at CURLE_OK, so the status needs its own
    // check. It is 0 when no response arrived.
    if (transfer == CURLE_OK && codeRead == CURLE_OK && httpCode >= firstAcceptedHttpCode
        && httpCode <= lastAcceptedHttpCode) {
        Log(logTag, 1, "send feedback OK: %d %d %d", transfer, codeRead, int(httpCode));
        return true;
    }
    // The most specific text wins: curl's message for this transfer, then the general text for the
    // failed call. A completed transfer answered with 500 and no curl message gets the last one.
    const char* reason = errorText[0] ? errorText
        : transfer != CURLE_OK        ? curl_easy_strerror(transfer)
        : codeRead != CURLE_OK        ? curl_easy_strerror(codeRead)
                                      : "the endpoint did not accept the request";
    Log(logTag, 2, "send feedback fail: %d %d %d, %s", transfer, codeRead, int(httpCode), reason);
    return false;
}
