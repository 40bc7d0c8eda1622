#include "DlgSnapshot.h"

#include "Log.h"

#include <QTimer>

namespace {
const char* const kLogTag = "DlgSnapshot";
}

DlgSnapshot::DlgSnapshot(QWidget* parent, bool regionPick)
    : RyDialogBase(parent)
    , m_regionPick(regionPick)
{
    postCreateDerivedDialog(false, false, nullptr);
}

void DlgSnapshot::createImageCapture()
{
    Log(kLogTag, 1, "screen selection is not available yet (region pick:%d)", m_regionPick);
    // The caller deletes the dialog on finished(); emitting it later keeps this call off a dead object.
    QTimer::singleShot(0, this, [this] { emit finished(0); });
}
