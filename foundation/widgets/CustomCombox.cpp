#include "CustomCombox.h"

#include "PrivateListWidget.h"

#include <QListWidgetItem>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

namespace {
const int kRemovalDelayMs = 10;
const int kMinimumContentsChars = 20;
} // namespace

CustomCombox::CustomCombox(QWidget* parent)
    : QComboBox(parent)
    , m_list(new PrivateListWidget(this))
{
    m_list->setObjectName(QStringLiteral("privateListWidget"));
    m_list->setAttribute(Qt::WA_MouseTracking);
    // The skin's remove picture is loaded when the list is polished.
    m_list->ensurePolished();
    ensurePolished();
    setModel(m_list->model());
    setView(m_list);
    setEditable(false);
    setMinimumContentsLength(kMinimumContentsChars);
    hide();
}

CustomCombox::~CustomCombox() = default;

void CustomCombox::addText(const QString& text, const QVariant& data)
{
    m_list->texts().append(text);
    m_list->data().append(data);
    m_list->addItem(new QListWidgetItem());
    setVisible(true);
}

QStringList& CustomCombox::getAllText()
{
    return m_list->texts();
}

QList<QVariant>& CustomCombox::getAllTextData()
{
    return m_list->data();
}

void CustomCombox::triggerRemoveItem(int row)
{
    m_pendingRemoval = row;
    m_rowToRemove = row;
    QTimer::singleShot(kRemovalDelayMs, this, &CustomCombox::removeItem);
}

void CustomCombox::removeItem()
{
    // The row is taken from the press, not from the pending flag: a tap delivers its release
    // (which clears the flag) before this runs.
    const int row = m_rowToRemove;
    m_rowToRemove = -1;
    QStringList& texts = m_list->texts();
    QList<QVariant>& data = m_list->data();
    if (row < 0 || row >= texts.size())
        return;
    texts.removeAt(row);
    if (row < data.size())
        data.removeAt(row);

    m_list->clear();
    for (int i = 0; i < texts.size(); ++i)
        m_list->addItem(new QListWidgetItem());

    if (texts.isEmpty()) {
        hide();
        return;
    }
    m_list->setCurrentRow(row); // the row that followed takes its place
    // With the last row gone no row is current and the popup's release closes nothing, so nothing
    // would clear the flag: the next click on a row would then leave the popup open.
    if (m_list->currentRow() < 0)
        m_pendingRemoval = -1;
}

void CustomCombox::hidePopup()
{
    // The release that ends a press on a remove picture would close the popup: keep it open.
    if (m_pendingRemoval >= 0 && count() > 0) {
        m_pendingRemoval = -1;
        return;
    }
    QComboBox::hidePopup();
}

void CustomCombox::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));

    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    if (!m_list->removePicture().isNull())
        option.currentIcon = QIcon(m_list->removePicture());
    if (currentIndex() >= 0)
        option.currentText = m_list->texts().value(currentIndex());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);

    if (m_leftIndent < 0)
        m_leftIndent = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).left();
}
