/*
 * Drives the real feedback form through its widgets, from typing an address and attaching files to
 * the upload arriving at a local HTTP server. Before each test, init() starts the server, points
 * the form's address at it, clears the settings and the feedback folder, and then shows a new
 * form. Modal dialogs are not shown to anyone: an installed answerer records each request in
 * m_asked and replies at once, with m_chosenFiles as the outcome of a file dialog. Tests therefore
 * set the files first, trigger the form, and then inspect widgets, recorded requests, files on
 * disk or the server's records.
 */
#include "LocalHttpServer.h"
#include "Log.h"
#include "RyModalAnswerer.h"
#include "RyProductInfo.h"
#include "RySettings.h"
#include "SettingsKeys.h"
#include "foundation/FeedBackDialog.h"
#include "foundation/Utils.h"
#include "foundation/widgets/CustomCombox.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {
constexpr qint64 kMegabyte = 1048576;
const char* const kFeedbackPath = "/feedback";
const char* const kInvalidAddress = "Invalid email address!";

QString feedbackFolder()
{
    return Utils::getAppDataLocation() + "/feedback";
}

// A file of the given size that takes no disk space.
QString sparseFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Resizing an empty file extends it without writing data. An empty string is returned on
    // failure, as in textFile.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return path;
}

// Creates missing folders and replaces an existing file. Returns the path, or an empty string if
// the file could not be opened or fully written, so callers can check the result.
QString textFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

// The names stored in an archive, as the archiver lists them.
QStringList archiveEntries(const QByteArray& archive)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("a.7z");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
        return {};
    // Flushes the data to disk before another process reads the file.
    file.close();
    QProcess lister;
    // With -slt the archiver prints one "Path = " line for each entry, which is easier to pick out
    // than its table.
    lister.start("7z", { "l", "-slt", path });
    lister.waitForFinished();
    QStringList names;
    // The archive's own path is printed in the same form and has to be skipped. The seven
    // characters of "Path = " are then cut off.
    for (const QString& line : QString::fromUtf8(lister.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Path = ") && line != "Path = " + path)
            names << line.mid(7);
    // Sorted so that the result does not depend on the order of packing; callers sort their
    // expected names too.
    names.sort();
    return names;
}

// Full paths as the archive stores them: without the leading "/".
QString stored(const QString& path)
{
    // Expects an absolute path, since the first character is dropped unseen: "/tmp/a//b.txt"
    // becomes "tmp/a/b.txt".
    return QDir::cleanPath(path).mid(1);
}
} // namespace

class TstFeedbackDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addressValidity_data();
    void addressValidity();
    void addressCleanedAsTyped();
    void invalidAddressKeepsForm();
    void logLabelFollowsBox();
    void attachmentLimit_data();
    void attachmentLimit();
    void attachmentFolderRemembered();
    void oneFormAtATime();

    void requestNaming_data();
    void requestNaming();
    void archiveArguments();

    void submitUploads_data();
    void submitUploads();
    void noAddressSaidAtOnce();
    void unwritableFolderKeepsForm();

private:
    std::unique_ptr<FeedBackDialog> makeForm();
    // Finds a widget by its object name, so renaming one in the form breaks these tests: the
    // lookup then gives null. It searches whichever form m_form holds at that moment.
    template <typename T> T* child(const char* name) { return m_form->findChild<T*>(name); }
    void typeAddress(const QString& address);
    // Answers the next file dialog with these files.
    void chooseFiles(const QStringList& files) { m_chosenFiles = files; }
    QStringList messages() const;
    // What a label shown in the form says about sending.
    QString sendingNotice() const;
    QStringList chosenAttachments() const;

    // Shared by all tests and removed with the test object, so tests keep apart by using their own
    // subfolders or file names.
    QTemporaryDir m_files;
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<FeedBackDialog> m_form;
    QList<RyModalRequest> m_asked;
    QStringList m_chosenFiles;
    // Never reset, so each run of init(), including one for each data row, gets a settings file of
    // its own.
    int m_storeNumber = 0;
};

void TstFeedbackDialog::initTestCase()
{
    // The program's log, which the form packs when asked to.
    QVERIFY(SetLogfile(Utils::getAppLogPath().toLocal8Bit().constData()));
    // Gives the form a log file to pack; tests that send logs depend on its being on disk.
    Log("TEST", 1, "the feedback form's tests start");
    QVERIFY(QFileInfo::exists(Utils::getAppLogPath()));
}

