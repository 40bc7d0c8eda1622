#pragma once

#include <QImage>
#include <QObject>
#include <QString>

class DlgSnapshot;

// One screenshot at a time: the screenshot dialog while it is open, the pictures it pins to the
// screen, and the placing of the picture it saves where the user chooses.
class SnapshotTaker : public QObject {
    Q_OBJECT

public:
    explicit SnapshotTaker(QObject* parent = nullptr);
    // An open screenshot dialog goes with the taker.
    ~SnapshotTaker() override;

    bool isOpen() const { return m_dialog != nullptr; }
    // Opens the screenshot dialog, which starts capturing at once.
    void open();
    // Deletes the dialog later and forgets it now.
    void forget();

    void onPaintToScreen(const QImage& img);
    // Asks for the place of the saved picture until it is moved there or the user gives up.
    void onSaveSnapPic(const QString& filePath);

signals:
    // The dialog closed, or its picture was placed or given up: the panel comes back.
    void finished();

private:
    DlgSnapshot* m_dialog = nullptr;
};
