/*
 * Logs the first call of each function name, through a record that the open engine's context
 * holds.
 */
#include "core/SkippedCalls.h"

#include "Log.h"
#include "core/EngineContext.h"

using screencast::SkippedCalls;

void SkippedCalls::logOnce(const char* function)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // insert reports false for a name already there; the lock ends before the line is logged.
        if (!m_logged.insert(function).second)
            return;
    }
    Log("Screencast", 1, "%s is not available in this build; it returns its failure result", function);
}

void screencast::LogSkippedOnce(const char* function)
{
    if (const std::shared_ptr<EngineContext> context = EngineContext::require(function))
        context->skippedCalls().logOnce(function);
}
