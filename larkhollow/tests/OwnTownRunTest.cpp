// The player's own demo town in a headless run of the program: a drag that
// starts on the town, clear of the HUD's buttons, moves the town, and once
// the lemonade stand is built the quest it completes is celebrated over the
// town; the complete popup's continue opens its follow-ons, as the run goes
// on.
// A community building waiting at its last step (the demo town hall, placed
// when the town shows) opens the community-building popup when tapped: two
// rows, the emeralds the player holds checked, the moon flowers asked for.
// Closing it leaves the hall waiting; with every item held, its finish takes
// them and inaugurates the hall. Its own binary: one program run per case.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CCommunityBuildingEntity.h"
#include "game/application/Game.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/gui/CommunityBuildingPopupGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/map/CommunityBuilding.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/player/Player.h"
#include "game/quests/QuestManager.h"
#include "game/states/DialogueStates.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// The own town shows well before this refresh on a cold start.
constexpr int kOpenFrame = 500;
constexpr int kDragEndFrame = 540;
constexpr int kBuiltFrame = 550;
constexpr int kCongratsFrame = 556;
constexpr int kFrames = 570;
// The press starts on the town's land, clear of the HUD's buttons (data/gui/level31.json).
constexpr float kPressX = 780.0f;
constexpr float kPressY = 112.0f;
constexpr const char* kScript =
    "# from the town's land down and to the left\n"
    "510 down 1 780 112\n"
    "514 move 1 760 150\n"
    "518 move 1 720 220\n"
    "522 move 1 660 300\n"
    "530 up 1 660 300\n"
    "# the complete popup's continue (data/gui/level72.json, element 19)\n"
    "556 shot quest-congratulation\n"
    "560 down 1 610 490\n"
    "562 up 1 610 490\n";
// The lemonade stand, and the build task of quest 1 (data/tables/tasktemplate.json).
constexpr int kStand = 2001;
constexpr int kBuildEvent = 10;

std::vector<int> QuestIds() {
    std::vector<int> ids;
    if (const CQuestManager* quests = CQuestManager::GetInstance()) {
        for (const auto& [id, status] : quests->GetStatuses()) ids.push_back(id);
    }
    return ids;
}

bool Has(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

class OwnTownGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (frames == kOpenFrame) Open();
        if (frames == kDragEndFrame) cameraAfter = Camera();
        if (frames == kBuiltFrame && opened) {
            questsBefore = QuestIds();
            session->questEvents.NotifyEvent(kBuildEvent, kStand, 1);
        }
        if (frames == kCongratsFrame) {
            auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
            congratulated = town != nullptr &&
                            dynamic_cast<game::GS_QuestCongratsState*>(town->GetCurrentSubState()) != nullptr;
            questsCongratulated = QuestIds();
        }
        if (frames == kFrames) {
            questsAfter = QuestIds();
            if (const CQuestManager* quests = CQuestManager::GetInstance())
                standCompletions = quests->GetCompletionCount(1);
        }
    }

    static inline int frames = 0;
    static inline bool opened = false;
    static inline bool pressOnButton = false;
    static inline kesto::core::Vector2f cameraBefore{0.0f, 0.0f};
    static inline kesto::core::Vector2f cameraAfter{0.0f, 0.0f};
    static inline bool congratulated = false;
    static inline std::vector<int> questsBefore;
    static inline std::vector<int> questsCongratulated;
    static inline std::vector<int> questsAfter;
    static inline int standCompletions = -1;

private:
    static kesto::core::Vector2f Camera() {
        game::CGameMap* map = game::CGameMap::GetInstance();
        return map != nullptr ? map->GetCamera()->GetPosition() : kesto::core::Vector2f(0.0f, 0.0f);
    }
    void Open() {
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        CPlayer* player = CPlayer::GetInstance();
        if (town == nullptr || town->IsIntroMode() || player == nullptr) return;
        // A returning player: past the tutorial, so the town scrolls under a drag.
        player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        const game::CGui* hud = town->GetHudWindow();
        const game::GUILayout* layout = hud != nullptr ? hud->GetLayout() : nullptr;
        for (int zone = 0; layout != nullptr && zone < layout->GetZoneCount(); ++zone)
            pressOnButton = pressOnButton || layout->HitTestZone(zone, kPressX, kPressY);
        cameraBefore = Camera();
        opened = true;
    }
};

