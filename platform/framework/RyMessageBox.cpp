/*
 * Shows a message with an icon and standard buttons, and closes with the value of the button
 * chosen. Clicks and Escape both end in done(): a click passes its own button, while reject()
 * passes what escapeResult() works out. The static helpers all go through run(), which sets up a
 * box on the stack and executes it. modalRequest() reports the same state to the modal answerer,
 * so everything must be set before exec().
 */
#include "RyMessageBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

RyMessageBox::RyMessageBox(QWidget* parent, bool staysOnTop)
    : RyDialogBase(parent, Qt::WindowFlags(), staysOnTop)
    , m_iconLabel(new QLabel(this))
    , m_textLabel(new QLabel(this))
    , m_buttonBox(new QDialogButtonBox(this))
{
    setObjectName(QStringLiteral("RyMessageBox"));
    m_iconLabel->setObjectName(QStringLiteral("lblMsgIcon"));
    m_iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_iconLabel->hide();
    m_textLabel->setObjectName(QStringLiteral("lblMsgText"));
    m_textLabel->setWordWrap(true);
    m_textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_buttonBox->setObjectName(QStringLiteral("msgButtonBox"));

    auto* message = new QHBoxLayout;
    message->addWidget(m_iconLabel);
    message->addWidget(m_textLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addWidget(m_buttonBox);

    // One handler for clicked() replaces the usual accepted/rejected pair, so the result is the
    // button itself: Ok ends with 0x400, not with QDialog's 1.
    connect(m_buttonBox, &QDialogButtonBox::clicked, this,
        [this](QAbstractButton* clicked) { done(m_buttonBox->standardButton(clicked)); });
    setButtons(QDialogButtonBox::Ok);
}

void RyMessageBox::setIcon(int icon)
{
    m_icon = icon;
    QIcon picture;
    switch (icon) {
    case Information:
        picture = style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this);
        break;
    case Warning:
        picture = style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this);
        break;
    case Critical:
        picture = style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this);
        break;
    case Question:
        picture = style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this);
        break;
    case ProductIcon:
        picture = QApplication::windowIcon();
        break;
    // NoIcon and numbers outside the list, such as 5, leave the picture null, which hides the
    // label below; icon() still returns the number given.
    default:
        break;
    }
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_iconLabel->setPixmap(picture.isNull() ? QPixmap() : picture.pixmap(side, side));
    m_iconLabel->setVisible(!picture.isNull());
}

void RyMessageBox::setMsgTitle(const QString& title)
{
    setWindowTitle(title);
}

QString RyMessageBox::msgTitle() const
{
    return windowTitle();
}

void RyMessageBox::setLabelInfo(const QString& text)
{
    m_textLabel->setText(text);
}

QString RyMessageBox::labelInfo() const
{
    return m_textLabel->text();
}

void RyMessageBox::setButtons(QDialogButtonBox::StandardButtons buttons)
{
    m_buttonBox->setStandardButtons(buttons);
    // setStandardButtons() deletes the old buttons and makes new ones, so the default mark and
    // focus have to be given again.
    if (m_defaultButton != QDialogButtonBox::NoButton)
        setDefaultButton(m_defaultButton);
}

QDialogButtonBox::StandardButtons RyMessageBox::buttons() const
{
    return m_buttonBox->standardButtons();
}

QPushButton* RyMessageBox::addButton(const QString& text, QDialogButtonBox::StandardButton which)
{
    // Looks for the button first, because adding the same standard button again would put a second
    // one in the box.
    QPushButton* added = m_buttonBox->button(which);
    if (!added)
        added = m_buttonBox->addButton(which);
    // Qt makes no button for a value such as NoButton, so the result can be null and callers have
    // to allow for that.
    if (added)
        added->setText(text);
    return added;
}

QPushButton* RyMessageBox::button(QDialogButtonBox::StandardButton which) const
{
    return m_buttonBox->button(which);
}

