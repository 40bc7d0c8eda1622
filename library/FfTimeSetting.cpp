/*
 * Moves the timer settings between RecordParameter and the form's controls: showEvent fills the
 * controls, the user edits them, and hideEvent writes them back and then emits statusChanged.
 * enableTimeDuration keeps the check box and the controls that depend on it in step, for a click
 * as well as for a load. The flag m_loaded pairs each store with a load before it.
 */
#include "FfTimeSetting.h"

#include "RyComboboxViewItemDelegate.h"
#include "foundation/Utils.h"
#include "recorder/RecordParameter.h"
#include "ui_FfTimeSetting.h"

#include <QAbstractItemView>
#include <QEvent>

#include <utility>

FfTimeSetting::FfTimeSetting(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::FfTimeSetting>())
{
    m_ui->setupUi(this);
    // Polishing applies the skin, so the colour properties are set before updateComboBox() reads
    // them below.
    ensurePolished();
    // clicked, unlike toggled, is not emitted by setChecked(), so the slot can set the box itself
    // without being called again.
    connect(m_ui->cbRecordLenth, &QCheckBox::clicked, this, &FfTimeSetting::enableTimeDuration);
    m_ui->timeEdit->setAttribute(Qt::WA_MacShowFocusRect, false);

    // Must exist before updateComboBox(), which uses it unchecked.
    m_delegate = new RyComboboxViewItemDelegate(m_ui->cbStopEvent);
    updateComboBox();
    m_ui->cbStopEvent->setItemDelegate(m_delegate);
    Utils::setTopWindowLevel(m_ui->cbStopEvent->view()->window(), false);
}

FfTimeSetting::~FfTimeSetting() = default;

void FfTimeSetting::updateComboBox()
{
    m_delegate->setColors(m_colorHover, m_colorNormal, m_colorBacHover, m_colorBacNormal);
}

void FfTimeSetting::enableTimeDuration(bool on)
{
    m_ui->cbRecordLenth->setChecked(on);
    m_ui->timeEdit->setEnabled(on);
    m_ui->frmStopEvent->setEnabled(on);
    m_ui->rbtOnce->setEnabled(on);
    m_ui->rbtAlways->setEnabled(on);
}

void FfTimeSetting::showEvent(QShowEvent* event)
{
    const RecordParameter* parameters = RecordParameter::instance();
    enableTimeDuration(parameters->timerEnable());
    // Nothing stored yet leaves the editor's own 00:03:00.
    if (parameters->timerDuration().isValid())
        m_ui->timeEdit->setTime(parameters->timerDuration());
    // A stored action the list does not hold shows "Do nothing", so it is never stored as -1.
    const int stopEvent = int(parameters->timerStopEvent());
    // The row number is the stored action's number, here and in hideEvent, so the list's order
    // must match RecStopEvent. With four rows, a stored 3 selects the last and a stored 4 falls
    // back to row 0.
    m_ui->cbStopEvent->setCurrentIndex(stopEvent >= 0 && stopEvent < m_ui->cbStopEvent->count() ? stopEvent : 0);
    m_ui->rbtOnce->setChecked(!parameters->TimerRepeat());
    m_ui->rbtAlways->setChecked(parameters->TimerRepeat());
    m_loaded = true;
    QWidget::showEvent(event);
}

void FfTimeSetting::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Reads and clears the flag in one step: a second hide in a row returns here, storing nothing
    // and emitting nothing.
    if (!std::exchange(m_loaded, false))
        return;
    RecordParameter* parameters = RecordParameter::instance();
    parameters->setTimerEnable(m_ui->cbRecordLenth->isChecked());
    parameters->setTimerDuration(m_ui->timeEdit->time());
    parameters->setTimerStopEvent(RecStopEvent(m_ui->cbStopEvent->currentIndex()));
    parameters->setTimerRepeat(m_ui->rbtAlways->isChecked());
    emit statusChanged(false);
}

void FfTimeSetting::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QWidget::changeEvent(event);
}
