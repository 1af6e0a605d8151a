// The program run headless against a larkserver the test starts, with a
// Facebook session an earlier sign-in kept in the user folder's key store:
// the game's INIT of network 4 finishes, opens that session silently (no
// login reaches the server), reports the installation to the simulated
// network of --server, and nothing it logs holds the token. The session's
// user id logs the player's account in to the online services with the
// session's token, and the own town is stored under that account too. A
// gift from another player and a customer-care credit of coins, posted to
// that account between two starts, are fetched by the next: the gift is
// saved and shown in the inventory's gift tab, the coins are credited once
// across the starts after it; the news of that start reach the downloaded
// quests, which ask for the quest file they name. Two players seeded as
// friends who both play, each with a told story: once the first one's town
// is stored, the second one's sign-in finds it (its log shows the friend
// cache's entry with the stored town name and level), its world map shows
// the friend's island, whose bubble's visit fetches and loads the friend's
// town under the friend-town bar, whose gifts button sends the first one a
// gift (the shots are kept beside the test binary and read back); the first
// one's next run finds the second one and receives that gift once.

#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "game/player/Player.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "platform/social/FacebookPackage.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"

namespace {

// The second player's visit: the HUD's menu, the menu bar's friend-world
// entry (data/gui/level31.json, level29.json), the world map, then the
// friend's island and the bubble's visit.
constexpr int kVisitFrames = 1780;
// Where the clock of a run whose shots are kept starts (2027-01-15 08:00
// UTC): the game seeds its generator from its clock, so one start draws one
// set of clouds, walks and prizes, the same in every run.
constexpr long long kShotStartMs = 1800000000000LL;
// Slowly, and held still before the release: the map does not run on.
std::string VisitScript() {
    std::string script =
        "700 down 1 896 568\n702 up 1 896 568\n730 down 1 896 294\n732 up 1 896 294\n"
        "900 shot friend-visit-world\n920 down 1 800 300\n";
    for (int step = 1; step <= 30; ++step)
        script += std::to_string(920 + step) + " move 1 " + std::to_string(800 - 10 * step) + " " +
                  std::to_string(300 + 7 * step) + "\n";
    script +=
        "960 up 1 500 510\n1000 shot friend-visit-world-friends\n1010 down 1 720 260\n1012 up 1 720 260\n"
        "1040 shot friend-visit-bubble\n1060 down 1 720 196\n1062 up 1 720 196\n"
        "1480 shot friend-visit-town\n1500 down 1 160 576\n1502 up 1 160 576\n1560 shot friend-visit-gifts\n"
        "1580 down 1 175 470\n1582 up 1 175 470\n1760 shot friend-visit-gift-sent\n";
    return script;
}
class FacebookRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    // Signs in as `account` with the key store at `keyStore`; the session's token.
    std::string SignIn(const std::string& account, const std::string& keyStore) {
        platform::FacebookPackageSettings settings;
        settings.serverUrl = server.servicesUrl();
        settings.caFile = server.caFile();
        settings.keyStorePath = keyStore;
        settings.presenter = platform::AutoPresenter(account);
        platform::FacebookPackage package(settings);
        bool open = false;
        package.OpenActiveSessionWithReadPermissions(
            {"email"}, true,
            [&open](platform::FacebookSession& session, platform::FacebookSessionState, auto) {
                open = session.IsOpen();
            });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!open && std::chrono::steady_clock::now() < until) {
            package.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return open ? package.ActiveSession()->AccessToken() : std::string();
    }

