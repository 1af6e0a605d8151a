#pragma once
// A child process killed with SIGKILL at an instant the test picks, for the
// tests that check what a kill leaves in the client's files.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace ovot_test {

// Forks a child that runs `work` (which never returns) with a descriptor it
// may write to, kills it `delay` after the fork (or after the first byte it
// wrote, with `afterFirstByte`) and gives back every byte it wrote. Failures
// are the test's (ASSERT_NO_FATAL_FAILURE around the call).
inline void RunUntilKilled(const std::function<void(int report)>& work, std::chrono::microseconds delay,
                           bool afterFirstByte, std::string& written) {
    written.clear();
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        work(channel[1]);
        ::_exit(1);
    }
    ::close(channel[1]);
    char first = 0;
    if (afterFirstByte && ::read(channel[0], &first, 1) == 1) written.push_back(first);
    std::this_thread::sleep_for(delay);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0)
        written.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
}

}  // namespace ovot_test
