#pragma once

// The program's log: one line per call with time, thread, tag and level.
// Level 1 is a step, level 2 an error. Safe to call from any thread.

// Writes one line when level >= the level set by SetLogLevel. The message is
// never cut, however long; the line is written with one system call.
void Log(const char* tag, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Appends to the file at path (local 8-bit encoding); an empty or null path
// sends lines to standard error again. Returns false when the file cannot be opened.
bool SetLogfile(const char* path);

// Lines below this level are dropped. The default is 1.
void SetLogLevel(int level);
