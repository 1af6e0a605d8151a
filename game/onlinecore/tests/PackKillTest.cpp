// A pack install killed at any instant: a child process lists, receives,
// unpacks and mounts a 20 MiB packed pack and is killed with SIGKILL at
// random instants and at each of its steps. At the next start the pack is
// either valid with the right bytes or waits for a new download, never
// mounted damaged, and the pack list always reads.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "game/onlinecore/InstallManager.h"
#include "game/onlinecore/PackManager.h"
#include "game/onlinecore/testing/PackTestSupport.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::DLC::Pack;
using game::DLC::PackManager;

// The parent checks by this id that a damaged pack is not mounted; the children list the same id
// because it travels inside the descriptor read from the server's state file.
constexpr uint32_t kPackId = 4;
constexpr std::size_t kBytes = 20u << 20;

// Where the child kills itself; kNone runs to the end (or to the parent's kill).
enum class Stop { kNone, kStateSaved, kHalfWay, kWritten, kRenamed, kMounted };
// The parent sets it before each fork and the child inherits a copy. The parent itself does not
// stop on it, since only Install sets the step hook and creates a KillingHost.
Stop g_stop = Stop::kNone;

// SIGKILL cannot be caught and runs no destructors or exit handlers, so the next start finds just
// what had reached the files by this point.
void StopAt(Stop step) {
    if (g_stop == step) ::raise(SIGKILL);
}

void OnUnpackStep(game::DLC::PackInstaller::UnpackStep step) {
    using S = game::DLC::PackInstaller::UnpackStep;
    // Any step other than kHalfWay and kWritten counts as kRenamed, so a step added to UnpackStep
    // would also stop the child in a kRenamed trial.
    StopAt(step == S::kHalfWay ? Stop::kHalfWay : step == S::kWritten ? Stop::kWritten : Stop::kRenamed);
}

struct KillingHost : game::DLC::NullPackHost {
    void OnPackMounted(const Pack&, bool) override { StopAt(Stop::kMounted); }
};

// The child's install: listed, all bytes received, then checked, unpacked and mounted.
[[noreturn]] void Install(const std::string& server, const std::string& cache,
                          const game::DLC::PackInfo& info) {
    // The fork copies the parent's stream manager, which may still hold groups from the trial
    // before; the child has to start without them.
    kesto::stream::StreamManager::ResetForTests();
    game::DLC::PackInstaller::SetStepHook(&OnUnpackStep);
    KillingHost host;
    PackManager* packs = new PackManager(cache, &host);
    packs->AddOrUpdatePack("big", info);
    // The bytes are in place before SetReceivedBytes records them. A kill during this copy
    // therefore leaves a partial file that no state claims to be complete.
    std::filesystem::copy_file(server + "big.lzm", cache + "big.lzm",
                               std::filesystem::copy_options::overwrite_existing);
    packs->SetReceivedBytes("big", info.size);
    StopAt(Stop::kStateSaved);
    packs->CheckPacks();
    // Called by hand because _exit runs no destructors. _exit in turn keeps the child from running
    // the exit handlers it inherited from the parent's test program.
    PackManager::DestroyInstance();
    ::_exit(0);
}

// Returns the first checksum word of the entry as it reads through the mounted group, or 0 if it
// cannot be opened. The caller uses 0 as the sign that nothing is mounted.
uint32_t EntryChecksum(const std::string& group) {
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    kesto::stream::IStream* stream = streams.Open(kesto::String(group), "big.bin");
    if (stream == nullptr) return 0;
    std::vector<uint8_t> bytes(stream->Size());
    stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    streams.Close(kesto::String(group), stream);
    uint32_t head = 0, tail = 0;
    game::DLC::ComputePackChecksum(bytes.data(), bytes.size(), head, tail);
    return head;
}

