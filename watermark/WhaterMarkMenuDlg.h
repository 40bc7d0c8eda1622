#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class Ui_WhaterMarkMenuDlg;

// The tool strip's watermark drop-down: "No Watermark" and every watermark of the library with the
// chosen one marked, and "Manage", which leads to the management dialog. A click on a row is the
// choice; the popup hides as soon as another window becomes active.
class WhaterMarkMenuDlg : public QDialog {
    Q_OBJECT
public:
    explicit WhaterMarkMenuDlg(QWidget* parent);
    ~WhaterMarkMenuDlg() override;

    // Refills the list, index marked (-1: "No Watermark").
    void onLoadData(int index);

public slots:
    void onBtnAMWaterMarkClicked();

signals:
    void sigBtnAMWaterMarkClicked();
    void sigPopViewListItemClicked(int index, const QString& qsName, int oldIndex);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui_WhaterMarkMenuDlg> m_ui;
};
