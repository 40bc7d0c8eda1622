#pragma once

#include <QList>
#include <QListWidget>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

class CustomCombox;
class PrivateListWidgetDelegate;

// The popup list of a CustomCombox. It keeps each row's text and data itself; its items are empty
// and the delegate paints the texts, with the skin's remove picture in front of each.
class PrivateListWidget : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(QString deletedPicture READ deletedPicture WRITE setDeletedPicture)

public:
    explicit PrivateListWidget(CustomCombox* combo);
    ~PrivateListWidget() override;

    QString deletedPicture() const { return m_deletedPicture; }
    // Loads the remove picture; a path that does not load leaves rows without one.
    void setDeletedPicture(const QString& path);
    const QPixmap& removePicture() const { return m_removePicture; }

    QStringList& texts() { return m_texts; }
    QList<QVariant>& data() { return m_data; }
    PrivateListWidgetDelegate* delegate() const { return m_delegate; }

private:
    PrivateListWidgetDelegate* m_delegate = nullptr;
    QStringList m_texts;
    QList<QVariant> m_data;
    QString m_deletedPicture;
    QPixmap m_removePicture;
};
