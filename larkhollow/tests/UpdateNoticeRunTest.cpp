// The update notices in headless runs of the program against a larkserver
// whose community configuration announces the versions: the game is 1.0.0
// (its "gameversion" 1.0.0a). With latest 1.0.1 and minimum 1.0.0 the
// optional notice comes over the own town once the check has run, and the
// script's "later" closes it; with minimum 1.0.1 the forced notice shows,
// with its one update button. Both are shot and read back; the saved
// "updatenotif" block keeps the notice's time, and with the game's version
// at the latest nothing shows. A fourth up-to-date start since the last rate
// prompt brings the rate prompt over the town, and its count starts again.

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "larkhollow/tests/MilestoneRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/SavedDump.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/ToolRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"

namespace {

using larktest::Colour;
using larktest::Shot;

// The runs' wall clock, as the other program runs start it.
constexpr long long kStartMs = 1800000000000LL;
constexpr int kShotFrame = 500;
constexpr int kLaterFrame = 510;
constexpr int kAfterFrame = 540;

class UpdateNoticeRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }
    void TearDown() override { EXPECT_TRUE(server.stop()) << server.errorOutput(); }

    void Announce(const char* minimum, const char* latest) {
        Json::Value entries(Json::objectValue);
        entries["min"] = minimum;
        entries["latest"] = latest;
        Json::Value body(Json::objectValue);
        body["entries"] = entries;
        ASSERT_TRUE(server.control("PUT", "/community/config", body)) << server.lastError();
    }

    // A player past the tutorial in the demo town, written by larktool.
    bool PrepareUser() {
        const std::string documents = user + "/documents";
        if (::mkdir(user.c_str(), 0755) != 0 || ::mkdir(documents.c_str(), 0755) != 0) return false;
        const std::string users = LARK_USERS_DIR;
        std::string out;
        return larktest::Larktool(
                   dir,
                   {"save", "build", users + "/gameplayer-tutorial-done.json", documents + "/gameplayer"},
                   out) &&
               larktest::Larktool(
                   dir,
                   {"db", "build", users + "/gamesettings-intro-finished.json", documents + "/gamesettings"},
                   out) &&
               larktest::Larktool(
                   dir,
                   {"save", "build", users + "/dailyrewards-collected.json", documents + "/dailyrewardsdata"},
                   out);
    }

    // One run of `frames` with `script`; the program's output.
    std::string Run(const std::string& script, const std::string& frames) {
        const std::string input = dir.Put("input.txt", script);
        const std::string log = dir / "out.txt";
        std::vector<std::string> args =
            larktest::HeadlessProgram({input, user, shots + "/update-notice-last.png", kStartMs, frames});
        args.insert(args.end(), {"--server", server.servicesUrl(), "--ca-file", server.caFile()});
        larktest::ProgramRun run;
        const int code = larktest::Start(args, log, run) ? larktest::Finish(run) : -1;
        const std::string out = kesto_test::TempDir::Slurp(log);
        EXPECT_EQ(code, 0) << out;
        return out;
    }

    // The saved notice block, dumped by larktool.
    Json::Value SavedNotice() {
        return larktest::DumpSaved(dir, "save", user + "/documents/updatenotificationsdata");
    }

    larkserver_test::ServerFixture server;
    kesto_test::TempDir dir;
    std::string user = dir / "user";
    std::string shots = LARK_SHOT_DIR;
};

// The alert box's dimmed screen and its light box in the middle.
void ExpectAlertBox(const Shot& shot, bool shown) {
    ASSERT_TRUE(shot.Valid());
    const int light = shot.Count(330, 250, 630, 390, Colour{0xf0, 0xf0, 0xf0}, 40);
    if (shown) {
        EXPECT_GT(light, 20000) << "no alert box";
    } else {
        EXPECT_LT(light, 20000) << "an alert box";
    }
}

TEST_F(UpdateNoticeRun, TheOptionalNoticeShowsOverTheTownAndLaterClosesIt) {
    Announce("1.0.0", "1.0.1");
    ASSERT_TRUE(PrepareUser());
    const std::string out =
        Run(std::to_string(kShotFrame) + " shot update-notice-optional\n" + std::to_string(kLaterFrame) +
                " alert 1\n" + std::to_string(kAfterFrame) + " shot update-notice-later\n",
            "560");
    EXPECT_NE(out.find("sociallib: the community configuration's \"latest\" is 1.0.1"), std::string::npos)
        << out;
    ExpectAlertBox(Shot(shots + "/update-notice-optional.png"), true);
    ExpectAlertBox(Shot(shots + "/update-notice-later.png"), false);
    const Json::Value saved = SavedNotice();
    EXPECT_GT(saved["lastNoticeTime"].asInt64(), 0) << saved;
    EXPECT_FALSE(saved["upToDate"].asBool()) << saved;
}

TEST_F(UpdateNoticeRun, AMinimumAboveTheGameShowsTheForcedNotice) {
    Announce("1.0.1", "1.0.1");
    ASSERT_TRUE(PrepareUser());
    Run(std::to_string(kShotFrame) + " shot update-notice-forced\n", "520");
    ExpectAlertBox(Shot(shots + "/update-notice-forced.png"), true);
    EXPECT_GT(SavedNotice()["lastNoticeTime"].asInt64(), 0);
}

TEST_F(UpdateNoticeRun, TheFourthUpToDateStartAsksForARating) {
    LARK_TEST_SET_ONLY();
    Announce("1.0.0", "1.0.0");
    ASSERT_TRUE(PrepareUser());
    // Three up-to-date starts counted, a notice long ago.
    std::string out;
    ASSERT_TRUE(larktest::Larktool(
        dir,
        {"save", "build", dir.Put("notice.json", R"({"block": "updatenotif", "lastNoticeTime": 5,
                                        "noticeChecks": 0, "upToDateStarts": 3, "upToDate": true})"),
         user + "/documents/updatenotificationsdata"},
        out))
        << out;
    Run(std::to_string(kShotFrame) + " shot update-rate-prompt\n", "520");
    // The rate prompt (data/gui/level76.json): its light frame over the dimmed town.
    const Shot shot(shots + "/update-rate-prompt.png");
    ASSERT_TRUE(shot.Valid());
    EXPECT_GT(shot.Count(180, 70, 780, 460, Colour{0xf0, 0xe0, 0xc0}, 8), 150000) << "no rate prompt";
    const Json::Value saved = SavedNotice();
    EXPECT_EQ(saved["upToDateStarts"].asInt(), 0) << saved;
    EXPECT_TRUE(saved["upToDate"].asBool()) << saved;
}

TEST_F(UpdateNoticeRun, AGameAtTheLatestShowsNothing) {
    Announce("0.9", "1.0.0");
    ASSERT_TRUE(PrepareUser());
    Run(std::to_string(kShotFrame) + " shot update-notice-none\n", "520");
    ExpectAlertBox(Shot(shots + "/update-notice-none.png"), false);
    const Json::Value saved = SavedNotice();
    EXPECT_TRUE(saved["upToDate"].asBool()) << saved;
    EXPECT_EQ(saved["lastNoticeTime"].asInt64(), 0) << saved;
}

}  // namespace
