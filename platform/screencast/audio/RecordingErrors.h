#pragma once

#include "engine/EngineCallbacks.h"

#include <atomic>

namespace screencast::audio {

// Tells the program of a running recording's first failure; later ones are only
// logged. The program stops the recording on the first and shows one message.
// Safe to call from any thread.
class RecordingErrors {
public:
    explicit RecordingErrors(CRecoderCallback* callback);

    void report(SRErrorCode code, const char* what);
    SRErrorCode first() const { return m_first.load(); }

private:
    CRecoderCallback* m_callback = nullptr;
    std::atomic<SRErrorCode> m_first { SRError_None };
};

} // namespace screencast::audio
