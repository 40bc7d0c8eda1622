/*
 * Runs CurWrapper and Utils::downloadFile against a local HTTP server and checks the result code,
 * the bytes on disk, the helper files left behind and the requests the server saw. The first group
 * drives CurWrapper directly: plain and resumed transfers, cancel and pause from another thread,
 * time limit, failed writes and transfers into memory. The second group covers Utils, which adds
 * MD5 digests on top. A ProgressLog collects the callback's reports and can cancel from inside it,
 * while BackgroundDownload frees the main thread to act during a transfer. Each row gets a new
 * folder and server.
 */
#include "FakeEngine.h"
#include "LocalHttpServer.h"
#include "TestFiles.h"
#include "TransferLimits.h"
#include "foundation/CurWrapper.h"
#include "foundation/Utils.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace testfiles;

namespace {

// Being qint64, it makes the products below 64-bit: 100 * 1024 * kMiB is 107374182400, far beyond
// an int.
constexpr qint64 kMiB = 1024 * 1024;

// What the progress callback was told, from whichever thread runs the transfer.
struct ProgressLog {
    // As the checks below expect, done counts from the start of the file, including bytes held
    // before a resume, and total is the whole length, not the part still to come.
    struct Call {
        qint64 done;
        qint64 total;
    };

    // The callback answers false (cancel) from this call on; -1 never.
    int cancelAtCall = -1;

    // A static function, since the wrapper takes a plain function pointer; the log itself travels
    // through self and must outlive the transfer.
    static bool record(long long done, long long total, void* self)
    {
        auto* log = static_cast<ProgressLog*>(self);
        QMutexLocker lock(&log->mutex);
        log->calls.append({ done, total });
        log->lastDone = done;
        // The call was appended above, so size() counts it already. With cancelAtCall = 1 the
        // first call gives 1 <= 1 and goes on, the second gives 2 <= 1 and cancels; the number is
        // thus how many calls are let through.
        return log->cancelAtCall < 0 || log->calls.size() <= log->cancelAtCall;
    }

    // Returns a copy and leaves the log as it is, so it may be called repeatedly.
    QList<Call> takeCalls()
    {
        QMutexLocker lock(&mutex);
        return calls;
    }

    // Atomic so that a waiting thread can poll it without the mutex. It starts at -1, which sets
    // "no report yet" apart from a report of 0 bytes.
    std::atomic<qint64> lastDone { -1 };

private:
    QMutex mutex;
    QList<Call> calls;
};

// A download running on a thread of its own; cancelled and joined when it goes out of scope, so a
// failed check never leaves the thread behind.
class BackgroundDownload {
public:
    // The wrapper is held by reference and must outlive this object, so declare it first, and the
    // progress log too. The url and path are copied into the lambda because callers pass
    // temporaries that are gone once the constructor returns.
    BackgroundDownload(CurWrapper& wrapper, const QString& url, const QString& path, bool resume)
        : m_wrapper(wrapper)
        , m_thread([this, &wrapper, url, path, resume] {
            wrapper.download(url, path, resume);
            m_finished = true;
        })
    {
    }
    ~BackgroundDownload()
    {
        // After an explicit join() the thread is no longer joinable and nothing is left to do.
        // Otherwise it must be joined here, because destroying a joinable std::thread ends the
        // program.
        if (m_thread.joinable()) {
            m_wrapper.cancel();
            // A check may have failed between pause(true) and pause(false); lifting the pause
            // after the cancel keeps join() from waiting on a transfer that is still held.
            m_wrapper.pause(false);
            m_thread.join();
        }
    }
    void join() { m_thread.join(); }
    bool finished() const { return m_finished; }

private:
    CurWrapper& m_wrapper;
    // Set only after download() has returned, so a thread that reads true may also read the
    // wrapper's result without joining first.
    std::atomic<bool> m_finished { false };
    // Must stay the last member: members are initialised in order of declaration, and the thread
    // starts at once and writes m_finished.
    std::thread m_thread;
};

// The server makes up the body itself; the checks expect it to equal generatedBytes(0, size).
HttpReply generatedReply(qint64 size)
{
    HttpReply reply;
    reply.generatedSize = size;
    return reply;
}

HttpReply bodyReply(const QByteArray& body, int status = 200)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// Lower-case hex, 32 characters.
QString md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

enum class Outcome { Replaced, NotFound, Cancelled, TlsRefused, Unopenable };

} // namespace

