/*
 * Uses the product's data to decide whether a program that must not be recorded is running, and
 * asks the user to close it.
 */
#include "ProtectedPlayer.h"

#include "RyMessageBox.h"
#include "RyProductInfo.h"
#include "foundation/OSServiceUtils.h"

#include <QCoreApplication>

bool ProtectedPlayer::isRunning()
{
    // Text that is no number also converts to 0, which leaves the check off whatever name is set.
    if (RyProductInfo::extendParam(QStringLiteral("ExcludeProgress")).toInt() == 0)
        return false;
    return OSServiceUtils::isRunningProcess(RyProductInfo::extendParam(QStringLiteral("ExcludeProgressName")));
}

void ProtectedPlayer::showWarning()
{
    RyMessageBox::warning(nullptr, RyProductInfo::productName(),
        QCoreApplication::translate("ProtectedPlayer",
            "Golden Lion player does not allow program recording, please close the Golden Lion player before continuing to record other content."),
        QDialogButtonBox::Ok, QDialogButtonBox::NoButton, QDialogButtonBox::Cancel);
}
