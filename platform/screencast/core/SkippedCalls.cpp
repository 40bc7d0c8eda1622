#include "core/SkippedCalls.h"

#include "Log.h"

#include <mutex>
#include <set>
#include <string>

void screencast::LogSkippedOnce(const char* function)
{
    static std::mutex mutex;
    static std::set<std::string> logged;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!logged.insert(function).second)
            return;
    }
    Log("Screencast", 1, "%s is not available in this build; it returns its failure result", function);
}
