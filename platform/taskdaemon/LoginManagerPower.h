#pragma once

#include <QObject>

// Asks the login manager to power the computer off or to suspend it, without waiting for it.
// The login manager is on the system bus, or on the bus named by TaskDaemonConfig::
// loginManagerBusVariable() when that is set.
class LoginManagerPower : public QObject {
    Q_OBJECT
public:
    void powerOff();
    void suspend();

private:
    void request(const QString& method);
};
