// The pack download against a loopback server serving a content file of the
// content writer: every range it asks for, the list's cases, the packs
// written, unpacked and mounted, and what each fault of the server gives.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <tuple>

#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/InstallManager.h"
#include "game/onlinecore/PackDownload.h"
#include "game/onlinecore/PackManager.h"
#include "game/onlinecore/testing/PackTestSupport.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/thread/WorkerThread.h"
#include "server/testing/ServerFixture.h"
#include "webtools/VonderFileDownload.h"

namespace {

using game::TrackingValue;
using game::DLC::DLCThreadManager;
using game::DLC::DownloadManager;
using game::DLC::Pack;
using game::DLC::PackContent;
using game::DLC::PackManager;
using game::DLC::PackWorkerMessage;
using Event = std::pair<int, std::vector<TrackingValue>>;

constexpr uint32_t kMiB = 1024 * 1024;
const char* const kContent = "content.dat";

// A fixed value, so no run of the tests depends on the real time; SetUp installs it in the pack
// manager and TearDown takes it out.
uint64_t TestClock() {
    return 5000000;
}

// The system's clock the worker's waits count, in milliseconds.
std::atomic<std::int64_t> g_systemMillis{0};
// The value is atomic because the worker's thread reads it here while the test's thread moves it
// between turns.
std::int64_t SystemClock() {
    return g_systemMillis;
}
// While it lives the system's clock is g_systemMillis.
struct SystemClockScope {
    SystemClockScope() { kesto::SystemImpl::SetTimeSource(&SystemClock); }
    ~SystemClockScope() { kesto::SystemImpl::SetTimeSource(nullptr); }
};

// A pack of the content file: `entries` text entries, padded to `size`
// download bytes when not 0.
PackContent Content(const std::string& name, uint32_t id, uint32_t kind, bool packed, uint32_t size) {
    // The only entry is a two-byte text named after the pack, so packs of different names never
    // share an entry name.
    PackContent pack = packtest::MakePack(name, id, 1, kind, {{name + ".txt", {'o', 'k'}}});
    pack.state.info.packed = packed ? 1 : 0;
    pack.downloadSize = size;
    return pack;
}

// Both ends are inclusive, as in HTTP: Range(4, 103) asks for 100 bytes. That is why a list of
// listSize bytes behind the 4-byte header ends at listSize + 3.
std::string Range(uint64_t first, uint64_t last) {
    return "bytes=" + std::to_string(first) + "-" + std::to_string(last);
}

// Only the first four values differ between the status events expected here; the last three are
// the same in each, so they are fixed in one place.
Event Status(int error, const std::string& name, int progress, int status) {
    return {game::DLC::kPackStatusEvent, {error, name, progress, status, 116500, 0u, 12}};
}

class PackDownloadTest : public ::testing::Test {
protected:
    // Runs before each test. The shared managers are process-wide, so they are reset here as well
    // as in TearDown, and a test starts clean even after one that ended early.
    void SetUp() override {
        kesto::stream::StreamManager::ResetForTests();
        Pack::SetTodaySource(&packtest::FixedToday);
        PackManager::SetClockForTests(&TestClock);
        ASSERT_TRUE(server.start()) << server.lastError();
        UseDownload(20000);
    }
    // The pack manager goes first, while the host it was given a pointer to and the stream manager
    // still exist. The clocks are put back to null so that tests outside this fixture do not
    // inherit them.
    void TearDown() override {
        PackManager::DestroyInstance();
        OVVonderFileDownloadMgr::ResetInstance();
        Pack::SetTodaySource(nullptr);
        PackManager::SetClockForTests(nullptr);
        kesto::stream::StreamManager::ResetForTests();
        // The server can be down here, when SetUp could not start it or a test failed between
        // stopping and restarting it; stopping it again would only add a second failure.
        if (server.running()) {
            EXPECT_TRUE(server.stop()) << server.lastError();
        }
    }
    // Replaces the process-wide download with a new one, so a test can change the timeout midway.
    // The fault table calls it once per case.
    void UseDownload(int timeoutMs) {
        OVVonderFileDownloadMgr::ResetInstance();
        ovwebtools::VonderDownloadSettings settings;
        settings.caFile = server.caFile();
        settings.timeoutMs = timeoutMs;
        OVVonderFileDownloadMgr::GetInstance()->SetDownload(std::make_shared<OVVonderFileDownload>(settings));
    }
    std::string Url() const { return server.servicesUrl() + "/files/" + kContent; }
    // Serves the content file of `packs`; their offsets and sizes filled in.
    std::string Serve(std::vector<PackContent>& packs) {
        std::string bytes, error;
        EXPECT_TRUE(game::DLC::WriteContentFile(packs, bytes, error)) << error;
        EXPECT_TRUE(server.putFile(kContent, bytes)) << server.lastError();
        return bytes;
    }
    // Begins as a fresh launch would on the given cache folder. The former manager must be
    // destroyed before the new one is made, since there is one instance at a time.
    PackManager& Start(const std::string& folder) {
        PackManager::DestroyInstance();
        kesto::stream::StreamManager::ResetForTests();
        std::filesystem::create_directories(folder);
        // Cleared before the manager is constructed, because construction already mounts the packs
        // found in the cache: the first test expects "base" among the host's mounts. Clearing
        // afterwards would lose that record.
        host.Reset();
        // Nothing here deletes the object; the next Start or TearDown ends it through
        // DestroyInstance.
        return *new PackManager(folder, &host);
    }
    // Drives the download on the test's own thread by calling Update about once a millisecond
    // until it is idle. The deadline uses the real steady clock, so a stuck download becomes a
    // failed expectation after 60 s, not a hang.
    static void Pump(DownloadManager& download) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (download.IsBusy() && std::chrono::steady_clock::now() < until) {
            download.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(download.IsBusy());
    }
    // The Range header of each request for the content file after `since`.
    std::vector<std::string> Ranges(uint64_t since) {
        // The list and the packs are parts of one file, so filtering by its path keeps both, in
        // the order the server logged them. A redirect back to the same path adds a further entry.
        std::vector<std::string> ranges;
        for (const larkserver_test::LoggedRequest& r : server.requests(since)) {
            if (r.path == std::string("/files/") + kContent) ranges.push_back(r.header("Range"));
        }
        return ranges;
    }
    // Empties the worker's queue as it reads, so each call returns just the messages since the
    // call before. A test that skips a call finds the older messages in its next comparison.
    static std::vector<std::pair<int, int>> Messages(DLCThreadManager& worker) {
        std::vector<std::pair<int, int>> messages;
        PackWorkerMessage message;
        while (worker.TakeMessage(message)) messages.emplace_back(message.kind, message.value);
        return messages;
    }
    static uint64_t FileSize(const std::string& path) {
        // The overload with an error code does not throw, so a missing file counts as 0 bytes.
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(path, error);
        return error ? 0 : size;
    }

