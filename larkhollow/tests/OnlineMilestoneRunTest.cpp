// Two players against one larkserver, four runs of the program, each a
// process of its own on a clock that goes on from run to run (scripts in
// scripts/online-*.txt, shots kept beside the binary). Run A1, player A,
// her own town the shipped pack town whose element of the pack's template
// stands as a placeholder: a tap on it asks for the content, the pack
// worker lists the server's content file, the first chunk is cut after
// 1 MiB, the list check 30 s of the clock on asks for it again from the bytes
// the pack's state counts, the pack is installed and the town reloads with
// the lantern drawn; the world map's connect question signs her in as
// "alice" and her town goes to the cloud under her account; the shop's
// rubies tab buys the ruby pack, and the test kills the run once the
// server's log holds the purchase's registration, keeping the device
// store's state aside. Run B1, player B on a fresh folder: the same pack,
// the sign-in as "bob", alice in his friend cache, her island on the world
// map, the visit of her town (the pack's lantern in it) and a gift sent to
// her. Run A2: the purchase credited once whether A1 saved it or not, bob's
// gift fetched once, its postman, the inventory's gifts tab. Run A3 on the
// store's state of the kill: the purchase delivered again, nothing
// credited. Then the cloud town against the saved one, the tracking
// tokens, the logs searched for secrets, and the session's online parts
// listed real.

#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "larkhollow/tests/CaptionPoint.h"
#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/PackTownRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/StoryTold.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"