    // Runs the program until `done` holds (checked every 100 ms, 240 s at
    // most), then stops it; false when it ended on its own or never got there.
    bool RunUntil(const std::vector<std::string>& args, const std::string& log,
                  const std::function<bool()>& done) {
        larktest::ProgramRun run;
        if (!larktest::Start(args, log, run)) return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        bool reached = false;
        while (!(reached = done()) && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(run.pid, &status, WNOHANG) == run.pid) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(run.pid, SIGTERM);
        return larktest::Finish(run) == 0 && reached;
    }
    // A save block as larktool dumps it; empty when it does not dump.
    static std::string Dump(const std::string& file) {
        std::string out;
        if (!std::filesystem::exists(file)) return out;
        FILE* pipe =
            ::popen((std::string(LARKTOOL_EXE) + " save dump '" + file + "' 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) return out;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        return ::pclose(pipe) == 0 ? out : std::string();
    }
    static int Coins(const std::string& documents) {
        const std::string player = Dump(documents + "/gameplayer");
        const std::size_t at = player.find("\"Coins\"");
        return at == std::string::npos ? -1 : std::stoi(player.substr(player.find(':', at) + 1));
    }
    // A user folder past the tutorial and the intro, holding a friend's gift
    // and one of customer care; its documents folder.
    static std::string GiftsUser(const std::string& user) {
        const std::string documents = user + "/documents";
        std::filesystem::create_directories(user);
        std::filesystem::copy(LARK_GIFTS_USER_DIR, documents, std::filesystem::copy_options::recursive);
        return documents;
    }
    std::vector<std::string> Program(const std::string& user, const std::string& account) {
        return {LARKHOLLOW_EXE,     "--headless",
                "--country",        "GB",
                "--size",           "64x48",
                "--draw-every",     "120",
                "--data",           LARK_DATA_DIR,
                "--user-dir",       user,
                "--server",         server.servicesUrl(),
                "--ca-file",        server.caFile(),
                "--social-account", account};
    }
    // Runs the program signed in as `account` (its user folder `user`, a
    // kept session made first; `view` the window and input flags, else a
    // small window drawn rarely) until `done` holds or it ends (240 s at
    // most), then stops it; its log.
    std::string RunUntil(const std::string& account, const std::string& user,
                         const std::function<bool(const std::string& log)>& done,
                         std::vector<std::string> view = {"--size", "64x48", "--draw-every", "120"}) {
        const std::string log = user + ".log";
        larktest::ProgramRun run;
        std::vector<std::string> args = {LARKHOLLOW_EXE,     "--headless",
                                         "--country",        "GB",
                                         "--data",           LARK_DATA_DIR,
                                         "--user-dir",       user,
                                         "--server",         server.servicesUrl(),
                                         "--ca-file",        server.caFile(),
                                         "--social-account", account,
                                         "--verbose"};
        args.insert(args.end(), view.begin(), view.end());
        if (startMs >= 0) args.insert(args.end(), {"--start-time", std::to_string(startMs)});
        EXPECT_TRUE(larktest::Start(args, log, run));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (!done(kesto_test::TempDir::Slurp(log)) && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(run.pid, &status, WNOHANG) == run.pid) {
                run.pid = -1;
                return kesto_test::TempDir::Slurp(log);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(run.pid, SIGTERM);
        EXPECT_EQ(larktest::Finish(run), 0);
        return kesto_test::TempDir::Slurp(log);
    }

    larkserver_test::ServerFixture server;
    // The runs' clock at their start (--start-time); below 0, the machine's time.
    long long startMs = -1;
};

TEST_F(FacebookRun, InitOpensTheKeptSessionSilentlyAndTheLogHoldsNoToken) {
    kesto_test::TempDir dir;
    ASSERT_FALSE(dir.Put("user/documents/.made", "").empty());
    const std::string token = SignIn("mira", dir / "user/documents/secure-items");
    ASSERT_EQ(token.size(), 32u);
    const uint64_t since = server.lastSeq();

    const std::string log = dir / "out.txt";
    larktest::ProgramRun run;
    // On the virtual clock, which holds while the installation report is out;
    // verbose for the social library's lines.
    ASSERT_TRUE(larktest::Start(
        {LARKHOLLOW_EXE, "--headless", "--country", "GB", "--frames", "150", "--size", "64x48", "--data",
         LARK_DATA_DIR, "--user-dir", dir / "user", "--server", server.servicesUrl(), "--ca-file",
         server.caFile(), "--social-account", "mira", "--verbose"},
        log, run));
    EXPECT_EQ(larktest::Finish(run), 0);
    const std::string out = kesto_test::TempDir::Slurp(log);
    EXPECT_NE(out.find("snsmanager: SNS_REQUEST_TYPE_INIT of network 4 done"), std::string::npos) << out;
    EXPECT_NE(out.find("facebook: User session found"), std::string::npos) << out;
    EXPECT_EQ(out.find(token), std::string::npos) << "the log holds the token";

    bool reported = false;
    for (const larkserver_test::LoggedRequest& request : server.requests(since)) {
        EXPECT_NE(request.path, "/simnet/facebook/session") << "no login: the kept session opened";
        reported = reported ||
                   (request.method == "POST" &&
                    request.path == std::string("/simnet/facebook/graph/") +
                                        platform::FacebookPackageSettings::kDefaultAppId + "/activities" &&
                    request.formField("event") == "MOBILE_APP_INSTALL");
    }
    EXPECT_TRUE(reported) << "the installation report reached --server's simulated network";
}

TEST_F(FacebookRun, TheKeptSessionLogsTheAccountInAndTheTownIsStoredUnderIt) {
    kesto_test::TempDir dir;
    ASSERT_FALSE(dir.Put("user/documents/.made", "").empty());
    const std::string token = SignIn("nora", dir / "user/documents/secure-items");
    ASSERT_EQ(token.size(), 32u);
    // The story told: the own town comes first, its name known (the intro's
    // town puts nothing in the cloud).
    larktest::TellStory(dir / "user");
    const std::string log = dir / "out.txt";
    larktest::ProgramRun run;
    // On the virtual clock, which holds while a request is outstanding: the
    // answers never lag behind the operations' time-outs in game seconds.
    // No frame count: the run ends at the test's stop signal.
    ASSERT_TRUE(
        larktest::Start({LARKHOLLOW_EXE, "--headless", "--country", "GB", "--size", "64x48", "--draw-every",
                         "120", "--data", LARK_DATA_DIR, "--user-dir", dir / "user", "--server",
                         server.servicesUrl(), "--ca-file", server.caFile(), "--social-account", "nora"},
                        log, run));
    const std::string stored =
        "SELECT c.credential, d.key FROM storage_data d JOIN auth_credentials c ON c.account = d.account "
        "WHERE c.credential LIKE 'facebook:%' ORDER BY d.key";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    bool ended = false;
    while (server.sql(stored).size() < 2 && std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(run.pid, &status, WNOHANG) == run.pid) {
            run.pid = -1;
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        ::kill(run.pid, SIGTERM);
        EXPECT_EQ(larktest::Finish(run), 0);
    }
    const std::string out = kesto_test::TempDir::Slurp(log);
    const auto rows = server.sql(stored);
    ASSERT_EQ(rows.size(), 2u) << out;
    EXPECT_EQ(rows[0][1], "townData");
    EXPECT_EQ(rows[1][1], "townInfo");
    // The login sent the session's token as the password of the account's credential.
    bool authenticated = false;
    for (const larkserver_test::LoggedRequest& request : server.requests())
        authenticated = authenticated || (request.path == "/" + rows[0][0] + "/authenticate" &&
                                          request.queryField("password") == token);
    EXPECT_TRUE(authenticated);
    EXPECT_EQ(out.find(token), std::string::npos) << "the log holds the token";
}

TEST_F(FacebookRun, AGiftAndACustomerCareCreditPostedBetweenStartsReachThePlayerOnce) {
    kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string documents = GiftsUser(user);
    ASSERT_EQ(SignIn("tess", documents + "/secure-items").size(), 32u);
    const int startCoins = Coins(documents);
    ASSERT_GT(startCoins, 0);

    // The first start logs the account in; its credential is the recipient.
    const std::string account = "SELECT credential FROM auth_credentials WHERE credential LIKE 'facebook:%'";
    ASSERT_TRUE(RunUntil(Program(user, "tess"), dir / "first.txt", [&] {
        return !server.sql(account).empty();
    })) << larktest::ReadText(dir / "first.txt");
    const std::string credential = server.sql(account)[0][0];
    std::string inbox = "/messages/inbox/", secured = "/messages/secured/";
    ovwebtools::UrlEncode(credential, inbox);
    ovwebtools::UrlEncode(credential, secured);
    Json::Value gift(Json::objectValue);
    gift["from"] = "facebook:larkfriend02";
    gift["reply_to"] = "facebook:larkfriend02";
    gift["from_name"] = "Robin's town";
    gift["body"] = R"({"gifts": [{"name": "Lantern", "value": "1"}]})";
    gift["params"]["type"] = "gift";
    gift["params"]["BMLV"] = "4";
    ASSERT_TRUE(server.control("POST", inbox, gift)) << server.lastError();
    Json::Value care(Json::objectValue);
    care["body"] = R"({"gifts": [{"name": "Coins", "value": "250"}], "message": "From the Larkhollow team"})";
    care["params"]["type"] = "gift";
    ASSERT_TRUE(server.control("POST", secured, care)) << server.lastError();
    // A gift whose body nests 30 deep: refused and handled, it stops no start.
    Json::Value nested = gift;
    nested["body"] = "{\"gifts\": " + std::string(30, '[') + std::string(30, ']') + "}";
    ASSERT_TRUE(server.control("POST", inbox, nested)) << server.lastError();
    const std::string refused = "a gift message was refused: its body does not read";

    // And news naming a downloaded quest, whose file the quests' reader asks for.
    ASSERT_TRUE(server.putFile("harbour.xml", "<quest/>"));
    ASSERT_TRUE(server.putFeed("2026/12/01", "en",
                               "<feed><entry><title>[CROSS-PROMO][GOLD] Visit the harbour</title><updated>1"
                               "</updated><link href=\"" +
                                   server.servicesUrl() + "/files/harbour.xml\"/></entry></feed>"));
    const std::uint64_t beforeSecond = server.lastSeq();
    const auto questFileAsked = [&] {
        for (const larkserver_test::LoggedRequest& request : server.requests(beforeSecond))
            if (request.method == "GET" && request.path == "/files/harbour.xml") return true;
        return false;
    };

    // The next start fetches both and credits the coins in the own town.
    const std::string second = dir / "second.txt";
    ASSERT_TRUE(RunUntil(Program(user, "tess"), second, [&] {
        return server.sql("SELECT id FROM messaging_messages").empty() &&
               Coins(documents) == startCoins + 250 && questFileAsked();
    })) << larktest::ReadText(second);
    EXPECT_NE(larktest::ReadText(second).find("larkhollow: received 1 gift(s) from another player"),
              std::string::npos)
        << larktest::ReadText(second);
    const std::string secondLog = larktest::ReadText(second);
    ASSERT_NE(secondLog.find(refused), std::string::npos) << secondLog;
    EXPECT_EQ(secondLog.find(refused), secondLog.rfind(refused)) << "refused once";
    // The device was registered in the region the run names.
    EXPECT_EQ(server.sql("SELECT DISTINCT country FROM auth_devices"),
              (std::vector<std::vector<std::string>>{{"gb"}}));
    Json::Value gifts;
    ASSERT_TRUE(Json::Reader().parse(Dump(documents + "/giftdata"), gifts));
    ASSERT_EQ(gifts["records"].size(), 3u) << gifts.toStyledString();
    const Json::Value& received = gifts["records"][2]["fields"];
    EXPECT_EQ(received["Sender"].asString(), "facebook:larkfriend02");
    EXPECT_EQ(received["Message"].asString(), "facebook:larkfriend02");
    EXPECT_EQ(received["TemplateId"].asInt(), 1003) << "the free gift named \"Lantern\"";
    EXPECT_EQ(Dump(documents + "/servermessages").find("\"amount\""), std::string::npos)
        << "the credit left the pending ones";
    EXPECT_TRUE(questFileAsked()) << "the news reached the downloaded quests' reader";

    // A third start credits nothing again; its inventory's gift tab shows the
    // three gifts (the avatar box, then the tab bar's last button: data/gui
    // level19.json and level27.json on a 3:2 screen).
    ASSERT_TRUE(larktest::CollectTodaysDailyReward(documents));
    const std::string shot = std::string(LARK_SHOT_DIR) + "/received-gift-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "470 down 1 302 35\n472 up 1 302 35\n510 down 1 95 450\n512 up 1 95 450\n"
                             "560 shot received-gift-tab\n";
    std::string out;
    EXPECT_TRUE(larktest::RunToEnd({LARKHOLLOW_EXE, "--headless",    "--country",        "GB",
                                    "--frames",     "600",           "--draw-every",     "16",
                                    "--size",       "960x640",       "--screenshot",     shot,
                                    "--data",       LARK_DATA_DIR,   "--user-dir",       user,
                                    "--input",      script,          "--server",         server.servicesUrl(),
                                    "--ca-file",    server.caFile(), "--social-account", "tess"},
                                   dir / "third.txt", out))
        << out;
    EXPECT_EQ(Coins(documents), startCoins + 250);
    EXPECT_TRUE(std::filesystem::exists(std::string(LARK_SHOT_DIR) + "/received-gift-tab.png"));
    EXPECT_EQ(out.find(refused), std::string::npos) << "handled: not met again";
    // And a start after it ends in order as well.
    EXPECT_TRUE(larktest::RunToEnd({LARKHOLLOW_EXE,     "--headless",
                                    "--country",        "GB",
                                    "--frames",         "200",
                                    "--size",           "64x48",
                                    "--draw-every",     "120",
                                    "--data",           LARK_DATA_DIR,
                                    "--user-dir",       user,
                                    "--server",         server.servicesUrl(),
                                    "--ca-file",        server.caFile(),
                                    "--social-account", "tess"},
                                   dir / "fourth.txt", out))
        << out;
    EXPECT_EQ(out.find(refused), std::string::npos) << out;
    EXPECT_EQ(Coins(documents), startCoins + 250);
}

// The send-gift state from the world map's menu (data/gui level98.json's
// menu, level95.json's gifts entry): the first gift of the grid chosen
// (level15.json: its one row at the list's end), then the friend window's
// one friend (level77.json: the first friend cell, then send), a friend
// who has played and so is in the friend cache: the message reaches the
// server under that friend's credential, with the gift's item.
TEST_F(FacebookRun, AGiftSentThroughTheSendGiftStateReachesTheServerAndItsAnswerShows) {
    LARK_TEST_SET_ONLY();
    const char* friendId = "100000000000402";
    ASSERT_TRUE(server.seedFriends("facebook", {{"100000000000401", "bob"}, {friendId, "carla"}}))
        << server.lastError();
    kesto_test::TempDir dir;
    startMs = kShotStartMs;
    // The friend plays first: her town goes to the cloud, so bob's friend cache holds her.
    larktest::TellStory(dir / "carla", startMs);
    ASSERT_EQ(SignIn("carla", dir / "carla/documents/secure-items").size(), 32u);
    const std::string credential = std::string("facebook:") + friendId;
    const std::string stored =
        "SELECT d.key FROM storage_data d JOIN auth_credentials c ON c.account = "
        "d.account WHERE c.credential = '" +
        credential + "'";
    const std::string carla =
        RunUntil("carla", dir / "carla", [&](const std::string&) { return server.sql(stored).size() >= 2; });
    ASSERT_GE(server.sql(stored).size(), 2u) << carla;
    const std::string user = dir / "user";
    const std::string documents = GiftsUser(user);
    ASSERT_TRUE(larktest::CollectTodaysDailyReward(documents, startMs));
    ASSERT_EQ(SignIn("bob", documents + "/secure-items").size(), 32u);
    const std::string shot = std::string(LARK_SHOT_DIR) + "/send-gift-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "440 down 1 896 568\n442 up 1 896 568\n480 down 1 896 294\n482 up 1 896 294\n"
                             "600 down 1 880 598\n602 up 1 880 598\n640 down 1 860 382\n642 up 1 860 382\n"
                             "700 shot send-gift-gifts\n720 down 1 175 470\n722 up 1 175 470\n"
                             "760 shot send-gift-friends\n780 down 1 320 156\n782 up 1 320 156\n"
                             "790 shot send-gift-chosen\n800 down 1 832 548\n802 up 1 832 548\n"
                             "1000 shot send-gift-answer\n";
    std::string out;
    EXPECT_TRUE(larktest::RunToEnd({LARKHOLLOW_EXE,     "--headless",
                                    "--country",        "GB",
                                    "--frames",         "1020",
                                    "--draw-every",     "20",
                                    "--size",           "960x640",
                                    "--screenshot",     shot,
                                    "--data",           LARK_DATA_DIR,
                                    "--user-dir",       user,
                                    "--input",          script,
                                    "--server",         server.servicesUrl(),
                                    "--ca-file",        server.caFile(),
                                    "--social-account", "bob",
                                    "--start-time",     std::to_string(startMs)},
                                   dir / "out.txt", out))
        << out;
    int sends = 0;
    for (const larkserver_test::LoggedRequest& request : server.requests()) {
        if (request.method != "POST" || request.path != "/messages/inbox/" + credential) continue;
        ++sends;
        Json::Value message;
        ASSERT_TRUE(Json::Reader().parse(request.formField("message"), message)) << request.body;
        EXPECT_EQ(message["params"]["type"].asString(), "gift");
        // The grid's first gift: the free gift of item 1003, the Lantern.
        EXPECT_NE(message["body"].asString().find("Lantern"), std::string::npos) << message.toStyledString();
    }
    EXPECT_EQ(sends, 1) << out;
    EXPECT_TRUE(std::filesystem::exists(std::string(LARK_SHOT_DIR) + "/send-gift-answer.png"));
    // The friend window: her cell (select_friends_ui.json frame 0) before the
    // choice; once chosen, her selected cell (frame 2) and the send button.
    const larktest::Shot friends(std::string(LARK_SHOT_DIR) + "/send-gift-friends.png");
    ASSERT_TRUE(friends.Valid());
    EXPECT_GT(friends.Count(60, 110, 580, 202, larktest::Colour{0xf4, 0xe4, 0xc0}, 12), 20000) << "her cell";
    const larktest::Shot chosen(std::string(LARK_SHOT_DIR) + "/send-gift-chosen.png");
    ASSERT_TRUE(chosen.Valid());
    EXPECT_GT(chosen.Count(620, 150, 900, 206, larktest::Colour{0xd8, 0xf0, 0xc0}, 12), 8000) << "selected";
    EXPECT_GT(chosen.Count(765, 520, 900, 576, larktest::Colour{0x1b, 0x52, 0x8a}, 12), 4000) << "send";
}

}  // namespace

namespace {

TEST_F(FacebookRun, TwoFriendsFindEachOtherAndTheSecondVisitsTheFirstsTown) {
    LARK_TEST_SET_ONLY();
    const char* players[2][2] = {{"anna", "100000000000301"}, {"ben", "100000000000302"}};
    ASSERT_TRUE(
        server.seedFriends("facebook", {{players[0][1], players[0][0]}, {players[1][1], players[1][0]}}))
        << server.lastError();
    kesto_test::TempDir dir;
    startMs = kShotStartMs;
    for (const auto& player : players) {
        larktest::TellStory(dir / player[0], startMs);
        ASSERT_EQ(SignIn(player[0], dir / (std::string(player[0]) + "/documents/secure-items")).size(), 32u);
    }
    // The friend cache line a game logs for the other, from what the other
    // stored; empty until both its records are stored.
    const auto expected = [this](const std::string& credential) {
        const std::string stored =
            "SELECT d.key FROM storage_data d JOIN auth_credentials c ON c.account = "
            "d.account WHERE c.credential = '" +
            credential + "' AND d.key = 'townData'";
        if (server.sql(stored).size() != 1) return std::string();
        const auto rows = server.sql(
            "SELECT d.data FROM storage_data d JOIN auth_credentials c ON c.account = d.account "
            "WHERE c.credential = '" +
            credential + "' AND d.key = 'townInfo'");
        if (rows.size() != 1) return std::string();
        Json::Value info;
        if (!Json::Reader().parse(rows[0][0], info)) return std::string();
        const std::vector<std::uint8_t> bytes = ovwebtools::Base64DecodeBytes(info["kn"].asString(), 0);
        return "friend cache: " + credential + " \"" + std::string(bytes.begin(), bytes.end()) + "\" level " +
               std::to_string(std::max(1, info["lvl"].asInt()));
    };
    const std::string anna = std::string("facebook:") + players[0][1];
    const std::string ben = std::string("facebook:") + players[1][1];

    // A plays first: its town goes to the cloud.
    const std::string annaFirst =
        RunUntil("anna", dir / "anna", [&](const std::string&) { return !expected(anna).empty(); });
    ASSERT_FALSE(expected(anna).empty()) << annaFirst;

    // B signs in, finds A, opens the world map, taps A's island and the bubble's visit.
    const std::string shot = std::string(LARK_SHOT_DIR) + "/friend-visit-run.png";
    const std::string script = dir / "visit.txt";
    std::ofstream(script) << VisitScript();
    const std::string benLog = RunUntil("ben", dir / "ben", [](const std::string&) { return false; },
                                        {"--size", "960x640", "--frames", std::to_string(kVisitFrames),
                                         "--draw-every", "16", "--input", script, "--screenshot", shot});
    EXPECT_NE(benLog.find(expected(anna)), std::string::npos) << benLog;
    // The sign-in's chain in order, and the friend count kept under the
    // credential type of the first network ("0").
    std::vector<std::string> chain;
    static const std::regex event(R"(snsmanager: (?:user data )?event (20[0-9]) \(ok\) on network 4)");
    for (std::sregex_iterator it(benLog.begin(), benLog.end(), event), end; it != end; ++it)
        if ((*it)[1].str() != "202" && (*it)[1].str() != "205") chain.push_back((*it)[1].str());
    EXPECT_EQ(chain, (std::vector<std::string>{"200", "201", "203", "204", "207"})) << benLog;
    {
        kesto_test::UserFolderShell shell(dir / "ben/documents/");
        kesto::System::SetShell(&shell);
        EXPECT_TRUE(CPlayer::LoadFriendCounts());
        EXPECT_EQ(CPlayer::GetFriendCount("0"), 1);
        kesto::System::SetShell(nullptr);
    }
    EXPECT_NE(benLog.find("fetching the town of " + anna), std::string::npos) << benLog;
    EXPECT_NE(benLog.find("the town of " + anna + " arrived"), std::string::npos) << benLog;
    // The world map: A's island (its colour) and its name plate; the bubble's
    // visit button; A's town, visited (no HUD menu), with its elements.
    const larktest::Colour island{0xcc, 0xaa, 0x44}, plate{0xee, 0xdd, 0xbb}, visit{0x2f, 0x7e, 0x44},
        menu{0x50, 0x7b, 0xa5}, shop{0x44, 0xaa, 0xcc}, bakery{0x55, 0x33, 0x66};
    const larktest::Shot world(std::string(LARK_SHOT_DIR) + "/friend-visit-world-friends.png");
    ASSERT_TRUE(world.Valid());
    // The map's clouds drift on the wall clock and may lie over part of the
    // island: the island under the test set's near cloud counts as island.
    const larktest::Colour clouded{0xf3, 0xec, 0xd6};
    EXPECT_GT(world.Count(640, 160, 800, 340, island, 16) + world.Count(640, 160, 800, 340, clouded, 8),
              10000)
        << "A's island";
    // The plate sits on the island's top edge, wherever the drag left the map.
    int islandTop = world.height, islandLeft = world.width, islandRight = 0;
    for (int y = 0; y < world.height; ++y)
        for (int x = 0; x < world.width; ++x)
            if (world.Near(x, y, island, 16)) {
                islandTop = std::min(islandTop, y);
                islandLeft = std::min(islandLeft, x);
                islandRight = std::max(islandRight, x);
            }
    EXPECT_GT(world.Count(std::max(0, islandLeft - 40), std::max(0, islandTop - 48),
                          std::min(world.width, islandRight + 40), std::min(world.height, islandTop + 16),
                          plate, 16),
              3000)
        << "its name plate";
    const larktest::Shot bubble(std::string(LARK_SHOT_DIR) + "/friend-visit-bubble.png");
    ASSERT_TRUE(bubble.Valid());
    EXPECT_GT(bubble.Count(660, 174, 780, 218, visit, 16), 2000) << "the bubble's visit button";
    const larktest::Shot town(std::string(LARK_SHOT_DIR) + "/friend-visit-town.png");
    ASSERT_TRUE(town.Valid());
    EXPECT_LT(town.Count(812, 568, 948, 628, menu, 16), 100) << "a visited town: no menu";
    EXPECT_GT(town.Count(668, 168, 760, 262, shop, 16), 2000) << "A's elements";
    EXPECT_GT(town.Count(382, 118, 474, 210, bakery, 16), 2000) << "A's elements";
    // The friend-town bar (data/gui level57.json): its plate with A's town
    // name, and the village, gifts, reward and world buttons.
    const larktest::Colour plate56{0xf8, 0xf0, 0xdc}, village{0x4a, 0x8f, 0x3a}, giftButton{0xb0, 0x48, 0x7a},
        collect{0xe0, 0xb0, 0x30}, world56{0xd9, 0x82, 0x2b};
    EXPECT_GT(town.Count(12, 12, 272, 96, plate56, 24), 8000) << "the bar's plate";
    EXPECT_GT(town.Count(24, 536, 104, 616, village, 16), 3000) << "the village button";
    EXPECT_GT(town.Count(120, 536, 200, 616, giftButton, 16), 3000) << "the gifts button";
    EXPECT_GT(town.Count(760, 536, 840, 616, collect, 16), 3000) << "the reward button";
    EXPECT_GT(town.Count(856, 536, 936, 616, world56, 16), 3000) << "the world button";
    EXPECT_FALSE(expected(ben).empty()) << "B's town went to the cloud too";
    // The bar's gifts button led to the gift window; its first gift went to
    // A, whose credential the server knows: one message waits on A's inbox.
    const auto waiting = server.sql(
        "SELECT m.sender, m.params FROM messaging_messages m JOIN auth_credentials c ON c.account = "
        "m.account WHERE m.transport = 'inbox' AND c.credential = '" +
        anna + "'");
    ASSERT_EQ(waiting.size(), 1u) << benLog;
    EXPECT_EQ(waiting[0][0], ben);
    EXPECT_NE(waiting[0][1].find("\"gift\""), std::string::npos) << waiting[0][1];
    EXPECT_TRUE(std::filesystem::exists(std::string(LARK_SHOT_DIR) + "/friend-visit-gift-sent.png"));

    // A again: B is now among A's friends, and B's gift arrives once.
    const std::string received = "larkhollow: received 1 gift(s) from another player";
    startMs = kShotStartMs + 600000;  // after her first run's clock
    const std::string annaAgain = RunUntil("anna", dir / "anna", [&](const std::string& log) {
        // The kept gift is deleted on the server after its save.
        return !expected(ben).empty() && log.find(expected(ben)) != std::string::npos &&
               log.find(received) != std::string::npos &&
               server.sql("SELECT id FROM messaging_messages").empty();
    });
    EXPECT_NE(annaAgain.find(expected(ben)), std::string::npos) << annaAgain;
    EXPECT_NE(annaAgain.find(received), std::string::npos) << annaAgain;
    EXPECT_EQ(annaAgain.find(received), annaAgain.rfind(received)) << "one fetch brought it";
    EXPECT_TRUE(server.sql("SELECT id FROM messaging_messages").empty()) << "taken off the server once saved";
    Json::Value gifts;
    ASSERT_TRUE(Json::Reader().parse(Dump(dir / "anna/documents/giftdata"), gifts));
    int fromBen = 0;
    for (const Json::Value& record : gifts["records"])
        fromBen += record["fields"]["Sender"].asString() == ben ? 1 : 0;
    EXPECT_EQ(fromBen, 1) << gifts.toStyledString();
}

}  // namespace