// Lets QtTest store an Outcome in a data column and fetch it again. It has to stand outside the
// unnamed namespace, since it specialises a template of Qt's.
Q_DECLARE_METATYPE(Outcome)

class TestDownload : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() before and cleanup() after each test function, and for each row of a
    // data-driven one.
    void init();
    void cleanup();

    void downloadReplacesFileOnlyOnSuccess_data();
    void downloadReplacesFileOnlyOnSuccess();
    void resumeAsksForTheRest();
    void resumeAnsweredWholeStartsAgain();
    void resumeRefused_data();
    void resumeRefused();
    void cancelKeepsResumablePartAndLength();
    void cancelFromAnotherThreadDuringStall();
    void pauseAndResumeFromAnotherThread();
    void drippingServerIsGivenUpWithinTheLimit();
    void failedWrite_data();
    void failedWrite();
    void intoMemory_data();
    void intoMemory();

    void downloadFileWithoutUrl();
    void downloadFileKeepsMatchingFile_data();
    void downloadFileKeepsMatchingFile();
    void downloadFileDigestFile_data();
    void downloadFileDigestFile();
    void downloadFileResumesPartial();
    void downloadFileChangedRemoteDigest();
    void downloadFileMismatchRemovesFiles();

    void checkHash_data();
    void checkHash();
    void md5FromFileContents_data();
    void md5FromFileContents();

private:
    // Usable only between init() and cleanup(), while m_dir is set.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalHttpServer> m_server;
};

void TestDownload::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<LocalHttpServer>();
    QVERIFY(m_server->port() != 0);
    FakeEngine::instance().reset();
    // 100 GiB free, so no test sees a full disk unless it sets a smaller value itself, as
    // failedWrite() does.
    FakeEngine::instance().setResult(QStringLiteral("GetFileSystemFreeSize"), 100 * 1024 * kMiB);
}

void TestDownload::cleanup()
{
    m_server.reset();
    m_dir.reset();
}

void TestDownload::downloadReplacesFileOnlyOnSuccess_data()
{
    // The result codes seen across these tests: 0 done, 1 cancelled, 2 transfer failed, 3 HTTP
    // error status, 4 disk full, -1 target cannot be opened.
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("result");
    QTest::newRow("success") << Outcome::Replaced << 0;
    QTest::newRow("404") << Outcome::NotFound << 3;
    QTest::newRow("cancelled") << Outcome::Cancelled << 1;
    QTest::newRow("unverified certificate") << Outcome::TlsRefused << 2;
    QTest::newRow("part file cannot be made") << Outcome::Unopenable << -1;
}

// A download that is not resumable goes through ".part", which replaces the file only on success.
void TestDownload::downloadReplacesFileOnlyOnSuccess()
{
    QFETCH(Outcome, outcome);
    QFETCH(int, result);
    const QByteArray fresh = LocalHttpServer::generatedBytes(0, 300000);
    m_server->setReply("/file", bodyReply(fresh));
    // Its certificate is one the wrapper cannot verify, so the transfer must fail although the
    // same bytes are on offer.
    LocalHttpServer tlsServer(LocalHttpServer::Transport::Tls);
    tlsServer.setReply("/file", bodyReply(fresh));

    QString local = path("file");
    writeFile(local, "old contents");
    QString url = m_server->url("/file");
    ProgressLog progress;
    if (outcome == Outcome::NotFound)
        url = m_server->url("/missing");
    // The first report passes and the second cancels, so the 300000 bytes must bring at least two
    // reports.
    if (outcome == Outcome::Cancelled)
        progress.cancelAtCall = 1;
    if (outcome == Outcome::TlsRefused)
        url = tlsServer.url("/file");
    // A regular file stands where a directory would be needed, so nothing can be created below it.
    if (outcome == Outcome::Unopenable)
        local = path("file/below-a-file");

    CurWrapper wrapper;
    wrapper.setDownloadProgressCallback(&ProgressLog::record, &progress);
    wrapper.download(url, local, false);

    QCOMPARE(wrapper.result(), result);
    // Reads path("file") rather than local: in the unopenable case the two differ, and the
    // existing file must be untouched there as well.
    QCOMPARE(readFile(path("file")), outcome == Outcome::Replaced ? fresh : QByteArray("old contents"));
    QVERIFY(!QFile::exists(local + ".part"));
    QVERIFY(!QFile::exists(local + ".total"));
}

