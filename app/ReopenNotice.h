#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Starting the program while it runs asks the running instance to come forward, as a desktop
// does when its launcher is clicked again. The running instance listens on a local socket named
// after the product and the user; a second start sends one notice there and ends.
class ReopenNotice : public QObject {
    Q_OBJECT
public:
    explicit ReopenNotice(QObject* parent = nullptr);
    ~ReopenNotice() override;

    // The socket path for this user's instance of the product.
    static QString socketPath(const QString& productName);

    // Listens at path, taking over a socket file that a crashed instance left behind. Call only
    // while holding the single-instance segment.
    bool listen(const QString& path);
    // Tells the instance listening at path to come forward; false when none answers.
    static bool send(const QString& path);

signals:
    void reopenRequested();

private:
    void onNewConnection();

    QLocalServer* m_server = nullptr;
};
