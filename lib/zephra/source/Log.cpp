#include "lib/zephra/source/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace zephra {

namespace {

std::atomic<int> g_threshold{0};
std::atomic<int> g_indentation{0};
std::mutex g_sinkLock;
LogSink g_sink = nullptr;

const char* LevelWord(int level) {
    static const char* const kWords[] = {"", "FATAL", "MAJOR", "MINOR", "INFO"};
    if (level <= 0) {
        return kWords[0];
    }
    return level < 5 ? kWords[level] : "VERBOSE";
}

}  // namespace

void Log(int level, const char* format, ...) {
    if (level > g_threshold.load()) {
        return;
    }
    std::string line(static_cast<std::size_t>(std::max(0, g_indentation.load())), '\t');
    line += "[ZEPHRA_";
    line += LevelWord(level);
    line += "] ";
    char text[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length > 0) {
        line += text;
    }
    std::lock_guard<std::mutex> hold(g_sinkLock);
    if (g_sink != nullptr) {
        g_sink(line);
    } else {
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
}

void SetLogThreshold(int threshold) {
    g_threshold = threshold;
}

int GetLogThreshold() {
    return g_threshold;
}

void SetLogIndentation(int tabs) {
    g_indentation = tabs;
}

void SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> hold(g_sinkLock);
    g_sink = sink;
}

}  // namespace zephra
