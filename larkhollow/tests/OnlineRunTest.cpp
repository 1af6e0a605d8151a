// The program against a larkserver of the test's own, started in a folder
// of its own with its certificate and user folder named relative to it:
// the paths hold there although the run works in the user folder. The
// bootstrap fails once (503): the failure is told once with its reason and
// the start is tried again. The locator then holds the tracking server's
// address until the test lets it go, and meanwhile the game keeps running
// its refreshes (the script's marks in the log move on); let go, the
// tracking client reaches its server. A certificate file that cannot be read
// stops the start naming it. The own town's records reach the cloud
// storage under the device's account once its name is known (a failed put
// goes again after its wait); without a server the game runs on and
// tries its start every 30 seconds.
// Its own binary: program runs are the costly tests.

#include <gtest/gtest.h>
#include <json/value.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"

namespace {

constexpr long long kDayStart = 1800000000000LL;
constexpr const char* kAcknowledgementPath = "/get_last_sent_package_id.php";
// A guard against a hang, not a measurement.
constexpr auto kPatience = std::chrono::seconds(240);

// The last refresh a "mark" line of the log names; -1 before the first.
long LastMark(const std::string& log) {
    static const std::regex mark(R"(host: mark at refresh (\d+))");
    long last = -1;
    const std::string text = larktest::ReadText(log);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), mark); it != std::sregex_iterator(); ++it)
        last = std::max(last, std::stol((*it)[1].str()));
    return last;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class OnlineRun : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    // Waits until `done`, `kPatience` at most, and no longer than `run` lives.
    static bool Within(larktest::ProgramRun& run, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            int status = 0;
            if (::waitpid(run.pid, &status, WNOHANG) == run.pid) {
                // Ended: nothing more will come.
                run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                run.pid = -1;
                return false;
            }
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    std::size_t TrackingRequests() {
        std::size_t count = 0;
        for (const larkserver_test::LoggedRequest& request : server.requests())
            count +=
                request.method == "POST" && (request.path == "/" || request.path == kAcknowledgementPath);
        return count;
    }
    std::size_t RequestsTo(const std::string& prefix) {
        std::size_t count = 0;
        for (const larkserver_test::LoggedRequest& request : server.requests())
            count += request.path.rfind(prefix, 0) == 0;
        return count;
    }

    larkserver_test::ServerFixture server;
};

