// A pack download killed at random instants: a child process lists and
// downloads a 20 MiB pack from a loopback server in 2 MiB chunks and is
// killed with SIGKILL; each restart asks for the bytes from the position the
// pack's state saved (the server's log says), no restart mounts a partial
// pack, and the finished pack is installed once with the right bytes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/InstallManager.h"
#include "game/onlinecore/PackDownload.h"
#include "game/onlinecore/PackManager.h"
#include "game/onlinecore/testing/PackTestSupport.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"
#include "webtools/VonderFileDownload.h"

namespace {

using game::DLC::Pack;
using game::DLC::PackManager;

constexpr uint32_t kSize = 20u << 20;

// The child: the list, then the pack's chunks until it is complete.
[[noreturn]] void Download(const std::string& url, const std::string& cache, const std::string& caFile) {
    kesto::stream::StreamManager::ResetForTests();
    Pack::SetTodaySource(&packtest::FixedToday);
    ovwebtools::VonderDownloadSettings settings;
    settings.caFile = caFile;
    OVVonderFileDownloadMgr::GetInstance()->SetDownload(std::make_shared<OVVonderFileDownload>(settings));
    new PackManager(cache);
    {
        game::DLC::DLCThreadManager worker;
        game::DLC::DownloadManager download(worker, url);
        const auto pump = [&download] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (download.IsBusy() && std::chrono::steady_clock::now() < until) {
                download.Update();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        download.RequestListHeader();
        pump();
        download.RequestPackChunk("big");
        pump();
    }
    PackManager::DestroyInstance();
    OVVonderFileDownloadMgr::ResetInstance();
    ::_exit(0);
}

// The received bytes the pack's state file holds; 0 without one.
uint32_t SavedPosition(const std::string& cache) {
    const std::string bytes = kesto_test::TempDir::Slurp(cache + "big.mtd");
    game::DLC::PackState state;
    if (!game::DLC::ReadPackState(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), state))
        return 0;
    return state.receivedBytes;
}

uint64_t FileSize(const std::string& path) {
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

TEST(PackDownloadKill, EachRestartResumesWhereTheStateSaysAndNoneMountsAPartialPack) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    Pack::SetTodaySource(&packtest::FixedToday);
    const kesto_test::TempDir dir;
    const std::string cache = dir / "cache/";
    std::filesystem::create_directories(cache);
    game::DLC::PackContent pack = packtest::MakePack("big", 4, 1, Pack::kLive, {{"big.txt", {'o', 'k'}}});
    pack.state.info.packed = 0;
    pack.downloadSize = kSize;
    std::vector<game::DLC::PackContent> packs = {pack};
    std::string content, error;
    ASSERT_TRUE(game::DLC::WriteContentFile(packs, content, error)) << error;
    ASSERT_TRUE(server.putFile("content.dat", content));
    const uint32_t offset = packs[0].state.info.offset;
    uint32_t head = 0, tail = 0;
    game::DLC::ComputePackChecksum(reinterpret_cast<const uint8_t*>(content.data()) + offset, kSize, head,
                                   tail);
    content.clear();
    const std::string url = server.servicesUrl() + "/files/content.dat";

    // One whole download, timed, to place the kills inside it; then from the start again.
    const auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) Download(url, cache, server.caFile());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(SavedPosition(cache), kSize);
    std::filesystem::remove_all(cache);
    std::filesystem::create_directories(cache);

    const unsigned seed = static_cast<unsigned>(std::random_device()());
    std::printf("kill seed %u, whole download %lld us\n", seed, static_cast<long long>(whole.count()));
    std::mt19937 instants(seed);
    int resumed = 0;
    for (int trial = 0; trial <= 20; ++trial) {
        const bool last = trial == 20;  // runs to its end
        SCOPED_TRACE("trial " + std::to_string(trial) + " seed " + std::to_string(seed));
        const uint32_t saved = SavedPosition(cache);
        const uint64_t since = server.lastSeq();
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) Download(url, cache, server.caFile());
        if (!last) {
            std::this_thread::sleep_for(std::chrono::microseconds(instants() % (whole.count() + 1)));
            ::kill(child, SIGKILL);
        }
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (last) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }

        // The first request for the pack's bytes starts at the saved position.
        for (const larkserver_test::LoggedRequest& r : server.requests(since)) {
            const std::string range = r.header("Range");
            if (range == "bytes=0-3" || range.rfind("bytes=4-", 0) == 0) continue;
            EXPECT_EQ(range.substr(0, range.find('-') + 1), "bytes=" + std::to_string(offset + saved) + "-");
            if (saved > 0) ++resumed;
            break;
        }
        // What the state counts is on the disk.
        const uint32_t now = SavedPosition(cache);
        EXPECT_GE(now, saved) << "progress lost";
        EXPECT_GE(FileSize(cache + "big.1.pak"), now);

        // A restart mounts the pack only whole and right.
        kesto::stream::StreamManager::ResetForTests();
        PackManager* manager = new PackManager(cache);
        Pack found;
        const bool valid = manager->FindPack("big", found) && found.IsValid();
        EXPECT_EQ(manager->IsPackMounted(4), valid);
        if (valid) {
            uint32_t h = 0, t = 0;
            ASSERT_TRUE(game::DLC::ComputeFileChecksum(cache + "big.1.pak", kSize, h, t));
            EXPECT_EQ(h, head);
            EXPECT_EQ(t, tail);
            EXPECT_EQ(FileSize(cache + "big.1.pak"), kSize);
        }
        PackManager::DestroyInstance();
        if (last) {
            EXPECT_TRUE(valid) << "the last run did not finish the pack";
        }
    }
    std::printf("restarts resumed past byte 0: %d\n", resumed);

    // Installed once: a later run lists it and fetches none of its bytes.
    const uint64_t since = server.lastSeq();
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) Download(url, cache, server.caFile());
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::vector<std::string> ranges;
    for (const larkserver_test::LoggedRequest& r : server.requests(since))
        ranges.push_back(r.header("Range"));
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "bytes=0-3");
    Pack::SetTodaySource(nullptr);
    kesto::stream::StreamManager::ResetForTests();
    EXPECT_TRUE(server.stop()) << server.lastError();
}

}  // namespace
