/*
 * Builds a label, a one-line edit and an OK/Cancel box, and passes text between them and the
 * caller. A caller sets the label, limit and starting text, runs exec() and then reads
 * textValue(). The edit keeps what was typed even after Cancel, so the result has to be checked
 * first. For an answered run, modalRequest() describes the fields and applyModalAnswer() fills the
 * edit.
 */
#include "RyInputDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

RyInputDialog::RyInputDialog(QWidget* parent, bool staysOnTop)
    : RyDialogBase(parent, Qt::WindowFlags(), staysOnTop)
    , m_label(new QLabel(this))
    , m_edit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("RyInputDialog"));
    m_label->setObjectName(QStringLiteral("lblInputLabel"));
    m_label->setWordWrap(true);
    m_label->setBuddy(m_edit);
    m_edit->setObjectName(QStringLiteral("editInput"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("inputButtonBox"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void RyInputDialog::setLabelText(const QString& text)
{
    m_label->setText(text);
}

QString RyInputDialog::labelText() const
{
    return m_label->text();
}

void RyInputDialog::setTextValue(const QString& text)
{
    m_edit->setText(text);
    // With everything selected, the first key typed replaces the proposed text.
    m_edit->selectAll();
}

QString RyInputDialog::textValue() const
{
    return m_edit->text();
}

void RyInputDialog::setMaxLength(int length)
{
    m_edit->setMaxLength(length);
}

int RyInputDialog::maxLength() const
{
    return m_edit->maxLength();
}

RyModalRequest RyInputDialog::modalRequest() const
{
    RyModalRequest request = RyDialogBase::modalRequest();
    request.kind = RyModalRequest::InputText;
    request.text = labelText();
    request.value = textValue();
    return request;
}

int RyInputDialog::applyModalAnswer(const RyModalAnswer& answer)
{
    // Through the edit, so the answer obeys the length limit as typed text would.
    m_edit->setText(answer.text);
    // The base closes the dialog, so the text has to be in the edit before this call.
    return RyDialogBase::applyModalAnswer(answer);
}
