#include "webtools/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace ovwebtools {

namespace {

std::mutex g_logMutex;
LogSink g_sink;  // under g_logMutex
std::atomic<int> g_maxLevel{kLogMinor};

std::string Format(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return std::string();
    if (static_cast<std::size_t>(length) < sizeof small)
        return std::string(small, static_cast<std::size_t>(length));
    std::vector<char> large(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, args);
    return std::string(large.data(), static_cast<std::size_t>(length));
}

}  // namespace

const char* LogLevelName(int level) {
    static const char* const kNames[] = {"FATAL", "MAJOR", "MINOR", "INFO", "VERBOSE"};
    return level >= kLogFatal && level <= kLogVerbose ? kNames[level - 1] : "UNKNOWN";
}

void Log(int level, const char* format, ...) {
    if (format == nullptr) return;
    std::unique_lock<std::mutex> lock(g_logMutex);
    if (!g_sink && level > g_maxLevel.load()) return;
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    if (g_sink) {
        g_sink(level, text);
        return;
    }
    std::printf("[OVWEBTOOLS_%s] %s\n", LogLevelName(level), text.c_str());
    std::fflush(stdout);
}

void SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_sink = std::move(sink);
}

void SetMaxLogLevel(int level) {
    g_maxLevel = level;
}

int GetMaxLogLevel() {
    return g_maxLevel.load();
}

}  // namespace ovwebtools