TEST_F(OnlineRun, AFailedStartIsRetriedAndTheGameRunsOnWhileTheLocatorHoldsItsAnswer) {
    const kesto_test::TempDir dir;
    const std::string start = dir / "start";
    std::filesystem::create_directories(start + "/trust");
    std::filesystem::copy_file(server.caFile(), start + "/trust/ca.pem");
    // A mark every half second of the game's time, for longer than the run lasts.
    {
        std::ofstream marks(start + "/marks.txt");
        for (int i = 0; i < 4000; ++i) marks << "+30 mark\n";
    }
    ASSERT_GT(server.addScript(R"({"path": "/config/*", "status": 503, "times": 1})"), 0);
    ASSERT_GT(
        server.addScript(R"({"path": "/locate", "match": {"service": "ets"}, "hold": true, "times": 1})"), 0);

    // No frame count: the run ends at the test's stop signal.
    const std::vector<std::string> args = {LARKHOLLOW_EXE, "--headless",
                                           "--country",    "GB",
                                           "--size",       "64x48",
                                           "--draw-every", "120",
                                           "--start-time", std::to_string(kDayStart),
                                           "--user-dir",   "user",
                                           "--data",       LARK_DATA_DIR,
                                           "--input",      "marks.txt",
                                           "--server",     server.servicesUrl(),
                                           "--ca-file",    "trust/ca.pem"};
    const std::string log = dir / "run.log";
    larktest::ProgramRun run;
    ASSERT_TRUE(larktest::Start(args, log, run, start));
    const auto stop = [&run] {
        if (run.pid <= 0) return run.status;
        ::kill(run.pid, SIGTERM);
        return larktest::Finish(run);
    };

    // The bootstrap over TLS, trusted through the relative certificate:
    // refused once, told once, tried again; then the tracking server's locate is held.
    if (!Within(run, [this] { return server.held() == 1; })) {
        stop();
        FAIL() << "no locate held: " << RequestsTo("/config/") << " bootstraps\n" << larktest::ReadText(log);
    }
    EXPECT_EQ(RequestsTo("/config/"), 2u);
    EXPECT_EQ(Count(larktest::ReadText(log), "larkhollow: the online client did not start: HTTP 503"), 1u);

    // The game's refreshes go on while the answer is held.
    const long atHold = LastMark(log);
    const bool movedOn = Within(run, [&] { return LastMark(log) >= atHold + 240; });
    EXPECT_TRUE(movedOn) << "the refreshes stopped at " << LastMark(log) << " while the locate was held";
    EXPECT_EQ(server.held(), 1) << "still held while the game ran on";
    ASSERT_EQ(server.release(), 1);

    // Let go, the tracking client reaches its server: a package or, when
    // the server may hold some already, the acknowledgement first.
    EXPECT_TRUE(Within(run, [&] { return TrackingRequests() > 0; })) << larktest::ReadText(log);
    EXPECT_EQ(stop(), 0) << larktest::ReadText(log);
    const std::string printed = larktest::ReadText(log);
    EXPECT_EQ(Count(printed, "did not start"), 1u) << "told once";
    EXPECT_NE(printed.find("larkhollow: the online client started after 2 tries"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(start + "/user/documents"))
        << "the user folder under the start";
    std::printf("online run: marks at the hold %ld, at the end %ld\n", atHold, LastMark(log));
}

TEST_F(OnlineRun, ACertificateFileThatCannotBeReadStopsTheStartNamingIt) {
    const kesto_test::TempDir dir;
    const std::vector<std::string> args = {LARKHOLLOW_EXE, "--headless",  "--country",  "GB",
                                           "--frames",     "1",           "--user-dir", "user",
                                           "--data",       LARK_DATA_DIR, "--server",   server.servicesUrl(),
                                           "--ca-file",    "missing.pem"};
    std::string printed;
    larktest::ProgramRun run;
    ASSERT_TRUE(larktest::Start(args, dir / "run.log", run, dir.Path()));
    EXPECT_EQ(larktest::Finish(run), 1);
    printed = larktest::ReadText(dir / "run.log");
    EXPECT_NE(printed.find("larkhollow: cannot read the certificate file " + dir.Path() + "/missing.pem"),
              std::string::npos)
        << printed;
    EXPECT_EQ(RequestsTo("/"), 0u) << "nothing went to the server";
}

TEST_F(OnlineRun, TheOwnTownIsPutUnderTheDeviceAccount) {
    const kesto_test::TempDir dir;
    // The story told: the first loading is the own town, whose name is known
    // (nothing goes to the cloud while the intro's town is up).
    larktest::TellStory(dir / "user", kDayStart);
    // On the virtual clock, which holds while a request is outstanding: the answers never lag
    // behind the puts' time-outs in game seconds.
    const std::vector<std::string> args = {LARKHOLLOW_EXE, "--headless",   "--country",
                                           "GB",

                                           "--size",       "64x48",        "--draw-every",
                                           "120",          "--start-time", std::to_string(kDayStart),
                                           "--user-dir",   "user",         "--data",
                                           LARK_DATA_DIR,  "--server",     server.servicesUrl(),
                                           "--ca-file",    server.caFile()};
    const std::string log = dir / "run.log";
    larktest::ProgramRun run;
    ASSERT_TRUE(larktest::Start(args, log, run, dir.Path()));
    const auto stop = [&run] {
        if (run.pid <= 0) return run.status;
        ::kill(run.pid, SIGTERM);
        return larktest::Finish(run);
    };
    const std::string stored =
        "SELECT c.credential, d.key, d.visibility, d.data FROM storage_data d JOIN auth_credentials c ON "
        "c.account = d.account ORDER BY d.key";
    const bool put = Within(run, [&] { return server.sql(stored).size() == 2; });
    EXPECT_EQ(stop(), 0) << larktest::ReadText(log);
    ASSERT_TRUE(put) << larktest::ReadText(log);
    const auto rows = server.sql(stored);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_EQ(row[0].rfind("iphone:", 0), 0u) << row[0];
        EXPECT_EQ(row[2], "public");
    }
    EXPECT_EQ(rows[0][1], "townData");
    // One online save record: Base64 of well over a header's bytes.
    EXPECT_GT(rows[0][3].size(), 200u);
    EXPECT_EQ(
        rows[0][3].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    EXPECT_EQ(rows[1][1], "townInfo");
    EXPECT_EQ(rows[1][3].rfind("{\"kn\":\"", 0), 0u) << rows[1][3];
    EXPECT_NE(rows[1][3].find("\"lvl\":"), std::string::npos) << rows[1][3];
    EXPECT_EQ(rows[1][3].back(), '\n');
    // The device was registered once the client started.
    EXPECT_EQ(RequestsTo("/devices/mydevice"), 1u);
}

// The program headless on its virtual clock, a mark every half second of
// the game's time; ended by the test.
std::vector<std::string> VirtualClockProgram(const larkserver_test::ServerFixture& server) {
    return {LARKHOLLOW_EXE, "--headless",
            "--country",    "GB",
            "--size",       "64x48",
            "--draw-every", "120",
            "--start-time", std::to_string(kDayStart),
            "--user-dir",   "user",
            "--data",       LARK_DATA_DIR,
            "--input",      "marks.txt",
            "--server",     server.servicesUrl(),
            "--ca-file",    server.caFile()};
}

void WriteMarks(const std::string& path) {
    std::ofstream marks(path);
    for (int i = 0; i < 4000; ++i) marks << "+30 mark\n";
}

// Every answer of the server comes 2 s late, far more than the game's
// time-outs in frames of an unpaced run: the virtual clock holds while a
// request is outstanding, so the sign-in, the town's puts and a message
// fetch all end as on a quick server.
TEST_F(OnlineRun, OnTheVirtualClockAServerAnsweringAfter2SecondsIsWaitedFor) {
    const kesto_test::TempDir dir;
    // The story told: the own town's name is known, so its records go to the cloud.
    larktest::TellStory(dir / "user", kDayStart);
    WriteMarks(dir / "marks.txt");
    ASSERT_GT(server.addScript(R"({"path": "*", "delay_ms": 2000})"), 0) << server.lastError();
    const std::string log = dir / "run.log";
    larktest::ProgramRun run;
    ASSERT_TRUE(larktest::Start(VirtualClockProgram(server), log, run, dir.Path()));
    const auto stop = [&run] {
        if (run.pid <= 0) return run.status;
        ::kill(run.pid, SIGTERM);
        return larktest::Finish(run);
    };
    // Signed in under the device's account.
    const std::string account = "SELECT credential FROM auth_credentials WHERE credential LIKE 'iphone:%'";
    if (!Within(run, [&] { return !server.sql(account).empty(); })) {
        stop();
        FAIL() << "no sign-in\n" << larktest::ReadText(log);
    }
    // A gift for the player, which a message fetch brings.
    std::string inbox = "/messages/inbox/";
    ovwebtools::UrlEncode(server.sql(account)[0][0], inbox);
    Json::Value gift(Json::objectValue);
    gift["from"] = "iphone:larkfriend02";
    gift["reply_to"] = "iphone:larkfriend02";
    gift["from_name"] = "Robin's town";
    gift["body"] = R"({"gifts": [{"name": "Lantern", "value": "1"}]})";
    gift["params"]["type"] = "gift";
    ASSERT_TRUE(server.control("POST", inbox, gift)) << server.lastError();
    const std::string stored = "SELECT d.key FROM storage_data d ORDER BY d.key";
    const bool put = Within(run, [&] { return server.sql(stored).size() == 2; });
    const bool fetched = Within(run, [&] {
        return larktest::ReadText(log).find("received 1 gift(s) from another player") != std::string::npos;
    });
    EXPECT_EQ(stop(), 0) << larktest::ReadText(log);
    const std::string printed = larktest::ReadText(log);
    EXPECT_TRUE(put) << "the town's puts did not end\n" << printed;
    EXPECT_TRUE(fetched) << "the gift was not fetched\n" << printed;
    // An operation dropped with its session (a network's sign-in clears the
    // queues) may hear its answer later; none may have timed out.
    EXPECT_EQ(printed.find("timed out after"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("did not start"), std::string::npos) << printed;
}

// A request the server never answers holds the virtual clock only for the
// cap of real time: the game's refreshes then go on, its operation times
// out in game seconds, and the answer let go afterwards comes too late.
TEST_F(OnlineRun, OnTheVirtualClockAServerThatNeverAnswersStillMeetsTheOperationsTimeOut) {
    const kesto_test::TempDir dir;
    // The story told: the own town's name is known, so its records go to the cloud.
    larktest::TellStory(dir / "user", kDayStart);
    WriteMarks(dir / "marks.txt");
    ASSERT_GT(server.addScript(R"({"method": "POST", "path": "/data/*", "hold": true})"), 0)
        << server.lastError();
    const std::string log = dir / "run.log";
    larktest::ProgramRun run;
    ASSERT_TRUE(larktest::Start(VirtualClockProgram(server), log, run, dir.Path()));
    const auto stop = [&run] {
        if (run.pid <= 0) return run.status;
        ::kill(run.pid, SIGTERM);
        return larktest::Finish(run);
    };
    if (!Within(run, [this] { return server.held() >= 1; })) {
        stop();
        FAIL() << "no put held\n" << larktest::ReadText(log);
    }
    // The operation's 180 s time-out counts the clock's own seconds; past the
    // cap the refreshes go on, and the put times out while its answer is
    // still held.
    const long atHold = LastMark(log);
    const bool timedOut = Within(run, [&] {
        return larktest::ReadText(log).find("online: an operation of kind") != std::string::npos;
    });
    EXPECT_TRUE(timedOut) << "no time-out; the refreshes at " << LastMark(log) << " since the hold at "
                          << atHold << "\n"
                          << larktest::ReadText(log);
    EXPECT_GE(server.held(), 1) << "its answer was still held at the time-out";
    EXPECT_GE(server.release(), 1);
    EXPECT_EQ(stop(), 0) << larktest::ReadText(log);
}

// The town's record answered 500 for a minute: the failure is logged once,
// the put goes again after its wait and is stored once the server recovered.
TEST_F(OnlineRun, ATownPutAnswered500ForAMinuteIsStoredOnceTheServerRecovers) {
    const kesto_test::TempDir dir;
    larktest::TellStory(dir / "user", kDayStart);
    ASSERT_GE(server.addScript(R"({"path": "/data/*/townData", "method": "POST", "status": 500})"), 0);
    const std::vector<std::string> args = {LARKHOLLOW_EXE,
                                           "--headless",
                                           "--country",
                                           "GB",
                                           "--realtime",
                                           "--size",
                                           "64x48",
                                           "--draw-every",
                                           "120",
                                           "--start-time",
                                           std::to_string(kDayStart),
                                           "--user-dir",
                                           "user",
                                           "--data",
                                           LARK_DATA_DIR,
                                           "--server",
                                           server.servicesUrl(),
                                           "--ca-file",
                                           server.caFile()};
    const std::string log = dir / "run.log";
    larktest::ProgramRun run;
    ASSERT_TRUE(larktest::Start(args, log, run, dir.Path()));
    const auto stop = [&run] {
        if (run.pid <= 0) return run.status;
        ::kill(run.pid, SIGTERM);
        return larktest::Finish(run);
    };
    const std::string stored = "SELECT data FROM storage_data WHERE key = 'townData'";
    const auto townPuts = [&] {
        std::size_t count = 0;
        for (const larkserver_test::LoggedRequest& request : server.requests())
            count += request.method == "POST" && request.path.size() > 9 &&
                     request.path.compare(request.path.size() - 9, 9, "/townData") == 0;
        return count;
    };
    const bool refused = Within(run, [&] { return townPuts() >= 1; });
    const auto began = std::chrono::steady_clock::now();
    // A minute of 500s (the fault's length, not a wait for a result), then the server recovers.
    Within(run, [&] { return std::chrono::steady_clock::now() - began > std::chrono::seconds(60); });
    const std::size_t refusedPuts = townPuts();
    ASSERT_TRUE(server.clearScripts());
    const bool put = Within(run, [&] { return server.sql(stored).size() == 1; });
    EXPECT_EQ(stop(), 0) << larktest::ReadText(log);
    ASSERT_TRUE(refused) << larktest::ReadText(log);
    ASSERT_TRUE(put) << larktest::ReadText(log);
    EXPECT_EQ(refusedPuts, 1u) << "one put in the minute: the next waits its growing wait";
    const std::string printed = larktest::ReadText(log);
    EXPECT_EQ(Count(printed, "\"townData\" was not stored"), 1u) << printed;
    EXPECT_GT(server.sql(stored)[0][0].size(), 200u);
}