    kesto_test::TempDir dir;
    larkserver_test::ServerFixture server;
    packtest::RecordingHost host;
};

TEST_F(PackDownloadTest, TheListAndEveryChunkAreAskedByRangeAndThePacksAreInstalled) {
    // A startup pack is mounted already: a second one waits for the reload.
    const std::string cache = dir.Path() + "/cache/";
    packtest::WriteCache(cache, {packtest::MakePack("base", 5, 1, Pack::kStartup)});
    // Four outcomes in one list: a packed startup pack of several chunks, an unpacked live pack
    // smaller than one chunk, a pack whose end date is today, and one that requires a level. Only
    // the first two are to be queued.
    std::vector<PackContent> packs = {
        Content("startup", 10, Pack::kStartup, true, 5 * kMiB), Content("live", 20, Pack::kLive, false, kMiB),
        Content("today", 30, Pack::kLive, false, 0), Content("level9", 40, Pack::kLive, false, 0)};
    packs[2].state.info.endDate = packtest::FixedToday();
    packs[3].state.info.requiredLevel = 9;
    const std::string content = Serve(packs);
    // The list's size is stored low byte first at the start of the file; the casts to unsigned
    // keep a byte of 0x80 or more from being sign-extended.
    const uint32_t listSize = static_cast<uint8_t>(content[0]) | static_cast<uint8_t>(content[1]) << 8;
    PackManager& manager = Start(cache);
    ASSERT_TRUE(manager.HasMountedStartupPack());
    DLCThreadManager worker;
    DownloadManager download(worker, Url());
    // Taken before the first request, so the ranges compared below cover the whole exchange, the
    // list included.
    const uint64_t since = server.lastSeq();

    download.RequestListHeader();
    Pump(download);
    EXPECT_EQ(download.GetListSize(), static_cast<int32_t>(listSize));
    // The value of message 1 is the number of packs the list queued: 2 here, and 0 in the worker's
    // test once everything is installed.
    EXPECT_EQ(Messages(worker), (std::vector<std::pair<int, int>>{{1, 2}}));
    Pack pack;
    EXPECT_TRUE(manager.FindPack("today", pack)) << "listed, not queued";
    EXPECT_FALSE(manager.FindPack("level9", pack));
    EXPECT_EQ(host.tracking.events, (std::vector<Event>{Status(0, "startup", 0, game::DLC::kPackStatusQueued),
                                                        Status(0, "live", 0, game::DLC::kPackStatusQueued)}));

    download.RequestPackChunk("startup");
    Pump(download);
    download.RequestPackChunk("live");
    Pump(download);
    const uint64_t start = packs[0].state.info.offset, live = packs[1].state.info.offset;
    // Each chunk is asked with its end 2 MiB past its start, which is 2097153 bytes as both ends
    // count, and the next starts one byte after it. The last is cut at offset + size, one byte
    // past the pack. For 5 MiB the three ranges hold 2097153 + 2097153 + 1048575 = 5242881 bytes,
    // one more than the pack's 5242880.
    EXPECT_EQ(Ranges(since), (std::vector<std::string>{
                                 "bytes=0-3", Range(4, listSize + 3), Range(start, start + 2 * kMiB),
                                 Range(start + 2 * kMiB + 1, start + 4 * kMiB + 1),
                                 Range(start + 4 * kMiB + 2, start + 5 * kMiB), Range(live, live + kMiB)}));
    game::DLC::PackInstaller& files = manager.Installer();
    ASSERT_TRUE(manager.FindPack("startup", pack));
    EXPECT_EQ(FileSize(files.GetDownloadPath(pack)), 5 * kMiB) << "the surplus byte is dropped";
    EXPECT_EQ(pack.receivedBytes, 5 * kMiB);
    // Installed and mounted are separate states: the bytes are complete and unpacked, yet the pack
    // stays unmounted while "base" holds the place of the startup pack.
    EXPECT_TRUE(pack.installed != 0 && pack.downloaded != 0);
    EXPECT_FALSE(pack.mounted) << "waits for the reload";
    EXPECT_EQ(host.waiting, 1);
    EXPECT_EQ(host.mounted, (std::vector<std::string>{"base", "live+"}))
        << "the live pack is mounted at once";
    EXPECT_TRUE(manager.IsRestartPending());

    manager.CheckPacks();  // the next check: every listed pack still valid is complete
    manager.MountPacks(true, true);
    EXPECT_TRUE(manager.IsPackMounted(10));
    EXPECT_EQ(host.mounted, (std::vector<std::string>{"base", "live+", "startup+"}));
    // The first two events are the queued ones compared above, so only what came after them is
    // compared here.
    const std::vector<Event> events(host.tracking.events.begin() + 2, host.tracking.events.end());
    EXPECT_EQ(events, (std::vector<Event>{
                          Status(0, "startup", 100, game::DLC::kPackStatusInstalled),
                          Status(0, "live", 100, game::DLC::kPackStatusInstalled),
                          {game::DLC::kPackTimingEvent, {game::DLC::kPackTimingAllComplete, 0u, 12}}}));
}

// The list parser's cases, from bytes: what each list yields.
TEST(PackListTest, EachListGivesItsPacks) {
    game::DLC::PackInfo info;
    // The id and the size only mark the entry, so that the loop below can tell it was read whole
    // and from the right place after other entries were passed over.
    info.id = 7;
    info.size = 99;
    const std::vector<uint8_t> one = game::DLC::WritePackList({{"castle", info}});
    // An entry by hand: the name's length, the name, then two 16-bit numbers, low byte first, the
    // format (2) and the record's size (40), and the record itself. The reader must step over the
    // record by that size to find "castle" behind it.
    std::vector<uint8_t> skipped = {4, 'm', 'o', 'a', 't', 2, 0, 40, 0};
    skipped.resize(skipped.size() + 40, 0xEE);
    skipped.insert(skipped.end(), one.begin(), one.end());
    // Format 3 with a 44-byte record: here the format number is what makes the reader pass over
    // the entry.
    std::vector<uint8_t> otherFormat = {1, 'x', 3, 0, 44, 0};
    otherFormat.resize(otherFormat.size() + 44, 0);
    otherFormat.insert(otherFormat.end(), one.begin(), one.end());
    std::vector<uint8_t> twice = one;
    twice.insert(twice.end(), one.begin(), one.end());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        // The size the header claims, apart from how many bytes arrived. The smaller of the two
        // ends the reading, and a negative size or one above 32767 gives no packs even when whole
        // entries are present.
        int64_t listSize;
        std::size_t received;  // of the bytes
        std::size_t packs;
    } cases[] = {
        {"empty", {}, 0, 0, 0},
        {"one", one, static_cast<int64_t>(one.size()), one.size(), 1},
        {"a 40-byte record is skipped", skipped, static_cast<int64_t>(skipped.size()), skipped.size(), 1},
        {"another format is skipped", otherFormat, static_cast<int64_t>(otherFormat.size()),
         otherFormat.size(), 1},
        {"cut inside the second entry", twice, static_cast<int64_t>(twice.size()), twice.size() - 5, 1},
        {"the list size ends it", twice, static_cast<int64_t>(one.size()), twice.size(), 1},
        {"cut inside the name", one, static_cast<int64_t>(one.size()), 3, 0},
        {"above 32767 bytes", twice, 40000, twice.size(), 0},
        {"unknown", twice, -1, twice.size(), 0},
    };
    for (const auto& c : cases) {
        // The count passed is c.received, not the vector's size, which is how a list cut short is
        // played. For the empty case data() may be null, so the reader must accept null with a
        // count of 0.
        const std::vector<game::DLC::ListedPack> packs =
            game::DLC::ReadPackList(c.bytes.data(), c.received, c.listSize);
        ASSERT_EQ(packs.size(), c.packs) << c.name;
        for (const game::DLC::ListedPack& pack : packs) {
            EXPECT_EQ(pack.name, "castle") << c.name;
            EXPECT_EQ(pack.info.id, 7u) << c.name;
            EXPECT_EQ(pack.info.size, 99u) << c.name;
        }
    }
}

