/*
 * Checks user feedback from a filled-in task to files removed after sending. The first tests work
 * on a FeedbackTask in memory: which nodes it hands out, and how they turn into XML and back. The
 * next ones call sendFeedback against a local server and look at the request received or at the
 * result for a bad reply. The last ones run the real launcher and sender programs on files in a
 * temporary folder and judge them by exit code and by what is left on disk. Tests with a table
 * take their rows from the slot of the same name ending in "_data".
 */
#include "FeedbackFiles.h"
#include "FeedbackPrograms.h"
#include "FeedbackTask.h"
#include "LocalHttpServer.h"
#include "TestFiles.h"
#include "TransferLimits.h"

#include <QTcpServer>
#include <QtTest>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace {
using NodeValues = QMap<QString, QStringList>;

// Keeps order and repeats, because the tests compare the list as a whole.
QStringList namesOf(const QList<XmlNodeMap>& nodes)
{
    QStringList names;
    for (const XmlNodeMap& node : nodes)
        names << node.name;
    return names;
}

// Every node's values, "url" included, as the task holds them.
NodeValues valuesOf(FeedbackTask& task)
{
    QList<XmlNodeMap> nodes;
    // With both flags on, the result does not depend on the task's needed list, so two tasks can
    // be compared field by field even when they need different nodes.
    task.getNeededNode(nodes, true, true);
    NodeValues values;
    for (const XmlNodeMap& node : qAsConst(nodes))
        values.insert(node.name, node.values());
    return values;
}

// The counterpart of valuesOf: only the needed nodes, in their order and without "url", and only
// their names.
QStringList neededNamesOf(FeedbackTask& task)
{
    QList<XmlNodeMap> nodes;
    task.getNeededNode(nodes, false, false);
    return namesOf(nodes);
}

// Sorted by name, the order in which the task returns its nodes when all are asked for. "url" is
// absent because it is added separately, after the others. A new node has to be entered here at
// its sorted place.
const QStringList everyNodeByName { "affiliate_id", "attach_file", "brand_id", "content", "email", "level", "log_file",
    "name", "os", "product_id", "product_name", "product_version", "rating", "summary", "type" };

// Each field a value of its own, so a node that reads another node's field shows.
void fillEveryField(FeedbackTask& task)
{
    // The ampersand here, and the angle brackets, quotes, line break and non-ASCII letter further
    // down, are there to exercise XML escaping and UTF-8.
    task.setFeedbackUrl("https://feedback.example/submit?a=1&b=2");
    task.setBrandName("brand-7");
    task.setProduct(4021);
    task.setProductName("Vudorave <Pro>");
    task.setProducVersion("2.3.1");
    task.setUserName("Zoë");
    task.setAffiliateId("aff-9");
    task.setType(3);
    task.setLevel(2);
    task.setRateLevel(-1);
    task.setEmail("zoe@example.org");
    task.setContent("The recording stops & \"the file\" is 'empty'.\nSecond line.");
    task.setLogFile("/tmp/feedback/fb.cnf.log.7z");
    task.addAttachment("/home/zoe/one.png");
    task.addAttachment("/home/zoe/two.txt");
    // An empty value on purpose: the node must still appear in the saved file.
    task.setSummary(QString());
    // Deliberately not in alphabetical order, so a save that sorted the nodes would show. "os" is
    // needed but given no value here, so it is saved as an empty element.
    task.setNeedSendNodes({ "brand_id", "product_id", "product_version", "product_name", "affiliate_id", "os", "type",
        "level", "email", "content", "log_file", "attach_file", "name", "rating", "summary" });
}

// Look at finished first: after a timeout or a crash the exit code means nothing.
struct ProgramResult {
    int exitCode = -1;
    bool finished = false;
};

ProgramResult runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // The program's error output goes straight to the test's own, where it helps to explain a
    // failure.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    ProgramResult result;
    // False when the program could not be started, ran longer than 10 seconds or crashed. One that
    // is still running is killed when the QProcess goes out of scope.
    result.finished = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    return result;
}
} // namespace

// Lets the type be a column of a test table. The macro has to stand outside any namespace, and it
// needs the alias: the comma in QMap<QString, QStringList> would split its argument in two.
Q_DECLARE_METATYPE(NodeValues)

