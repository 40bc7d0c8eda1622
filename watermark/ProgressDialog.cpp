/*
 * Shows a message and a looping or single-run animation while work goes on, and ignores the user's
 * attempts to close it. The constructor polishes the widget first because the animation's path
 * arrives that way, then starts the movie and sets the default message. Later messages come
 * through setLoadType() or setMessageText(), and modalRequest() reads the label, so it reports the
 * text shown at that moment.
 */
#include "ProgressDialog.h"

#include "ui_ProgressDialog.h"

#include <QImageReader>
#include <QMovie>

ProgressDialog::ProgressDialog(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui::ProgressDialog>())
{
    m_ui->setupUi(this);
    // A title and nothing to close it with.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    postCreateDerivedDialog(true, false, nullptr);
    // The skin sets moviePath while polishing.
    ensurePolished();
    if (!m_moviePath.isEmpty()) {
        // Reading one frame up front tells whether the file is usable and gives the label its
        // fixed size before the movie runs.
        const QImage firstPicture = QImageReader(m_moviePath).read();
        if (firstPicture.isNull())
            return;
        m_movie = new QMovie(m_moviePath, QByteArray(), this);
        m_ui->label_gif->setFixedSize(firstPicture.size());
        m_ui->label_gif->setScaledContents(true);
        m_ui->label_gif->setMovie(m_movie);
        m_movie->start();
    }
    setLoadType(LoadingPictures);
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::setLoadType(int type)
{
    switch (type) {
    case LoadingPictures:
        setMessageText(tr("Loading pictures, please wait..."));
        break;
    case LoadingManagement:
        setMessageText(tr("Loading watermark management, please wait..."));
        break;
    case CreatingWatermark:
        setMessageText(tr("Creating and saving watermark, please wait..."));
        break;
    default:
        break;
    }
}

QString ProgressDialog::messageText() const
{
    return m_ui->labelMessage->text();
}

void ProgressDialog::setMessageText(const QString& text)
{
    m_ui->labelMessage->setText(text);
}

// QDialog routes both Escape and a window close through reject(), so the empty body is what keeps
// the box open.
void ProgressDialog::reject() { }

RyModalRequest ProgressDialog::modalRequest() const
{
    RyModalRequest request = RyDialogBase::modalRequest();
    request.text = messageText();
    return request;
}
