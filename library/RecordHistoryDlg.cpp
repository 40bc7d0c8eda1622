/*
 * Joins a kind filter, a search field and two buttons to the list widget, which does the filtering
 * and removing itself. The drop-down is filled again on every language change and takes its choice
 * from the list, so the list holds the kind in force. Each showing fits the rows and tests their
 * files again.
 */
#include "RecordHistoryDlg.h"

#include "RyComboboxViewItemDelegate.h"
#include "foundation/Utils.h"
#include "ui_RecordHistoryDlg.h"

#include <QAbstractItemView>
#include <QEvent>

RecordHistoryDlg::RecordHistoryDlg(QWidget* parent)
    : RyDialogBase(parent, Qt::WindowFlags(), false)
    , m_ui(std::make_unique<Ui::RecordHistoryDlg>())
{
    m_ui->setupUi(this);
    ensurePolished(); // the skin's colours are handed to the drop-down below
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    connect(m_ui->btnRemoveAll, &QAbstractButton::clicked, this, &RecordHistoryDlg::onRemoveAllClicked);
    connect(m_ui->btnReRecord, &QAbstractButton::clicked, this, &RecordHistoryDlg::onRecordMore);
    initCombobox();
    connect(m_ui->lineEdit, &QLineEdit::textChanged, this, &RecordHistoryDlg::onSearch);

    postCreateDerivedDialog(true, true, nullptr);
    Utils::setTopWindowLevel(this, false);
    Utils::setTopWindowLevel(m_ui->cmbType->view()->window(), false);
}

RecordHistoryDlg::~RecordHistoryDlg() = default;

void RecordHistoryDlg::isAddedHistory()
{
    m_ui->cmbType->setCurrentIndex(0);
    // The box may already read "Show all" while the list filters (after a language change).
    m_ui->lstFile->filterByType(HistoryFileType_All);
}

void RecordHistoryDlg::onChangeTypeShow(int n)
{
    // The kind is the entry's data, not its position n, so the entries can be reordered.
    m_ui->lstFile->filterByType(HistoryFileType(m_ui->cmbType->itemData(n).toInt()));
}

void RecordHistoryDlg::onSearch()
{
    m_ui->lstFile->search(m_ui->lineEdit->text());
}

void RecordHistoryDlg::onRemoveAllClicked()
{
    m_ui->lstFile->removeAll();
}

void RecordHistoryDlg::onRecordMore()
{
    // Ends the exec() that RecordHistoryTool::onShowHistory() waits in, which then carries on.
    accept();
}

void RecordHistoryDlg::initCombobox()
{
    QComboBox* box = m_ui->cmbType;
    box->clear();
    box->addItem(tr("Show all"), int(HistoryFileType_All));
    box->addItem(tr("Video"), int(HistoryFileType_Video));
    box->addItem(tr("Audio"), int(HistoryFileType_Audio));
    box->addItem(tr("Image"), int(HistoryFileType_Image));
    // Keeps the list's kind on display when the texts are made again.
    box->setCurrentIndex(box->findData(int(m_ui->lstFile->filterType())));
    m_delegate = new RyComboboxViewItemDelegate(box);
    box->setItemDelegate(m_delegate); // deletes the one before

    // The delegate is new, so it knows none of the skin's colours yet.
    applyDelegateColors();
    // Connected last, so that clearing, filling and choosing the index above do not reach
    // onChangeTypeShow() and change the list's filter.
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &RecordHistoryDlg::onChangeTypeShow);
}

// Colours the skin left unset keep the delegate's own.
void RecordHistoryDlg::applyDelegateColors()
{
    if (m_colorHover.isValid())
        m_delegate->setTextColorH(m_colorHover);
    if (m_colorNormal.isValid())
        m_delegate->setTextColorN(m_colorNormal);
    if (m_colorBacHover.isValid())
        m_delegate->setBacColorH(m_colorBacHover);
    if (m_colorBacNormal.isValid())
        m_delegate->setBacColorN(m_colorBacNormal);
}

void RecordHistoryDlg::showEvent(QShowEvent* event)
{
    // Colours that the skin has set since the last showing reach the delegate here.
    applyDelegateColors();
    m_ui->lstFile->refreshItemStatus();
    RyDialogBase::showEvent(event);
}

void RecordHistoryDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        // Cut before initCombobox(), which connects anew: otherwise the refill would call the
        // slot, and each language change would leave one more connection.
        disconnect(m_ui->cmbType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &RecordHistoryDlg::onChangeTypeShow);
        initCombobox();
    }
    RyDialogBase::changeEvent(event);
}
