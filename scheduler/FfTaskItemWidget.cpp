/*
 * A row that shows one scheduled task from its own copy, m_task. setTaskInfo() replaces the copy
 * and showTexts() derives the labels and tooltips from it, again after a language change; a resize
 * of the name label only elides the name anew. The switch and the Edit button report outwards by
 * signals that carry the task's name.
 */
#include "FfTaskItemWidget.h"

#include "RyResourceMgr.h"
#include "foundation/widgets/FfSwitchButton.h"
#include "ui_FfTaskItemWidget.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QSignalBlocker>

namespace {
constexpr int kColumnWidth = 120;
constexpr int kStampPadding = 8;
// Above this zoom the fixed columns grow with the fonts.
constexpr double kColumnZoomThreshold = 1.25;
// Room kept free beside an elided name.
constexpr int kNameMargin = 11;
const QString kStopTimeFormat = QStringLiteral("MM-dd-yyyy hh:mm:ss");
constexpr int kShownFileSizeMb = 100;
} // namespace

FfTaskItemWidget::FfTaskItemWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::FfTaskItemWidget>())
{
    m_ui->setupUi(this);
    m_ui->frmStart->setFixedWidth(columnWidth());
    m_ui->lblStop->setFixedWidth(columnWidth());
    m_ui->lblTaskName->installEventFilter(this);
    // The copy takes the new state before the signal goes out, so the row already agrees with its
    // switch when a receiver runs.
    connect(m_ui->frmSwichButton, &FfSwitchButton::clicked, this, [this](bool on) {
        m_task.enable = on;
        emit checked(on, m_task.name);
    });
    connect(m_ui->btnEdit, &QPushButton::clicked, this, [this] { emit edited(m_task.name); });
}

FfTaskItemWidget::~FfTaskItemWidget() = default;

// At zoom 1.5 the least width is 180, at 1.25 or below it stays 120; a wider sample stamp plus its
// padding wins over either.
int FfTaskItemWidget::columnWidth()
{
    const double zoom = RyResourceMgr::getZoomDPI();
    const int least = zoom > kColumnZoomThreshold ? int(kColumnWidth * zoom) : kColumnWidth;
    // A whole stop time must fit in the program's font, which is wider here than the design's.
    const int stamp = QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("12-31-2026 23:59:59"));
    return qMax(least, stamp + kStampPadding);
}

void FfTaskItemWidget::setTaskInfo(const TaskInfo& task)
{
    // Stored first, because showTexts() reads only m_task.
    m_task = task;
    {
        // Showing the stored state is no click.
        const QSignalBlocker blocker(m_ui->frmSwichButton);
        m_ui->frmSwichButton->setBtnChecked(task.enable);
    }
    showTexts();
}

void FfTaskItemWidget::changeChecked()
{
    m_ui->frmSwichButton->onMouseClikced();
}

bool FfTaskItemWidget::isChecked() const
{
    return m_ui->frmSwichButton->isChecked();
}

void FfTaskItemWidget::showTexts()
{
    elideName();
    m_ui->lblTaskName->setToolTip(m_task.name);

    m_ui->labRepeat->setVisible(m_task.repeat);
    if (m_task.repeat) {
        // Keeps what follows the last space: "01-02-2026 08:30:00" gives "08:30:00". Without a
        // space lastIndexOf() is -1, so mid(0) keeps the whole text.
        m_ui->lblStartTime->setText(m_task.date.mid(m_task.date.lastIndexOf(QLatin1Char(' ')) + 1));
        const QStringList dayNames = { tr("Sun"), tr("Mon"), tr("Tues"), tr("Wed"), tr("Thur"), tr("Fri"), tr("Sat") };
        QStringList days;
        for (int day = 0; day < dayNames.size(); ++day) {
            // Bit 0 is Sunday and bit 6 Saturday: a week of 42 (bits 1, 3 and 5) lists Mon, Wed,
            // Fri.
            if (m_task.week & (1 << day))
                days << dayNames.at(day);
        }
        m_ui->labRepeat->setToolTip(days.join(QStringLiteral(", ")));
    } else {
        m_ui->lblStartTime->setText(m_task.date);
        m_ui->labRepeat->setToolTip(QString());
    }

    QString stop;
    // A stop value outside 0 to 3 leaves the label empty.
    switch (m_task.recInfo.stop) {
    case 0:
        stop = tr("Stop manually");
        break;
    case 1:
        stop = m_task.recInfo.date.toString(kStopTimeFormat);
        break;
    case 2:
        // The length counts seconds from midnight: 3661 shows as 01:01:01.
        stop = QStringLiteral("%1").arg(
            QTime(0, 0).addSecs(int(m_task.recInfo.length)).toString(QStringLiteral("hh:mm:ss")));
        break;
    case 3:
        stop = QStringLiteral("%1MB").arg(kShownFileSizeMb);
        break;
    }
    m_ui->lblStop->setText(stop);
}

void FfTaskItemWidget::elideName()
{
    // Elides from the full name in m_task, not from the label's text, so a label that grows gets
    // its letters back. The qMax keeps the width from going negative while the label is narrower
    // than the margin.
    QLabel* label = m_ui->lblTaskName;
    label->setText(
        label->fontMetrics().elidedText(m_task.name, Qt::ElideMiddle, qMax(0, label->width() - kNameMargin)));
}

bool FfTaskItemWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The label has its final width only once the list lays the row out.
    if (watched == m_ui->lblTaskName && event->type() == QEvent::Resize)
        elideName();
    // The resize is only observed: passing it on lets the label handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void FfTaskItemWidget::changeEvent(QEvent* event)
{
    // The day names and "Stop manually" were translated when they were set, so they must be built
    // again in the new language.
    if (event->type() == QEvent::LanguageChange)
        showTexts();
    QWidget::changeEvent(event);
}
