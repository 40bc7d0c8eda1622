/*
 * Lets the first of possibly several failures, raised on different threads, through to the
 * callback by one atomic swap.
 */
#include "audio/RecordingErrors.h"

#include "Log.h"

using screencast::audio::RecordingErrors;

RecordingErrors::RecordingErrors(Report report)
    : m_report(std::move(report))
{
}

void RecordingErrors::report(SRErrorCode code, const char* what)
{
    SRErrorCode none = SRError_None;
    // A swap that fails overwrites none, which is why it is a fresh local per call.
    if (!m_first.compare_exchange_strong(none, code)) {
        Log("Screencast", 2, "recording: %s (error %d, after error %d)", what, code, m_first.load());
        return;
    }
    Log("Screencast", 2, "recording: %s (error %d)", what, code);
    if (m_report)
        m_report(code);
}