// The range asked is 100 to 200. An answer counts only with status 206, a first byte of 100, a
// last byte no higher than 200 and a body as long as its header says. An earlier end is accepted:
// 100-150 with 51 bytes passes, while 100-200 with 100 bytes does not. The total may be a number
// or "*", but not "9x".
TEST(PackListTest, AnAnswerIsTheAskedRangeOnly) {
    const struct {
        int status;
        const char* contentRange;
        std::size_t length;
        bool asked;
    } cases[] = {
        {206, "bytes 100-200/900", 101, true},  {206, "bytes 100-150/*", 51, true},
        {200, "bytes 100-200/900", 101, false}, {206, "", 101, false},
        {206, "bytes 101-200/900", 100, false}, {206, "bytes 100-201/900", 102, false},
        {206, "bytes 100-200/900", 100, false}, {206, "bytes 100-200/9x", 101, false},
        {206, "bytes 100-99/900", 0, false},    {206, "bytes 100-99999999999/900", 101, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::DLC::IsAskedRange(c.status, c.contentRange, 100, 200, c.length), c.asked)
            << c.status << " " << c.contentRange << " " << c.length;
}

// A path is joined to the server's address with exactly one slash, whether or not the address ends
// in one. A complete https address is returned unchanged, and an empty path, or a path without a
// server, gives an empty result.
TEST(PackListTest, AContentPathNamesAFileOfTheServer) {
    const struct {
        const char* server;
        const char* dlcUrl;
        const char* url;
    } cases[] = {
        {"https://127.0.0.1:4433", "/files/content-2000-1.0.0.dat",
         "https://127.0.0.1:4433/files/content-2000-1.0.0.dat"},
        {"https://127.0.0.1:4433/", "/files/c.dat", "https://127.0.0.1:4433/files/c.dat"},
        {"", "/files/c.dat", ""},
        {"https://127.0.0.1:4433", "https://packs.example/c.dat", "https://packs.example/c.dat"},
        {"https://127.0.0.1:4433", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::DLC::ResolveContentUrl(c.server, c.dlcUrl), c.url) << c.dlcUrl;
}

// One table of the server's faults: the message each gives, the events, and
// where the pack's bytes stand after it.
TEST_F(PackDownloadTest, EachFaultOfTheServerGivesItsMessageAndKeepsTheProgress) {
    std::vector<PackContent> packs = {Content("small", 10, Pack::kLive, false, 3000)};
    const std::string content = Serve(packs);
    const uint64_t at = packs[0].state.info.offset;
    const std::string self = Url();
    // The start of a script, left open after "times": each redirect case adds its own count and
    // Location header and closes the object.
    const std::string redirect = R"({"path": "/files/content.dat", "status": 301, "times": )";
    const struct {
        const char* name;
        std::string script;  // empty: none; "stop": the server is stopped
        // Kind 5 stands for an answer that is refused, be it the wrong range or a redirect not
        // followed, 3 for a transfer cut short, 4 for a timeout and 2 for a server that cannot be
        // reached. A chunk that succeeds sends none.
        std::vector<std::pair<int, int>> messages;
        std::vector<Event> events;
        // Redirect hops count too. Three are followed, so "a fourth hop" makes four requests and
        // stops at the fourth redirect.
        std::size_t requests;    // for the pack's bytes
        // A chunk counts whole or not at all: after the cut at 100 bytes the position is still
        // 1000, not 1100. "More than asked" sends 2002 bytes where 2001 were asked, and none of
        // them count.
        uint32_t receivedAfter;  // from 1000
    } cases[] = {
        {"a whole file answered 200",
         R"({"path": "/files/content.dat", "status": 200, "times": 1, "body": "whole"})",
         {{5, 0}},
         {},
         1,
         1000},
        {"another range",
         R"({"path": "/files/content.dat", "status": 206, "times": 1, "body": "abcd",
             "headers": {"Content-Range": "bytes 1-4/3000"}})",
         {{5, 0}},
         {},
         1,
         1000},
        {"more than asked",
         R"({"path": "/files/content.dat", "status": 206, "times": 1, "body": ")" + std::string(2002, 'x') +
             R"(", "headers": {"Content-Range": "bytes )" + std::to_string(at + 1000) + "-" +
             std::to_string(at + 3001) + R"(/9999"}})",
         {{5, 0}},
         {},
         1,
         1000},
        {"a cut chunk",
         R"({"path": "/files/content.dat", "times": 1, "cut_after": 100})",
         {{3, 0}},
         {Status(49964, "small", 3, game::DLC::kPackStatusFailed),
          {game::DLC::kPackTimingEvent, {game::DLC::kPackTimingInterrupted, 0u, 12}}},
         1,
         1000},
        {"a cut chunk while the device is offline",
         R"({"path": "/files/content.dat", "times": 1, "cut_after": 100})",
         {{3, 0}},
         {Status(49962, "small", 3, game::DLC::kPackStatusFailed),
          {game::DLC::kPackTimingEvent, {game::DLC::kPackTimingInterrupted, 0u, 12}}},
         1,
         1000},
        {"a redirect to https",
         redirect + R"(1, "headers": {"Location": ")" + self + R"("}})",
         {},
         {},
         2,
         3000},
        {"a redirect to plain http elsewhere",
         redirect + R"(1, "headers": {"Location": "http://example.invalid/files/content.dat"}})",
         {{5, 0}},
         {},
         1,
         1000},
        {"a redirect to a file",
         redirect + R"(1, "headers": {"Location": "file:///etc/passwd"}})",
         {{5, 0}},
         {},
         1,
         1000},
        {"a fourth hop",
         redirect + R"(4, "headers": {"Location": ")" + self + R"("}})",
         {{5, 0}},
         {},
         4,
         1000},
        {"a held answer",
         R"({"path": "/files/content.dat", "times": 1, "hold": true})",
         {{4, 0}},
         {},
         1,
         1000},
        {"the server stopped", "stop", {{2, 0}}, {}, 0, 1000},
    };
    // Numbers the cache folders, so each case starts without the files and state of the one
    // before.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackManager& manager = Start(dir.Path() + "/cache" + std::to_string(n++) + "/");
        // Only the held answer is meant to time out, so it gets a short limit; the others keep 20
        // s, so that a slow machine does not turn their fault into a timeout.
        UseDownload(c.script.find("hold") != std::string::npos ? 1500 : 20000);
        game::DLC::PackWorkerHooks hooks;
        // The condition is read from the case's name, so renaming the case changes what it tests.
        // With the network reported unreachable, the same cut gives error 49962 in place of 49964.
        const bool offline = std::string(c.name).find("offline") != std::string::npos;
        hooks.isNetworkReachable = [offline] { return !offline; };
        DLCThreadManager worker(hooks);
        DownloadManager download(worker, Url());
        download.RequestListHeader();
        Pump(download);
        // Also takes the list's message off the queue, as the line below does with its event, so
        // that what is compared later comes from the fault alone.
        ASSERT_EQ(Messages(worker), (std::vector<std::pair<int, int>>{{1, 1}}));
        host.tracking.events.clear();
        // 1000 bytes are there already.
        Pack pack;
        ASSERT_TRUE(manager.FindPack("small", pack));
        const std::string file = manager.Installer().GetDownloadPath(pack);
        // These are the pack's real first bytes, so the file is right once the rest arrives. Put
        // takes a path relative to the temporary folder, hence the cut of the folder and its
        // slash.
        dir.Put(file.substr(dir.Path().size() + 1), content.substr(at, 1000));
        // The saved position has to agree with the file just written, because the next request
        // starts from it.
        ASSERT_TRUE(manager.SetReceivedBytes("small", 1000));
        if (c.script == "stop") {
            ASSERT_TRUE(server.stop());
        } else {
            // Added only after the list was fetched: the list comes from the same path and would
            // use up a script that answers once.
            ASSERT_GT(server.addScript(c.script), 0) << server.lastError();
        }
        const uint64_t since = server.running() ? server.lastSeq() : 0;
        download.RequestPackChunk("small");
        Pump(download);
        EXPECT_EQ(Messages(worker), c.messages);
        // A case with no events of its own that still reaches 3000 bytes finished the pack, so one
        // installed event is expected; the refused and timed-out cases expect none.
        EXPECT_EQ(host.tracking.events, c.events.empty() && c.receivedAfter == 3000
                                            ? std::vector<Event>{Status(0, "small", 100, 52199)}
                                            : c.events);
        ASSERT_TRUE(manager.FindPack("small", pack));
        EXPECT_EQ(pack.receivedBytes, c.receivedAfter);
        // There is no request to compare for a stopped server. It is started again for whatever
        // follows, and the range and resume checks are skipped.
        if (c.script == "stop") {
            ASSERT_TRUE(server.start()) << server.lastError();
            continue;
        }
        server.release();
        const std::vector<std::string> ranges = Ranges(since);
        ASSERT_EQ(ranges.size(), c.requests);
        // Each hop of a redirect must repeat the same Range header; otherwise the final answer
        // could be the wrong part of the file.
        for (const std::string& range : ranges) EXPECT_EQ(range, Range(at + 1000, at + 3000));
        // The next request starts where the bytes stand.
        if (c.receivedAfter < 3000) {
            // Any script left over is removed, so the retry meets the plain server and shows that
            // the fault left the position and the file usable.
            ASSERT_TRUE(server.clearScripts());
            const uint64_t resumed = server.lastSeq();
            download.RequestPackChunk("small");
            Pump(download);
            EXPECT_EQ(Ranges(resumed), std::vector<std::string>{Range(at + 1000, at + 3000)});
            ASSERT_TRUE(manager.FindPack("small", pack));
            EXPECT_EQ(pack.receivedBytes, 3000u);
            EXPECT_EQ(pack.installed, 1);
        }
    }
}

