// The town's walkers in headless runs of the program, over a saved town
// (made with larktool town from the description below) and over the demo
// town a new player starts (data/towns/defaultisomap.json): their homes send
// dwarfs, citizens and fairies out, with a crystal mine and two seeded plots.
// Once the own town shows, the player is past the tutorial and the quest
// manager makes its quests available: their givers appear at the houses'
// doors. Each run watches the residents walk and arrive, the mine's load rise
// from the dwarfs' trips and the fairies start the plots, takes a screenshot
// (kept beside the test binary) with the walkers and a giver's marker and the
// crystal mine, then taps the marker: the quest's introduction opens over the
// town. The saved town, read back with larktool town dump, holds the mine's
// load. The towns keep clear of the jewel towers' spots (14, 4) and (3, 15).
// One program run per process.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CMineralSourceEntity.h"
#include "datarecords/entities/gen/CPlantEntity.h"
#include "game/actors/QuestGiver.h"
#include "game/actors/Residents.h"
#include "game/application/Game.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/player/Player.h"
#include "game/quests/QuestManager.h"
#include "game/states/DialogueStates.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kMine = 3201;
constexpr int kShotFrame = 1000;
constexpr int kTapFrame = 2150;
constexpr int kFrames = 2170;
constexpr int kCameraTile = 9;
// data/sprites: the dwarf, the fairies, and the bubble a giver in its giver
// template's look carries over its head (the interface sprite's animation 2,
// the quest marker frame: 96 x 120, its bottom 56 pixels over the feet).
const Colour kDwarf{0x8b, 0x5a, 0x2b};
const Colour kFairy{0x7f, 0xd3, 0xe8};
const Colour kGiverMarker{0xff, 0xf4, 0xd8};
const Colour kMineColour{0x4b, 0xac, 0xc6};

constexpr const char* kTown = R"({
 "town": {"TownName": "Walkers", "MapWidth": 40, "MapHeight": 40},
 "elements": [
  {"tag": "HOUS", "fields": {"ElementId": 1, "TemplateId": 2003, "TileX": 4, "TileY": 5, "ConstructionStep": 2}},
  {"tag": "HOUS", "fields": {"ElementId": 2, "TemplateId": 2001, "TileX": 8, "TileY": 8, "ConstructionStep": 3}},
  {"tag": "HOUS", "fields": {"ElementId": 3, "TemplateId": 2002, "TileX": 15, "TileY": 8, "ConstructionStep": 5}},
  {"tag": "MINE", "fields": {"ElementId": 4, "TemplateId": 3201, "TileX": 12, "TileY": 12, "Byte1": 5, "UpgradeLevel": 0}},
  {"tag": "PLAN", "fields": {"ElementId": 5, "TemplateId": 3101, "TileX": 1, "TileY": 10, "State": 1}},
  {"tag": "PLAN", "fields": {"ElementId": 6, "TemplateId": 3102, "TileX": 7, "TileY": 15, "State": 1}},
  {"tag": "DECO", "fields": {"ElementId": 7, "TemplateId": 1001, "TileX": 11, "TileY": 8}}
 ],
 "expansions": [{"StartX": 0, "StartY": 0, "SizeX": 20, "SizeY": 20}]
})";

using larktest::ReadText;

// larktool with `args`; its output, or empty (with a failure) when it fails.
std::string Larktool(const kesto_test::TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> all{LARKTOOL_EXE};
    all.insert(all.end(), args.begin(), args.end());
    const std::string log = dir / "larktool.log";
    larktest::ProgramRun run;
    if (!larktest::Start(all, log, run) || larktest::Finish(run) != 0) {
        ADD_FAILURE() << "larktool " << args[0] << " " << args[1] << ": " << ReadText(log);
        return {};
    }
    return ReadText(log);
}

// The mine's load and the plants' states in the town.
int MineLoad(const game::CGameMap& map) {
    const game::CMapElement* mine = map.FindElementByTemplateId(kMine);
    const auto* record =
        mine != nullptr ? dynamic_cast<const CMineralSourceEntity*>(&mine->GetEntity()) : nullptr;
    return record != nullptr ? record->GetMiningSteps() : -1;
}

class WorkersGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        game::CGameMap* map = game::CGameMap::GetInstance();
        if (town == nullptr || town->IsIntroMode() || map == nullptr || !map->IsLoaded()) return;
        if (townFrame < 0) Open(*map);
        Watch(*map);
        if (frames == kShotFrame) Shoot(*map);
        if (frames == kTapFrame) Tap(*map);
        if (frames > kTapFrame) {
            for (const auto& sub : town->GetSubStates().GetStates()) {
                if (auto* pretext = dynamic_cast<game::GS_QuestPretextState*>(sub.get()))
                    pretextQuest = pretext->GetQuestId();
            }
        }
    }

    static inline int frames = 0;
    static inline int townFrame = -1;
    static inline int loadAtStart = -1;
    static inline int loadAtEnd = -1;
    static inline std::set<int> residentKinds;
    static inline int mostWalking = 0;
    static inline bool dwarfAtMine = false;
    static inline bool plantStarted = false;
    static inline int givers = 0;
    static inline bool giverShown = false;
    static inline kesto::core::Vector2f giverAtShot;
    static inline kesto::core::Vector2f mineAtShot{-1000.0f, -1000.0f};
    // The residents in sight in the shot: how many, and of which kinds.
    static inline int shownResidents = 0;
    static inline std::set<int> shownKinds;
    static inline int tappedQuest = -1;
    static inline int pretextQuest = -1;

private:
    void Open(game::CGameMap& map) {
        townFrame = frames;
        CPlayer* player = CPlayer::GetInstance();
        if (player != nullptr) player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        game::CMapCamera& view = *map.GetCamera();
        view.SetZoom(1.0f);
        view.SetPosition(map.GetIsoRenderer()->TileToIso(kCameraTile, kCameraTile));
        view.UpdateDrawables();
        loadAtStart = MineLoad(map);
        if (CQuestManager* quests = CQuestManager::GetInstance()) quests->UpdateAvailableQuests(false);
    }

    void Watch(const game::CGameMap& map) {
        int walking = 0;
        int shownGivers = 0;
        givers = 0;
        for (const auto& worker : map.GetWorkers()) {
            const auto* walker = dynamic_cast<const game::CWalkingWorker*>(worker.get());
            if (walker == nullptr) continue;
            if (dynamic_cast<const game::CWorkerQuestGiver*>(walker) != nullptr) {
                ++givers;
                shownGivers += walker->IsVisible() ? 1 : 0;
                continue;
            }
            residentKinds.insert(walker->GetKind());
            walking += walker->GetState() == game::CWalkingWorker::kWalking ? 1 : 0;
            const auto* dwarf = dynamic_cast<const game::CWorkerDwarf*>(walker);
            if (dwarf != nullptr && dwarf->GetActivity() == game::CWorkerDwarf::kFromMine) dwarfAtMine = true;
        }
        mostWalking = std::max(mostWalking, walking);
        giverShown = giverShown || shownGivers > 0;
        for (const auto& element : map.GetElements()) {
            const auto* plant = dynamic_cast<const CPlantEntity*>(&element->GetEntity());
            if (plant != nullptr && plant->GetState() > 1) plantStarted = true;
        }
        loadAtEnd = MineLoad(map);
    }

    // The first shown giver, or null.
    static game::CWorkerQuestGiver* ShownGiver(const game::CGameMap& map) {
        for (const auto& worker : map.GetWorkers()) {
            auto* giver = dynamic_cast<game::CWorkerQuestGiver*>(worker.get());
            if (giver != nullptr && giver->IsVisible() && giver->GetAlpha() == 255) return giver;
        }
        return nullptr;
    }

    void Shoot(const game::CGameMap& map) {
        const game::CIsoRenderer& iso = *map.GetIsoRenderer();
        if (const game::CWorkerQuestGiver* giver = ShownGiver(map))
            giverAtShot = giver->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
        if (const game::CMapElement* mine = map.FindElementByTemplateId(kMine))
            mineAtShot = mine->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
        for (const auto& worker : map.GetWorkers()) {
            const auto* walker = dynamic_cast<const game::CWalkingWorker*>(worker.get());
            if (walker == nullptr || dynamic_cast<const game::CWorkerQuestGiver*>(walker) != nullptr)
                continue;
            if (walker->GetAlpha() < 255 || !walker->IsOnScreen(iso.GetOrigin(), iso.GetZoom())) continue;
            ++shownResidents;
            shownKinds.insert(walker->GetKind());
        }
    }

    // A finger on the giver's marker, pressed and lifted through the map's touches.
    void Tap(game::CGameMap& map) {
        game::CWorkerQuestGiver* giver = ShownGiver(map);
        if (giver == nullptr) return;
        tappedQuest = giver->GetQuestId();
        const game::CIsoRenderer& iso = *map.GetIsoRenderer();
        const kesto::core::Vector2f at = giver->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
        // On the giver's figure (data/sprites/mayor_figure.json), under its marker.
        const kesto::core::TVector2D<float> finger(at.x, at.y - 15.0f);
        map.OnTouchPress(0, finger);
        map.OnTouchRelease(0, finger);
    }
};

