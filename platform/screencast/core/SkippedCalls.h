#pragma once

namespace screencast {

// Engine functions that this build does not provide yet answer with their failure
// result. The first call of each writes one log line, so an operator sees what was
// skipped without the log filling up.
void LogSkippedOnce(const char* function);

} // namespace screencast
