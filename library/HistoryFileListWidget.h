#pragma once

#include "foundation/HistoryFileUtils.h"

#include <QList>
#include <QListWidget>
#include <QPoint>
#include <QString>

class CustomMenu;
class HistoryFileListItemWidget;

// The list of saved recordings and screenshots. It shows what the recordings-list store holds,
// newest first, adds a row at the top for every new entry the signal hub announces, filters by
// kind and by a search text, and plays, renames, opens the folder of, shares and deletes a row's
// file, keeping the store in step. Entries whose file has gone are dropped at their first use.
class HistoryFileListWidget : public QListWidget {
    Q_OBJECT
    // One icon file per kind, or "normal;selected".
    Q_PROPERTY(QString imageIcon MEMBER m_imageIcon)
    Q_PROPERTY(QString videoIcon MEMBER m_videoIcon)
    Q_PROPERTY(QString audioIcon MEMBER m_audioIcon)
    // The width kept free beside the rows for the kind's icon.
    Q_PROPERTY(int iconWidth MEMBER m_iconWidth)
public:
    explicit HistoryFileListWidget(QWidget* parent = nullptr);
    ~HistoryFileListWidget() override;

    void addHistoryFile(const HistoryFileUtils::HistoryFile& file);
    // Rebuilds every row from the store.
    void refresh();
    void filterByType(HistoryFileType type);
    HistoryFileType filterType() const { return m_filterType; }
    void search(const QString& text);
    // Asks, then removes every row shown, with its file when the user says so.
    void removeAll();
    // Fits the rows to the list and tests their files again; the first row becomes current.
    void refreshItemStatus();
    QIcon getIcon(HistoryFileType type) const;

signals:
    // The width each row takes.
    void wid(int w);

public slots:
    void onRequestPreview();
    void onRequestRename();
    void onRequestOpen();
    void onRequestShare();
    void onRequestRemove();
    void onShowMenu();
    void onSelectionChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    HistoryFileListItemWidget* rowOf(QListWidgetItem* item) const;
    // Rows take the list's width less the room kept for the kinds' icons.
    int rowWidth() const { return width() - m_iconWidth; }
    static QString pathOf(const QListWidgetItem* item);
    // False, after dropping the entry, when the current row's file is gone; false without a row.
    bool preCheckFile();
    void selectOnly(QListWidgetItem* item);
    // Asks, then drops the entries, moving their files to the trash when the user says so.
    void removeEntries(const QList<QListWidgetItem*>& entries);
    void dropEntry(QListWidgetItem* item);
    // Why the file may not take the typed name (giving it newPath), or empty when it may.
    QString renameRefusal(const QString& name, const QString& newPath) const;
    void applyFilter();
    void retranslateMenu();

    CustomMenu* m_menu;
    QAction* m_actPlay;
    QAction* m_actRename;
    QAction* m_actOpen;
    QAction* m_actShare;
    QAction* m_actDelete;
    QPoint m_menuPos;
    HistoryFileType m_filterType = HistoryFileType_All;
    QString m_searchText;
    QList<QListWidgetItem*> m_lastSelection;
    QString m_imageIcon;
    QString m_videoIcon;
    QString m_audioIcon;
    int m_iconWidth = 40;
};