// Holds the worker at each idle sleep until the test lets it through; the
// sleeps of a turn with a request in flight pass at once.
class TurnGate {
public:
    // Called on the worker's thread in place of a real sleep. Sleeps under 100 ms are neither
    // counted nor held, so a transfer runs to its end within one idle turn.
    void Sleep(int millis) {
        if (millis < 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        // Counted before waiting, so this arrival is what tells Turns that the turn before it is
        // over.
        ++m_arrived;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_open || m_allowed > 0; });
        // Takes one permit. The unsigned count cannot wrap, since with the gate closed the wait
        // ends only when it is above 0.
        if (!m_open) --m_allowed;
    }
    // Lets `count` idle turns run and waits until the worker sleeps again.
    bool Turns(int count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Needs the worker to be waiting in Sleep already. With one arrival so far, Turns(1) aims
        // at 2: the worker takes the permit, runs one turn and arrives again. Were it still on its
        // way to the first sleep, that arrival would be mistaken for the finished turn.
        const uint64_t target = m_arrived + static_cast<uint64_t>(count);
        m_allowed += static_cast<uint64_t>(count);
        m_wake.notify_all();
        return m_wake.wait_for(lock, std::chrono::seconds(60), [&] { return m_arrived >= target; });
    }
    // Makes sure the worker has reached its first idle sleep, which Turns relies on.
    bool WaitFirst() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_arrived > 0; });
    }
    // For good: later sleeps pass without a permit, so a worker being stopped is not left waiting.
    void Open() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_wake.notify_all();
    }

