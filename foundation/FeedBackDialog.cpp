/*
 * Gathers an e-mail address, a message and optional files in a modal form and turns them into a
 * request that a separate program uploads. Submitting checks the address, fills the task, packs
 * logs and attachments with 7z, writes the task's document to a request file and only then runs
 * the launcher. A failed archive still lets the message go; a failed write or launch removes both
 * files and leaves the form open for another try. The path in m_feedbackFilePath ties these steps
 * together: the archive's path is derived from it, and the launcher passes it to the sender.
 */
#include "FeedBackDialog.h"

#include "FeedbackFiles.h"
#include "FeedbackPrograms.h"
#include "FeedbackTask.h"
#include "Log.h"
#include "RyProductInfo.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "TaskDaemonConfig.h"
#include "foundation/Utils.h"
#include "ui_FeedBackDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
const char* const kTag = "FeedBack";
// Attachments together may not exceed 15 MB.
constexpr qint64 kMaxAttachmentBytes = 15 * 1048576;
// How long the archiver may pack before it is given up.
constexpr int kArchiverTimeoutMs = 30000;
// The launcher only starts the sender and exits.
constexpr int kLauncherTimeoutMs = 10000;
// Exit codes of the archiver that leave a usable archive: 1 means some file could not be read
// (it vanished after it was chosen), and the rest was packed.
constexpr int kArchiverWarningExit = 1;

// Stays true while showFeedBack() runs its form. exec() keeps handling events, so another request
// to open the form can arrive before the first one returns.
bool& formShown()
{
    static bool shown = false;
    return shown;
}

QString programBesideUs(const QString& name)
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
}

QString feedbackUrl()
{
    return RyProductInfo::extendParam(QStringLiteral("feedbackUrl"));
}