void TestDownload::resumeAsksForTheRest()
{
    const qint64 size = 3 * kMiB;
    m_server->setReply("/file", generatedReply(size));
    // No ".total" beside it: the length of the held file alone decides where the range starts.
    writeFile(path("file"), LocalHttpServer::generatedBytes(0, 1000));

    ProgressLog progress;
    CurWrapper wrapper;
    wrapper.setDownloadProgressCallback(&ProgressLog::record, &progress);
    wrapper.download(m_server->url("/file"), path("file"), true);

    QCOMPARE(wrapper.result(), 0);
    QCOMPARE(m_server->requests().value(0).headers.value("range"), QByteArray("bytes=1000-"));
    QVERIFY(readFile(path("file")) == LocalHttpServer::generatedBytes(0, size));
    const QList<ProgressLog::Call> calls = progress.takeCalls();
    QVERIFY(!calls.isEmpty());
    // Without a stored length there is no opening report of the held 1000 bytes, so the first
    // report already includes new ones.
    QVERIFY(calls.first().done > 1000);
    qint64 previous = 1000;
    for (const ProgressLog::Call& call : calls) {
        QVERIFY(call.done >= previous);
        // The server sends only size - 1000 bytes; the total must have the held 1000 added back.
        QCOMPARE(call.total, size);
        previous = call.done;
    }
    QCOMPARE(calls.last().done, size);
    QVERIFY(!QFile::exists(path("file.total")));
    QVERIFY(!QFile::exists(path("file.part")));
}

// A server without ranges answers 200 with the whole file: appending it would double the start.
void TestDownload::resumeAnsweredWholeStartsAgain()
{
    const qint64 size = 3 * kMiB;
    HttpReply reply = generatedReply(size);
    // The server ignores the Range header and sends the whole body.
    reply.honourRange = false;
    m_server->setReply("/file", reply);
    writeFile(path("file"), LocalHttpServer::generatedBytes(0, 1000));
    writeFile(path("file.total"), QByteArray::number(size));

    ProgressLog progress;
    CurWrapper wrapper;
    wrapper.setDownloadProgressCallback(&ProgressLog::record, &progress);
    wrapper.download(m_server->url("/file"), path("file"), true);

    QCOMPARE(wrapper.result(), 0);
    QCOMPARE(m_server->requests().value(0).headers.value("range"), QByteArray("bytes=1000-"));
    // Appending would give 3146728 bytes instead of 3145728.
    QCOMPARE(QFileInfo(path("file")).size(), size);
    QVERIFY(readFile(path("file")) == LocalHttpServer::generatedBytes(0, size));
    // The stored length first, then the transfer counted from the file's start, not from 1000.
    const QList<ProgressLog::Call> calls = progress.takeCalls();
    // Order matters between the two: at least one report must follow the one taken from the stored
    // length. Progress may drop below 1000 after the first report, so rising values are not
    // checked here.
    QVERIFY(calls.size() >= 2);
    QCOMPARE(calls.at(0).done, qint64(1000));
    for (const ProgressLog::Call& call : calls)
        QCOMPARE(call.total, size);
    QCOMPARE(calls.last().done, size);
    QVERIFY(!QFile::exists(path("file.total")));
}

void TestDownload::resumeRefused_data()
{
    QTest::addColumn<QString>("urlPath");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("emptied");
    // The file already holds at least the whole length: the range cannot be served, and the next
    // attempt must start from nothing.
    QTest::newRow("416") << "/file" << 3 << true;
    // The error page is no part of the file.
    QTest::newRow("404") << "/missing" << 3 << false;
    // A partial answer that does not say it starts at byte 1000 cannot be appended.
    QTest::newRow("206 of another part") << "/other-part" << 2 << false;
}