// Runs before each test and each data row. The form is made last because it judges the sending
// address as it opens, so the address, the settings and the answerer have to be in place by then.
void TstFeedbackDialog::init()
{
    m_server = std::make_unique<LocalHttpServer>();
    QVERIFY(m_server->port() != 0);
    m_server->setReply(kFeedbackPath, HttpReply {});
    RyProductInfo::setExtendParamOverride("feedbackUrl", m_server->url(kFeedbackPath));
    // Each test starts from a fresh settings store.
    RySettings::setStorePath(m_files.filePath(QString("settings-%1.ini").arg(++m_storeNumber)));
    QDir(feedbackFolder()).removeRecursively();
    // The call above clears a folder; this one clears the regular file that
    // unwritableFolderKeepsForm puts at the same path.
    QFile::remove(feedbackFolder());
    m_asked.clear();
    m_chosenFiles.clear();
    // Stands in for the user. A file dialog is accepted with the chosen files, or cancelled with
    // result 0 when there are none; a message box gets Ok. It captures this object, so cleanup()
    // takes it out again.
    RyModalAnswerer::setAnswerer([this](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        m_asked << request;
        RyModalAnswer answer;
        if (request.kind == RyModalRequest::OpenFiles) {
            answer.result = m_chosenFiles.isEmpty() ? 0 : 1;
            answer.paths = m_chosenFiles;
        } else if (request.kind == RyModalRequest::MessageBox) {
            answer.result = QDialogButtonBox::Ok;
        }
        return answer;
    });
    m_form = makeForm();
}

void TstFeedbackDialog::cleanup()
{
    // The form goes first, while the server and the answerer it may use still exist.
    m_form.reset();
    m_server.reset();
    RyModalAnswerer::clearAnswerer();
    RyProductInfo::clearExtendParamOverrides();
}

std::unique_ptr<FeedBackDialog> TstFeedbackDialog::makeForm()
{
    auto form = std::make_unique<FeedBackDialog>();
    // Shown at once, because many checks ask isVisible(), which is false for a child of a hidden
    // window.
    form->show();
    return form;
}

// Sends real key presses, so the form's handling of typed text runs as it would for a user. The
// field is emptied first, so the address replaces what was there.
void TstFeedbackDialog::typeAddress(const QString& address)
{
    auto* field = child<QLineEdit>("leFeedbackEmail");
    field->clear();
    field->setFocus();
    QTest::keyClicks(field, address);
}

QStringList TstFeedbackDialog::messages() const
{
    QStringList texts;
    for (const RyModalRequest& request : m_asked)
        if (request.kind == RyModalRequest::MessageBox)
            texts << request.text;
    return texts;
}

QString TstFeedbackDialog::sendingNotice() const
{
    // Hidden labels are passed over, so the result is what the user can see; it is empty when the
    // form raises no objection.
    for (const QLabel* label : m_form->findChildren<QLabel*>())
        if (label->isVisible() && label->text().contains("cannot be sent"))
            return label->text();
    return {};
}

QStringList TstFeedbackDialog::chosenAttachments() const
{
    QStringList paths;
    for (const QVariant& data : m_form->findChild<CustomCombox*>("cmbAttachs")->getAllTextData())
        paths << data.toString();
    return paths;
}

void TstFeedbackDialog::addressValidity_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("three characters") << "a@b" << true;
    // An at-sign needs at least one character on each side. Here the first one has "a" before it
    // and a second at-sign after it, which is enough.
    QTest::newRow("letter and two at-signs") << "a@@" << true;
    QTest::newRow("ordinary") << "someone@example.org" << true;
    QTest::newRow("at-sign first") << "@ab" << false;
    QTest::newRow("at-sign last") << "ab@" << false;
    QTest::newRow("no at-sign") << "abc" << false;
    QTest::newRow("empty") << "" << false;
}

void TstFeedbackDialog::addressValidity()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    child<QLineEdit>("leFeedbackEmail")->setText(address);
    QCOMPARE(m_form->isEmailValid(), valid);
}

