#pragma once
// The online client's log lines while a capture lives, at every level.

#include <mutex>
#include <string>
#include <vector>

#include "lib/zephra/source/Log.h"

namespace zephra_test {

// The client's log lines while it lives, at every level. Made after the
// client, whose constructor sets the threshold to 0.
class LogCapture {
public:
    LogCapture() {
        zephra::SetLogThreshold(5);
        zephra::SetLogSink(&LogCapture::Keep);
    }
    ~LogCapture() {
        zephra::SetLogSink(nullptr);
        zephra::SetLogThreshold(0);
        std::lock_guard<std::mutex> lock(Lock());
        Kept().clear();
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(Lock());
        return Kept();
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Kept() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Keep(const std::string& line) {
        std::lock_guard<std::mutex> lock(Lock());
        Kept().push_back(line);
    }
};

}  // namespace zephra_test
