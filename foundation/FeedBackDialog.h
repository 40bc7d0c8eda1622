#pragma once

#include "RyDialogBase.h"

#include <QString>
#include <QStringList>

#include <memory>

class FeedbackTask;
class Ui_FeedBackDialog;

// The feedback form: an e-mail address, a message, optionally the program's logs and up to 15 MB
// of attachments. Submitting writes a request file (with an archive of the logs and attachments)
// into the data folder's "feedback" folder and hands it to the feedback sender, a program of its
// own that uploads it after this one has moved on.
class FeedBackDialog : public RyDialogBase {
    Q_OBJECT

public:
    // Opens the form window-modal over parent and runs it; does nothing while one is open.
    static void showFeedBack(QWidget* parent);

    explicit FeedBackDialog(QWidget* parent = nullptr);
    ~FeedBackDialog() override;

    // At least one character before the first "@" and one after it.
    bool isEmailValid() const;
    // The next free request file: "fb.cnf", else "fb_1.cnf", "fb_2.cnf", ... in the feedback
    // folder, which is made first.
    static QString getFeedbackFilePath();
    // What make7zFile gives the archiver: the logs (when "Attach the log file" is ticked) and the
    // attachments that exist, each once, stored under their full paths so equal names stay apart.
    QStringList archiveArguments(const QString& archivePath) const;

public slots:
    void onSubmit();
    void onEmailChanged(const QString& text);
    void onAddAttachment();
    void onLogStateChanged(int state);
    void onRadioTechStateChanged(bool on);
    void onRadioStateChanged(bool on);

private:
    void submit();
    // Packs into a new archive; true when it holds what was given (files that vanished meanwhile
    // only leave a warning in the archiver's output).
    bool make7zFile(const QString& archivePath);
    // Starts the sender through the launcher; true when the launcher reports it running.
    bool startProcess();
    void warn(const QString& text);

    std::unique_ptr<Ui_FeedBackDialog> m_ui;
    std::unique_ptr<FeedbackTask> m_task;
    QString m_feedbackFilePath;
};
