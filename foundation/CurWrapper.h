#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <curl/curl.h>

#include <atomic>
#include <memory>

class QFile;

// One HTTP or HTTPS transfer through libcurl, run on the caller's thread: a download into a file
// or a GET or POST whose answer is kept in memory. Make a new object for each transfer.
//
// A download into path P writes P + ".part" and puts it in place of P only when it succeeds. A
// resumable one appends to P itself and keeps the full expected length in P + ".total" until the
// server has answered it with 200 or 206, so an interrupted download can go on later.
//
// result(): 0 done (HTTP 200 or 206), 1 cancelled, 2 transfer error, 3 any other HTTP status,
// 4 writing failed with under 5 MiB free, -1 the target file could not be opened (or, for a
// download that is not resumable, put in place), 5 not run.
//
// A transfer that moves under 1 KiB a second for 20 seconds, or that is not over within
// TransferLimits::timeLimitMs() of what it moves (time paused left out), ends as a transfer error.
class CurWrapper {
public:
    // Called as data arrives with the bytes of the whole file held so far and its full length;
    // false cancels the transfer.
    using ProgressCallback = bool (*)(long long done, long long total, void* userData);

    CurWrapper();
    ~CurWrapper();
    CurWrapper(const CurWrapper&) = delete;
    CurWrapper& operator=(const CurWrapper&) = delete;

    void download(const QString& url, const QString& localPath, bool resume);
    // Into memory, unless download() stored a local path before.
    void get(const QString& url);
    void post(const QString& url, const QByteArray& data);
    QByteArray getContents() const;

    // pause and cancel may be called from any thread; the transfer applies them at libcurl's next
    // progress (or, for cancel, write) call.
    void pause(bool paused);
    void cancel();
    int result() const;

    void setDownloadProgressCallback(ProgressCallback callback, void* data);

    // The file beside a resumable download at localPath that holds its full length.
    static QString lengthPathOf(const QString& localPath);

    // libcurl's write and progress functions; self is the CurWrapper.
    static size_t cbWrite(char* data, size_t size, size_t count, void* self);
    static int cbProgress(
        void* self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded);

private:
    struct CurlHandleDeleter {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };

    void transfer();
    bool openTarget(const QString& targetPath);
    void reportStoredLength();
    void setOptions(CURL* handle);
    void finish(CURLcode code);
    void placeDownloadedFile();
    size_t doWrite(const char* data, size_t size, size_t count);
    int doProgress(qint64 bytes);
    void applyPauseChange();
    bool acceptBody();
    qint64 rangeStart() const;
    void reportProgress(curl_off_t announcedLength);
    bool writeToTarget(const char* data, qint64 byteCount);
    void writeLengthFile(curl_off_t announcedLength);
    long responseCode() const;

    QString m_url;
    QString m_localPath;
    QString m_partPath;
    qint64 m_resumeOffset = 0;
    std::unique_ptr<QFile> m_targetFile;
    bool m_lengthFileWritten = false;
    std::unique_ptr<CURL, CurlHandleDeleter> m_handle;
    ProgressCallback m_callback = nullptr;
    void* m_callbackData = nullptr;
    std::atomic<bool> m_pauseChanged { false };
    std::atomic<bool> m_paused { false };
    std::atomic<bool> m_cancelled { false };
    // The transfer's own pause state, as last applied, and the time it spent paused.
    bool m_pauseApplied = false;
    QElapsedTimer m_clock;
    qint64 m_pausedMs = 0;
    qint64 m_pausedSinceMs = 0;
    bool m_resume = false;
    // Whether the answer's status has been looked at, on the first piece of its body.
    bool m_statusChecked = false;
    // Whether the body goes to the target file: not for an error status, whose page is no part of
    // the file.
    bool m_bodyWanted = true;
    QByteArray m_postData;
    QByteArray m_contents;
    int m_result = 5;
};