// The run over the town `description` describes, saved in the user folder,
// or over the demo town when it is null; its shot of the walkers is `name`.png.
void WatchWalkers(const char* description, const std::string& name) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user + "/documents");
    if (description != nullptr) {
        std::ofstream(dir / "town.json") << description;
        Larktool(dir, {"town", "build", dir / "town.json", user + "/documents/gamemap1"});
    }
    const std::string shot = std::string(LARK_SHOT_DIR) + "/" + name + "-run.png";
    const std::string walkers = std::string(LARK_SHOT_DIR) + "/" + name + ".png";
    std::filesystem::remove(walkers);
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kShotFrame << " shot " << name << "\n";
    const std::string frames = std::to_string(kFrames);
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--start-time", "1800000000000", "--frames", frames.c_str(),
                      "--draw-every", "16", "--size", "960x640", "--screenshot", shot.c_str(), "--user-dir",
                      user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
                     [] { return larktest::WithServices(std::make_unique<WorkersGame>()); }));
    ASSERT_GE(WorkersGame::townFrame, 0) << "the own town never showed";
    EXPECT_EQ((std::set<int>{0, 2, 6}), WorkersGame::residentKinds) << "a dwarf, fairies and a citizen";
    EXPECT_GE(WorkersGame::mostWalking, 2) << "the residents never walked";
    EXPECT_TRUE(WorkersGame::dwarfAtMine) << "the dwarf never reached the mine";
    EXPECT_TRUE(WorkersGame::plantStarted) << "no fairy started a plot";
    // Each trip the dwarf sets out on counts at the mine.
    EXPECT_GE(WorkersGame::loadAtStart, 0);
    EXPECT_GE(WorkersGame::loadAtEnd, WorkersGame::loadAtStart + 1) << "no trip to the mine";
    EXPECT_GE(WorkersGame::loadAtEnd, 2);
    EXPECT_GT(WorkersGame::givers, 0) << "no quest giver came";
    EXPECT_TRUE(WorkersGame::giverShown) << "no giver came into view";
    ASSERT_GT(WorkersGame::tappedQuest, 0) << "no giver in view to tap";
    EXPECT_EQ(WorkersGame::tappedQuest, WorkersGame::pretextQuest) << "the tap did not open the quest";

    // The walkers and the giver's marker over its head in the kept shot.
    const Shot picture(walkers);
    ASSERT_TRUE(picture.Valid());
    EXPECT_GE(WorkersGame::shownResidents, 2);
    if (WorkersGame::shownKinds.count(game::CWorker::kFairy) != 0) {
        EXPECT_GT(picture.Count(0, 0, 960, 640, kFairy, 10), 100) << "no fairy drawn";
    }
    if (WorkersGame::shownKinds.count(game::CWalkingWorker::kDwarf) != 0) {
        EXPECT_GT(picture.Count(0, 0, 960, 640, kDwarf, 10), 100) << "no dwarf drawn";
    }
    const int x = static_cast<int>(WorkersGame::giverAtShot.x);
    const int y = static_cast<int>(WorkersGame::giverAtShot.y);
    ASSERT_TRUE(x >= 48 && x <= 912 && y >= 176 && y <= 640) << "the giver is out of the shot";
    EXPECT_GT(picture.Count(x - 48, y - 176, x + 48, y - 56, kGiverMarker, 12), 3000)
        << "no marker over the giver at " << x << ", " << y;
    // The mine (data/sprites/mine_crystal.json) at its level's animation.
    const int mineX = static_cast<int>(WorkersGame::mineAtShot.x);
    const int mineY = static_cast<int>(WorkersGame::mineAtShot.y);
    ASSERT_TRUE(mineX >= 30 && mineX <= 930 && mineY >= 30 && mineY <= 610) << "the mine is out of the shot";
    EXPECT_GT(picture.Count(mineX - 30, mineY - 30, mineX + 30, mineY + 30, kMineColour, 10), 1500)
        << "no mine drawn at " << mineX << ", " << mineY;

    // The saved town keeps the mine's load.
    Json::Value town;
    Json::CharReaderBuilder builder;
    std::istringstream dump(Larktool(dir, {"town", "dump", user + "/documents/gamemap1"}));
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(builder, dump, &town, &errors)) << errors;
    int saved = -1;
    for (const Json::Value& element : town["elements"]) {
        if (element["fields"]["TemplateId"].asInt() == kMine)
            saved = element["fields"]["MiningSteps"].asInt();
    }
    EXPECT_EQ(WorkersGame::loadAtEnd, saved);
}

TEST(WorkersRun, ResidentsWalkAndDeliverAndAQuestGiverOpensItsQuest) {
    LARK_TEST_SET_ONLY();
    WatchWalkers(kTown, "workers");
}

TEST(WorkersRun, TheDemoTownsResidentsWalkAndDeliver) {
    LARK_TEST_SET_ONLY();
    WatchWalkers(nullptr, "demo-walkers");
}

}  // namespace
