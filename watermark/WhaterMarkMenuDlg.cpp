#include "WhaterMarkMenuDlg.h"

#include "Framework.h"
#include "foundation/Utils.h"
#include "ui_WhaterMarkMenuDlg.h"

#include <QEvent>

WhaterMarkMenuDlg::WhaterMarkMenuDlg(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui_WhaterMarkMenuDlg>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ensurePolished();

    connect(m_ui->btnAMWaterMark, &QAbstractButton::clicked, this, &WhaterMarkMenuDlg::onBtnAMWaterMarkClicked);
    connect(m_ui->listWidget, &WMCustomListWidget::sigPopViewListItemClicked, this,
        &WhaterMarkMenuDlg::sigPopViewListItemClicked);

    m_ui->listWidget->setMouseTracking(true);
    Framework::customizeWidgetStyle(m_ui->listWidget);
    Utils::setTopWindowLevel(this, false);
}

WhaterMarkMenuDlg::~WhaterMarkMenuDlg() = default;

void WhaterMarkMenuDlg::onLoadData(int index)
{
    m_ui->listWidget->onLoadData(index);
    // The popup fits its rows, up to the height the skin allows the list. The list's frame would
    // take its new size only at its next relayout, after this resize.
    m_ui->frmBg->updateGeometry();
    adjustSize();
}

void WhaterMarkMenuDlg::onBtnAMWaterMarkClicked()
{
    emit sigBtnAMWaterMarkClicked();
}

bool WhaterMarkMenuDlg::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    return QDialog::event(event);
}

void WhaterMarkMenuDlg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        m_ui->listWidget->retranslateItem();
    }
}