void TstFeedbackDialog::addressCleanedAsTyped()
{
    // The error is put up by hand so that its removal by typing can be seen.
    child<QLabel>("lblEmailError")->setText(kInvalidAddress);
    // Spaces are dropped wherever they stand: two in front, one inside each half and one at the
    // end.
    typeAddress("  some one@ex ample.org ");
    QCOMPARE(child<QLineEdit>("leFeedbackEmail")->text(), QString("someone@example.org"));
    QVERIFY(child<QLabel>("lblEmailError")->text().isEmpty());
}

void TstFeedbackDialog::invalidAddressKeepsForm()
{
    typeAddress("nobody");
    QTest::mouseClick(child<QPushButton>("btnSubmit"), Qt::LeftButton);
    QCOMPARE(child<QLabel>("lblEmailError")->text(), QString(kInvalidAddress));
    QVERIFY(m_form->isVisible());
    QVERIFY(!QFileInfo::exists(feedbackFolder() + "/fb.cnf"));

    // One key press is enough to clear the error, although "a" is still not a valid address.
    typeAddress("a");
    QVERIFY(child<QLabel>("lblEmailError")->text().isEmpty());
}

void TstFeedbackDialog::logLabelFollowsBox()
{
    auto* box = child<QCheckBox>("chkAttachLog");
    auto* label = child<QLabel>("lblLog");
    QVERIFY(box->isChecked());
    QCOMPARE(label->text(), QString("log.log"));
    QVERIFY(label->isVisible());
    box->click();
    QVERIFY(!label->isVisible());
    box->click();
    QVERIFY(label->isVisible());
}

void TstFeedbackDialog::attachmentLimit_data()
{
    QTest::addColumn<QList<qint64>>("firstChoice");
    QTest::addColumn<QList<qint64>>("secondChoice");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("refused");
    // 8 + 8 = 16 MB is over the limit, so the second choice is refused and the file from the first
    // one stays.
    QTest::newRow("8 MB, then 8 MB more")
        << QList<qint64> { 8 * kMegabyte } << QList<qint64> { 8 * kMegabyte } << 1 << true;
    // 10 + 5 = 15 MB: the limit itself is still allowed.
    QTest::newRow("exactly 15 MB in one choice")
        << QList<qint64> { 10 * kMegabyte, 5 * kMegabyte } << QList<qint64> {} << 2 << false;
    // A choice is taken or refused as a whole: the 10 MB file would fit alone, yet none is kept.
    QTest::newRow("one byte over in one choice")
        << QList<qint64> { 10 * kMegabyte, 5 * kMegabyte + 1 } << QList<qint64> {} << 0 << true;
    QTest::newRow("15 MB over two choices")
        << QList<qint64> { 7 * kMegabyte } << QList<qint64> { 8 * kMegabyte } << 2 << false;
}

void TstFeedbackDialog::attachmentLimit()
{
    QFETCH(QList<qint64>, firstChoice);
    QFETCH(QList<qint64>, secondChoice);
    QFETCH(int, kept);
    QFETCH(bool, refused);
    // Counts on across both choices, so the second one does not reuse the path of a file from the
    // first.
    int fileNumber = 0;
    for (const QList<qint64>& choice : { firstChoice, secondChoice }) {
        // An empty list would act as a cancelled dialog; the rows with one choice skip that round.
        if (choice.isEmpty())
            continue;
        QStringList files;
        for (qint64 size : choice)
            files << sparseFile(
                m_files.filePath(QString("%1/%2.bin").arg(QTest::currentDataTag()).arg(++fileNumber)), size);
        chooseFiles(files);
        // Emitting the signal stands for a click on the label's link. The form's file dialog is
        // answered during this call, so the results can be read on the next line.
        child<QLabel>("lblAddAttach")->linkActivated("#");
    }
    QCOMPARE(chosenAttachments().size(), kept);
    const QStringList expected = refused ? QStringList { "The maximum size of the attachment is 15MB. Your file size "
                                                         "is larger than 15 MB." }
                                         : QStringList {};
    QCOMPARE(messages(), expected);
}

