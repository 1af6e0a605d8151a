// A player whose own town holds an element from a content pack this device
// has downloaded: the user folder's caches hold the pack, written by the
// content tool, whose library defines the element's template. In a headless
// run of the program the pack mounts at the start, the town builds the
// element itself instead of a placeholder, and no pack prompt comes up. Its
// own binary: one program run per process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/Placeholder.h"
#include "game/onlinecore/PackManager.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/PackTownRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kPackTemplate = 7101;
constexpr uint32_t kPackId = 3;

class MountedPackGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        const game::CGameMap* map = game::CGameMap::GetInstance();
        if (townFrame < 0) townFrame = renderCount;
        placeholders = placeholders || map->ArePlaceholdersBuilt();
        const game::DLC::PackManager* packs = game::DLC::PackManager::GetInstance();
        mounted = packs != nullptr && packs->IsPackMounted(kPackId);
        for (const auto& state : town->GetSubStates().GetStates()) {
            if (dynamic_cast<const game::GS_PopupState*>(state.get()) != nullptr) ++popupFrames;
        }
        if (map->GetIsoRenderer() == nullptr) return;
        const game::CIsoRenderer& iso = *map->GetIsoRenderer();
        for (const auto& element : map->GetElements()) {
            if (element->GetTemplateId() != kPackTemplate) continue;
            packElement = dynamic_cast<const game::CPlaceholder*>(element.get()) == nullptr ? 1 : 0;
            position = element->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
        }
    }
    static inline int townFrame = -1;
    static inline int popupFrames = 0;
    static inline int packElement = -1;  // 1: the element itself, 0: a placeholder
    static inline bool placeholders = false;
    static inline bool mounted = false;
    static inline kesto::core::Vector2f position;
};

TEST(PackMountShot, APackInTheCachesMountsAtTheStartAndItsElementStandsInTheTown) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    // The pack: the element's table, written as the content tool writes packs.
    ASSERT_NO_FATAL_FAILURE(larktest::PreparePackTown(dir, user));
    std::ofstream(dir / "packs.json")
        << R"({"packs": [{"name": "Winter_Deco", "version": 2, "id": 3, "kind": 2, "endDate": "2100-01-01",
               "entries": [{"name": "decorationtemplate.data", "file": "decorationtemplate.data"}]}]})";
    const std::string tool = LARKTOOL_EXE;
    ASSERT_EQ(0, std::system(
                     (tool + " packs cache write " + (dir / "packs.json") + " " + user + "/caches").c_str()));
    ASSERT_TRUE(std::filesystem::exists(user + "/caches/Winter_Deco.2.pak"));

    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/pack-mounted.png";
    std::filesystem::remove(shotPath);
    // Offline, as the pack prompt's run: the prompt would come at once.
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", "470", "--draw-every", "8", "--size", "960x640",
                      "--screenshot", shotPath.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR},
                     [] { return larktest::WithServices(std::make_unique<MountedPackGame>()); }));

    ASSERT_GE(MountedPackGame::townFrame, 0) << "the own town never showed";
    EXPECT_TRUE(MountedPackGame::mounted) << "the pack was not mounted";
    EXPECT_EQ(1, MountedPackGame::packElement) << "the pack's element is missing or a placeholder";
    EXPECT_FALSE(MountedPackGame::placeholders);
    EXPECT_EQ(0, MountedPackGame::popupFrames) << "a pack prompt came up";
    // The pack's list and state stay as the tool wrote them: nothing to fetch.
    EXPECT_TRUE(std::filesystem::exists(user + "/caches/Winter_Deco.mtd"));

    // Against the placeholder run's colours: no popup frame anywhere and no
    // content-needed icon (orange diamond) over the element.
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    ASSERT_EQ(960, shot.width);
    const Colour frame{0xf0, 0xe0, 0xc0};
    EXPECT_LT(shot.Count(180, 120, 780, 520, frame, 8), 2000) << "a popup frame";
    const int x = static_cast<int>(MountedPackGame::position.x);
    const int y = static_cast<int>(MountedPackGame::position.y);
    ASSERT_GT(x, 60);
    ASSERT_GT(y, 120);
    ASSERT_LT(x, 900);
    ASSERT_LT(y, 600);
    EXPECT_EQ(0, shot.Count(x - 60, y - 120, x + 60, y + 40, Colour{0xe0, 0x8a, 0x1e}, 24))
        << "a content-needed icon";
    // Nor the placeholder's footprint (white at alpha 0x60 over the grass)
    // under it; the lantern's art is drawn there instead: not all grass.
    EXPECT_LT(shot.Count(x - 10, y - 5, x + 10, y + 5, Colour{0xa0, 0xc0, 0x90}, 40), 100) << "a footprint";
    EXPECT_LT(shot.Count(x - 30, y - 60, x + 30, y, Colour{0x4a, 0x7a, 0x3a}, 30), 60 * 60)
        << "nothing drawn at the element";
}

}  // namespace