class TestFeedback : public QObject {
    Q_OBJECT

private slots:
    void neededNodes_data()
    {
        QTest::addColumn<QStringList>("needed");
        QTest::addColumn<bool>("withUrl");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("expected");

        // "colour" names no node and is dropped; "url" is dropped too, as withUrl is false.
        // "content" is asked for twice and comes twice, leaving content, email, content.
        QTest::newRow("needed order, unknown skipped, repeat kept") << QStringList { "content", "colour", "email",
            "content", "url" } << false << false << QStringList { "content", "email", "content" };
        QTest::newRow("url appended last")
            << QStringList { "type", "brand_id" } << true << false << QStringList { "type", "brand_id", "url" };
        // The needed list holds only "email" and has no effect once all nodes are asked for.
        QTest::newRow("all by name") << QStringList { "email" } << false << true << everyNodeByName;
        QTest::newRow("all by name, then url")
            << QStringList() << true << true << everyNodeByName + QStringList { "url" };
    }

    void neededNodes()
    {
        QFETCH(QStringList, needed);
        QFETCH(bool, withUrl);
        QFETCH(bool, all);
        QFETCH(QStringList, expected);

        FeedbackTask task;
        task.setNeedSendNodes(needed);
        QList<XmlNodeMap> nodes;
        task.getNeededNode(nodes, withUrl, all);
        QCOMPARE(namesOf(nodes), expected);
    }

