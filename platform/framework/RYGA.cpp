/*
 * Turns usage events into log lines while a flag in one process-wide object is set. startService
 * sets that flag and the kind, and CEIP tests it before logging. The start event goes through CEIP
 * too, carrying the stored kind.
 */
#include "RYGA.h"

#include "Log.h"

RYGA* RYGA::instance()
{
    static RYGA analytics;
    return &analytics;
}

void RYGA::startService(int kind)
{
    RYGA* self = instance();
    self->m_running = true;
    self->m_kind = kind;
    Log("RYGA", 1, "usage service started, kind %d", kind);
}

void RYGA::stopService()
{
    RYGA* self = instance();
    if (!self->m_running)
        return;
    self->m_running = false;
    Log("RYGA", 1, "usage service stopped");
}

bool RYGA::isServiceRunning()
{
    return instance()->m_running;
}

void RYGA::startOneceTimeCheck()
{
    RYGA* self = instance();
    if (self->m_onceChecked)
        return;
    // Keeps CEIP's result, so a call made while the service is stopped leaves the check open for a
    // later one.
    self->m_onceChecked = CEIP(QStringLiteral("app"), QStringLiteral("start"), self->m_kind, QString(), 0);
}

bool RYGA::CEIP(const QString& category, const QString& action, int type, const QString& label, int value)
{
    if (!instance()->m_running)
        return false;
    Log("RYGA", 1, "event category=%s action=%s type=%d label=%s value=%d", category.toUtf8().constData(),
        action.toUtf8().constData(), type, label.toUtf8().constData(), value);
    return true;
}
