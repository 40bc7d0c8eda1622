#pragma once

#include "RyDialogBase.h"

#include <QColor>

#include <memory>

class RyComboboxViewItemDelegate;

namespace Ui {
class RecordHistoryDlg;
}

// The recordings window: the recordings list with a kind filter, a search field, "Record more"
// (back to the main window) and "Remove all". One lives as long as the main window's tool strip;
// the list keeps its rows, filter and search text between showings.
class RecordHistoryDlg : public RyDialogBase {
    Q_OBJECT
    // Colours of the kind filter's drop-down rows, set by the skin.
    Q_PROPERTY(QColor ColorHover MEMBER m_colorHover)
    Q_PROPERTY(QColor ColorNormal MEMBER m_colorNormal)
    Q_PROPERTY(QColor ColorBacHover MEMBER m_colorBacHover)
    Q_PROPERTY(QColor ColorBacNormal MEMBER m_colorBacNormal)
public:
    explicit RecordHistoryDlg(QWidget* parent);
    ~RecordHistoryDlg() override;

    // A new entry was added: every kind is shown again, so the new row is seen.
    void isAddedHistory();

public slots:
    void onChangeTypeShow(int n);
    void onSearch();
    void onRemoveAllClicked();
    void onRecordMore();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void initCombobox();
    void applyDelegateColors();

    std::unique_ptr<Ui::RecordHistoryDlg> m_ui;
    RyComboboxViewItemDelegate* m_delegate = nullptr;
    QColor m_colorHover;
    QColor m_colorNormal;
    QColor m_colorBacHover;
    QColor m_colorBacNormal;
};
