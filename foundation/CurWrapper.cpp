#include "CurWrapper.h"

#include "Log.h"
#include "TransferLimits.h"
#include "Utils.h"

#include <QFile>

#include <cstdio>

namespace {

const char* const kTag = "CURL";

// Below this much free space a failed write is taken for a full disk.
constexpr qint64 kLowDiskBytes = 5 * 1024 * 1024;
// libcurl reads the socket in pieces of up to this size (its default is 16 KiB), then hands them
// over in pieces of at most 16 KiB.
constexpr long kReceiveBufferBytes = 512 * 1024;

constexpr long kHttpOk = 200;
constexpr long kHttpPartialContent = 206;
constexpr long kHttpRangeNotSatisfiable = 416;

bool isSuccess(long status)
{
    return status == kHttpOk || status == kHttpPartialContent;
}

} // namespace

CurWrapper::CurWrapper() = default;

CurWrapper::~CurWrapper() = default;

void CurWrapper::download(const QString& url, const QString& localPath, bool resume)
{
    m_url = url;
    m_localPath = localPath;
    m_partPath = localPath + QStringLiteral(".part");
    m_resume = resume;
    transfer();
}

void CurWrapper::get(const QString& url)
{
    m_url = url;
    transfer();
}

void CurWrapper::post(const QString& url, const QByteArray& data)
{
    m_url = url;
    m_postData = data;
    transfer();
}

QByteArray CurWrapper::getContents() const
{
    return m_contents;
}

void CurWrapper::pause(bool paused)
{
    if (m_paused.exchange(paused) != paused)
        m_pauseChanged = true;
}

void CurWrapper::cancel()
{
    m_cancelled = true;
}

int CurWrapper::result() const
{
    return m_result;
}

void CurWrapper::setDownloadProgressCallback(ProgressCallback callback, void* data)
{
    m_callback = callback;
    m_callbackData = data;
}

size_t CurWrapper::cbWrite(char* data, size_t size, size_t count, void* self)
{
    return static_cast<CurWrapper*>(self)->doWrite(data, size, count);
}

int CurWrapper::cbProgress(
    void* self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded)
{
    return static_cast<CurWrapper*>(self)->doProgress(qMax(downloadTotal, downloaded) + qMax(uploadTotal, uploaded));
}

void CurWrapper::transfer()
{
    if (!m_localPath.isEmpty()) {
        if (!openTarget(m_resume ? m_localPath : m_partPath))
            return;
        reportStoredLength();
    }
    m_handle.reset(curl_easy_init());
    if (!m_handle) {
        Log(kTag, 2, "curl error: no transfer handle for %s", qUtf8Printable(m_url));
        m_result = 2;
    } else {
        setOptions(m_handle.get());
        m_clock.start();
        finish(curl_easy_perform(m_handle.get()));
        m_handle.reset();
    }
    m_targetFile.reset();
    placeDownloadedFile();
}

bool CurWrapper::openTarget(const QString& targetPath)
{
    m_targetFile = std::make_unique<QFile>(targetPath);
    const bool append = m_resume && m_targetFile->exists();
    // Unbuffered: each piece libcurl hands over is one write, and a failed write shows at once.
    const QIODevice::OpenMode mode
        = QIODevice::WriteOnly | QIODevice::Unbuffered | (append ? QIODevice::Append : QIODevice::Truncate);
    if (!m_targetFile->open(mode)) {
        Log(kTag, 2, "open file failed %s", qUtf8Printable(targetPath));
        m_targetFile.reset();
        m_result = -1;
        return false;
    }
    if (append)
        m_resumeOffset = m_targetFile->size();
    return true;
}

// Shows the caller where an interrupted download stands before the server answers.
void CurWrapper::reportStoredLength()
{
    if (!m_callback)
        return;
    QFile lengthFile(lengthPathOf(m_localPath));
    if (!lengthFile.open(QIODevice::ReadOnly))
        return;
    bool ok = false;
    const qint64 total = lengthFile.readAll().trimmed().toLongLong(&ok);
    if (ok)
        m_callback(m_resumeOffset, total, m_callbackData);
}