TEST(OwnTownRun, ADragOverTheTownMovesItAndABuiltStandOpensTheNextQuests) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/own-town-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    ASSERT_EQ(0, larktest::RunScripted(kFrames, 16, shot, user, LARK_DATA_DIR, script, [] {
                  return larktest::WithServices(std::make_unique<OwnTownGame>());
              }));
    ASSERT_TRUE(OwnTownGame::opened) << "the own town did not show by frame " << kOpenFrame;

    // The drag started beside the HUD's buttons, and the town followed it.
    EXPECT_FALSE(OwnTownGame::pressOnButton) << "the script's press is on a HUD button";
    const float dx = OwnTownGame::cameraAfter.x - OwnTownGame::cameraBefore.x;
    const float dy = OwnTownGame::cameraAfter.y - OwnTownGame::cameraBefore.y;
    EXPECT_GT(dx * dx + dy * dy, 50.0f * 50.0f) << "the town did not move: " << dx << ", " << dy;

    // Quest 1 was open; built, it is completed and congratulated, and quests
    // 2 and 4 open once the congratulation is closed.
    EXPECT_TRUE(Has(OwnTownGame::questsBefore, 1));
    EXPECT_FALSE(Has(OwnTownGame::questsBefore, 2));
    EXPECT_TRUE(OwnTownGame::congratulated) << "no congratulation over the town";
    EXPECT_FALSE(Has(OwnTownGame::questsCongratulated, 2)) << "follow-ons before the congratulation closed";
    EXPECT_EQ(OwnTownGame::standCompletions, 1);
    EXPECT_FALSE(Has(OwnTownGame::questsAfter, 1));
    EXPECT_TRUE(Has(OwnTownGame::questsAfter, 2));
    EXPECT_TRUE(Has(OwnTownGame::questsAfter, 4));
}

// The demo town hall (data/tables/timebasedbuildingtemplate.json): three
// build steps, so it waits at step 2; it needs two emeralds and three moon
// flowers (data/tables/spellinventoryitemtemplate.json).
constexpr int kTownHall = 3951;
constexpr int kHallWaitingStep = 2;
constexpr int kHallTile = 14;
constexpr int kHallElementId = 900;
constexpr int kEmerald = 4512, kMoonFlower = 4513;
constexpr int kHallTapFrame = 510;
constexpr int kPopupFrame = 521;
constexpr int kClosedFrame = 540;
constexpr int kFinishedFrame = 575;
constexpr int kHallFrames = 580;
// The hall stands at the camera's tile; its look covers the middle of the
// screen. The popup of two rows (data/gui/level5.json, its panel 80 pixels
// shorter than three rows' and moved down by half of it): its close at
// (704, 106) 44 x 44, its finish at (380, 476) 200 x 56.
constexpr const char* kHallScript =
    "510 down 1 480 340\n"
    "512 up 1 480 340\n"
    "521 shot community-popup\n"
    "530 down 1 726 128\n"
    "532 up 1 726 128\n"
    "550 down 1 480 340\n"
    "552 up 1 480 340\n"
    "560 down 1 480 504\n"
    "562 up 1 480 504\n";

game::CCommunityBuilding* Hall() {
    game::CGameMap* map = game::CGameMap::GetInstance();
    return map != nullptr ? dynamic_cast<game::CCommunityBuilding*>(map->GetElementById(kHallElementId))
                          : nullptr;
}

game::GS_CommunityInauguration* Inauguration(game::GameState* state) {
    auto* town = dynamic_cast<game::GS_Shire*>(state);
    return town != nullptr ? dynamic_cast<game::GS_CommunityInauguration*>(town->GetCurrentSubState())
                           : nullptr;
}

class HallGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (frames == kOpenFrame) Open();
        if (frames == kHallTapFrame - 1) waitingBeforeTap = Hall() != nullptr && Hall()->IsAtWaitingStep();
        if (frames == kPopupFrame) {
            const game::GS_CommunityInauguration* state = Inauguration(GetCurrentState());
            const game::CCommunityBuildingPopupGui* popup =
                state != nullptr ? state->GetBuildingPopup() : nullptr;
            if (popup != nullptr) {
                rows = popup->GetRowCount();
                counts = {popup->GetCountText(0), popup->GetCountText(1)};
                complete = popup->IsComplete();
            }
        }
        if (frames == kClosedFrame) {
            waitingAfterClose = Hall() != nullptr && Hall()->IsAtWaitingStep();
            closedGone = Inauguration(GetCurrentState()) == nullptr;
            // Now the player holds every item the hall needs, and one more flower.
            if (CPlayer* player = CPlayer::GetInstance()) player->AddInventoryItem(kMoonFlower, 4);
        }
        if (frames == kFinishedFrame) {
            const game::CCommunityBuilding* hall = Hall();
            inaugurated = hall != nullptr && !hall->IsAtWaitingStep() && !hall->IsInConstruction();
            finishedGone = Inauguration(GetCurrentState()) == nullptr;
            if (CPlayer* player = CPlayer::GetInstance()) {
                emeraldsLeft = player->GetInventoryItemCount(kEmerald);
                flowersLeft = player->GetInventoryItemCount(kMoonFlower);
            }
        }
    }

    static inline int frames = 0;
    static inline bool placed = false;
    static inline bool waitingBeforeTap = false;
    static inline int rows = 0;
    static inline std::vector<std::string> counts;
    static inline bool complete = true;
    static inline bool waitingAfterClose = false;
    static inline bool closedGone = false;
    static inline bool inaugurated = false;
    static inline bool finishedGone = false;
    static inline int emeraldsLeft = -1;
    static inline int flowersLeft = -1;

private:
    void Open() {
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        game::CGameMap* map = game::CGameMap::GetInstance();
        CPlayer* player = CPlayer::GetInstance();
        if (town == nullptr || town->IsIntroMode() || map == nullptr || player == nullptr) return;
        // A returning player: past the tutorial, so the town's elements take taps.
        player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        player->AddInventoryItem(kEmerald, 2);
        CCommunityBuildingEntity record;
        record.SetTemplateId(kTownHall);
        record.SetTileX(kHallTile);
        record.SetTileY(kHallTile);
        record.SetElementId(kHallElementId);
        record.SetConstructionStep(kHallWaitingStep);
        map->AddElement(game::CMapElement::Create(record, map), false);
        game::CMapCamera& view = *map->GetCamera();
        view.SetZoom(1.0f);
        view.SetPosition(map->GetIsoRenderer()->TileToIso(kHallTile, kHallTile));
        view.UpdateDrawables();
        placed = Hall() != nullptr;
    }
};

TEST(OwnTownRun, ACommunityBuildingAtItsLastStepShowsWhatItNeedsAndOpensOnlyFromItsFinish) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/inauguration-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kHallScript;
    ASSERT_EQ(0, larktest::RunScripted(kHallFrames, 16, shot, user, LARK_DATA_DIR, script,
                                       [] { return larktest::WithServices(std::make_unique<HallGame>()); }));
    ASSERT_TRUE(HallGame::placed) << "the own town did not show by frame " << kOpenFrame;
    EXPECT_TRUE(HallGame::waitingBeforeTap);
    EXPECT_EQ(HallGame::rows, 2) << "no community-building popup";
    EXPECT_EQ(HallGame::counts, (std::vector<std::string>{"2/2", "0/3"}));
    EXPECT_FALSE(HallGame::complete);
    EXPECT_TRUE(HallGame::closedGone) << "the close did not end the inauguration";
    EXPECT_TRUE(HallGame::waitingAfterClose) << "closing inaugurated the hall";
    EXPECT_TRUE(HallGame::inaugurated) << "the finish did not inaugurate the hall";
    EXPECT_TRUE(HallGame::finishedGone);
    EXPECT_EQ(HallGame::emeraldsLeft, 0) << "the finish takes the required counts";
    EXPECT_EQ(HallGame::flowersLeft, 1);

    // The popup over the dimmed town: its panel, the emeralds' check mark and
    // the flowers' ask button (data/sprites/shopui.json frames 98, 101, 102).
    const larktest::Shot popup(std::string(LARK_SHOT_DIR) + "/community-popup.png");
    ASSERT_TRUE(popup.Valid());
    EXPECT_GT(popup.Count(200, 100, 760, 540, larktest::Colour{0xf0, 0xe0, 0xc0}, 20), 120000) << "panel";
    EXPECT_GT(popup.Count(550, 342, 590, 382, larktest::Colour{0x2f, 0x9e, 0x44}, 30), 800) << "check mark";
    EXPECT_GT(popup.Count(590, 420, 720, 464, larktest::Colour{0x4a, 0x90, 0xd0}, 30), 2500) << "ask button";
}

}  // namespace
