#pragma once
// The online client's log: "[ZEPHRA_<level word>] " and the text, one line
// each, on standard output (or the sink a test sets), only for levels at or
// below the threshold (the client sets 0). Levels: 0 (no word), 1 "FATAL",
// 2 "MAJOR", 3 "MINOR", 4 "INFO", 5 and above "VERBOSE".
// Never log parameters, tokens or response texts: log codes and operation
// numbers.

#include <string>

namespace zephra {

void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

void SetLogThreshold(int threshold);
int GetLogThreshold();
// Tab characters before every message.
void SetLogIndentation(int tabs);

// Receives each printed line without its newline; null restores standard output.
using LogSink = void (*)(const std::string& line);
void SetLogSink(LogSink sink);

}  // namespace zephra