void TestDownload::resumeRefused()
{
    QFETCH(QString, urlPath);
    QFETCH(int, result);
    QFETCH(bool, emptied);
    // Exactly as long as the held file: the last byte is number 999, so a range from 1000 has
    // nothing to serve.
    m_server->setReply("/file", generatedReply(1000));
    HttpReply otherPart = bodyReply("the start again", 206);
    otherPart.honourRange = false;
    m_server->setReply("/other-part", otherPart);
    const QByteArray held = LocalHttpServer::generatedBytes(0, 1000);
    writeFile(path("file"), held);
    writeFile(path("file.total"), "1000");

    CurWrapper wrapper;
    wrapper.download(m_server->url(urlPath), path("file"), true);

    QCOMPARE(wrapper.result(), result);
    // Only the 416 row empties the file; otherwise the held bytes stay for a later attempt, with
    // neither an error page nor a wrong part appended.
    QCOMPARE(readFile(path("file")), emptied ? QByteArray() : held);
    // The stored length stays in each row, even where the file was emptied.
    QCOMPARE(readFile(path("file.total")), QByteArray("1000"));
}

// A cancelled resumable download keeps what it wrote and the full length beside it; the next
// attempt reports that length first and finishes the file.
void TestDownload::cancelKeepsResumablePartAndLength()
{
    const qint64 size = 8 * kMiB;
    m_server->setReply("/file", generatedReply(size));

    ProgressLog cancelling;
    // The second report cancels, which leaves some bytes written but, with 8 MiB to send, not all.
    cancelling.cancelAtCall = 1;
    CurWrapper first;
    first.setDownloadProgressCallback(&ProgressLog::record, &cancelling);
    first.download(m_server->url("/file"), path("file"), true);

    QCOMPARE(first.result(), 1);
    const qint64 kept = QFileInfo(path("file")).size();
    QVERIFY(kept > 0 && kept < size);
    QVERIFY(readFile(path("file")) == LocalHttpServer::generatedBytes(0, kept));
    QCOMPARE(readFile(path("file.total")), QByteArray::number(size));

    ProgressLog progress;
    CurWrapper second;
    second.setDownloadProgressCallback(&ProgressLog::record, &progress);
    second.download(m_server->url("/file"), path("file"), true);

    QCOMPARE(second.result(), 0);
    // Index 1 is the second attempt's request; index 0 was the cancelled one.
    QCOMPARE(m_server->requests().value(1).headers.value("range"), "bytes=" + QByteArray::number(kept) + "-");
    // This first report comes from the disk: done is the size of the kept file, total the number
    // in "file.total".
    QCOMPARE(progress.takeCalls().value(0).done, kept);
    QCOMPARE(progress.takeCalls().value(0).total, size);
    QVERIFY(readFile(path("file")) == LocalHttpServer::generatedBytes(0, size));
    QVERIFY(!QFile::exists(path("file.total")));
}

void TestDownload::cancelFromAnotherThreadDuringStall()
{
    const qint64 sentBeforeStall = 64 * 1024;
    HttpReply reply = generatedReply(kMiB);
    reply.stallAfterBytes = sentBeforeStall;
    // Far longer than the wait below. A cancel noticed only when new data arrives would leave
    // join() waiting for up to a minute.
    reply.stallMs = 60000;
    m_server->setReply("/file", reply);

    ProgressLog progress;
    CurWrapper wrapper;
    wrapper.setDownloadProgressCallback(&ProgressLog::record, &progress);
    BackgroundDownload download(wrapper, m_server->url("/file"), path("file"), false);
    // Waits until all bytes sent before the stall have been reported, so that the cancel meets a
    // transfer with nothing coming in.
    QVERIFY(QTest::qWaitFor([&] { return progress.lastDone >= sentBeforeStall; }));
    wrapper.cancel();
    download.join();

    // Read after join(), when the other thread no longer touches the wrapper.
    QCOMPARE(wrapper.result(), 1);
    QVERIFY(!QFile::exists(path("file")));
    QVERIFY(!QFile::exists(path("file.part")));
}

