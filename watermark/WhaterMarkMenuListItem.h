#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class Ui_WhaterMarkMenuListItem;

// One row of a watermark list: the mark of the chosen row, the name (shortened to the row's width)
// and, in the management dialog's lists, a button that renames the watermark in place.
class WhaterMarkMenuListItem : public QWidget {
    Q_OBJECT
public:
    // What the row stands for; the skin may draw the mark differently for each ("btnType").
    enum RowType {
        NoWatermarkRow = 0,
        PictureRow = 1,
        TextRow = 2,
        EditableRow = 3,
    };

    explicit WhaterMarkMenuListItem(QWidget* parent = nullptr);
    ~WhaterMarkMenuListItem() override;

    void setParam(const QString& text, bool checked, int type);
    void setCusData(const QVariant& data);
    QVariant cusData() const { return m_data; }
    int type() const { return m_type; }
    // The whole name, however it is shortened on screen.
    QString text() const { return m_text; }
    void setListItemCheck(bool checked);
    void onSetText(const QString& text);

public slots:
    void onBtnEditClicked();
    void onBtnPngEditNameFinished();

signals:
    void sigListItemClicked(WhaterMarkMenuListItem* pItem);
    void sgWaterMarkNameChenged(QString name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showName();
    // The library's first two watermarks are the defaults, which keep their names.
    bool isRenamable() const;

    std::unique_ptr<Ui_WhaterMarkMenuListItem> m_ui;
    QVariant m_data;
    QString m_text;
    int m_type = NoWatermarkRow;
};