private:
    // Guards the three values below, which the worker's and the test's threads both change.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    uint64_t m_arrived = 0;
    uint64_t m_allowed = 0;
    bool m_open = false;
};

// The worker's loop on the engine's worker thread, one idle turn at a time on
// the game clock: the list every 30 s, a pack too large for the free space
// once per 30 s, the download once there is room, and one message 7 for a
// startup pack installed while another is mounted.
TEST_F(PackDownloadTest, TheWorkerListsEveryThirtySecondsWaitsForSpaceAndAsksForTheReloadOnce) {
    const std::string cache = dir.Path() + "/cache/";
    packtest::WriteCache(cache, {packtest::MakePack("base", 5, 1, Pack::kStartup)});
    std::vector<PackContent> packs = {Content("startup", 10, Pack::kStartup, true, 0)};
    const std::string content = Serve(packs);
    const uint32_t listSize = static_cast<uint8_t>(content[0]) | static_cast<uint8_t>(content[1]) << 8;
    PackManager& manager = Start(cache);
    // The game clock runs at the ratio of 12; the worker's waits count real seconds.
    const auto at = [this](uint32_t seconds) {
        // Both clocks move together and only while the worker is held at the gate, so a turn sees
        // one fixed time from start to end.
        g_systemMillis = std::int64_t{seconds} * 1000;
        host.gameTime = seconds * 12;
    };
    // Set before the clock is installed and the worker created, so the worker's first reading is
    // 1000 s, not 0.
    at(1000);
    const SystemClockScope clockScope;
    TurnGate gate;
    // This and the next value are atomic because the hook below runs on the worker's thread. Hooks
    // refer to them and to the gate by reference, so the job must have ended before the test
    // returns.
    std::atomic<bool> space{false};
    std::atomic<uint64_t> asked{0};
    game::DLC::PackWorkerHooks hooks;
    hooks.contentUrl = Url();
    hooks.hasFreeSpace = [&space, &asked](uint64_t bytes) {
        asked = bytes;
        return space.load();
    };
    // The second argument is ignored, so nothing but the gate ends an idle sleep; the shutdown
    // below therefore has to open it.
    hooks.sleep = [&gate](int millis, const std::function<bool()>&) { gate.Sleep(millis); };
    const std::shared_ptr<DLCThreadManager> worker = DLCThreadManager::Create(hooks);
    ASSERT_TRUE(DLCThreadManager::Start(game::DLC::EngineWorkerJobRunner()));
    EXPECT_FALSE(DLCThreadManager::Start(game::DLC::EngineWorkerJobRunner())) << "one job at a time";
    ASSERT_TRUE(gate.WaitFirst());

    const uint64_t offset = packs[0].state.info.offset, size = packs[0].state.info.size;
    const std::string header = "bytes=0-3", list = Range(4, listSize + 3);
    using Seen = std::tuple<int, int64_t, int64_t>;  // id, and error and status or the timing value
    const auto status = [](int error, int value) { return Seen{game::DLC::kPackStatusEvent, error, value}; };
    const auto timing = [](int value) { return Seen{game::DLC::kPackTimingEvent, value, 0}; };
    const struct {
        const char* what;
        uint32_t seconds;  // real
        bool space;
        std::vector<std::pair<int, int>> messages;
        std::vector<Seen> events;
        std::vector<std::string> ranges;
    } steps[] = {
        {"30 s after the creation: not yet", 1000, false, {}, {}, {}},
        {"the list", 1001, false, {{1, 1}}, {status(0, 52198)}, {header, list}},
        {"no room", 1001, false, {{6, 0}}, {status(49966, 52200), timing(108587)}, {}},
        {"30 s later: not yet", 1031, false, {}, {}, {}},
        {"no room again", 1032, false, {{6, 0}}, {status(49966, 52200), timing(108587)}, {}},
        {"room", 1063, true, {{1, 0}}, {timing(108589), status(0, 52199)}, {Range(offset, offset + size)}},
        {"the list again, and the reload once",
         1063,
         true,
         {{7, 0}, {1, 0}},
         {timing(108588)},
         {header, list}},
        {"the list, no second reload", 1100, true, {{1, 0}}, {}, {header, list}},
        {"within 30 s: nothing", 1120, true, {}, {}, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        at(step.seconds);
        space = step.space;
        const std::size_t events = host.tracking.events.size();
        const uint64_t since = server.lastSeq();
        // When this returns true the worker is asleep again, so the host's events, the messages
        // and the server's log are complete for the turn and can be read.
        ASSERT_TRUE(gate.Turns(1));
        std::vector<Seen> seen;
        for (std::size_t i = events; i < host.tracking.events.size(); ++i) {
            const Event& e = host.tracking.events[i];
            const bool isStatus = e.first == game::DLC::kPackStatusEvent;
            // Timing events carry three values, so index 3 exists only in a status event; the
            // check keeps the read inside the vector.
            seen.emplace_back(e.first, e.second[0].integer, isStatus ? e.second[3].integer : 0);
        }
        EXPECT_EQ(seen, step.events);
        EXPECT_EQ(Messages(*worker), step.messages);
        EXPECT_EQ(Ranges(since), step.ranges);
    }
    EXPECT_EQ(asked.load(), 2 * size) << "a packed pack needs room for its bytes and what they unpack to";
    Pack pack;
    ASSERT_TRUE(manager.FindPack("startup", pack));
    EXPECT_EQ(pack.installed, 1);

    worker->RequestStop();
    // Must follow the stop request: the worker then leaves its sleep with the stop already asked
    // for, instead of running further turns.
    gate.Open();
    // Waits up to 10 s (2000 times 5 ms) for the job to end, since its hooks still refer to this
    // test's locals.
    for (int i = 0; i < 2000 && !worker->IsFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(worker->IsFinished());
    EXPECT_FALSE(worker->IsRunning());
    kesto::thread::WorkerThread::FreeInstance();
    // Drops the shared reference so the next test finds no worker; the local pointer keeps the
    // object alive until this test returns.
    DLCThreadManager::GetShared().reset();
}

}  // namespace
