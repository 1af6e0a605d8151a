// The age gate in headless runs of the program on a device in the
// child-protection region (--country US): on a first start the purchase
// notice, then the age screen; a typed 12 puts the game in the limited mode
// every reader answers (the session's accessor, the town host, the quests),
// and a start after that answer shows no screen. On an install that
// did not begin with a new game, 12 gives the locked notice, and 13, typed
// after the server asked for the age again, the congratulation. Shots of the
// screens are kept beside the test binary and read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ShellCalls.h"
#include "app/ShellServices.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/fonts/FontMgrText.h"
#include "game/fonts/OverlayPainting.h"
#include "game/player/Player.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestManager.h"
#include "larkhollow/ShellAgeGate.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/RunTracking.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::ads::AgeGateScreen;

// What the readers answered at the end, and the screens in the order they came.
struct Seen {
    std::vector<std::string> screens;
    bool limited = false;
    bool townLimited = false;
    bool questsLimited = false;
};

std::string Name(const AgeGateScreen& screen) {
    switch (screen.GetKind()) {
        case AgeGateScreen::Kind::kPurchaseNotice:
            return "notice";
        case AgeGateScreen::Kind::kAge:
            return "age";
        case AgeGateScreen::Kind::kEmail:
            return "email";
        case AgeGateScreen::Kind::kResult:
            break;
    }
    return "result " + std::to_string(screen.Variant());
}

class AgeGateGame : public Game {
public:
    AgeGateGame(larkhollow::ProgramAgeGate& gate, Seen& seen, bool fresh, int askAgainAt)
        : m_gate(gate), m_seen(seen), m_fresh(fresh), m_askAgainAt(askAgainAt) {}

    void Frame() override {
        Game::Frame();
        ++m_frames;
        game::ads::CCoppaAccessor* accessor = m_gate.Accessor();
        // An install whose save had its tutorial done: the flag the new game set goes.
        if (!m_fresh && CPlayer::GetInstance() != nullptr) accessor->SetGameFreshInstall(false);
        // The server's "showCoppa" command.
        if (m_frames == m_askAgainAt) {
            accessor->SetLimitationDateScreenShowed(false);
            accessor->ShowCoppaLimitationDateScreen();
        }
        // A screen is known by a number of its own, not by its address: a new
        // one may be made where a closed one was. A screen's time up never
        // goes back, so one not up a frame ago, or whose time went back, is new.
        std::map<const AgeGateScreen*, Up> up;
        for (const auto& screen : m_gate.Screens()->Screens()) {
            const auto before = m_up.find(screen.get());
            const int number = before != m_up.end() && before->second.seconds <= screen->upFor
                                   ? before->second.number
                                   : ++m_screensMade;
            up[screen.get()] = {number, screen->upFor};
            const std::string name = Name(*screen);
            if (!screen->closing && (m_seen.screens.empty() || m_seen.screens.back() != name) &&
                m_shown.insert(number).second)
                m_seen.screens.push_back(name);
        }
        m_up = std::move(up);
        m_seen.limited = session->coppaAccessor.IsCoppaLimited();
        m_seen.townLimited = session->townHost.IsChildProtectionLimited();
        if (CQuestManager* quests = CQuestManager::GetInstance())
            m_seen.questsLimited = quests->GetHost().IsCoppaLimited();
    }

private:
    larkhollow::ProgramAgeGate& m_gate;
    Seen& m_seen;
    bool m_fresh;
    int m_askAgainAt;
    int m_frames = 0;
    struct Up {
        int number;
        double seconds;
    };
    // The screens up at the last frame, the numbers given and those recorded.
    std::map<const AgeGateScreen*, Up> m_up;
    int m_screensMade = 0;
    std::set<int> m_shown;
};

// One run of `frames` in the region on `user` with `script` (may be empty),
// its last frame and named shots beside the test binary.
Seen RunInRegion(const std::string& user, const std::string& script, int frames, const char* endShot,
                 bool fresh = true, int askAgainAt = -1) {
    Seen seen;
    larkhollow::ProgramAgeGate gate("US", false);
    app::ShellServices neighbours;
    game::FontMgrText overlayText;
    game::GameOverlayPainter overlayPainter(overlayText, [] { return 0; });
    neighbours.overlayPainter = &overlayPainter;
    neighbours.limitationScreens = &gate;
    neighbours.pushStore = &gate;
    const std::string shot = std::string(LARK_SHOT_DIR) + "/" + endShot + ".png";
    const std::string count = std::to_string(frames);
    std::vector<const char*> args = {"--headless", "--frames", count.c_str(), "--draw-every", "16",
                                     "--size",     "960x640",  "--country",   "US",           "--user-dir",
                                     user.c_str(), "--data",   LARK_DATA_DIR, "--screenshot", shot.c_str()};
    if (!script.empty()) args.insert(args.end(), {"--input", script.c_str()});
    const int code = larktest::RunInProcess(
        args,
        [&] {
            auto made = std::make_unique<AgeGateGame>(gate, seen, fresh, askAgainAt);
            gate.Start(kesto::System::GetUserFolder(nullptr), larktest::RunTracking());
            Game::Services services;
            services.coppaAccessor = gate.Accessor();
            services.ageGate = gate.Accessor();
            services.showLimitationScreens = [] { app::ShowLimitationsScreens(); };
            return larktest::WithServices(std::move(made), services);
        },
        neighbours);
    EXPECT_EQ(code, 0);
    return seen;
}

