#pragma once

#include "foundation/HistoryFileUtils.h"

#include <QString>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QListWidgetItem;

namespace Ui {
class HistoryFileListItemWidget;
}

// One row of the recordings list: the file name, its resolution, length and size, and the buttons
// play, rename, open folder, share and delete, enabled while the row is hovered or selected. A row
// whose file has gone shows a mark instead and offers only delete.
class HistoryFileListItemWidget : public QWidget {
    Q_OBJECT
    // The pixel width to which the name is shortened in the middle; the skin may set it.
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
public:
    HistoryFileListItemWidget(QWidget* parent, QListWidgetItem* item);
    ~HistoryFileListItemWidget() override;

    void initWithHistoryFile(const HistoryFileUtils::HistoryFile& file);
    // Enables the action buttons (show) or disables them; the mark follows the missing flag.
    void showDetailButton(bool show);
    // Tests again whether the file exists.
    void checkFileExists();
    bool fileMissed() const { return m_missing; }
    void updateFileStatus(bool missing, bool show);
    // A frozen (selected) row keeps its buttons when the pointer leaves it.
    void setFrozen(bool frozen);
    void setWidth(int width);
    // Shows the new name of the renamed file at path.
    void updateFileName(const QString& path);
    // The whole file name, however it is shortened on screen.
    QString text() const;

    int maxLength() const { return m_maxLength; }
    void setMaxLength(int pixels);

signals:
    void requestPreview();
    void requestRename();
    void requestOpen();
    void requestShare();
    void requestRemove();
    void widgetPressed(QListWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showFileName(const QString& name);
    QList<QAbstractButton*> actionButtons() const;

    std::unique_ptr<Ui::HistoryFileListItemWidget> m_ui;
    QListWidgetItem* m_item;
    QString m_path;
    bool m_missing = false;
    bool m_frozen = false;
    int m_maxLength = 600;
};
