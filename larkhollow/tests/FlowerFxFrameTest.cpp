// The island flower's effects in a headless frame of the whole game: once
// the player's own town shows, its island is marked cleared and a flower
// (the shipped flower template, whose pinks and pale yellow are no light
// blue) is placed low in the middle of the screen and tapped. Twelve frames
// later the screen is read back against the same place read just before: the
// effects' shipped sprite draws its light blue there. The run then ends; its
// last frame is kept as a screenshot.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/application/Game.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/Decoration.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/WorldManager.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/TownFrame.h"

namespace {

using kesto::core::Vector2f;

constexpr int kFlowerFxFrameWidth = larktest::kTownFrameWidth;
constexpr int kFlowerFxFrameHeight = larktest::kTownFrameHeight;

// data/sprites/flower_fx.json: light blues, red well below green and blue.
bool FxBlue(const unsigned char* p) {
    return p[0] < 200 && p[1] > 200 && p[2] > 220;
}

struct FlowerRun {
    larktest::TownFrames frames;
    bool flowerSpriteLoaded = false;
    bool effectsCreated = false;
    bool fxSpriteLoaded = false;
    Vector2f at;
};

int CountAround(const std::vector<unsigned char>& rgba, const Vector2f& at, int half) {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(at.y) - half);
         y < std::min(kFlowerFxFrameHeight, static_cast<int>(at.y) + half); ++y)
        for (int x = std::max(0, static_cast<int>(at.x) - half);
             x < std::min(kFlowerFxFrameWidth, static_cast<int>(at.x) + half); ++x)
            n += FxBlue(&rgba[(static_cast<std::size_t>(y) * kFlowerFxFrameWidth + x) * 4]) ? 1 : 0;
    return n;
}

class FlowerGame : public larktest::TownFrameGame {
public:
    explicit FlowerGame(FlowerRun& run) : TownFrameGame(run.frames), m_run(run) {}

private:
    bool CanStart(game::CGameMap& map) override { return map.GetIslandTile() != nullptr; }
    void Start(game::CGameMap& map) override { PlaceAndTapFlower(map); }
    void Shown() override { RequestExit(); }

    void PlaceAndTapFlower(game::CGameMap& map) {
        map.GetIslandTile()->SetKind(game::CWorldManager::kClearedIsland);
        // The tap wins the island, which counts an achievement whose popup
        // hides the map's effects: this frame is about the flower's own.
        if (CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance())
            achievements->Clear();

        game::CIsoRenderer& iso = *map.GetIsoRenderer();
        const float zoom = iso.GetZoom();
        const kesto::core::Vector2i cell = iso.PixelToTile(Vector2f(
            (kFlowerFxFrameWidth / 2.0f - iso.GetOriginX()) / zoom, (330.0f - iso.GetOriginY()) / zoom));
        std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag("DECO"));
        auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
        if (record == nullptr) return;
        record->SetTemplateId(game::CDecoration::kFlowerTemplate);
        record->SetTileX(cell.x);
        record->SetTileY(cell.y);
        auto* flower =
            dynamic_cast<game::CDecoration*>(map.AddElement(game::CMapElement::Create(*record, &map), true));
        if (flower == nullptr) return;
        m_run.flowerSpriteLoaded =
            flower->GetSpriteCopy() != nullptr && flower->GetSpriteCopy()->GetSprite() != nullptr;
        m_run.effectsCreated = flower->AreEffectsCreated();
        m_run.fxSpriteLoaded =
            flower->GetFlowerFx() != nullptr && flower->GetFlowerFx()->GetSprite() != nullptr;
        m_run.at = flower->GetScreenPositionAt(iso.GetOriginX(), iso.GetOriginY(), zoom);
        flower->OnDefaultClick(game::CMapElement::kClickEnd);
    }

    FlowerRun& m_run;
};

TEST(FlowerFxFrame, ATappedFlowerOnAClearedIslandShowsItsEffects) {
    LARK_TEST_SET_ONLY();
    const std::string shot = std::string(EFFECTS_FRAME_DIR) + "/flower-fx-frame.png";
    FlowerRun run;
    ASSERT_EQ(0, larktest::RunOverOwnTown(shot, [&run] { return std::make_unique<FlowerGame>(run); }));
    ASSERT_TRUE(run.frames.started) << "the player's own town did not show";
    EXPECT_TRUE(run.flowerSpriteLoaded) << "island_flower.bsprite is not shipped";
    EXPECT_TRUE(run.effectsCreated);
    EXPECT_TRUE(run.fxSpriteLoaded) << "flower_fx.bsprite is not shipped";
    ASSERT_EQ(static_cast<std::size_t>(kFlowerFxFrameWidth) * kFlowerFxFrameHeight * 4,
              run.frames.after.size());
    EXPECT_TRUE(std::ifstream(shot).good());
    EXPECT_GT(CountAround(run.frames.after, run.at, 40) - CountAround(run.frames.before, run.at, 40), 60)
        << "no flower effects around (" << run.at.x << ", " << run.at.y << ")";
}

}  // namespace
