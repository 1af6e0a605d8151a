// A process writing "dateI" over and over, killed with SIGKILL at random
// instants (the seed printed): each time the file is missing or holds a
// whole date.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "game/ads/promotion/CrossPromotionTracker.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using namespace game::ads;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TrackerKill, AKilledWriterLeavesNoDateOrTheWholeDate) {
    kesto_test::TempDir folder;
    const unsigned seed = std::random_device()();
    std::printf("kill instants seed %u\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> micros(0, 20000);
    const std::string path = folder.Path() + "/dateI";
    int written = 0;
    for (int round = 0; round < 50; ++round) {
        // The child loops for ever and never leaves the block below, so the assertions after it
        // run in the parent alone.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CrossPromotionTracker::Settings settings;
            settings.documentsFolder = folder.Path() + "/";
            // The clock moves on one second at each call, and each round starts one later than the
            // last, so the writer does not store the same date over and over.
            std::time_t now = 1767123456 + round;
            settings.now = [&now] { return now++; };
            for (;;) {
                // The old file goes first, so each new tracker has a date to write. A kill between
                // the removal and the write is what leaves the file missing.
                std::remove(path.c_str());
                CrossPromotionTracker tracker(settings);
                tracker.InstallDate();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(micros(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // Waiting for the child's end makes sure that nothing still writes to the folder when the
        // file is read or the next round forks.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (!std::filesystem::exists(path)) continue;
        // A missing file is allowed in a round, but if it were missing in all fifty the checks
        // below would never have run.
        ++written;
        const std::string text = ReadWhole(path);
        std::string date;
        EXPECT_TRUE(ReadInstallDate(text, date)) << "round " << round << " seed " << seed << ": " << text;
        EXPECT_EQ(text.size(), 19u) << "round " << round << " seed " << seed;
    }
    EXPECT_GT(written, 0) << "the writer never got to write";
}

}  // namespace