void CurWrapper::setOptions(CURL* handle)
{
    // libcurl copies string options, so the temporary is enough.
    curl_easy_setopt(handle, CURLOPT_URL, m_url.toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A range rather than libcurl's resume, which fails when the server sends the whole file
    // instead: that answer is taken from its start (see acceptBody).
    if (m_resumeOffset != 0)
        curl_easy_setopt(handle, CURLOPT_RANGE, (QByteArray::number(m_resumeOffset) + '-').constData());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CurWrapper::cbWrite);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CurWrapper::cbProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, TransferLimits::lowSpeedBytesPerSecond);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, TransferLimits::lowSpeedSeconds);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    // Signals would reach the whole program; this transfer may run on any thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    if (!m_postData.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, m_postData.constData());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_postData.size()));
    }
}

void CurWrapper::finish(CURLcode code)
{
    long status = 0;
    if (m_cancelled) {
        Log(kTag, 1, "cancelled: %s", qUtf8Printable(m_url));
        m_result = 1;
    } else if (m_result == 4) {
        Log(kTag, 2, "disk space not enough for %s", qUtf8Printable(m_localPath));
    } else if (code != CURLE_OK || curl_easy_getinfo(m_handle.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) {
        Log(kTag, 2, "curl error %d (%s): %s", int(code), curl_easy_strerror(code), qUtf8Printable(m_url));
        m_result = 2;
    } else {
        Log(kTag, 1, "response code %ld: %s", status, qUtf8Printable(m_url));
        // An empty body never reached the write function, which checks the answer first.
        if (isSuccess(status) && m_targetFile && !m_statusChecked && !acceptBody()) {
            m_result = 2;
        } else if (isSuccess(status)) {
            m_result = 0;
            if (!m_localPath.isEmpty())
                QFile::remove(lengthPathOf(m_localPath));
        } else {
            m_result = 3;
            // The stored part cannot be continued: the next attempt starts from nothing.
            if (status == kHttpRangeNotSatisfiable && m_targetFile)
                m_targetFile->resize(0);
        }
    }
}

// A download that is not resumable replaces the local file only when it succeeded.
void CurWrapper::placeDownloadedFile()
{
    if (m_localPath.isEmpty() || m_resume)
        return;
    if (m_result != 0) {
        QFile::remove(m_partPath);
        return;
    }
    // rename() replaces the old file in one step, so it is never lost when the new one cannot move.
    if (std::rename(QFile::encodeName(m_partPath).constData(), QFile::encodeName(m_localPath).constData()) != 0) {
        Log(kTag, 2, "cannot put %s in place of %s", qUtf8Printable(m_partPath), qUtf8Printable(m_localPath));
        QFile::remove(m_partPath);
        m_result = -1;
    }
}

size_t CurWrapper::doWrite(const char* data, size_t size, size_t count)
{
    const size_t byteCount = size * count;
    if (m_cancelled)
        return 0;
    if (m_targetFile && !m_statusChecked && !acceptBody())
        return 0;
    if (!m_bodyWanted)
        return byteCount;
    curl_off_t announcedLength = -1;
    curl_easy_getinfo(m_handle.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announcedLength);
    reportProgress(announcedLength);
    if (!m_targetFile) {
        m_contents.append(data, int(byteCount));
    } else {
        if (!writeToTarget(data, qint64(byteCount)))
            return 0;
        if (m_resume && !m_lengthFileWritten)
            writeLengthFile(announcedLength);
    }
    return m_cancelled ? 0 : byteCount;
}

int CurWrapper::doProgress(qint64 bytes)
{
    if (m_handle && m_pauseChanged.exchange(false))
        applyPauseChange();
    if (m_cancelled)
        return 1;
    const qint64 limitMs = TransferLimits::timeLimitMs(bytes);
    if (!m_pauseApplied && m_clock.elapsed() - m_pausedMs > limitMs) {
        Log(kTag, 2, "not done within %lld s, so given up: %s", limitMs / 1000, qUtf8Printable(m_url));
        return 1;
    }
    return 0;
}

void CurWrapper::applyPauseChange()
{
    const bool paused = m_paused;
    if (paused == m_pauseApplied)
        return;
    curl_easy_pause(m_handle.get(), paused ? CURLPAUSE_ALL : CURLPAUSE_CONT);
    m_pauseApplied = paused;
    if (paused)
        m_pausedSinceMs = m_clock.elapsed();
    else
        m_pausedMs += m_clock.elapsed() - m_pausedSinceMs;
}

// Decides on the first piece of the body where it goes. The body of an error status is no part
// of the file. A server that ignores the range answers 200 with the whole file, which is written
// from the start rather than after what the file holds; a 206 must start where the file ends.
// False when the body cannot be taken.
bool CurWrapper::acceptBody()
{
    m_statusChecked = true;
    const long status = responseCode();
    m_bodyWanted = isSuccess(status);
    if (status == kHttpPartialContent && rangeStart() != m_resumeOffset) {
        Log(kTag, 2, "the server sent another part of %s than the rest from byte %lld", qUtf8Printable(m_url),
            m_resumeOffset);
        return false;
    }
    if (status != kHttpOk || m_resumeOffset == 0)
        return true;
    Log(kTag, 1, "the server sent the whole file instead of its rest: %s is written anew",
        qUtf8Printable(m_targetFile->fileName()));
    if (!m_targetFile->resize(0)) {
        Log(kTag, 2, "cannot empty %s", qUtf8Printable(m_targetFile->fileName()));
        return false;
    }
    m_resumeOffset = 0;
    return true;
}

// The first byte of a partial answer ("Content-Range: bytes 1000-2999/3000"); -1 without one.
qint64 CurWrapper::rangeStart() const
{
    curl_header* header = nullptr;
    if (curl_easy_header(m_handle.get(), "Content-Range", 0, CURLH_HEADER, -1, &header) != CURLHE_OK)
        return -1;
    const QByteArray value = QByteArray(header->value).trimmed();
    const QByteArray unit = "bytes ";
    if (!value.startsWith(unit))
        return -1;
    bool ok = false;
    const qint64 start = value.mid(unit.size(), value.indexOf('-') - unit.size()).toLongLong(&ok);
    return ok ? start : -1;
}

void CurWrapper::reportProgress(curl_off_t announcedLength)
{
    curl_off_t received = 0;
    if (!m_callback || announcedLength < 0
        || curl_easy_getinfo(m_handle.get(), CURLINFO_SIZE_DOWNLOAD_T, &received) != CURLE_OK)
        return;
    if (!m_callback(m_resumeOffset + received, m_resumeOffset + announcedLength, m_callbackData))
        m_cancelled = true;
}

bool CurWrapper::writeToTarget(const char* data, qint64 byteCount)
{
    if (m_targetFile->write(data, byteCount) == byteCount)
        return true;
    Log(kTag, 2, "write content to file faild: %s: %s", qUtf8Printable(m_targetFile->fileName()),
        qUtf8Printable(m_targetFile->errorString()));
    bool measured = false;
    if (Utils::freeDiskSize(m_partPath, measured) < kLowDiskBytes)
        m_result = 4;
    return false;
}

// The full length stays beside a resumable download until it is complete, so that the next
// attempt knows the file is partial and how far it has come.
void CurWrapper::writeLengthFile(curl_off_t announcedLength)
{
    m_lengthFileWritten = true;
    QFile lengthFile(lengthPathOf(m_localPath));
    if (lengthFile.exists())
        return;
    if (!lengthFile.open(QIODevice::WriteOnly)) {
        Log(kTag, 2, "cannot write %s", qUtf8Printable(lengthFile.fileName()));
        return;
    }
    // An unknown length leaves the file empty: it still marks the download as partial.
    if (announcedLength >= 0)
        lengthFile.write(QByteArray::number(m_resumeOffset + announcedLength));
}

long CurWrapper::responseCode() const
{
    long status = 0;
    curl_easy_getinfo(m_handle.get(), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

QString CurWrapper::lengthPathOf(const QString& localPath)
{
    return localPath + QStringLiteral(".total");
}