TEST_F(OnlineRun, WithoutAServerTheGameRunsOnAndTriesEvery30Seconds) {
    const kesto_test::TempDir dir;
    // 3900 frames of 1/60 s: 65 s of the virtual clock (780 game seconds at
    // the ratio of 12: the start's retry wait counts real seconds).
    const std::vector<std::string> args = {
        LARKHOLLOW_EXE, "--headless",
        "--country",    "GB",
        "--size",       "64x48",
        "--frames",     "3900",
        "--draw-every", "390",
        "--start-time", std::to_string(kDayStart),
        "--user-dir",   "user",
        "--data",       LARK_DATA_DIR,
        "--server",     "https://127.0.0.1:" + std::to_string(larkserver_test::ServerFixture::closedPort()),
        "--ca-file",    server.caFile()};
    const std::string log = dir / "run.log";
    larktest::ProgramRun run;
    ASSERT_TRUE(larktest::Start(args, log, run, dir.Path()));
    EXPECT_EQ(larktest::Finish(run), 0) << larktest::ReadText(log);
    const std::string printed = larktest::ReadText(log);
    const std::size_t failures =
        Count(printed, "larkhollow: the online client did not start: cannot connect");
    // Tried again, but never sooner than 31 seconds after the try before
    // (the first at the first frame): a try that has not answered yet (the
    // client's threads run on the wall clock) holds the next one back.
    EXPECT_GE(failures, 2u) << printed;
    EXPECT_LE(failures, 3u) << printed;
    EXPECT_EQ(Count(printed, "did not start"), failures) << "every failure names its reason";
}

}  // namespace
