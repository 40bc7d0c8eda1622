/*
 * Holds the registered status item as a bare pointer, with a do-nothing object standing in while
 * it is null.
 */
#include "StatusItem.h"

namespace {

class DroppingStatusItem final : public StatusItem {
public:
    bool isActionEnable() const override { return true; }
    void setActionEnable(bool) override { }
    void setStopEnable(bool) override { }
    void setRecordInfo(const QString&, const QString&) override { }
};

DroppingStatusItem s_dropping;
StatusItem* s_current = nullptr;

} // namespace

StatusItem& StatusItem::current()
{
    return s_current ? *s_current : s_dropping;
}

void StatusItem::setCurrent(StatusItem* item)
{
    s_current = item;
}

StatusMenuLock::StatusMenuLock()
    : m_wasOn(StatusItem::current().isActionEnable())
{
    StatusItem::current().setActionEnable(false);
}

StatusMenuLock::~StatusMenuLock()
{
    // The item is looked up again, not kept from the constructor: it may have been withdrawn while
    // the box was up.
    StatusItem::current().setActionEnable(m_wasOn);
}