void TestDownload::pauseAndResumeFromAnotherThread()
{
    // Large enough that, unpaused, it would be complete long before the pause ends.
    const qint64 size = 64 * kMiB;
    const qint64 sentBeforeStall = 64 * 1024;
    HttpReply reply = generatedReply(size);
    reply.stallAfterBytes = sentBeforeStall;
    // Gives the main thread time to call pause(true) before the bulk of the file flows; it is
    // shorter than the wait below, so the server is sending again while the transfer is paused.
    reply.stallMs = 300;
    m_server->setReply("/file", reply);

    ProgressLog progress;
    CurWrapper wrapper;
    wrapper.setDownloadProgressCallback(&ProgressLog::record, &progress);
    BackgroundDownload download(wrapper, m_server->url("/file"), path("file"), true);
    QVERIFY(QTest::qWaitFor([&] { return progress.lastDone >= sentBeforeStall; }));
    wrapper.pause(true);
    // The server sends again meanwhile; the paused transfer takes none of it to the end.
    QTest::qWait(1000);
    // Should this check fail, the destructor of download still cancels, lifts the pause and joins.
    QVERIFY(progress.lastDone < size);
    wrapper.pause(false);
    download.join();

    QCOMPARE(wrapper.result(), 0);
    QCOMPARE(QFileInfo(path("file")).size(), size);
    QVERIFY(readFile(path("file")) == LocalHttpServer::generatedBytes(0, size));
}

void TestDownload::drippingServerIsGivenUpWithinTheLimit()
{
    const qint64 size = 2000;
    HttpReply reply = generatedReply(size);
    // Bytes keep coming, so a limit on silence alone would not end this transfer; one on the total
    // time does.
    reply.dripMs = 200; // 5 bytes a second: the whole file would take over six minutes
    m_server->setReply("/file", reply);

    CurWrapper wrapper;
    BackgroundDownload download(wrapper, m_server->url("/file"), path("file"), false);
    // The limit of so small a file is short; a busy machine may add a few seconds to it.
    const int waitMs = int(TransferLimits::timeLimitMs(size)) + 15000;
    QVERIFY(QTest::qWaitFor([&] { return download.finished(); }, waitMs));

    // Giving up counts as a failed transfer (2), not as a cancel (1). No join is needed before
    // reading it, since finished() was seen true.
    QCOMPARE(wrapper.result(), 2);
    QVERIFY(!QFile::exists(path("file")));
    QVERIFY(!QFile::exists(path("file.part")));
}

void TestDownload::failedWrite_data()
{
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<int>("result");
    // The limit is exclusive: 5242879 free bytes count as a full disk, 5242880 do not.
    QTest::newRow("under 5 MiB free") << 5 * kMiB - 1 << 4;
    QTest::newRow("5 MiB free") << 5 * kMiB << 2;
}

// /dev/full takes no byte: a write that fails is a full disk only when little space is left.
void TestDownload::failedWrite()
{
    QFETCH(qint64, freeBytes);
    QFETCH(int, result);
    FakeEngine::instance().setResult(QStringLiteral("GetFileSystemFreeSize"), freeBytes);
    m_server->setReply("/file", generatedReply(100000));

    // Opening a device to append to seeks its end, which Qt cannot do and says so.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot call seek on a sequential device"));
    CurWrapper wrapper;
    // Resumable on purpose: such a download writes straight to the given path, whereas the other
    // kind would go to a ".part" file beside it and never reach the device.
    wrapper.download(m_server->url("/file"), QStringLiteral("/dev/full"), true);

    QCOMPARE(wrapper.result(), result);
    // Nothing may be left behind in /dev, which cleanup() does not clear.
    QVERIFY(!QFile::exists(QStringLiteral("/dev/full.total")));
}

void TestDownload::intoMemory_data()
{
    QTest::addColumn<QByteArray>("postData");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("result");
    QTest::newRow("get") << QByteArray() << 200 << 0;
    QTest::newRow("post") << QByteArray("name=value&x=1") << 200 << 0;
    QTest::newRow("get, error page") << QByteArray() << 500 << 3;
}

