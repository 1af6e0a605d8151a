#pragma once
// The web tools' log. Levels 1 FATAL, 2 MAJOR, 3 MINOR, 4 INFO, 5 VERBOSE.
// With a sink installed every line goes to it; otherwise lines above the
// maximum level are dropped and the rest printed on standard output as
// "[OVWEBTOOLS_<level name>] <text>". The library never logs a URL's query, a
// request body, a header value or a response body: tokens, passwords and
// receipts travel there.

#include <functional>
#include <string>

namespace ovwebtools {

enum LogLevel { kLogFatal = 1, kLogMajor = 2, kLogMinor = 3, kLogInfo = 4, kLogVerbose = 5 };

// Formats with printf's rules; never pass outside text as `format`.
void Log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// "FATAL", "MAJOR", "MINOR", "INFO", "VERBOSE"; "UNKNOWN" for other levels.
const char* LogLevelName(int level);

// The sink gets the level and the formatted text (no prefix, no newline); it
// may be called from any of the library's threads, one line at a time. An
// empty sink restores standard output.
using LogSink = std::function<void(int level, const std::string& text)>;
void SetLogSink(LogSink sink);
// Standard output keeps lines up to this level (MINOR unless set).
void SetMaxLogLevel(int level);
int GetMaxLogLevel();

}  // namespace ovwebtools
