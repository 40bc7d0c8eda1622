#pragma once

#include <mutex>
#include <set>
#include <string>

namespace screencast {

// Engine functions that this build does not provide yet answer with their failure
// result. The first call of each writes one log line, so an operator sees what was
// skipped without the log filling up.
class SkippedCalls {
public:
    void logOnce(const char* function);

private:
    std::mutex m_mutex;
    std::set<std::string> m_logged;
};

// Through the open engine's record; without an open engine every call is logged.
void LogSkippedOnce(const char* function);

} // namespace screencast
