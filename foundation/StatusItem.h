#pragma once

#include <QString>

// The program's status item as the subsystems below it reach it. The item lives in app/ and
// registers itself here for as long as it exists; without one (a window run on its own) what is
// told is dropped.
class StatusItem {
public:
    // The registered item, or one that drops everything and reports its menu as on.
    static StatusItem& current();

    virtual bool isActionEnable() const = 0;
    virtual void setActionEnable(bool enable) = 0;
    virtual void setStopEnable(bool enable) = 0;
    virtual void setRecordInfo(const QString& time, const QString& size) = 0;

protected:
    StatusItem() = default;
    ~StatusItem() = default;
    // Makes item the current one; nullptr withdraws it.
    static void setCurrent(StatusItem* item);
};

// Switches the status item's menu off while a modal box or dialog is up, whose menu buttons would
// start or stop a recording behind it, and back to what it was once the box has gone: a lock inside
// another leaves the menu off until the outer one ends too.
class StatusMenuLock {
public:
    StatusMenuLock();
    ~StatusMenuLock();
    StatusMenuLock(const StatusMenuLock&) = delete;
    StatusMenuLock& operator=(const StatusMenuLock&) = delete;

private:
    bool m_wasOn;
};
