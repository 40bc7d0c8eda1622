/*
 * Wraps Qt's colour picker in a framework dialog and keeps the accepted colour apart from the one
 * being tried. The OK button and an answered modal request both end in accept(), which copies the
 * picker's colour into m_selected. Cancel leaves m_selected as it was.
 */
#include "RyColorDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

RyColorDialog::RyColorDialog(const QColor& current, QWidget* parent)
    : RyDialogBase(parent)
    , m_picker(new QColorDialog(current, this))
{
    setObjectName(QStringLiteral("RyColorDialog"));
    // The picker is embedded as a plain widget; this dialog owns the buttons and the result.
    m_picker->setWindowFlags(Qt::Widget);
    // A native dialog could not be laid out as a child widget here.
    m_picker->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picker);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &RyColorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void RyColorDialog::setCurrentColor(const QColor& color)
{
    m_picker->setCurrentColor(color);
}

QColor RyColorDialog::currentColor() const
{
    return m_picker->currentColor();
}

void RyColorDialog::accept()
{
    // Stored before the base call ends the dialog, so handlers of its accepted signal already see
    // the new colour.
    m_selected = currentColor();
    RyDialogBase::accept();
}

RyModalRequest RyColorDialog::modalRequest() const
{
    RyModalRequest request = RyDialogBase::modalRequest();
    request.kind = RyModalRequest::Color;
    request.value = currentColor().name(QColor::HexArgb);
    return request;
}

int RyColorDialog::applyModalAnswer(const RyModalAnswer& answer)
{
    if (answer.result == QDialog::Accepted) {
        // Text that does not parse as a colour leaves the picker alone, and its current colour is
        // accepted instead.
        const QColor chosen(answer.text);
        if (chosen.isValid())
            setCurrentColor(chosen);
        m_selected = currentColor();
    }
    return RyDialogBase::applyModalAnswer(answer);
}
