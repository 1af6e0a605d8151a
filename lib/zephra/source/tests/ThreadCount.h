#pragma once
// The process's threads, for tests that check a pool or client leaves none
// behind. A thread that has handed over its result (std::async's, a joined
// worker's) can still be listed for a moment while it exits, so the count
// before a test is taken once it has stopped changing, and the count after is
// waited for.

#include <dirent.h>

#include <chrono>
#include <thread>

namespace zephra_test {

inline int CountThreads() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// The count once it has held for 50 ms (at most 5 s of waiting).
inline int SettledThreadCount() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int count = CountThreads();
    int same = 0;
    while (same < 50 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int now = CountThreads();
        same = now == count ? same + 1 : 0;
        count = now;
    }
    return count;
}

// Waits up to 10 s for the count to fall to `count`; the count then.
inline int ThreadsOnceAtMost(int count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int now = CountThreads();
    while (now > count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        now = CountThreads();
    }
    return now;
}

}  // namespace zephra_test
