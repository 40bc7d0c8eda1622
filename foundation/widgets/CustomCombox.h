#pragma once

#include <QComboBox>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class PrivateListWidget;

// A combo box whose popup rows carry a remove picture: a press on it removes the row 10 ms later
// and keeps the popup open, so further rows can be removed. Hidden while it has no row.
class CustomCombox : public QComboBox {
    Q_OBJECT

public:
    explicit CustomCombox(QWidget* parent = nullptr);
    ~CustomCombox() override;

    // Appends a row and shows the combo box.
    void addText(const QString& text, const QVariant& data);
    QStringList& getAllText();
    QList<QVariant>& getAllTextData();
    // Left edge of the closed box's edit field, measured at the first paint (-1 before).
    int getLeftIndent() const { return m_leftIndent; }
    // Removes the row 10 ms from now.
    void triggerRemoveItem(int row);
    void hidePopup() override;

public slots:
    void removeItem();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PrivateListWidget* m_list = nullptr;
    // The row a press on its remove picture asked to remove, until the removal runs.
    int m_rowToRemove = -1;
    // Set by that press so the release that follows it does not close the popup.
    int m_pendingRemoval = -1;
    int m_leftIndent = -1;
};