// The choice is remembered even when the button is not offered yet; a later setButtons() that
// includes it then applies it. Until then no button is the default and the focus stays where it
// was.
void RyMessageBox::setDefaultButton(QDialogButtonBox::StandardButton which)
{
    m_defaultButton = which;
    for (QAbstractButton* each : m_buttonBox->buttons()) {
        if (auto* push = qobject_cast<QPushButton*>(each))
            push->setDefault(m_buttonBox->standardButton(push) == which);
    }
    if (QPushButton* chosen = m_buttonBox->button(which))
        chosen->setFocus();
}

void RyMessageBox::setEscapeButton(QDialogButtonBox::StandardButton which)
{
    m_escapeButton = which;
}

// Works down from the explicit choice to what the buttons imply. Ok alone gives Ok (0x400), Ok
// with Cancel gives Cancel (0x400000), and Yes with No gives NoButton (0), since neither can stand
// for dismissal. An explicit escape button is returned even if the box does not offer it.
QDialogButtonBox::StandardButton RyMessageBox::escapeResult() const
{
    if (m_escapeButton != QDialogButtonBox::NoButton)
        return m_escapeButton;
    if (m_buttonBox->button(QDialogButtonBox::Cancel))
        return QDialogButtonBox::Cancel;
    const QList<QAbstractButton*> offered = m_buttonBox->buttons();
    if (offered.size() == 1)
        return m_buttonBox->standardButton(offered.first());
    return QDialogButtonBox::NoButton;
}

// QDialog calls this for Escape and for closing the window, so overriding it covers both; callers
// get a button value here too.
void RyMessageBox::reject()
{
    done(escapeResult());
}

RyModalRequest RyMessageBox::modalRequest() const
{
    RyModalRequest request = RyDialogBase::modalRequest();
    request.kind = RyModalRequest::MessageBox;
    request.title = msgTitle();
    request.text = labelInfo();
    request.icon = m_icon;
    request.buttons = int(m_buttonBox->standardButtons());
    request.defaultButton = m_defaultButton;
    // Reports the resolved button rather than the raw setting, so an Ok-only box with no escape
    // button set shows 0x400 here.
    request.escapeButton = escapeResult();
    // Texts are read from the live buttons, so wording given through addButton() is what the
    // answerer sees.
    for (QAbstractButton* each : m_buttonBox->buttons())
        request.buttonTexts.insert(m_buttonBox->standardButton(each), each->text());
    return request;
}

int RyMessageBox::question(QWidget* parent, const QString& title, const QString& text,
    QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton,
    QDialogButtonBox::StandardButton escapeButton, bool staysOnTop)
{
    return run(Question, parent, title, text, buttons, defaultButton, escapeButton, staysOnTop);
}

int RyMessageBox::information(QWidget* parent, const QString& title, const QString& text,
    QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton,
    QDialogButtonBox::StandardButton escapeButton, bool staysOnTop)
{
    return run(Information, parent, title, text, buttons, defaultButton, escapeButton, staysOnTop);
}

int RyMessageBox::warning(QWidget* parent, const QString& title, const QString& text,
    QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton,
    QDialogButtonBox::StandardButton escapeButton, bool staysOnTop)
{
    return run(Warning, parent, title, text, buttons, defaultButton, escapeButton, staysOnTop);
}

int RyMessageBox::run(Icon icon, QWidget* parent, const QString& title, const QString& text,
    QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton,
    QDialogButtonBox::StandardButton escapeButton, bool staysOnTop)
{
    RyMessageBox box(parent, staysOnTop);
    box.setIcon(icon);
    if (!title.isEmpty())
        box.setMsgTitle(title);
    box.setLabelInfo(text);
    // Buttons come before the default, since setDefaultButton() can mark and focus only a button
    // that exists.
    box.setButtons(buttons);
    if (defaultButton != QDialogButtonBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    // Window modality blocks the parent's window and its ancestors rather than the whole program.
    // It has to be set before exec() shows the box.
    if (parent)
        box.setWindowModality(Qt::WindowModal);
    box.adjustSize();
    return box.exec();
}