std::string ShotPath(const char* name) {
    return std::string(LARK_SHOT_DIR) + "/" + name + ".png";
}

// The screen's card, the age screen's typed digits in its white field.
constexpr larktest::Colour kCard{247, 240, 219};
constexpr larktest::Colour kInk{51, 36, 20};

TEST(AgeGateRun, FirstStartInTheRegionAsksThenLimits) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "first.txt";
    std::ofstream(script) << "300 shot age-gate-notice\n"
                          // A tap on the notice's button, which the screen takes from the game.
                          << "310 down 1 480 484\n"
                          << "312 up 1 480 484\n"
                          << "360 screen type 12\n"
                          << "362 screen press dateDoneButton\n"
                          << "420 shot age-gate-typed\n"
                          << "430 screen press continueButton\n";
    const Seen first = RunInRegion(user, script, 470, "age-gate-first");
    // A new game marks the install fresh: no result screen follows the answer.
    EXPECT_EQ(first.screens, (std::vector<std::string>{"notice", "age"}));
    EXPECT_TRUE(first.limited);
    EXPECT_TRUE(first.townLimited) << "the HUD's community entry and the town visits";
    EXPECT_TRUE(first.questsLimited);
    const game::ads::CStorage stored(user + "/documents/preferences");
    EXPECT_TRUE(stored.GetBool(game::ads::keys::kStatus));
    EXPECT_TRUE(stored.GetBool(game::ads::keys::kPurchaseNotice));
    EXPECT_FALSE(stored.GetBool(game::ads::keys::kDeactivated));

    const larktest::Shot notice(ShotPath("age-gate-notice"));
    ASSERT_TRUE(notice.Valid());
    EXPECT_GT(notice.Count(200, 130, 760, 500, kCard, 10), 150000) << "the notice's card";
    const larktest::Shot typed(ShotPath("age-gate-typed"));
    ASSERT_TRUE(typed.Valid());
    EXPECT_GT(typed.Count(210, 274, 300, 302, kInk, 40), 40) << "the typed age in the field";
}

// The start after that answer (one program run per test): nothing is asked again.
TEST(AgeGateRun, ASecondStartAsksNothingAndStaysLimited) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user + "/documents");
    {
        game::ads::CStorage answered(user + "/documents/preferences");
        answered.SetBool(game::ads::keys::kPurchaseNotice, true);
        answered.SetDate(game::ads::keys::kDate,
                         game::ads::BirthDateForAge(12, larktest::kRunStartMs / 1000));
        answered.SetBool(game::ads::keys::kStatus, true);
        answered.SetBool(game::ads::keys::kEnabled, true);
    }
    const Seen second = RunInRegion(user, "", 330, "age-gate-second");
    // The loading's end asked: the age-screen request wrote the region it saw.
    EXPECT_TRUE(game::ads::CStorage(user + "/documents/preferences").GetBool(game::ads::keys::kRegion));
    EXPECT_TRUE(second.screens.empty());
    EXPECT_TRUE(second.limited);
    EXPECT_TRUE(second.townLimited);
}

TEST(AgeGateRun, AnInstallNotFreshShowsTheLockedNoticeThenTheCongratulation) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "answers.txt";
    std::ofstream(script) << "310 screen press acceptButton\n"
                          << "360 screen type 12\n"
                          << "370 screen press continueButton\n"
                          << "430 shot age-gate-locked\n"
                          << "440 screen press okButton\n"
                          << "500 screen type 13\n"
                          << "510 screen press continueButton\n"
                          << "570 shot age-gate-congratulation\n"
                          << "580 screen press okButton\n";
    const Seen seen = RunInRegion(user, script, 640, "age-gate-answers", false, 470);
    EXPECT_EQ(seen.screens, (std::vector<std::string>{"notice", "age", "result 3", "age", "result 1"}));
    EXPECT_FALSE(seen.limited);
    EXPECT_FALSE(seen.townLimited);
    for (const char* name : {"age-gate-locked", "age-gate-congratulation"}) {
        const larktest::Shot shot(ShotPath(name));
        ASSERT_TRUE(shot.Valid()) << name;
        EXPECT_GT(shot.Count(200, 130, 760, 500, kCard, 10), 150000) << name;
    }
}

}  // namespace
