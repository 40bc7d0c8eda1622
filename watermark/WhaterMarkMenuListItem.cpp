#include "WhaterMarkMenuListItem.h"

#include "ui_WhaterMarkMenuListItem.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {
const char* const kBtnTypeProperty = "btnType";
const char* const kIsCheckedProperty = "IsChecked";

// The skin's selectors on a dynamic property are only read again when the widget is re-polished.
void repolish(QWidget* widget)
{
    widget->setStyle(QApplication::style());
}
} // namespace

WhaterMarkMenuListItem::WhaterMarkMenuListItem(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_WhaterMarkMenuListItem>())
{
    m_ui->setupUi(this);
    ensurePolished();
    m_ui->frmBtn->installEventFilter(this);
    m_ui->btnArrow->installEventFilter(this);
    m_ui->labWMName->installEventFilter(this);
    m_ui->NameEdit->hide();
    m_ui->btnEdit->hide();
    connect(m_ui->btnEdit, &QAbstractButton::clicked, this, &WhaterMarkMenuListItem::onBtnEditClicked);
    connect(m_ui->NameEdit, &QLineEdit::editingFinished, this, &WhaterMarkMenuListItem::onBtnPngEditNameFinished);
}

WhaterMarkMenuListItem::~WhaterMarkMenuListItem() = default;

void WhaterMarkMenuListItem::setParam(const QString& text, bool checked, int type)
{
    m_type = type;
    QPushButton* mark = m_ui->btnArrow;
    mark->setCheckable(true);
    mark->setAutoExclusive(true);
    mark->setChecked(checked);
    mark->setProperty(kBtnTypeProperty, type);
    repolish(mark);
    onSetText(text);
}

void WhaterMarkMenuListItem::setCusData(const QVariant& data)
{
    m_data = data;
}

void WhaterMarkMenuListItem::setListItemCheck(bool checked)
{
    m_ui->labWMName->setProperty(kIsCheckedProperty, checked);
    repolish(m_ui->labWMName);
    m_ui->btnArrow->setChecked(checked);
    if (m_type == EditableRow && isRenamable()) {
        m_ui->btnEdit->setVisible(checked);
        if (!checked) {
            // A rename left open on a row that is no longer chosen is dropped; the name shows again.
            m_ui->NameEdit->hide();
            m_ui->labWMName->show();
        }
    }
    // The marked look may use another font.
    showName();
}

void WhaterMarkMenuListItem::onSetText(const QString& text)
{
    m_text = text;
    showName();
}

void WhaterMarkMenuListItem::onBtnEditClicked()
{
    m_ui->labWMName->hide();
    m_ui->NameEdit->setText(m_text);
    m_ui->NameEdit->show();
    m_ui->NameEdit->setFocus();
}

void WhaterMarkMenuListItem::onBtnPngEditNameFinished()
{
    // The editor reports once more when hiding it takes its focus away; that is no second rename.
    if (m_ui->NameEdit->isHidden())
        return;
    m_text = m_ui->NameEdit->text();
    m_ui->NameEdit->hide();
    m_ui->labWMName->show();
    showName();
    emit sgWaterMarkNameChenged(m_text);
}

bool WhaterMarkMenuListItem::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_ui->frmBtn && type == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        // Like a button: a press dragged off the name before its release chooses nothing.
        if (release->button() == Qt::LeftButton && m_ui->frmBtn->rect().contains(release->pos())) {
            const QSignalBlocker blocker(m_ui->btnArrow);
            m_ui->btnArrow->setChecked(true);
            emit sigListItemClicked(this);
        }
    } else if (watched == m_ui->btnArrow) {
        // The mark only shows the choice; the name area makes it.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove)
            return true;
    } else if (watched == m_ui->labWMName && type == QEvent::Resize) {
        // The label's width is only final once the row is laid out.
        showName();
    }
    return QWidget::eventFilter(watched, event);
}

void WhaterMarkMenuListItem::showName()
{
    QLabel* label = m_ui->labWMName;
    const QFontMetrics metrics(label->font());
    const int room = label->contentsRect().width();
    const bool fits = metrics.horizontalAdvance(m_text) <= room;
    label->setText(fits ? m_text : metrics.elidedText(m_text, Qt::ElideRight, room));
    label->setToolTip(fits ? QString() : m_text);
}

bool WhaterMarkMenuListItem::isRenamable() const
{
    const int index = m_data.toInt();
    return index != 0 && index != 1;
}
