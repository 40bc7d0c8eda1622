#pragma once

#include <QtGlobal>

// Whether a recording that has run this many seconds must stop now: by the rule of the task that
// started it while a task records, else by the length timer when it is on.
bool recordingStopRuleMet(qint64 seconds);