// The archiver beside the program wins over the system's.
QString archiverProgram()
{
    const QString beside = programBesideUs(QStringLiteral("7z"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    // Empty when the system has no 7z either; make7zFile() takes that as "no archiver" and returns
    // false.
    return QStandardPaths::findExecutable(QStringLiteral("7z"));
}
} // namespace

void FeedBackDialog::showFeedBack(QWidget* parent)
{
    if (formShown())
        return;
    formShown() = true;
    {
        // The inner block destroys the form before the flag is cleared, so no second form can open
        // while the first is still being torn down.
        FeedBackDialog form(parent);
        // Set before show(), because Qt applies a changed modality only when the window is next
        // shown.
        form.setWindowModality(Qt::WindowModal);
        form.show();
        form.exec();
    }
    formShown() = false;
}

FeedBackDialog::FeedBackDialog(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui_FeedBackDialog>())
{
    // Creates the widgets, so it has to come before any use of the form's fields below.
    m_ui->setupUi(this);
    m_ui->leFeedbackEmail->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A title bar with only the close button.
    setWindowFlags(
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // Ticked before stateChanged is connected further down, so onLogStateChanged() does not run
    // for this first tick.
    m_ui->chkAttachLog->setChecked(true);
    m_ui->lblLog->setText(QStringLiteral("log.log"));
    m_ui->lblAddAttach->setText(tr("<a href=\"#\">Add attachment</a>"));
    m_ui->leFeedbackEmail->setTipText(tr("Enter your email address here"));
    m_ui->txtFeedbackContentsEdit->setTipText(tr("Tips:") + QLatin1Char('\n')
        + tr(
            "Please leave any comment, suggestion or error you encountered here. The more information you provide, the more likely we will solve the problem."));

    connect(m_ui->btnSubmit, &QPushButton::clicked, this, &FeedBackDialog::onSubmit);
    // textEdited reports only the user's edits, not setText(), so the rewriting in
    // onEmailChanged() does not call that slot again.
    connect(m_ui->leFeedbackEmail, &QLineEdit::textEdited, this, &FeedBackDialog::onEmailChanged);
    connect(m_ui->lblAddAttach, &QLabel::linkActivated, this, &FeedBackDialog::onAddAttachment);
    connect(m_ui->chkAttachLog, &QCheckBox::stateChanged, this, &FeedBackDialog::onLogStateChanged);

    // Said at once, before anything is typed; the fields stay usable so a message can be copied out.
    const bool sendable = !feedbackUrl().isEmpty();
    m_ui->lblNoAddress->setVisible(!sendable);
    m_ui->lblNoAddress->setText(tr("Feedback cannot be sent from this copy of the program: it has no address to "
                                   "send it to. You can still write your message here and copy it out."));
    // With the button disabled onSubmit() is not reached by a click; submit() still checks the
    // address itself.
    m_ui->btnSubmit->setEnabled(sendable);

    // One task serves the form's whole life. Each submit() sets its values again, so a retry after
    // a failure sends what the fields hold then.
    m_task = std::make_unique<FeedbackTask>();
    // The address comes first: it is the one field that must be filled.
    m_ui->leFeedbackEmail->setFocus();
    postCreateDerivedDialog(true, false, nullptr);
    Utils::setTopWindowLevel(this, false);
}

// Defined here because the unique_ptr members need the complete Ui_FeedBackDialog and
// FeedbackTask, which the header only declares.
FeedBackDialog::~FeedBackDialog() = default;

bool FeedBackDialog::isEmailValid() const
{
    const QString address = m_ui->leFeedbackEmail->text();
    const int at = address.indexOf(QLatin1Char('@'));
    // indexOf() gives -1 without an "@", which fails the first test. "a@b" has at 1 and size 3, so
    // 1 <= 1 passes; "a@" has size 2, and 1 <= 0 fails.
    return at >= 1 && at <= address.size() - 2;
}

void FeedBackDialog::onSubmit()
{
    if (!isEmailValid()) {
        m_ui->lblEmailError->setText(tr("Invalid email address!"));
        return;
    }
    submit();
}

void FeedBackDialog::onEmailChanged(const QString& text)
{
    const QString cleaned = text.simplified().remove(QLatin1Char(' '));
    // Written back only when something was removed, since setText() moves the cursor to the end
    // and would disturb typing in the middle.
    if (cleaned != text)
        m_ui->leFeedbackEmail->setText(cleaned);
    m_ui->lblEmailError->clear();
}

void FeedBackDialog::onAddAttachment()
{
    const QString startFolder = Settings::stored(SettingsKeys::kAttachmentDir)
                                    .value_or(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                    .toString();
    QStringList chosen;
    Utils::showNativeFileDialogGetFiles(startFolder, chosen, tr("Attach File(s)."), this);
    if (chosen.isEmpty())
        return;
    // Remembered before the size check, so the next dialog opens in this folder even when the
    // selection is refused.
    Settings::set(SettingsKeys::kAttachmentDir, QFileInfo(chosen.first()).absolutePath());

    // Sums the files already listed and the new ones, without the logs. A file that has vanished
    // counts as 0 bytes.
    qint64 totalBytes = 0;
    for (const QVariant& path : m_ui->cmbAttachs->getAllTextData())
        totalBytes += QFileInfo(path.toString()).size();
    for (const QString& path : chosen)
        totalBytes += QFileInfo(path).size();
    // Exactly 15728640 bytes still pass. Above that the whole selection is refused and the list
    // stays as it was.
    if (totalBytes > kMaxAttachmentBytes) {
        Utils::showMacWindowMessage(MsgType_Info, this,
            tr("The maximum size of the attachment is 15MB. Your file size is larger than 15 MB."), MsgButton_Ok);
        return;
    }
    // The list shows the bare name and keeps the full path as data, which getAllTextData() gives
    // back for sizing and packing.
    for (const QString& path : chosen)
        m_ui->cmbAttachs->addText(QFileInfo(path).fileName(), path);
}

void FeedBackDialog::onLogStateChanged(int state)
{
    m_ui->lblLog->setVisible(state == Qt::Checked);
}

void FeedBackDialog::onRadioTechStateChanged(bool on)
{
    m_ui->chkAttachLog->setChecked(on);
}

// Acts only when switched on; switching off leaves the tick alone, whereas
// onRadioTechStateChanged() follows both ways. A changed tick also shows or hides the log's label
// through onLogStateChanged().
void FeedBackDialog::onRadioStateChanged(bool on)
{
    if (on)
        m_ui->chkAttachLog->setChecked(false);
}

QString FeedBackDialog::getFeedbackFilePath()
{
    const QString folder = Utils::getAppDataLocation() + QStringLiteral("/feedback");
    QDir().mkpath(folder);
    QString path = folder + QStringLiteral("/fb.cnf");
    // With "fb.cnf" and "fb_1.cnf" present the loop stops at "fb_2.cnf". Skipping taken names
    // matters because submit() truncates the file it opens, and an earlier request may still be
    // waiting for the sender. The file itself is not created here.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder + QStringLiteral("/fb_%1.cnf").arg(n);
    return path;
}

QStringList FeedBackDialog::archiveArguments(const QString& archivePath) const
{
    QStringList files;
    if (m_ui->chkAttachLog->isChecked()) {
        const auto addIfPresent = [&files](const QString& path) {
            if (QFileInfo::exists(path))
                files << path;
        };
        // The program's log may not exist yet; the archiver then only warns. The logs' rolled
        // files hold what came before.
        files << Utils::getAppLogPath();
        addIfPresent(Utils::getAppLogPath() + kRolledLogSuffix);
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        for (int n = 0; n <= 9; ++n)
            addIfPresent(documents + QStringLiteral("/Log Files/core%1.txt").arg(n));
        addIfPresent(TaskDaemonConfig::logFilePath());
        addIfPresent(TaskDaemonConfig::logFilePath() + kRolledLogSuffix);
    }
    // Paths are compared as text, so a log that the user also attached by hand under the same path
    // is packed once.
    for (const QVariant& data : m_ui->cmbAttachs->getAllTextData()) {
        const QString path = data.toString();
        if (QFileInfo::exists(path) && !files.contains(path))
            files << path;
    }
    // Full paths keep two attachments of one name from different folders apart; "--" keeps any
    // path from being read as a switch.
    return QStringList { QStringLiteral("a"), archivePath, QStringLiteral("-spf2"), QStringLiteral("--") } + files;
}

bool FeedBackDialog::make7zFile(const QString& archivePath)
{
    const QStringList arguments = archiveArguments(archivePath);
    for (const QString& argument : arguments)
        Log(kTag, 1, "lst Args:%s", argument.toUtf8().constData());
    const QString archiver = archiverProgram();
    if (archiver.isEmpty()) {
        Log(kTag, 2, "the archiver 7z is missing; no logs or attachments are sent");
        return false;
    }
    // The archiver adds to an archive that exists; a request must carry only its own files.
    QFile::remove(archivePath);
    QProcess process;
    // Puts the archiver's error output into the same stream, so that readAll() below can log it
    // when packing fails.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(archiver, arguments);
    // Also false when the archiver could not be started at all; errorString() in the log tells the
    // cases apart.
    if (!process.waitForFinished(kArchiverTimeoutMs)) {
        Log(kTag, 2, "the archiver did not finish (%s); its archive is dropped",
            process.errorString().toUtf8().constData());
        process.kill();
        // Waits for the killed process to end before its half-written archive is removed.
        process.waitForFinished();
        QFile::remove(archivePath);
        return false;
    }
    // Exit codes 0 and 1 count as packed, 2 and above do not. A crash is ruled out first, since
    // the exit code means nothing then.
    const bool packed = process.exitStatus() == QProcess::NormalExit && process.exitCode() <= kArchiverWarningExit
        && QFileInfo::exists(archivePath);
    if (!packed) {
        Log(kTag, 2, "the archiver failed (exit %d): %s", process.exitCode(),
            process.readAll().simplified().constData());
        QFile::remove(archivePath);
    }
    return packed;
}

bool FeedBackDialog::startProcess()
{
    QProcess launcher;
    launcher.start(
        FeedbackPrograms::launcher(), { FeedbackPrograms::sender(), QDir::toNativeSeparators(m_feedbackFilePath) });
    // The order matters: exit status and code are valid only once the launcher has finished. A
    // timeout, a crash or a non-zero code all give false.
    bool started = launcher.waitForFinished(kLauncherTimeoutMs) && launcher.exitStatus() == QProcess::NormalExit
        && launcher.exitCode() == 0;
    // True only after a timeout. The launcher is ended here because submit() removes the request's
    // files once this method returns false.
    if (launcher.state() != QProcess::NotRunning) {
        launcher.kill();
        launcher.waitForFinished();
    }
    Log(kTag, 1, "startDetached : %d", started ? 1 : 0);
    return started;
}

void FeedBackDialog::submit()
{
    const QString url = feedbackUrl();
    if (url.isEmpty()) {
        Log(kTag, 2, "no feedback address is configured; nothing is sent");
        return;
    }
    m_task->setFeedbackUrl(url);
    m_task->setBrandName(RyProductInfo::brand());
    m_task->setProduct(RyProductInfo::productID().toInt());
    m_task->setProductName(RyProductInfo::productName(QString()));
    m_task->setProducVersion(RyProductInfo::productVersion(QString()));
    m_task->setAffiliateId(RyProductInfo::affiliateID());

    // Names the fields meant for the document. The list grows beside the setters, and "log_file"
    // joins it only when an archive was really made.
    QStringList nodes { QStringLiteral("brand_id"), QStringLiteral("product_id"), QStringLiteral("product_version"),
        QStringLiteral("product_name"), QStringLiteral("affiliate_id"), QStringLiteral("os") };
    m_task->setType(3);
    m_task->setLevel(2);
    nodes << QStringLiteral("type") << QStringLiteral("level");
    m_task->setEmail(m_ui->leFeedbackEmail->text());
    m_task->setContent(m_ui->txtFeedbackContentsEdit->toPlainText());
    nodes << QStringLiteral("email") << QStringLiteral("content");

    // Chosen before packing, because the archive's path is derived from it.
    m_feedbackFilePath = getFeedbackFilePath();
    const QString archivePath = FeedbackFiles::archivePath(m_feedbackFilePath);
    if (m_ui->chkAttachLog->isChecked() || m_ui->cmbAttachs->count() > 0) {
        // Without an archive the message still goes, only without its logs and attachments.
        if (make7zFile(archivePath)) {
            m_task->setLogFile(archivePath);
            nodes << QStringLiteral("log_file");
            Log(kTag, 1, "LogFileSeted : %s", archivePath.toUtf8().constData());
        }
    }
    // Has to follow the last addition to nodes and precede saveTo(), which builds the document.
    m_task->setNeedSendNodes(nodes);
    QByteArray document;
    m_task->saveTo(document);

    QFile request(m_feedbackFilePath);
    // A short write counts as a failure, and flush() brings out errors of buffered data, such as a
    // full disk, while they can still be reported.
    if (!request.open(QIODevice::WriteOnly | QIODevice::Truncate) || request.write(document) != document.size()
        || !request.flush()) {
        Log(kTag, 2, "cannot write the request %s: %s", m_feedbackFilePath.toUtf8().constData(),
            request.errorString().toUtf8().constData());
        request.close();
        request.remove();
        // Does no harm when no archive was made: remove() then just returns false.
        QFile::remove(archivePath);
        warn(tr("Your feedback could not be saved for sending (%1). Please try again.").arg(request.errorString()));
        return;
    }
    // Closed before the launcher runs, so the sender finds a complete file.
    request.close();
    Log(kTag, 1, "startProcess");
    if (!startProcess()) {
        // Nothing would ever send or remove these files.
        QFile::remove(m_feedbackFilePath);
        QFile::remove(archivePath);
        warn(tr("The feedback sender could not be started. Please try again."));
        return;
    }
    // Reached only after the launcher reported success; the files are left for the sender. The
    // failure paths return earlier and keep the typed message on screen.
    accept();
}

void FeedBackDialog::warn(const QString& text)
{
    Utils::showMacWindowMessage(MsgType_Warning, this, text, MsgButton_Ok);
}