void TestDownload::intoMemory()
{
    QFETCH(QByteArray, postData);
    QFETCH(int, status);
    QFETCH(int, result);
    const QByteArray answer = LocalHttpServer::generatedBytes(0, 200000);
    m_server->setReply("/api", bodyReply(answer, status));

    CurWrapper wrapper;
    // An empty postData column stands for a GET.
    if (postData.isEmpty())
        wrapper.get(m_server->url("/api"));
    else
        wrapper.post(m_server->url("/api"), postData);

    QCOMPARE(wrapper.result(), result);
    // Holds for the 500 row as well: the body of an error page is kept in memory although the
    // result is 3.
    QVERIFY(wrapper.getContents() == answer);
    const HttpRequestRecord request = m_server->requests().value(0);
    QCOMPARE(request.method, postData.isEmpty() ? QByteArray("GET") : QByteArray("POST"));
    QCOMPARE(request.body, postData);
    // The folder must stay empty, as these transfers write no file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestDownload::downloadFileWithoutUrl()
{
    writeFile(path("file"), "contents");
    writeFile(path("file.md5"), "0123");

    // Without a URL it returns 1 before any request and must leave both existing files alone.
    QCOMPARE(Utils::downloadFile(path("file"), QString(), QString(), nullptr, nullptr), 1);

    QCOMPARE(readFile(path("file")), QByteArray("contents"));
    QCOMPARE(readFile(path("file.md5")), QByteArray("0123"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2);
    QVERIFY(m_server->requests().isEmpty());
}

void TestDownload::downloadFileKeepsMatchingFile_data()
{
    QTest::addColumn<bool>("digestGiven");
    QTest::newRow("digest given") << true;
    QTest::newRow("digest from the server") << false;
}

void TestDownload::downloadFileKeepsMatchingFile()
{
    QFETCH(bool, digestGiven);
    const QByteArray contents = "the finished download";
    writeFile(path("file"), contents);
    m_server->setReply("/file", bodyReply(contents));
    // Digest, two spaces and file name, the layout md5sum writes; only the digest may be compared.
    m_server->setReply("/file.md5", bodyReply(md5Of(contents).toLatin1() + "  file\n"));

    const QString md5 = digestGiven ? md5Of(contents) : QString();
    QCOMPARE(Utils::downloadFile(path("file"), m_server->url("/file"), md5, nullptr, nullptr), 0);

    QCOMPARE(m_server->requestCount("/file"), 0);
    // A given digest makes the request for "/file.md5" needless; without one it is fetched once,
    // and the file itself is still not transferred.
    QCOMPARE(m_server->requestCount("/file.md5"), digestGiven ? 0 : 1);
    QCOMPARE(readFile(path("file")), contents);
}

void TestDownload::downloadFileDigestFile_data()
{
    const QByteArray digest = md5Of(LocalHttpServer::generatedBytes(0, 500000)).toLatin1();
    QTest::addColumn<QByteArray>("digestFile");
    QTest::newRow("digest and a line end") << digest + "\n";
    // The digest must match whatever its case, and the file name and line end must be cut off.
    QTest::newRow("upper case, file name") << digest.toUpper() + "  file\r\n";
}

void TestDownload::downloadFileDigestFile()
{
    QFETCH(QByteArray, digestFile);
    m_server->setReply("/file", generatedReply(500000));
    m_server->setReply("/file.md5", bodyReply(digestFile));

    QCOMPARE(Utils::downloadFile(path("file"), m_server->url("/file"), QString(), nullptr, nullptr), 0);

    QVERIFY(readFile(path("file")) == LocalHttpServer::generatedBytes(0, 500000));
    // Stored byte for byte as sent, neither trimmed nor changed to lower case.
    QCOMPARE(readFile(path("file.md5")), digestFile);
    QVERIFY(!QFile::exists(path("file.total")));
    QVERIFY(!QFile::exists(path("file.md5.part")));
}

void TestDownload::downloadFileResumesPartial()
{
    const qint64 size = 2 * kMiB;
    const QByteArray whole = LocalHttpServer::generatedBytes(0, size);
    m_server->setReply("/file", generatedReply(size));
    writeFile(path("file"), whole.left(1000));
    writeFile(path("file.total"), QByteArray::number(size));

    ProgressLog progress;
    // With the digest given, no digest file is requested first, so request 0 below is the one for
    // the file.
    QCOMPARE(
        Utils::downloadFile(path("file"), m_server->url("/file"), md5Of(whole), &ProgressLog::record, &progress), 0);

    QCOMPARE(m_server->requests().value(0).headers.value("range"), QByteArray("bytes=1000-"));
    QVERIFY(readFile(path("file")) == whole);
    QCOMPARE(progress.takeCalls().value(0).done, qint64(1000));
    QVERIFY(!QFile::exists(path("file.total")));
}

// The server's file changed since the partial download began: its start is dropped, not continued.
void TestDownload::downloadFileChangedRemoteDigest()
{
    const QByteArray fresh = LocalHttpServer::generatedBytes(0, 400000);
    m_server->setReply("/file", bodyReply(fresh));
    m_server->setReply("/file.md5", bodyReply(md5Of(fresh).toLatin1() + "\n"));
    writeFile(path("file"), "start of the earlier file");
    writeFile(path("file.total"), "999999");
    // The stored digest differs from the one the server now sends; this is what marks the partial
    // file as outdated.
    writeFile(path("file.md5"), md5Of("the earlier file").toLatin1() + "\n");

    QCOMPARE(Utils::downloadFile(path("file"), m_server->url("/file"), QString(), nullptr, nullptr), 0);

    QCOMPARE(m_server->requestCount("/file"), 1);
    // The digest is fetched first, so the last request is the one for the file. A resume would
    // have asked for "bytes=25-", the length of the earlier start.
    QVERIFY(!m_server->requests().constLast().headers.contains("range"));
    QVERIFY(readFile(path("file")) == fresh);
    QVERIFY(!QFile::exists(path("file.total")));
}

void TestDownload::downloadFileMismatchRemovesFiles()
{
    m_server->setReply("/file", generatedReply(300000));
    m_server->setReply("/file.md5", bodyReply(md5Of("something else").toLatin1() + "\n"));
    // A partial download whose rest the server sends, though the whole does not match.
    writeFile(path("file"), LocalHttpServer::generatedBytes(0, 1000));
    writeFile(path("file.total"), "300000");

    QCOMPARE(Utils::downloadFile(path("file"), m_server->url("/file"), QString(), nullptr, nullptr), 1);

    // One request: a mismatch is reported with 1 and not tried again within the call. Both files
    // go, so a later call cannot resume from the wrong bytes.
    QCOMPARE(m_server->requestCount("/file"), 1);
    QVERIFY(!QFile::exists(path("file")));
    QVERIFY(!QFile::exists(path("file.total")));
}

void TestDownload::checkHash_data()
{
    const QByteArray contents = "checked contents";
    QTest::addColumn<QString>("md5");
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("matches");
    QTest::newRow("lower case") << md5Of(contents) << true << true;
    QTest::newRow("upper case") << md5Of(contents).toUpper() << true << true;
    QTest::newRow("other digest") << md5Of("other") << true << false;
    // An empty digest must count as a mismatch, not as "nothing to check".
    QTest::newRow("empty digest") << QString() << true << false;
    QTest::newRow("no file") << md5Of(contents) << false << false;
}

void TestDownload::checkHash()
{
    QFETCH(QString, md5);
    QFETCH(bool, file);
    QFETCH(bool, matches);
    if (file)
        writeFile(path("file"), "checked contents");

    QCOMPARE(Utils::checkHash(path("file"), md5), matches);
}

void TestDownload::md5FromFileContents_data()
{
    const QString digest = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("digest, two spaces, name") << digest + "  file.bin" << digest;
    QTest::newRow("digest alone") << digest << digest;
    QTest::newRow("digest and a line end") << digest + "\n" << digest;
    // Leading white space is skipped, and the digest ends at the next white space, be it a space,
    // a tab or a line end.
    QTest::newRow("leading space, tab, name") << " " + digest + "\tfile.bin\r\n" << digest;
    // No digest gives an empty string; QString treats null and empty as equal, so either would
    // pass.
    QTest::newRow("spaces only") << "   " << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestDownload::md5FromFileContents()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Utils::getMD5FromFileContents(text), expected);
}

// Creates a QCoreApplication, so no display is needed. The moc output is included after it because
// a class with Q_OBJECT is defined in this .cpp rather than in a header.
QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
