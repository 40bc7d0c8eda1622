#pragma once

// The program's log: one line per call with time, thread, tag and level.
// Level 1 is a step, level 2 an error. Safe to call from any thread.

// A log file is bounded: a line that would take it past this size first renames it to its path
// followed by kRolledLogSuffix (replacing an older one) and starts the file afresh, so the log
// and its predecessor together stay near twice this size. 1 MiB holds about ten hours of a
// recording session's lines, more than any one problem needs.
constexpr long long kLogRollBytes = 1 << 20;
constexpr char kRolledLogSuffix[] = ".1";

// Writes one line when level >= the level set by SetLogLevel. The message is
// never cut, however long; the line is written with one system call.
void Log(const char* tag, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Appends to the file at path (local 8-bit encoding), rolling it at once when it has already
// reached the bound; an empty or null path sends lines to standard error again. Returns false
// when the file cannot be opened. One process writes a log file.
bool SetLogfile(const char* path);

// Lines below this level are dropped. The default is 1.
void SetLogLevel(int level);

// The size (positive) past which the file rolls; kLogRollBytes unless changed (tests change it).
void SetLogRollSize(long long bytes);
