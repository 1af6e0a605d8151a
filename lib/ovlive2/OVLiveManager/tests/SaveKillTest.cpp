// "trophy.sav", "profile.sav" and a downloaded save file rewritten in a loop
// by a child killed with SIGKILL at random instants: each file then reads
// whole, with the old bytes or the new.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "lib/ovlive2/OVLiveManager/OVLiveState.h"
#include "lib/ovlive2/OVLiveManager/SaveFiles.h"
#include "lib/ovlive2/client/Utility.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// The two texts differ in both length and letter, so a cut or mixed file matches neither.
const std::string kOld(3000, 'o');
const std::string kNew(5000, 'n');

// Runs only in the forked child and ends by SIGKILL, or by _exit if the pipe write fails.
[[noreturn]] void Rewrite(int ready) {
    ovlive::OVLiveStateOVLIVE state;
    for (int i = 0;; ++i) {
        const std::string& save = i % 2 == 0 ? kOld : kNew;
        state.SaveFile("game.sav", save.data(), static_cast<int>(save.size()));
        state.SaveProfile(1, i % 2 == 0 ? "alex" : "robin", "secret");
        state.SaveTrophyData(i % 1005);
        // The parent is told only after one full pass, so all three files exist before any kill.
        if (i == 0) {
            const char byte = 1;
            if (::write(ready, &byte, 1) != 1) ::_exit(3);
        }
    }
}

TEST(SaveKill, EachFileReadsWholeOldOrNew) {
    constexpr int kInstants = 12;
    const unsigned seed = static_cast<unsigned>(std::random_device()());
    std::printf("kill seed %u\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> micros(0, 20000);
    for (int trial = 0; trial < kInstants; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " seed " + std::to_string(seed));
        kesto_test::TempDir dir;
        // Set before the fork, so the child inherits the folders and writes where the parent later
        // reads.
        ovlive::SetPlatformFolders((dir / "bundle").c_str(), dir.Path().c_str());
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            Rewrite(pipe[1]);
        }
        ::close(pipe[1]);
        char byte = 0;
        // The parent has closed its own write end, so a child that dies early gives end of file
        // here and fails the check instead of blocking it.
        ASSERT_EQ(::read(pipe[0], &byte, 1), 1);
        ::close(pipe[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(micros(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Waiting for the child's end means nothing is still writing when the files are read.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // True only if a signal ended the child, not an exit of its own.
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string save = kesto_test::TempDir::Slurp(dir / "game.sav");
        EXPECT_TRUE(save == kOld || save == kNew) << save.size() << " bytes";
        const std::string profile = kesto_test::TempDir::Slurp(dir / "profile.sav");
        ovlive::Profile read;
        ASSERT_TRUE(
            ovlive::ReadProfileBytes(reinterpret_cast<const uint8_t*>(profile.data()), profile.size(), read));
        EXPECT_EQ(profile.size(), ovlive::kProfileFileSize);
        EXPECT_TRUE(read.name == "alex" || read.name == "robin") << read.name;
        // Byte 48 comes after 31 of header, 1 remember byte and 16 of name; the password given as
        // "secret" is stored as zeros.
        EXPECT_EQ(profile.substr(48), std::string(16, '\0'));
        const std::string trophies = kesto_test::TempDir::Slurp(dir / "trophy.sav");
        ASSERT_EQ(trophies.size(), ovlive::kTrophyFileSize);
        const auto record =
            ovlive::ReadTrophyRecord(reinterpret_cast<const uint8_t*>(trophies.data()), trophies.size());
        EXPECT_TRUE(record.HeaderMatches());
        // The child never binds an account, so the owner stays -1.
        EXPECT_EQ(record.Owner(), -1);
        EXPECT_EQ(record.bytes[19], 1);  // the first pass's flag
    }
}

}  // namespace