void TstFeedbackDialog::attachmentFolderRemembered()
{
    // No files means the dialog is cancelled. With a fresh settings store there is no remembered
    // folder, so it has to start in Documents.
    chooseFiles({});
    child<QLabel>("lblAddAttach")->linkActivated("#");
    QCOMPARE(m_asked.last().value, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QCOMPARE(m_asked.last().title, QString("Attach File(s)."));
    QVERIFY(chosenAttachments().isEmpty());

    const QString file = textFile(m_files.filePath("remembered/notes.txt"), "notes");
    chooseFiles({ file, file });
    child<QLabel>("lblAddAttach")->linkActivated("#");
    QCOMPARE(RySettings::applicationParam(SettingsKeys::kAttachmentDir).toString(), m_files.filePath("remembered"));
    // The list shows names and keeps full paths; a file chosen twice is listed twice.
    QCOMPARE(chosenAttachments(), QStringList({ file, file }));
    QCOMPARE(child<CustomCombox>("cmbAttachs")->getAllText(), QStringList({ "notes.txt", "notes.txt" }));

    chooseFiles({});
    child<QLabel>("lblAddAttach")->linkActivated("#");
    // The third dialog starts in the folder of the last accepted choice, although it is itself
    // cancelled.
    QCOMPARE(m_asked.last().value, m_files.filePath("remembered"));
}

void TstFeedbackDialog::oneFormAtATime()
{
    // Removes the form made by init(), so that the only forms here come from showFeedBack.
    m_form.reset();
    QWidget parent;
    parent.show();
    int forms = 0;
    bool shownModalOverParent = false;
    // Replaces the answerer from init(). It holds references to this function's locals, so no
    // dialog may open after the function returns; cleanup() removes it.
    RyModalAnswerer::setAnswerer([&](const RyModalRequest& request) -> std::optional<RyModalAnswer> {
        if (request.dialogClass != "FeedBackDialog")
            return std::nullopt;
        // If the nested call below did open another form, this answerer would run again and the
        // count would pass 1.
        ++forms;
        shownModalOverParent = request.dialog->windowModality() == Qt::WindowModal && request.dialog->isVisible()
            && request.dialog->parentWidget() == &parent;
        // A second request while the form is up does nothing.
        FeedBackDialog::showFeedBack(&parent);
        return RyModalAnswer {};
    });
    FeedBackDialog::showFeedBack(&parent);
    QCOMPARE(forms, 1);
    QVERIFY(shownModalOverParent);
    // Once closed, the form opens again.
    FeedBackDialog::showFeedBack(&parent);
    QCOMPARE(forms, 2);
}

void TstFeedbackDialog::requestNaming_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("next");
    QTest::newRow("none") << QStringList {} << "fb.cnf";
    QTest::newRow("fb.cnf") << QStringList { "fb.cnf" } << "fb_1.cnf";
    // The lowest free number is used: the plain name and 1 are taken, 2 is free, and the existing
    // 3 does not matter.
    QTest::newRow("gap at 2") << QStringList { "fb.cnf", "fb_1.cnf", "fb_3.cnf" } << "fb_2.cnf";
    QTest::newRow("only numbered") << QStringList { "fb_1.cnf" } << "fb.cnf";
}

void TstFeedbackDialog::requestNaming()
{
    QFETCH(QStringList, present);
    QFETCH(QString, next);
    // The folder must not exist yet, so the last check shows that asking for a path creates it
    // even when no request is present.
    QVERIFY(!QFileInfo::exists(feedbackFolder()));
    for (const QString& name : present)
        QVERIFY(!textFile(feedbackFolder() + "/" + name, "x").isEmpty());
    QCOMPARE(FeedBackDialog::getFeedbackFilePath(), feedbackFolder() + "/" + next);
    QVERIFY(QFileInfo(feedbackFolder()).isDir());
}

void TstFeedbackDialog::archiveArguments()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString core3 = textFile(documents + "/Log Files/core3.txt", "core");
    const QString rolledLog = textFile(Utils::getAppLogPath() + ".1", "earlier lines");
    const QString first = textFile(m_files.filePath("one/same.txt"), "1");
    const QString second = textFile(m_files.filePath("two/same.txt"), "2");
    const QString vanished = textFile(m_files.filePath("gone.txt"), "g");
    // One file is chosen twice and one is deleted after being attached. The archive is to list the
    // first once, leave out the second, and keep both files called same.txt, as their folders
    // differ.
    chooseFiles({ first, vanished, second, first });
    child<QLabel>("lblAddAttach")->linkActivated("#");
    QVERIFY(QFile::remove(vanished));

    // -spf2 makes the archiver store full paths without the leading "/", so equal names from two
    // folders do not collide. The "--" ends the switches, so a path starting with "-" is not read
    // as one.
    const QStringList head { "a", "/x/fb.cnf.log.7z", "-spf2", "--" };
    const QStringList withLogs = head + QStringList { Utils::getAppLogPath(), rolledLog, core3, first, second };
    QCOMPARE(m_form->archiveArguments("/x/fb.cnf.log.7z"), withLogs);
    child<QCheckBox>("chkAttachLog")->click();
    const QStringList withoutLogs = head + QStringList { first, second };
    QCOMPARE(m_form->archiveArguments("/x/fb.cnf.log.7z"), withoutLogs);
    // These two files lie outside the test's temporary folder and init() does not remove them.
    // Left behind, they would turn up in the archives of later tests that send logs.
    QVERIFY(QFile::remove(core3));
    QVERIFY(QFile::remove(rolledLog));
}

