// The tutorial played by a new player in a headless run of the program with
// scripted input, from its first step (a player saved at step 0, the intro
// story finished) over the own demo town: the advisor's welcome closed by
// its OK, the menu and its shop entry, the guided house (template 644) in
// the shop's houses tab, placed on free land and confirmed, its first build
// tap, the experience it gives collected (the advisor's page faded first by
// a tap on it), and its second build tap, which finishes the house. The tutorial passes through the steps of
// each action to step 7, and the save holds step 7 and the built house. Its own binary: one program run per
// case.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/map/Constructable.h"
#include "game/map/GameMap.h"
#include "game/player/Player.h"
#include "game/states/NewMarketGui2.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

constexpr int kFrames = 2100;
// Positions on the 960 x 640 screen: the advisor's OK and page
// (data/gui/level90.json), the HUD's menu button and the menu's shop entry,
// the shop's second cell (the cottage is first), the house's placement
// (dragged from where it appears to free land at tile-accurate spots, then
// the placement panel's confirm) and the site.
constexpr const char* kOpening =
    "410 down 1 740 583\n"
    "412 up 1 740 583\n"
    "500 down 1 896 568\n"
    "502 up 1 896 568\n"
    "550 down 1 896 225\n"
    "552 up 1 896 225\n"
    "630 down 1 550 167\n"
    "632 up 1 550 167\n"
    "690 down 1 365 165\n"
    "694 move 1 420 220\n"
    "698 move 1 480 280\n"
    "702 move 1 600 340\n"
    "706 move 1 700 420\n"
    "710 move 1 760 460\n"
    "718 up 1 760 460\n"
    "750 down 1 715 352\n"
    "752 up 1 715 352\n"
    "800 down 1 755 405\n"
    "802 up 1 755 405\n"
    "1010 down 1 600 530\n"
    "1012 up 1 600 530\n";
constexpr int kSiteX = 755;
constexpr int kSiteY = 420;

// The demo town's jewel tower and crystal mine near the site, which take
// taps during the tutorial (their windows would open), and the two bubbles
// over the elements right above the site: the ring leaves them.
bool NearOtherElement(int x, int y) {
    constexpr int kOthers[][2] = {{575, 530}, {625, 338}};
    for (const auto& at : kOthers) {
        if (std::hypot(x - at[0], y - at[1]) < 70.0) return true;
    }
    constexpr int kBubbles[][2] = {{705, 350}, {795, 355}};
    for (const auto& at : kBubbles) {
        if (std::hypot(x - at[0], y - at[1]) < 50.0) return true;
    }
    return false;
}

// The script: the opening; then, the page faded, taps on a ring around the
// site 20 points apart, which collect the experience the first build tap
// gave wherever its random hops left it (while the tutorial waits for it,
// nothing else takes a tap there): from just off the site's picture (a
// hop that bounces off the top of the advisor's page may rest close by; no
// later tap must land on the site) out to 230 points; then the second
// build tap.
std::string Script() {
    std::string script = kOpening;
    int frame = 1060;
    for (int y = 80; y < 636; y += 20) {
        for (int x = 205; x < 956; x += 20) {
            const double d = std::hypot(x - kSiteX, y - kSiteY);
            if (d > 230.0 || std::hypot(x - kSiteX, y - kSiteY - 10) < 65.0 || NearOtherElement(x, y))
                continue;
            const std::string at = " 1 " + std::to_string(x) + " " + std::to_string(y) + "\n";
            script += std::to_string(frame) + " down" + at + std::to_string(frame + 1) + " up" + at;
            frame += 2;
        }
    }
    frame += 48;
    const std::string site = " 1 " + std::to_string(kSiteX) + " " + std::to_string(kSiteY) + "\n";
    return script + std::to_string(frame) + " down" + site + std::to_string(frame + 2) + " up" + site;
}

// The game, which records each tutorial step the player reaches and, at
// the end, the guided houses on the town map.
class TutorialGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (const CPlayer* player = CPlayer::GetInstance()) {
            const int step = player->GetRecord().GetTutorialStep();
            if (steps.empty() || steps.back() != step) steps.push_back(step);
        }
        if (frames == kFrames - 1) {
            if (const game::CGameMap* map = game::CGameMap::GetInstance()) {
                std::list<game::CMapElement*> houses;
                map->GetElementsByTemplateId(houses, game::CNewMarketGui2::kGuidedTutorialItem, false);
                placed = static_cast<int>(houses.size());
                built =
                    static_cast<int>(std::count_if(houses.begin(), houses.end(), [](game::CMapElement* e) {
                        auto* house = dynamic_cast<game::CConstructable*>(e);
                        return house != nullptr && !house->IsInConstruction();
                    }));
            }
        }
    }

    static inline int frames = 0;
    static inline std::vector<int> steps;
    static inline int placed = -1;
    static inline int built = -1;
};

TEST(TutorialRun, ANewPlayerBuysPlacesAndBuildsTheGuidedHouseAndReachesStepSeven) {
    // Its taps land on the test set's layout.
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy(std::string(LARK_TUTORIAL_USERS_DIR) + "/tutorial-step-0/documents",
                          user + "/documents", std::filesystem::copy_options::recursive);
    const std::string script = dir / "input.txt";
    std::ofstream(script) << Script();
    const std::string shot = std::string(LARK_SHOT_DIR) + "/tutorial-run.png";
    ASSERT_EQ(0, larktest::RunScripted(kFrames, 16, shot, user, LARK_DATA_DIR, script, [] {
                  return larktest::WithServices(std::make_unique<TutorialGame>());
              }));

    // Each step in turn: the welcome (0), the shop's step (1), the guided
    // house chosen (3), placed (4), its first build tap (5), its experience
    // collected (6), finished (7).
    const std::vector<int> expected = {0, 1, 3, 4, 5, 6, 7};
    std::vector<int> reached;
    for (int step : TutorialGame::steps) {
        if (step <= 7) reached.push_back(step);
    }
    EXPECT_EQ(reached, expected);
    EXPECT_EQ(TutorialGame::placed, 1) << "guided houses on the map";
    EXPECT_EQ(TutorialGame::built, 1) << "guided houses built";

    // The save the finished house wrote.
    const std::string dump = dir / "gameplayer.json";
    larktest::ProgramRun tool;
    ASSERT_TRUE(larktest::Start({LARKTOOL_EXE, "save", "dump", user + "/documents/gameplayer"}, dump, tool));
    ASSERT_EQ(larktest::Finish(tool), 0) << larktest::ReadText(dump);
    EXPECT_NE(larktest::ReadText(dump).find("\"TutorialStep\" : 7"), std::string::npos)
        << larktest::ReadText(dump);
}

}  // namespace
