// A worker of the TLS library that ends after the process's exit handlers
// leaves nothing behind once the process started the library as the program
// does; without that start the same worker's state leaks (the probe's
// control case), so the check can see a leak at all.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

int ProbeExit(const std::string& arg) {
    const std::string command = std::string(CRYPTO_EXIT_PROBE) + " " + arg + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProcessCrypto, AWorkerEndingAfterTheExitHandlersLeavesNothingBehind) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs LeakSanitizer to see a leak";
#endif
    EXPECT_NE(ProbeExit("plain"), 0)
        << "the probe's worker leaked nothing without the start: it shows nothing";
    EXPECT_EQ(ProbeExit("init"), 0) << "the worker's state was left behind";
}

}  // namespace