void TstFeedbackDialog::submitUploads_data()
{
    QTest::addColumn<bool>("withLogs");
    QTest::addColumn<QStringList>("attachments"); // relative to the test's files; "-" prefix: removed before submit
    QTest::addColumn<bool>("staleArchive");
    QTest::newRow("logs and an attachment") << true << QStringList { "a/report.txt" } << false;
    QTest::newRow("no logs, no attachment") << false << QStringList {} << false;
    QTest::newRow("attachment only") << false << QStringList { "a/report.txt" } << false;
    QTest::newRow("same names from two folders") << false << QStringList { "a/same.txt", "b/same.txt" } << false;
    QTest::newRow("a vanished attachment") << true << QStringList { "a/kept.txt", "-a/vanished.txt" } << false;
    // The archiver's "a" command adds to an existing archive, so old.txt would be sent along
    // unless the form gets rid of the leftover first.
    QTest::newRow("a stale archive in the way") << false << QStringList { "a/report.txt" } << true;
}

// Submitting writes the request, packs the archive and starts the real sender through the real
// launcher; the upload reaches the local server, and the sender removes the request afterwards.
void TstFeedbackDialog::submitUploads()
{
    QFETCH(bool, withLogs);
    QFETCH(QStringList, attachments);
    QFETCH(bool, staleArchive);
    // A folder for each row keeps equal names such as a/report.txt apart.
    const QString base = m_files.filePath(QTest::currentDataTag());
    QStringList chosen, removeLater, expectedEntries;
    if (withLogs)
        expectedEntries << stored(Utils::getAppLogPath());
    for (QString name : attachments) {
        // For example, "-a/vanished.txt" becomes "a/vanished.txt" and is put down for removal
        // instead of being expected in the archive.
        const bool vanish = name.startsWith('-');
        name.remove(0, vanish ? 1 : 0);
        const QString path = textFile(base + "/" + name, name.toUtf8());
        chosen << path;
        (vanish ? removeLater : expectedEntries) << path;
    }
    // The log's entry has already lost its leading "/", so only the attachments are converted
    // here.
    for (QString& entry : expectedEntries)
        if (entry.startsWith('/'))
            entry = stored(entry);
    expectedEntries.sort();
    if (staleArchive) {
        const QString old = textFile(base + "/old.txt", "old");
        QVERIFY(QDir().mkpath(feedbackFolder()));
        QProcess packer;
        // The name follows from the request's: the folder holds no request, so the form will take
        // fb.cnf, and its archive is fb.cnf.log.7z.
        packer.start("7z", { "a", feedbackFolder() + "/fb.cnf.log.7z", old });
        QVERIFY(packer.waitForFinished() && packer.exitCode() == 0);
    }
    if (!withLogs)
        child<QCheckBox>("chkAttachLog")->click();
    if (!chosen.isEmpty()) {
        chooseFiles(chosen);
        child<QLabel>("lblAddAttach")->linkActivated("#");
    }
    // Only now, after the form has accepted the files, so it is left with the path of a file that
    // is gone.
    for (const QString& path : removeLater)
        QVERIFY(QFile::remove(path));
    typeAddress("someone@example.org");
    child<QTextEdit>("txtFeedbackContentsEdit")->setPlainText("It works.\nMostly.");

    QTest::mouseClick(child<QPushButton>("btnSubmit"), Qt::LeftButton);
    // The form closes within the click itself; the upload is made by a separate process and is
    // waited for below.
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QVERIFY(!m_form->isVisible());
    QVERIFY(messages().isEmpty());

    // Keeps the event loop running while it waits, up to 30 seconds, for the packed request to be
    // sent.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(kFeedbackPath), 1, 30000);
    const HttpRequestRecord upload = m_server->requests().constLast();
    QStringList names;
    for (const HttpFormPart& part : upload.parts)
        names << part.name;
    // With neither logs nor attachments there is nothing to pack, and the upload must carry no
    // log_file[] part at all.
    const bool archived = !expectedEntries.isEmpty();
    QStringList expectedNames { "brand_id", "product_id", "product_version", "product_name", "affiliate_id", "os",
        "type", "level", "email", "content" };
    if (archived)
        expectedNames << "log_file[]";
    // Compares the order as well as the names. The checks below rely on it, since they pick parts
    // by position: 5 is os, 6 type, 7 level, 8 email and 9 content.
    QCOMPARE(names, expectedNames);
    QCOMPARE(upload.parts.at(8).data, QByteArray("someone@example.org"));
    QCOMPARE(upload.parts.at(9).data, QByteArray("It works.\nMostly."));
    QCOMPARE(upload.parts.at(6).data, QByteArray("3"));
    QCOMPARE(upload.parts.at(7).data, QByteArray("2"));
    QVERIFY(upload.parts.at(5).data.startsWith("LINUX64"));
    if (archived) {
        QCOMPARE(upload.parts.last().fileName, QByteArray("fb.cnf.log.7z"));
        QCOMPARE(archiveEntries(upload.parts.last().data), expectedEntries);
    }
    // The sender cleans up after a successful upload.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(feedbackFolder() + "/fb.cnf"), 10000);
    QTRY_VERIFY(!QFileInfo::exists(feedbackFolder() + "/fb.cnf.log.7z"));
}