    // The file the sender reads: declaration, one-space indentation, the needed order, "url" last,
    // integers in decimal, one element per attachment, an element even for an empty value.
    void requestFileHasItsExactForm()
    {
        FeedbackTask task;
        fillEveryField(task);
        QByteArray saved;
        QVERIFY(task.saveTo(saved));
        // Compared as text, not by parsing, so spacing and escaping count too. Only "&" and "<"
        // are escaped: "Vudorave <Pro>" becomes "Vudorave &lt;Pro>", while ">" and the quotes stay
        // as they are.
        QCOMPARE(QString::fromUtf8(saved),
            QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<feedback>\n"
                              " <brand_id>brand-7</brand_id>\n"
                              " <product_id>4021</product_id>\n"
                              " <product_version>2.3.1</product_version>\n"
                              " <product_name>Vudorave &lt;Pro></product_name>\n"
                              " <affiliate_id>aff-9</affiliate_id>\n"
                              " <os></os>\n"
                              " <type>3</type>\n"
                              " <level>2</level>\n"
                              " <email>zoe@example.org</email>\n"
                              " <content>The recording stops &amp; \"the file\" is 'empty'.\n"
                              "Second line.</content>\n"
                              " <log_file>/tmp/feedback/fb.cnf.log.7z</log_file>\n"
                              " <attach_file>/home/zoe/one.png</attach_file>\n"
                              " <attach_file>/home/zoe/two.txt</attach_file>\n"
                              " <name>Zoë</name>\n"
                              " <rating>-1</rating>\n"
                              " <summary></summary>\n"
                              " <url>https://feedback.example/submit?a=1&amp;b=2</url>\n"
                              "</feedback>\n"));
    }

    // The file has no separate list of needed nodes; loading rebuilds it from the order of the
    // elements. That is why the names are compared as well as the values.
    void savedRequestReadsBackWhole()
    {
        FeedbackTask written;
        fillEveryField(written);
        QByteArray saved;
        QVERIFY(written.saveTo(saved));

        // A new task, so nothing can match merely because it was left over from filling the first.
        FeedbackTask read;
        QVERIFY(read.loadFrom(saved));
        QCOMPARE(valuesOf(read), valuesOf(written));
        QCOMPARE(neededNamesOf(read), neededNamesOf(written));
        // Saving again must give the same bytes, which also covers what the maps cannot show, such
        // as the place of "url" and the order of the elements.
        QByteArray savedAgain;
        QVERIFY(read.saveTo(savedAgain));
        QCOMPARE(savedAgain, saved);
    }

    void loadReadsElements_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QStringList>("needed");
        // Holds only the nodes a row wants checked; differences in other nodes go unnoticed.
        QTest::addColumn<NodeValues>("values");

        QTest::newRow("document order, url not a needed node")
            << QByteArray("<feedback><email>a@b.c</email><brand_id>B</brand_id><url>http://h/u</url>"
                          "<content>text</content></feedback>")
            << QStringList { "email", "brand_id", "content" }
            << NodeValues { { "email", { "a@b.c" } }, { "brand_id", { "B" } }, { "content", { "text" } },
                   { "url", { "http://h/u" } } };
        // "content" comes first and third: it is needed once, at the first place, but its value is
        // "two". "url" ends as "u2" and still does not count as needed.
        QTest::newRow("repeats needed once where first seen, last value kept")
            << QByteArray("<feedback><content>one</content><email>e</email><url>u1</url><content>two</content>"
                          "<url>u2</url></feedback>")
            << QStringList { "content", "email" } << NodeValues { { "content", { "two" } }, { "url", { "u2" } } };
        // Attachments are the exception to the rule that the last value wins: each element adds
        // one.
        QTest::newRow("two attachments") << QByteArray(
            "<feedback><attach_file>/a.png</attach_file><attach_file>/b.txt</attach_file></feedback>")
                                         << QStringList { "attach_file" }
                                         << NodeValues { { "attach_file", { "/a.png", "/b.txt" } } };
        QTest::newRow("foreign root") << QByteArray("<request><brand_id>B</brand_id></request>")
                                      << QStringList { "brand_id" } << NodeValues { { "brand_id", { "B" } } };
        // The email and level expected here are not in the document; they are the values the test
        // sets before loading.
        QTest::newRow("unknown element ignored, absent fields kept")
            << QByteArray("<feedback><colour>red</colour><type>3</type></feedback>") << QStringList { "type" }
            << NodeValues { { "type", { "3" } }, { "email", { "old@example.org" } }, { "level", { "7" } } };
        QTest::newRow("integer that is no number reads 0")
            << QByteArray("<feedback><level>high</level><rating>5</rating></feedback>")
            << QStringList { "level", "rating" } << NodeValues { { "level", { "0" } }, { "rating", { "5" } } };
        // An empty element is not the same as an absent one: it replaces the earlier address with
        // an empty string.
        QTest::newRow("empty element empties its field")
            << QByteArray("<feedback><email/></feedback>") << QStringList { "email" }
            << NodeValues { { "email", { "" } } };
    }

    void loadReadsElements()
    {
        QFETCH(QByteArray, document);
        QFETCH(QStringList, needed);
        QFETCH(NodeValues, values);

        FeedbackTask task;
        // Set beforehand so that a field left alone can be told from one overwritten. A level of
        // "high" must turn this 7 into 0, and a document without a level must leave it at 7.
        task.setEmail("old@example.org");
        task.setLevel(7);
        QVERIFY(task.loadFrom(document));
        QCOMPARE(neededNamesOf(task), needed);
        const NodeValues read = valuesOf(task);
        // Walks the expected nodes only. A node missing from the task gives an empty list and so
        // fails the comparison.
        for (auto expected = values.cbegin(); expected != values.cend(); ++expected)
            QCOMPARE(read.value(expected.key()), expected.value());
    }

    void loadRefusesBadXml_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("empty") << QByteArray();
        // Here and in the row with two roots, good elements come before the error. A loader that
        // stored values while still reading would already have changed the task by the time it
        // failed.
        QTest::newRow("unclosed") << QByteArray("<feedback><email>a@b.c</email><content>text</feedback>");
        QTest::newRow("plain text") << QByteArray("email=a@b.c");
        QTest::newRow("two roots") << QByteArray("<feedback><type>1</type></feedback><feedback/>");
    }

    void loadRefusesBadXml()
    {
        QFETCH(QByteArray, document);
        FeedbackTask task;
        fillEveryField(task);
        const NodeValues before = valuesOf(task);
        const QStringList neededBefore = neededNamesOf(task);

        QVERIFY(!task.loadFrom(document));
        QCOMPARE(valuesOf(task), before);
        QCOMPARE(neededNamesOf(task), neededBefore);
    }

    // The form as the endpoint sees it: one part per value in the needed order, files under "[]"
    // keys with their bytes and names, an unreadable file left out, no Expect handshake even for
    // a body large enough that curl would otherwise ask for one.
    void uploadSendsNeededNodesAsParts()
    {
        LocalHttpServer server;
        QVERIFY(server.port() != 0);
        server.setReply("/feedback", HttpReply {});
        QTemporaryDir dir;
        const QString archive = dir.filePath("fb.cnf.log.7z");
        // 1.5 MiB, the large body that the check on the Expect header relies on.
        const QByteArray archiveBytes = LocalHttpServer::generatedBytes(0, 1536 * 1024);
        testfiles::writeFile(archive, archiveBytes);
        const QString notes = dir.filePath("notes é.txt");
        // The length is given because the text holds a zero byte: 9 bytes up to the line break,
        // the zero, then 8 more make 18. Without it the array would end after the first 9.
        testfiles::writeFile(notes, QByteArray("line one\n\0line two", 18));

        FeedbackTask task;
        task.setFeedbackUrl(server.url("/feedback"));
        task.setContent("It froze ü");
        task.setBrandName("brand-7");
        task.setType(3);
        task.setLogFile(archive);
        // Never written to disk. Its part must be missing from the form without making the upload
        // fail.
        task.addAttachment(dir.filePath("gone.png"));
        task.addAttachment(notes);
        task.setNeedSendNodes({ "content", "os", "attach_file", "brand_id", "log_file", "summary", "type" });
        QVERIFY(task.sendFeedback());

        const QList<HttpRequestRecord> requests = server.requests();
        QCOMPARE(requests.size(), 1);
        const HttpRequestRecord& request = requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QVERIFY(!request.headers.contains("expect"));
        QStringList names;
        for (const HttpFormPart& part : request.parts)
            names << QString::fromUtf8(part.name);
        // Also guards the indexes below: once the seven names match, parts 0 to 6 exist.
        // "attach_file" has two values but one part, as only the notes can be read.
        QCOMPARE(names, QStringList({ "content", "os", "attach_file[]", "brand_id", "log_file[]", "summary", "type" }));
        QCOMPARE(request.parts[0].data, QString("It froze ü").toUtf8());
        QCOMPARE(request.parts[0].fileName, QByteArray());
        // The task was given no system name; the upload fills in the one built for this machine.
        QCOMPARE(request.parts[1].data, FeedbackTask::buildOSName().toUtf8());
        QCOMPARE(request.parts[2].fileName, QString("notes é.txt").toUtf8());
        QCOMPARE(request.parts[2].data, QByteArray("line one\n\0line two", 18));
        QCOMPARE(request.parts[3].data, QByteArray("brand-7"));
        QCOMPARE(request.parts[4].fileName, QByteArray("fb.cnf.log.7z"));
        QVERIFY(request.parts[4].data == archiveBytes);
        QCOMPARE(request.parts[5].data, QByteArray());
        QCOMPARE(request.parts[6].data, QByteArray("3"));
    }

    // The version follows without a separator: version 22.04 would give "LINUX6422.04".
    void osNameNamesThisSystem() { QCOMPARE(FeedbackTask::buildOSName(), "LINUX64" + QSysInfo::productVersion()); }

    void uploadResultFollowsHttpStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("200") << 200 << true;
        // This row and the next mark the upper edge of success: 298 is still accepted, 299 is not.
        QTest::newRow("298") << 298 << true;
        QTest::newRow("299") << 299 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
    }

    void uploadResultFollowsHttpStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, accepted);
        LocalHttpServer server;
        HttpReply reply;
        reply.status = status;
        server.setReply("/feedback", reply);
        FeedbackTask task;
        task.setFeedbackUrl(server.url("/feedback"));
        task.setContent("text");
        task.setNeedSendNodes({ "content" });
        QCOMPARE(task.sendFeedback(), accepted);
        // Exactly one request, whatever the status: a refused upload is not repeated by the task.
        QCOMPARE(server.requestCount("/feedback"), 1);
    }

    void drippingServerIsGivenUpWithinTheLimit()
    {
        // The task and both flags are declared before the thread that uses them, so they are
        // destroyed only after it has been joined.
        FeedbackTask task;
        std::atomic<bool> finished { false };
        // Starts as true, so the final check passes only if sendFeedback really returned false.
        std::atomic<bool> sent { true };
        std::thread sender;
        // Needed on every way out, since a failing check returns early and destroying a thread
        // that is still joinable ends the whole program.
        const auto joinSender = qScopeGuard([&] {
            if (sender.joinable())
                sender.join();
        });
        // Declared after the thread, so that a failing check stops the server first, which ends
        // the upload, and only then joins the thread.
        LocalHttpServer server;
        const qint64 answerBytes = 2000;
        HttpReply reply;
        reply.generatedSize = answerBytes;
        reply.dripMs = 200; // 5 bytes a second: the whole answer would take over six minutes
        server.setReply("/feedback", reply);
        task.setFeedbackUrl(server.url("/feedback"));
        task.setContent("text");
        task.setNeedSendNodes({ "content" });
        sender = std::thread([&] {
            // Stored before finished is set, so whoever sees finished as true also reads the final
            // result.
            sent = task.sendFeedback();
            finished = true;
        });
        // The request is far under 1 KiB; a busy machine may add a few seconds to the limit.
        const int waitMs = int(TransferLimits::timeLimitMs(1024 + answerBytes)) + 15000;
        // The limit is computed for 1024 + 2000 = 3024 bytes, request and answer together, with 15
        // seconds of slack on top.
        QVERIFY(QTest::qWaitFor([&] { return finished.load(); }, waitMs));
        QVERIFY(!sent);
        QCOMPARE(server.requestCount("/feedback"), 1);
    }

    void uploadToClosedPortFails()
    {
        // Listening without a port number lets the system pick a free one. After close() nothing
        // listens there, so the connection is refused.
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const quint16 port = listener.serverPort();
        listener.close();
        FeedbackTask task;
        task.setFeedbackUrl(QString("http://127.0.0.1:%1/feedback").arg(port));
        task.setNeedSendNodes({ "content" });
        QVERIFY(!task.sendFeedback());
    }

    // The user's address, text and logs go only to a server that proves who it is.
    void uploadRefusesUnverifiedServer()
    {
        LocalHttpServer server(LocalHttpServer::Transport::Tls);
        QVERIFY(server.port() != 0);
        server.setReply("/feedback", HttpReply {});
        FeedbackTask task;
        task.setFeedbackUrl(server.url("/feedback"));
        task.setEmail("zoe@example.org");
        task.setNeedSendNodes({ "email" });
        QVERIFY(!task.sendFeedback());
        // The failure has to come before the request is sent: a count of 0 shows that the server
        // never received the address.
        QCOMPARE(server.requestCount("/feedback"), 0);
    }

    void launcherRefuses_data()
    {
        // "SENDER" stands for a path in the temporary folder, which is known only once the test
        // runs.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("senderContent"); // written at the sender path when not empty
        QTest::newRow("no arguments") << QStringList() << QByteArray();
        QTest::newRow("sender only") << QStringList { "SENDER" } << QByteArray("#!/bin/sh\n");
        QTest::newRow("missing sender") << QStringList { "SENDER", "/tmp/fb.cnf" } << QByteArray();
        // Differs from the row above only in that the file exists, so it is the missing execute
        // permission that must be noticed.
        QTest::newRow("sender not executable") << QStringList { "SENDER", "/tmp/fb.cnf" } << QByteArray("#!/bin/sh\n");
    }

    void launcherRefuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, senderContent);
        QTemporaryDir dir;
        const QString sender = dir.filePath("sender");
        if (!senderContent.isEmpty())
            testfiles::writeFile(sender, senderContent);
        // Changes the fetched copy in place; an argument without the placeholder stays as it is.
        arguments.replaceInStrings("SENDER", sender);

        const ProgramResult result = runProgram(FeedbackPrograms::launcher(), arguments);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 1);
    }

    // The launcher returns while the sender still runs, and the sender is in a session of its own
    // and writes to none of its caller's pipes, so it outlives the program that asked for it.
    void launcherStartsSenderDetached()
    {
        QTemporaryDir dir;
        const QString sender = dir.filePath("sender");
        // The script reports the request path, its session id (field 6 of its stat file) and where
        // its standard output leads. It writes under a temporary name and then renames, so the
        // test never reads half a report. It then waits for "release", at most 200 times 0.05
        // seconds, about 10 seconds, so a failed test leaves no process behind for long.
        testfiles::writeFile(sender,
            "#!/bin/sh\n"
            "dir=$(dirname \"$1\")\n"
            "echo \"$1 $(cut -d' ' -f6 /proc/$$/stat) $(readlink /proc/$$/fd/1)\" > \"$dir/started.tmp\"\n"
            "mv \"$dir/started.tmp\" \"$dir/started\"\n"
            "n=0\n"
            "while [ ! -e \"$dir/release\" ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done\n"
            "touch \"$dir/finished\"\n",
            QFileDevice::ExeOwner);
        const QString request = dir.filePath("fb.cnf");

        const ProgramResult result = runProgram(FeedbackPrograms::launcher(), { sender, request });
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 0);
        // Nobody has written "release" yet, so a finished sender would mean that the launcher had
        // waited for it.
        QVERIFY(!QFile::exists(dir.filePath("finished")));

        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(dir.filePath("started")); }, 5000));
        const QStringList started = QString::fromUtf8(testfiles::readFile(dir.filePath("started"))).split(' ');
        // The three fields are separated by spaces, so this relies on a temporary path without
        // any.
        QCOMPARE(started.size(), 3);
        QCOMPARE(started[0], request);
        // Session 0 in the call means the caller's own. A sender started the ordinary way would
        // have inherited that session.
        QVERIFY(started[1].toInt() != ::getsid(0));
        QCOMPARE(started[2].trimmed(), "/dev/null");

        testfiles::writeFile(dir.filePath("release"), "go");
        // Shows that the sender lived on after its launcher, and keeps the folder in place until
        // the script has made its last file.
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(dir.filePath("finished")); }, 5000));
    }

    // What the form leaves: the request, its archive beside it, and an attachment of the user's.
    void senderUploadsAndRemovesOnlyOnSuccess_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("accepted: request and archive removed") << 200 << 0;
        QTest::newRow("refused: both kept") << 500 << 1;
    }

    void senderUploadsAndRemovesOnlyOnSuccess()
    {
        QFETCH(int, status);
        QFETCH(int, exitCode);
        LocalHttpServer server;
        HttpReply reply;
        reply.status = status;
        server.setReply("/feedback", reply);
        QTemporaryDir dir;
        const QString requestPath = dir.filePath("fb_1.cnf");
        // The name is derived from the request's path by the shared helper, not made up here, so
        // the archive lies where it belongs to this request.
        const QString archive = FeedbackFiles::archivePath(requestPath);
        testfiles::writeFile(archive, "7z archive bytes");
        const QString notes = dir.filePath("notes.txt");
        testfiles::writeFile(notes, "the user's own file");

        FeedbackTask task;
        task.setFeedbackUrl(server.url("/feedback"));
        task.setEmail("zoe@example.org");
        task.setLogFile(archive);
        task.addAttachment(notes);
        // This order decides the part numbers: the archive is the second node and is therefore
        // parts[1] below.
        task.setNeedSendNodes({ "email", "log_file", "attach_file" });
        QByteArray request;
        QVERIFY(task.saveTo(request));
        testfiles::writeFile(requestPath, request);

        const ProgramResult result = runProgram(FeedbackPrograms::sender(), { requestPath });
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, exitCode);
        const QList<HttpRequestRecord> received = server.requests();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().parts.size(), 3);
        QCOMPARE(received.first().parts[1].data, QByteArray("7z archive bytes"));

        // Request and archive share one fate: exit code 0 means both are gone, anything else that
        // both remain.
        const bool kept = exitCode != 0;
        QCOMPARE(QFile::exists(requestPath), kept);
        QCOMPARE(QFile::exists(archive), kept);
        // The attachment lies in the same folder and was uploaded too, yet it is the user's file
        // and must survive success as well as failure.
        QVERIFY(QFile::exists(notes));
        // The log is written beside the request, after a success as after a refusal.
        QVERIFY(!testfiles::readFile(dir.filePath("feedback.log")).isEmpty());
    }

    void senderRefusesBadRequest_data()
    {
        QTest::addColumn<QByteArray>("request"); // empty: no request file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not XML") << QByteArray("url=http://127.0.0.1:1/");
    }

    void senderRefusesBadRequest()
    {
        QFETCH(QByteArray, request);
        QTemporaryDir dir;
        const QString requestPath = dir.filePath("fb.cnf");
        if (!request.isEmpty())
            testfiles::writeFile(requestPath, request);

        const ProgramResult result = runProgram(FeedbackPrograms::sender(), { requestPath });
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 1);
        // A bad request stays on disk, and a missing one is not created.
        QCOMPARE(QFile::exists(requestPath), !request.isEmpty());
        // The log is expected even when there was no request file, so its folder has to come from
        // the path given as the argument.
        QVERIFY(!testfiles::readFile(dir.filePath("feedback.log")).isEmpty());
    }
};

// Runs without a display, as a QCoreApplication is enough. The moc file is included afterwards
// because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestFeedback)
#include "tst_feedback.moc"
