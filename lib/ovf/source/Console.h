#pragma once
// The framework's console: formatted diagnostics with colour markup removed,
// written to standard output and, when enabled, to the core's circular log
// file. Everything is silent until the console switch is turned on.

#include <cstddef>

namespace ovf {

// Process-wide switches, all off at start.
void SetConsoleEnabled(bool enabled);
bool IsConsoleEnabled();
void SetLogFileEnabled(bool enabled);
bool IsLogFileEnabled();
void SetNoTimeStamps(bool noTimeStamps);
bool IsNoTimeStamps();
void SetProfilingEnabled(bool enabled);
bool IsProfilingEnabled();

// Prints formatted text (at most 1023 characters). The format is the
// program's own text; outside text goes in through "%s".
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with a newline appended (at most 1022 characters plus the newline).
void Println(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where console pieces go instead of standard output (null restores it); the
// log file still receives them. For tests and hosts that collect the output.
using ConsoleWriter = void (*)(const char* piece, std::size_t length, void* context);
void SetConsoleWriter(ConsoleWriter writer, void* context);

}  // namespace ovf