namespace {

constexpr long long kStartMs = 1800000000000LL;
// "dlcUrl" of the shipped game configuration, its product id and version filled in.
const char* const kContentFile = "content-2000-1.0.0.dat";
const char* const kAlice = "10000000000000011";
const char* const kBob = "10000000000000012";
constexpr std::size_t kCut = 1 << 20;

// A pack of about 3 MiB that does not shrink when packed: bytes of a
// fixed-seed linear congruential generator.
std::string Filler(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 2026;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

class OnlineMilestone : public testing::Test {
protected:
    void SetUp() override {
        larkserver_test::StartOptions options;
        options.logFile = true;
        ASSERT_TRUE(server.start(options)) << server.lastError();
    }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    // On the virtual clock, which holds while a request is outstanding: the
    // game never gets ahead of the server's answers, and its taps land on
    // the screens they are for however busy the machine.
    std::vector<std::string> Program(const larktest::Headless& run, const std::string& account) {
        std::vector<std::string> args = larktest::HeadlessProgram(run);
        args.insert(args.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile(),
                                 "--store-key", storeKey, "--social-account", account, "--verbose"});
        return args;
    }
    // Runs `args` until `done` holds (checked every 50 ms), then kills it
    // with SIGKILL; false when it ended first or `seconds` passed.
    bool RunUntilKilled(const std::vector<std::string>& args, const std::string& log,
                        const std::function<bool()>& done, larktest::ProgramRun& run, int seconds) {
        if (!larktest::Start(args, log, run)) return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        bool reached = false;
        while (!(reached = done()) && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(run.pid, &status, WNOHANG) == run.pid) {
                run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(run.pid, SIGKILL);
        larktest::Finish(run);
        return reached;
    }

    // Runs the program to its end on scripts/online-NAME.txt (its shots
    // beside the binary, its output in `folder`); prints its seconds.
    struct Ended {
        bool ok = false;
        std::string log;
    };
    Ended RunToEnd(const std::string& name, const std::string& user, long long startMs,
                   const std::string& frames, const std::string& account, const std::string& folder) {
        const larktest::Headless headless{std::string(LARK_SCRIPT_DIR) + "/online-" + name + ".txt",
                                          user,
                                          std::string(LARK_SHOT_DIR) + "/online-" + name + ".png",
                                          startMs,
                                          frames,
                                          "16"};
        const std::string log = folder + "/" + name + ".log";
        larktest::ProgramRun run;
        Ended ended;
        ended.ok = larktest::Start(Program(headless, account), log, run) && larktest::Finish(run) == 0;
        std::printf("run %s: %.1f s\n", name.c_str(), run.seconds);
        ended.log = larktest::ReadText(log);
        return ended;
    }

    larkserver_test::ServerFixture server;
    std::string storeKey;
};

TEST_F(OnlineMilestone, TwoPlayersMeetTradeAGiftBuyOnceAndInstallAPack) {
    LARK_TEST_SET_ONLY();
    const auto testStart = std::chrono::steady_clock::now();
    const kesto_test::TempDir dir;
    storeKey = server.storeKeyFile();
    ASSERT_FALSE(storeKey.empty()) << server.lastError();

    // Seeding: alice and bob, friends on the simulated Facebook, both playing.
    ASSERT_TRUE(server.seedFriends("facebook", {{kAlice, "alice"}, {kBob, "bob"}})) << server.lastError();
    // The content file: one startup pack defining template 7101.
    const std::string userA = dir / "alice";
    ASSERT_NO_FATAL_FAILURE(larktest::PreparePackTown(dir, userA));
    std::ofstream(dir / "filler.bin", std::ios::binary) << Filler(3 << 20);
    std::ofstream(dir / "content.json")
        << R"({"packs": [{"name": "Winter_Deco", "version": 2, "id": 3, "kind": 1, "endDate": "2100-01-01",
               "entries": [{"name": "decorationtemplate.data", "file": "decorationtemplate.data"},
                           {"name": "filler.bin", "file": "filler.bin"}]}]})";
    const std::string tool = LARKTOOL_EXE;
    ASSERT_EQ(0,
              std::system(
                  (tool + " packs content " + (dir / "content.json") + " " + (dir / "content.dat")).c_str()));
    const std::string content = larktest::ReadText(dir / "content.dat");
    ASSERT_GT(content.size(), 3u << 20);
    ASSERT_TRUE(server.putFile(kContentFile, content)) << server.lastError();
    // The header's range, the list's, then the first chunk, cut after 1 MiB.
    ASSERT_GT(server.addScript(R"({"path": "/files/)" + std::string(kContentFile) +
                               R"(", "times": 3, "cut_after": )" + std::to_string(kCut) + "}"),
              0)
        << server.lastError();

    // Player A: past the tutorial, of a level the restart popup comes at.
    std::ofstream(dir / "gameplayer.json")
        << R"({"block": "gameplayer", "player": {"tag": "GPLA", "fields": {"Coins": 1450, "Currency2": 10,
               "Level": 12, "NextElementId": 7, "Rubies": 5, "TutorialStep": 13}},
               "ownedExpansions": {}, "secondIds": {}, "thirdIds": {},
               "bannedFromSocial": false, "bannedFromGame": false})";
    ASSERT_EQ(0, std::system((tool + " save build " + (dir / "gameplayer.json") + " " + userA +
                              "/documents/gameplayer")
                                 .c_str()));
    larktest::TellStory(userA, kStartMs);
    // The simulated device store sells the shipped catalogue's ruby pack.
    std::ofstream(userA + "/documents/store-products.json")
        << R"({"products":[{"id":"ruby_handful","title":"Ruby Handful","description":"10 rubies",)"
           R"("price":0.99,"currency_code":"USD","currency_symbol":"$","locale":"en_US",)"
           R"("formatted_price":"$0.99"}]})";
    std::ofstream(userA + "/documents/QADEBUG.txt") << R"({"OVOT":{"LOG":1,"LEVEL":5,"SEND":"INSTANT"}})";

    // A1's first purchase report is held: the store's transaction is finished
    // only after its answer, so the kill once the report is in finds it still
    // unfinished on every machine (run A3 has it delivered again).
    ASSERT_GT(server.addScript(
                  R"({"path": "/partners/inapp_crm/*", "match": {"action": "end_transaction"}, "times": 1,
                      "hold": true})"),
              0)
        << server.lastError();

    // Run A1: the pack, then the sign-in.
    const std::uint64_t a1Since = server.lastSeq();
    const larktest::Headless a1{std::string(LARK_SCRIPT_DIR) + "/online-a1.txt",
                                userA,
                                std::string(LARK_SHOT_DIR) + "/online-a1.png",
                                kStartMs,
                                "4500",
                                "16"};
    for (const char* shot : {"a-before-pack", "a-pack", "a-signed-in", "a-shop", "b-signed-in", "b-world",
                             "b-bubble", "b-visit", "b-gifts", "b-gift-sent"})
        std::filesystem::remove(std::string(LARK_SHOT_DIR) + "/" + shot + ".png");
    larktest::ProgramRun runA1;
    const auto registered = [&] {
        for (const auto& request : server.requests(a1Since))
            if (request.path.rfind("/partners/inapp_crm/", 0) == 0 &&
                (request.formField("action") == "end_transaction" ||
                 request.queryField("action") == "end_transaction"))
                return true;
        return false;
    };
    const bool a1Ended = RunUntilKilled(Program(a1, "alice"), dir / "a1.log", registered, runA1, 120);
    std::printf("run a1: %.1f s\n", runA1.seconds);
    const std::string a1Log = larktest::ReadText(dir / "a1.log");
    ASSERT_TRUE(a1Ended) << "exit " << runA1.status << "\n" << a1Log;
    // The device store's state as the kill left it, for run A3.
    const std::string storeState = userA + "/documents/store-state";
    ASSERT_TRUE(std::filesystem::is_regular_file(storeState));
    std::filesystem::copy_file(storeState, dir / "store-state-at-kill");

    // The content file's ranges in order: the list's header and the list,
    // the first chunk (cut), the list again 30 s of the clock on, the first
    // chunk again from the bytes the pack's state counts (none of a cut
    // chunk is kept), and the last chunk from the byte after it.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    for (const auto& request : server.requests(a1Since)) {
        if (request.path != std::string("/files/") + kContentFile) continue;
        EXPECT_TRUE(request.tls);
        unsigned long long first = 0, last = 0;
        ASSERT_EQ(std::sscanf(request.header("Range").c_str(), "bytes=%llu-%llu", &first, &last), 2)
            << request.header("Range");
        ranges.emplace_back(first, last);
    }
    ASSERT_GE(ranges.size(), 7u);
    EXPECT_EQ(ranges[0], (std::pair<std::uint64_t, std::uint64_t>{0, 3}));
    EXPECT_EQ(ranges[1].first, 4u);
    const std::uint64_t packStart = ranges[1].second + 1;
    EXPECT_EQ(ranges[2].first, packStart);
    EXPECT_GT(ranges[2].second - ranges[2].first, kCut) << "a chunk longer than the cut";
    EXPECT_EQ(ranges[3], ranges[0]);
    EXPECT_EQ(ranges[4], ranges[1]);
    EXPECT_EQ(ranges[5], ranges[2]) << "the cut chunk asked again from the pack's counted bytes";
    EXPECT_EQ(ranges[6].first, ranges[5].second + 1) << "the last chunk after the first";
    // Each range names one byte past its chunk (dropped): here the file's end.
    EXPECT_EQ(ranges[6].second, content.size());
    // Later list checks fetch no pack byte again.
    for (std::size_t i = 7; i < ranges.size(); ++i) EXPECT_LT(ranges[i].first, packStart);

    // A's cache folder: the pack downloaded and installed, its checksum kept.
    larktest::ProgramRun dump;
    ASSERT_TRUE(larktest::Start({LARKTOOL_EXE, "packs", "cache", "dump", userA + "/caches"},
                                dir / "packs.json", dump) &&
                larktest::Finish(dump) == 0)
        << larktest::ReadText(dir / "packs.json");
    Json::Value cache;
    ASSERT_TRUE(Json::Reader().parse(larktest::ReadText(dir / "packs.json"), cache));
    const Json::Value* pack = nullptr;
    for (const Json::Value& p : cache["packs"])
        if (p["name"].asString() == "Winter_Deco") pack = &p;
    ASSERT_NE(pack, nullptr) << cache.toStyledString();
    EXPECT_EQ((*pack)["downloaded"].asInt(), 1) << cache.toStyledString();
    EXPECT_EQ((*pack)["installed"].asInt(), 1) << cache.toStyledString();
    EXPECT_EQ((*pack)["receivedBytes"].asUInt64(), (*pack)["size"].asUInt64());
    EXPECT_EQ((*pack)["offset"].asUInt64(), packStart);
    EXPECT_EQ((*pack)["checksum"].asString().size(), 16u);

    // "a-pack": the lantern where the placeholder's footprint and icon stood
    // (data/entities/wintergate's element of template 7101, at (583, 372)
    // on a 960 x 640 screen; the camera does not move).
    const std::string before = std::string(LARK_SHOT_DIR) + "/a-before-pack.png";
    const std::string packShot = std::string(LARK_SHOT_DIR) + "/a-pack.png";
    EXPECT_FALSE(larktest::SameArea(before, packShot, 540, 290, 630, 400));
    // The rest of the town is as it was, but for a walker or two passing (on the wall clock
    // they stand elsewhere at each shot): 30,000 pixels, a walker about 300.
    const int elsewhere = larktest::DifferingPixels(before, packShot, 0, 420, 300, 520);
    EXPECT_GE(elsewhere, 0);
    EXPECT_LT(elsewhere, 1000) << "the rest of the town";
    const larktest::Shot placeholder(before);
    const larktest::Shot lantern(packShot);
    ASSERT_TRUE(placeholder.Valid() && lantern.Valid());
    const larktest::Colour footprint{0xa0, 0xc0, 0x90}, icon{0xe0, 0x8a, 0x1e}, art{0x4a, 0x7a, 0x3a};
    EXPECT_GT(placeholder.Count(573, 367, 593, 377, footprint, 40), 100) << "no footprint before";
    EXPECT_GT(placeholder.Count(563, 302, 603, 342, icon, 24), 0) << "no content-needed icon before";
    EXPECT_EQ(lantern.Count(563, 302, 603, 342, icon, 24), 0) << "an icon after";
    EXPECT_LT(lantern.Count(553, 300, 613, 360, art, 30), 60 * 60) << "nothing drawn at the element";

    // The sign-in: A's account logged in with alice's credential, her town
    // and its summary stored under it.
    const std::string alice = std::string("facebook:") + kAlice;
    bool authenticated = false;
    for (const auto& request : server.requests(a1Since))
        authenticated = authenticated || request.path == "/" + alice + "/authenticate";
    EXPECT_TRUE(authenticated) << a1Log;
    const auto stored = server.sql(
        "SELECT d.key FROM storage_data d JOIN auth_credentials c ON c.account = d.account "
        "WHERE c.credential = ?1 ORDER BY d.key",
        {alice});
    ASSERT_EQ(stored.size(), 2u) << a1Log;
    EXPECT_EQ(stored[0][0], "townData");
    EXPECT_EQ(stored[1][0], "townInfo");
    for (const char* shot : {"a-signed-in", "a-shop"})
        EXPECT_TRUE(std::filesystem::exists(std::string(LARK_SHOT_DIR) + "/" + shot + ".png")) << shot;

    // Run B1: player B, a fresh user folder, the story told.
    const std::string userB = dir / "bob";
    larktest::TellStory(userB, kStartMs + 60000);
    std::ofstream(userB + "/documents/QADEBUG.txt") << R"({"OVOT":{"LOG":1,"LEVEL":5,"SEND":"INSTANT"}})";
    const std::uint64_t b1Since = server.lastSeq();
    const Ended runB1 = RunToEnd("b1", userB, kStartMs + 60000, "2600", "bob", dir / "");
    const std::string& b1Log = runB1.log;
    EXPECT_TRUE(runB1.ok) << b1Log;
    // B's pack: the same ranges, none cut.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> bRanges;
    for (const auto& request : server.requests(b1Since)) {
        if (request.path != std::string("/files/") + kContentFile) continue;
        unsigned long long first = 0, last = 0;
        if (std::sscanf(request.header("Range").c_str(), "bytes=%llu-%llu", &first, &last) == 2)
            bRanges.emplace_back(first, last);
    }
    ASSERT_GE(bRanges.size(), 4u);
    EXPECT_EQ(bRanges[0], ranges[0]);
    EXPECT_EQ(bRanges[1], ranges[1]);
    EXPECT_EQ(bRanges[2], ranges[2]);
    EXPECT_EQ(bRanges[3], ranges[6]);

    // The sign-in as bob finds alice among the friends who play, her
    // summary enters B's friend cache, and the visit loads her town.
    const std::string bob = std::string("facebook:") + kBob;
    bool bobAuthenticated = false;
    for (const auto& request : server.requests(b1Since))
        bobAuthenticated = bobAuthenticated || request.path == "/" + bob + "/authenticate";
    EXPECT_TRUE(bobAuthenticated) << b1Log;
    EXPECT_NE(b1Log.find(std::string("snsmanager: network 4 friends of mode 0: 1: ") + kAlice + "\n"),
              std::string::npos)
        << b1Log;
    EXPECT_NE(b1Log.find("friend cache: " + alice + " \"Wintergate\" level 12"), std::string::npos) << b1Log;
    EXPECT_NE(b1Log.find("fetching the town of " + alice), std::string::npos) << b1Log;
    EXPECT_NE(b1Log.find("the town of " + alice + " arrived"), std::string::npos) << b1Log;
    // "b-visit": her town with the pack's lantern where it stands in hers,
    // under the friend-town bar's plate with her town's name.
    const std::string visitShot = std::string(LARK_SHOT_DIR) + "/b-visit.png";
    // The lantern's 460 pixels the same, but for a walker crossing them.
    const int lanternChanged = larktest::DifferingPixels(packShot, visitShot, 560, 336, 606, 346);
    EXPECT_GE(lanternChanged, 0);
    EXPECT_LT(lanternChanged, 115) << "the pack's lantern";
    const larktest::Shot visit(visitShot);
    ASSERT_TRUE(visit.Valid());
    EXPECT_GT(visit.Count(12, 12, 272, 96, larktest::Colour{0xf8, 0xf0, 0xdc}, 24), 8000)
        << "the bar's plate";
    EXPECT_LT(visit.Count(812, 568, 948, 628, larktest::Colour{0x50, 0x7b, 0xa5}, 16), 100)
        << "a visited town: no menu";
    // The gift: one message in alice's inbox, sent under bob's credential.
    const auto waiting = server.sql(
        "SELECT m.sender, m.params FROM messaging_messages m JOIN auth_credentials c ON c.account = "
        "m.account WHERE m.transport = 'inbox' AND c.credential = ?1",
        {alice});
    ASSERT_EQ(waiting.size(), 1u) << b1Log;
    EXPECT_EQ(waiting[0][0], bob);
    EXPECT_NE(waiting[0][1].find("\"gift\""), std::string::npos) << waiting[0][1];

    // Run A2: player A again, the clock on. A1's kill came after the
    // purchase's registration: its credit saved or not, A2 ends with it
    // credited once.
    const std::string documentsA = userA + "/documents";
    const auto a1Tokens = larktest::LoggedTokens(documentsA + "/ovot_log.txt");
    ASSERT_FALSE(a1Tokens.empty()) << "A1 logged no event";
    // The postman's shots, every 50 refreshes from 700 (scripts/online-a2.txt).
    const auto postmanShot = [](int frame) {
        return std::string(LARK_SHOT_DIR) + "/a-postman" + (frame == 900 ? "" : "-" + std::to_string(frame)) +
               ".png";
    };
    for (int frame = 700; frame < 1750; frame += 50) std::filesystem::remove(postmanShot(frame));
    std::filesystem::remove(std::string(LARK_SHOT_DIR) + "/a-gifts.png");
    const Ended runA2 = RunToEnd("a2", userA, kStartMs + 120000, "1900", "alice", dir / "");
    const std::string& a2Log = runA2.log;
    EXPECT_TRUE(runA2.ok) << a2Log;
    const auto rubies = [&] {
        return larktest::DumpSaved(dir, "save", documentsA + "/gameplayer")["player"]["fields"]["Rubies"]
            .asInt();
    };
    constexpr int kStartRubies = 5, kPackRubies = 10;
    EXPECT_EQ(rubies(), kStartRubies + kPackRubies) << a2Log;
    Json::Value reports;
    ASSERT_TRUE(server.control("GET", "/partners/reports", Json::Value(), &reports));
    ASSERT_EQ(reports["accepted"].size(), 1u) << reports.toStyledString();
    const std::string transaction = reports["accepted"][0]["transaction_id"].asString();
    EXPECT_FALSE(transaction.empty());

    // Bob's gift: fetched once (gone from the server), saved once, shown.
    EXPECT_NE(a2Log.find("larkhollow: received 1 gift(s) from another player"), std::string::npos) << a2Log;
    EXPECT_TRUE(server.sql("SELECT id FROM messaging_messages").empty())
        << "the fetch took it off the server";
    const Json::Value gifts = larktest::DumpSaved(dir, "save", documentsA + "/giftdata");
    int fromBob = 0;
    for (const Json::Value& record : gifts["records"])
        fromBob += record["fields"]["Sender"].asString() == bob;
    EXPECT_EQ(gifts["records"].size(), 1u) << gifts.toStyledString();
    EXPECT_EQ(fromBob, 1) << gifts.toStyledString();
    // The postman (his gift sign, #cc4466) among the quest givers in a shot
    // after the gift came (the last mark the log names before it); the
    // gifts tab holds one gift cell (#eeddaa) and no other.
    const std::size_t received = a2Log.find("larkhollow: received 1 gift(s)");
    ASSERT_NE(received, std::string::npos) << a2Log;
    const std::size_t mark = a2Log.rfind("host: mark at refresh ", received);
    const int arrived = mark == std::string::npos ? 0 : std::atoi(a2Log.c_str() + mark + 22);
    ASSERT_LT(arrived, 1600) << "the gift came too late for the postman's shots";
    // The postman's sign and the cell are the test set's colours.
    if (larktest::kTestSetArt) {
        int postman = 0;
        for (int frame = 700; frame < 1750; frame += 50) {
            const larktest::Shot town(postmanShot(frame));
            if (frame > arrived && town.Valid())
                postman =
                    std::max(postman, town.Count(0, 70, 960, 530, larktest::Colour{0xcc, 0x44, 0x66}, 8));
        }
        EXPECT_GT(postman, 300) << "no postman after the gift came at refresh " << arrived;
        const larktest::Shot giftTab(std::string(LARK_SHOT_DIR) + "/a-gifts.png");
        ASSERT_TRUE(giftTab.Valid());
        const larktest::Colour cell{0xee, 0xdd, 0xaa};
        EXPECT_GT(giftTab.Count(190, 310, 880, 410, cell, 8), 20000) << "no gift cell";
        EXPECT_LT(giftTab.Count(190, 410, 880, 620, cell, 8), 100) << "a second gift cell";
    }

    // Tracking: both players' events under two device ids, no token twice
    // for one player, every token A1 logged before its kill on the server.
    Json::Value kept;
    ASSERT_TRUE(server.control("GET", "/tracking/events", Json::Value(), &kept));
    const std::map<std::string, std::multiset<std::uint32_t>> tokens = larktest::ServerTokens(kept);
    EXPECT_EQ(tokens.size(), 2u);
    const std::string trackedA = larktest::ReadText(documentsA + "/ovot_log.txt");
    const std::multiset<std::uint32_t>* heldA = nullptr;
    for (const auto& [udid, own] : tokens) {
        for (std::uint32_t token : own) EXPECT_EQ(own.count(token), 1u) << udid << " token " << token;
        if (trackedA.find(udid) != std::string::npos) heldA = &own;
    }
    ASSERT_NE(heldA, nullptr) << "no udid of the server in A's log";
    for (std::uint32_t token : a1Tokens) EXPECT_EQ(heldA->count(token), 1u) << "token " << token;

    // Run A3: the device store's state put back as A1's kill left it.
    std::filesystem::copy_file(dir / "store-state-at-kill", storeState,
                               std::filesystem::copy_options::overwrite_existing);
    const std::uint64_t a3Since = server.lastSeq();
    const Ended runA3 = RunToEnd("a3", userA, kStartMs + 240000, "1340", "alice", dir / "");
    const std::string& a3Log = runA3.log;
    EXPECT_TRUE(runA3.ok) << a3Log;
    EXPECT_NE(a3Log.find("[Store] transaction " + transaction + " is recorded as credited"),
              std::string::npos)
        << a3Log;
    EXPECT_EQ(rubies(), kStartRubies + kPackRubies);
    ASSERT_TRUE(server.control("GET", "/partners/reports", Json::Value(), &reports));
    ASSERT_EQ(reports["accepted"].size(), 1u) << reports.toStyledString();
    EXPECT_EQ(reports["accepted"][0]["transaction_id"].asString(), transaction);
    int reported = 0;
    for (const auto& request : server.requests(a3Since))
        reported += request.path.rfind("/partners/inapp_crm/", 0) == 0 &&
                    (request.formField("action") == "end_transaction" ||
                     request.queryField("action") == "end_transaction");
    EXPECT_EQ(reported, 1) << "the delivered purchase reported again";

    // A's town in the cloud: "townData" dumped by the content tool holds the
    // saved town's elements where they stand, the pack's lantern among them;
    // "townInfo" her town's name and level.
    const auto cloud = server.sql(
        "SELECT d.key, d.data FROM storage_data d JOIN auth_credentials c ON c.account = d.account "
        "WHERE c.credential = ?1 ORDER BY d.key",
        {alice});
    ASSERT_EQ(cloud.size(), 2u);
    std::ofstream(dir / "townData", std::ios::binary) << cloud[0][1];
    const Json::Value cloudTown = larktest::DumpSaved(dir, "town", dir / "townData");
    const Json::Value saved = larktest::DumpSaved(dir, "town", documentsA + "/gamemap1");
    const auto standing = [](const Json::Value& town) {
        std::vector<std::string> elements;
        for (const Json::Value& e : town["elements"]) {
            const Json::Value& f = e["fields"];
            elements.push_back(e["tag"].asString() + " " + f["ElementId"].asString() + " " +
                               f["TemplateId"].asString() + " " + f["TileX"].asString() + "," +
                               f["TileY"].asString());
        }
        std::sort(elements.begin(), elements.end());
        return elements;
    };
    EXPECT_EQ(standing(cloudTown), standing(saved)) << cloudTown.toStyledString() << saved.toStyledString();
    EXPECT_NE(larktest::NewestElement(cloudTown, 7101), nullptr) << "the pack's lantern in the cloud";
    const Json::Value player = larktest::DumpSaved(dir, "save", documentsA + "/gameplayer");
    EXPECT_EQ(cloudTown["level"].asInt(), player["player"]["fields"]["Level"].asInt());
    EXPECT_EQ(cloudTown["name"].asString(), saved["town"]["TownName"].asString());
    Json::Value info;
    ASSERT_TRUE(Json::Reader().parse(cloud[1][1], info)) << cloud[1][1];
    const std::vector<std::uint8_t> name = ovwebtools::Base64DecodeBytes(info["kn"].asString(), 0);
    EXPECT_EQ(std::string(name.begin(), name.end()), saved["town"]["TownName"].asString());
    EXPECT_EQ(info["lvl"].asInt(), player["player"]["fields"]["Level"].asInt());

    // The session's online parts are the real ones with --server.
    larktest::Headless seams{"", userA, "", kStartMs + 300000, "60", "16"};
    std::vector<std::string> listSeams = Program(seams, "alice");
    listSeams.push_back("--list-seams");
    std::string listed;
    EXPECT_TRUE(larktest::RunToEnd(listSeams, dir / "seams.log", listed)) << listed;
    for (const char* seam :
         {"services.online", "services.onlineClient", "session.socialNetworks", "session.friendCache",
          "session.friendIslandPopupMaker", "session.onlineManager", "session.townOnline",
          "session.packJobRunner", "session.purchaseProducts", "session.serverTimeClient", "shell.online"})
        EXPECT_NE(listed.find(std::string(seam) + " real\n"), std::string::npos) << seam << " is not real";

    // No log holds a secret of the run: the accounts' passwords (the
    // sessions' tokens) and the purchase's receipt.
    std::set<std::string> secrets;
    for (const auto& request : server.requests()) {
        if (request.path.size() > 13 &&
            request.path.compare(request.path.size() - 13, 13, "/authenticate") == 0 &&
            !request.queryField("password").empty())
            secrets.insert(request.queryField("password"));
    }
    ASSERT_TRUE(server.control("GET", "/partners/reports", Json::Value(), &reports));
    for (const Json::Value& accepted : reports["accepted"]) secrets.insert(accepted["receipt"].asString());
    secrets.erase("");
    EXPECT_GE(secrets.size(), 3u) << "two passwords and a receipt";
    for (const std::string& log :
         {dir / "a1.log", dir / "b1.log", dir / "a2.log", dir / "a3.log", dir / "seams.log",
          documentsA + "/ovot_log.txt", userB + "/documents/ovot_log.txt", server.logFile()}) {
        const std::string text = larktest::ReadText(log);
        EXPECT_FALSE(text.empty()) << log;
        for (const std::string& secret : secrets)
            EXPECT_EQ(text.find(secret), std::string::npos) << log << " holds a secret";
    }

    std::printf("whole test: %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - testStart).count());
}

}  // namespace