TEST(PackKill, AnInstallKilledAtAnyInstantLeavesTheRightBytesOrANewDownload) {
    // Set before the first fork, so the parent and every child judge the end date by the same day.
    Pack::SetTodaySource(&packtest::FixedToday);
    const kesto_test::TempDir dir;
    const std::string server = dir / "server/", cache = dir / "cache/";
    // Bytes of four bits each: packed to about half.
    std::mt19937 random(7);
    std::vector<uint8_t> content(kBytes);
    for (uint8_t& byte : content) byte = static_cast<uint8_t>('a' + (random() & 15));
    uint32_t expected = 0, unused = 0;
    game::DLC::ComputePackChecksum(content.data(), content.size(), expected, unused);
    packtest::WriteCache(server,
                         {packtest::MakePack("big", kPackId, 1, Pack::kLive, {{"big.bin", content}})});
    content.clear();
    const std::string state = kesto_test::TempDir::Slurp(server + "big.mtd");
    game::DLC::PackState listed;
    // The descriptor comes from the state file written beside big.lzm, so its size and checksum
    // words match the file that Install copies.
    ASSERT_TRUE(
        game::DLC::ReadPackState(reinterpret_cast<const uint8_t*>(state.data()), state.size(), listed));

    // One whole install, timed, to place the random kills inside it.
    std::filesystem::create_directories(cache);
    // The measured time includes the fork and the wait, so it is a little longer than the install
    // alone and the random instants can reach past its end.
    const auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) Install(server, cache, listed.info);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    const unsigned seed = static_cast<unsigned>(std::random_device()());
    // The seed repeats the sleep times, though not the exact point the child has reached. Children
    // end by _exit or SIGKILL, so this text, if still buffered, is not printed again by them.
    std::printf("kill seed %u, whole install %lld us\n", seed, static_cast<long long>(whole.count()));
    std::mt19937 instants(seed);
    const Stop steps[] = {Stop::kStateSaved, Stop::kHalfWay, Stop::kWritten, Stop::kRenamed, Stop::kMounted};
    int valid = 0, reset = 0;
    for (int trial = 0; trial < 50 + 5; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " seed " + std::to_string(seed));
        std::filesystem::remove_all(cache);
        std::filesystem::create_directories(cache);
        // Trials 0 to 49 are killed by the parent at a random instant; trials 50 to 54 take
        // steps[0] to steps[4], so trial 52 stops at kWritten.
        g_stop = trial < 50 ? Stop::kNone : steps[trial - 50];
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) Install(server, cache, listed.info);
        if (g_stop == Stop::kNone) {
            // The remainder lies between 0 and the whole time inclusive, and the + 1 also rules
            // out a division by zero. A child that has already exited stays a zombie until
            // waitpid, so the kill cannot hit a reused process id.
            std::this_thread::sleep_for(std::chrono::microseconds(instants() % (whole.count() + 1)));
            ::kill(child, SIGKILL);
        }
        // The status is not checked, because a child may finish its install before the random kill
        // arrives.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        // The next start.
        kesto::stream::StreamManager::ResetForTests();
        PackManager* packs = new PackManager(cache);
        ASSERT_TRUE(std::filesystem::exists(cache + "packs.dat"));
        const std::string list = kesto_test::TempDir::Slurp(cache + "packs.dat");
        const std::vector<std::string> names =
            game::DLC::ReadPackNames(std::vector<uint8_t>(list.begin(), list.end()));
        // The list is empty when the kill came before the pack was listed; a name in part or a
        // second entry would be an error.
        EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"big"});
        Pack pack;
        if (packs->FindPack("big", pack) && pack.IsValid()) {
            ASSERT_TRUE(pack.mounted);
            EXPECT_EQ(EntryChecksum("big"), expected) << "mounted damaged";
            ++valid;
        } else {
            // A pack that is not valid must be absent in both views: the manager does not report
            // its id and the stream group gives no entry.
            EXPECT_FALSE(packs->IsPackMounted(kPackId));
            EXPECT_EQ(EntryChecksum("big"), 0u);
            ++reset;
        }
        PackManager::DestroyInstance();
    }
    std::printf("valid %d, waiting for a download %d\n", valid, reset);
    // Without at least one valid pack the byte comparison above would never have run. The count of
    // resets is only printed, since it depends on timing.
    EXPECT_GT(valid, 0);
    Pack::SetTodaySource(nullptr);
    kesto::stream::StreamManager::ResetForTests();
}

}  // namespace
