#include "HistoryFileListItemWidget.h"

#include "foundation/FileSystemUtils.h"
#include "ui_HistoryFileListItemWidget.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>

namespace {
const char* const kFullName = "FullName";
// What a line edit keeps free around its text.
constexpr int kFieldTextMargins = 8;
// The widest texts the columns show in practice (sizes reach "1024.00MB" before the next unit).
const char* const kWidestResolution = "7680*4320";
const char* const kWidestDuration = "00:00:00";
const char* const kWidestSize = "1024.00MB";

// Every row gives a column the width of its widest text, so the columns line up from row to row,
// and never less than the row's own text, which a narrower label would cut at its leading edge.
void fitColumn(QLabel* label, const char* widest)
{
    // Measured as the label lays its text out, so it paints in what it is given.
    const QFontMetrics metrics = label->fontMetrics();
    const auto textWidth = [&metrics](const QString& text) { return metrics.boundingRect(QRect(), 0, text).width(); };
    const int paddings = label->width() - label->contentsRect().width();
    label->setFixedWidth(qMax(textWidth(label->text()), textWidth(QLatin1String(widest))) + paddings);
}
} // namespace

HistoryFileListItemWidget::HistoryFileListItemWidget(QWidget* parent, QListWidgetItem* item)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::HistoryFileListItemWidget>())
    , m_item(item)
{
    m_ui->setupUi(this);
    // The skin's fonts and paddings decide the columns' widths.
    ensurePolished();
    connect(m_ui->btnPreview, &QAbstractButton::clicked, this, &HistoryFileListItemWidget::requestPreview);
    connect(m_ui->btnRename, &QAbstractButton::clicked, this, &HistoryFileListItemWidget::requestRename);
    connect(m_ui->btnOpen, &QAbstractButton::clicked, this, &HistoryFileListItemWidget::requestOpen);
    connect(m_ui->btnShare, &QAbstractButton::clicked, this, &HistoryFileListItemWidget::requestShare);
    connect(m_ui->btnRemove, &QAbstractButton::clicked, this, &HistoryFileListItemWidget::requestRemove);
    for (QAbstractButton* button : actionButtons())
        button->installEventFilter(this);
    m_ui->btnMissing->installEventFilter(this);
    // The name is shortened to the field's real width, which the layout settles only after the row's.
    m_ui->lblFileName->installEventFilter(this);
    // The mark shows only on a row whose file is gone; its place stays so the columns line up.
    QSizePolicy keepPlace = m_ui->btnMissing->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_ui->btnMissing->setSizePolicy(keepPlace);
}

HistoryFileListItemWidget::~HistoryFileListItemWidget() = default;

QList<QAbstractButton*> HistoryFileListItemWidget::actionButtons() const
{
    return { m_ui->btnPreview, m_ui->btnRename, m_ui->btnOpen, m_ui->btnShare, m_ui->btnRemove };
}

void HistoryFileListItemWidget::initWithHistoryFile(const HistoryFileUtils::HistoryFile& file)
{
    showFileName(file.fileName);
    m_ui->lblReso->setText(file.resolution);
    m_ui->lblDura->setText(file.duration);
    m_ui->lblSize->setText(file.size);
    fitColumn(m_ui->lblReso, kWidestResolution);
    fitColumn(m_ui->lblDura, kWidestDuration);
    fitColumn(m_ui->lblSize, kWidestSize);
    m_path = file.filePath;
    updateFileStatus(!FileSystemUtils::exists(m_path), false);
}

void HistoryFileListItemWidget::showDetailButton(bool show)
{
    m_ui->btnRemove->setEnabled(show);
    const bool usable = show && !m_missing;
    m_ui->btnPreview->setEnabled(usable);
    m_ui->btnRename->setEnabled(usable);
    m_ui->btnOpen->setEnabled(usable);
    m_ui->btnShare->setEnabled(usable);
    m_ui->btnMissing->setEnabled(m_missing);
    m_ui->btnMissing->setVisible(m_missing);
}

void HistoryFileListItemWidget::checkFileExists()
{
    m_missing = !FileSystemUtils::exists(m_path);
}

void HistoryFileListItemWidget::updateFileStatus(bool missing, bool show)
{
    m_missing = missing;
    showDetailButton(show);
}

void HistoryFileListItemWidget::setFrozen(bool frozen)
{
    m_frozen = frozen;
}

void HistoryFileListItemWidget::setWidth(int width)
{
    setFixedWidth(width);
}

void HistoryFileListItemWidget::updateFileName(const QString& path)
{
    m_path = path;
    showFileName(QFileInfo(path).fileName());
}

QString HistoryFileListItemWidget::text() const
{
    return m_ui->lblFileName->property(kFullName).toString();
}

void HistoryFileListItemWidget::setMaxLength(int pixels)
{
    m_maxLength = pixels;
    showFileName(text());
}

void HistoryFileListItemWidget::showFileName(const QString& name)
{
    QLineEdit* field = m_ui->lblFileName;
    field->setProperty(kFullName, name);
    field->setToolTip(name);
    // Never wider than the field either, which the row's width decides.
    const int room = qMin(m_maxLength, field->width() - kFieldTextMargins);
    field->setText(field->fontMetrics().elidedText(name, Qt::ElideMiddle, room));
    field->setCursorPosition(0);
}

bool HistoryFileListItemWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->lblFileName && event->type() == QEvent::Resize)
        showFileName(text());
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button && event->type() == QEvent::MouseButtonPress)
        emit widgetPressed(m_item); // the row is current before the click acts
    if (button && event->type() == QEvent::ToolTip && !button->isEnabled())
        return true;
    return QWidget::eventFilter(watched, event);
}

void HistoryFileListItemWidget::enterEvent(QEvent* event)
{
    showDetailButton(true);
    QWidget::enterEvent(event);
}

void HistoryFileListItemWidget::leaveEvent(QEvent* event)
{
    if (!m_frozen)
        showDetailButton(false);
    QWidget::leaveEvent(event);
}

void HistoryFileListItemWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QWidget::changeEvent(event);
}