// Without an address the form says so as it opens, before anything is typed, and what is typed
// stays there to be copied out.
void TstFeedbackDialog::noAddressSaidAtOnce()
{
    QVERIFY(sendingNotice().isEmpty());
    QVERIFY(child<QPushButton>("btnSubmit")->isEnabled());

    // The form from init() was made while an address was set, so a new one has to be made after
    // the address is taken away.
    RyProductInfo::clearExtendParamOverrides();
    QVERIFY(RyProductInfo::extendParam("feedbackUrl").isEmpty());
    m_form = makeForm();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY2(sendingNotice().startsWith(
                 "Feedback cannot be sent from this copy of the program: it has no address to send it to."),
        qPrintable(sendingNotice()));
    // A disabled button ignores the click made further down, so the form has to stay open with its
    // text untouched.
    QVERIFY(!child<QPushButton>("btnSubmit")->isEnabled());

    typeAddress("someone@example.org");
    auto* contents = child<QTextEdit>("txtFeedbackContentsEdit");
    contents->setFocus();
    const QString message("The recording stopped after ten minutes.");
    QTest::keyClicks(contents, message);
    // Select all and copy by keyboard, to show that the text can be taken elsewhere although it
    // cannot be sent.
    QTest::keyClick(contents, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(contents, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), message);
    QTest::mouseClick(child<QPushButton>("btnSubmit"), Qt::LeftButton);
    QVERIFY(m_form->isVisible());
    QCOMPARE(contents->toPlainText(), message);
    QCOMPARE(child<QLineEdit>("leFeedbackEmail")->text(), QString("someone@example.org"));
    QVERIFY(messages().isEmpty());
    // Not even the folder may appear, as creating it is the first step of saving a request.
    QVERIFY(!QFileInfo::exists(feedbackFolder()));
}

void TstFeedbackDialog::unwritableFolderKeepsForm()
{
    // A regular file where the feedback folder belongs: nothing can be written below it.
    QVERIFY(!textFile(feedbackFolder(), "in the way").isEmpty());
    typeAddress("someone@example.org");
    QTest::mouseClick(child<QPushButton>("btnSubmit"), Qt::LeftButton);
    QVERIFY(m_form->isVisible());
    QCOMPARE(messages().size(), 1);
    QVERIFY(messages().first().startsWith("Your feedback could not be saved for sending"));
    QVERIFY(QFileInfo(feedbackFolder()).isFile());
    // Gives a sender started by mistake some time to reach the server; a count of 0 read at once
    // would prove little.
    QTest::qWait(200);
    QCOMPARE(m_server->requestCount(kFeedbackPath), 0);
}

// The form is made of widgets, so this needs the main function that creates a full QApplication.
QTEST_MAIN(TstFeedbackDialog)
#include "tst_feedbackdialog.moc"
