#pragma once

#include "engine/EngineTypes.h"

#include <atomic>
#include <functional>

namespace screencast::audio {

// Tells the program of a running recording's first failure; later ones are only
// logged. The program stops the recording on the first and shows one message.
// Safe to call from any thread.
class RecordingErrors {
public:
    using Report = std::function<void(SRErrorCode)>;
    explicit RecordingErrors(Report report);

    void report(SRErrorCode code, const char* what);
    SRErrorCode first() const { return m_first.load(); }

private:
    Report m_report;
    std::atomic<SRErrorCode> m_first { SRError_None };
};

} // namespace screencast::audio
