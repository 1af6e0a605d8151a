// The island flower's effects in a headless frame of the whole game: once
// the player's own town shows, its island is marked cleared and a flower
// (a decoration of the flower's template, drawn here with the petal sprite,
// whose pinks, creams and oranges are no light blue) is placed low in the
// middle of the screen and tapped. Twelve frames later the screen is read back against the same
// place read just before: the effects' shipped sprite draws its light blue
// there. The run then ends; its last frame is kept as a screenshot.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/application/Game.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/Decoration.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/WorldManager.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "renderer/gl/GLCalls.h"

namespace {

namespace gl = kesto::video::gl;
using kesto::core::Vector2f;

constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr int kFrames = 900;
constexpr int kSettleFrames = 30;
constexpr int kShowFrames = 12;
constexpr int kDrawEvery = 4;
static_assert(kShowFrames % kDrawEvery == 0);

// data/sprites/flower_fx.json: light blues, red well below green and blue.
bool FxBlue(const unsigned char* p) {
    return p[0] < 200 && p[1] > 200 && p[2] > 220;
}

struct FlowerRun {
    bool started = false;
    bool effectsCreated = false;
    bool fxSpriteLoaded = false;
    Vector2f at;
    std::vector<unsigned char> before;
    std::vector<unsigned char> after;
};

void ReadScreen(std::vector<unsigned char>& out) {
    std::vector<unsigned char> raw(static_cast<std::size_t>(kWidth) * kHeight * 4);
    gl::ReadPixels(0, 0, kWidth, kHeight, gl::RGBA, gl::UNSIGNED_BYTE, raw.data());
    out.resize(raw.size());
    const std::size_t row = static_cast<std::size_t>(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y) std::copy_n(&raw[(kHeight - 1 - y) * row], row, &out[y * row]);
}

int CountAround(const std::vector<unsigned char>& rgba, const Vector2f& at, int half) {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(at.y) - half);
         y < std::min(kHeight, static_cast<int>(at.y) + half); ++y)
        for (int x = std::max(0, static_cast<int>(at.x) - half);
             x < std::min(kWidth, static_cast<int>(at.x) + half); ++x)
            n += FxBlue(&rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4]) ? 1 : 0;
    return n;
}

class FlowerGame : public Game {
public:
    explicit FlowerGame(FlowerRun& run) : m_run(run) {}

    void Frame() override {
        Game::Frame();
        const int frame = m_frame++;
        if (m_run.started) {
            if (++m_shown != kShowFrames) return;
            ReadScreen(m_run.after);
            RequestExit();
            return;
        }
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        game::CGameMap* map = game::CGameMap::GetInstance();
        // The intro town comes first, then the player's own.
        if (map != nullptr && map != m_lastMap) {
            m_lastMap = map;
            ++m_towns;
        }
        const bool own = town != nullptr && map != nullptr && map->IsLoaded() && m_towns >= 2 &&
                         map->GetIslandTile() != nullptr;
        m_settled = own ? m_settled + 1 : 0;
        if (m_settled < kSettleFrames || frame % kDrawEvery != 0) return;
        ReadScreen(m_run.before);
        PlaceAndTapFlower(*map);
        m_run.started = true;
    }

private:
    void PlaceAndTapFlower(game::CGameMap& map) {
        CTemplateManager* templates = CTemplateManager::GetInstance();
        if (templates->GetItemById(game::CDecoration::kFlowerTemplate) == nullptr) {
            auto flower = std::make_shared<CDecorationTemplateEntity>();
            flower->SetId(game::CDecoration::kFlowerTemplate);
            flower->SetSizeX(1);
            flower->SetSizeY(1);
            flower->SetMapSprite("sprites/iso_map/flowers.sprite");
            templates->Insert(game::CDecoration::kFlowerTemplate, flower);
        }
        map.GetIslandTile()->SetKind(game::CWorldManager::kClearedIsland);

        game::CIsoRenderer& iso = *map.GetIsoRenderer();
        const float zoom = iso.GetZoom();
        const kesto::core::Vector2i cell = iso.PixelToTile(
            Vector2f((kWidth / 2.0f - iso.GetOriginX()) / zoom, (330.0f - iso.GetOriginY()) / zoom));
        std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag("DECO"));
        auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
        if (record == nullptr) return;
        record->SetTemplateId(game::CDecoration::kFlowerTemplate);
        record->SetTileX(cell.x);
        record->SetTileY(cell.y);
        auto* flower =
            dynamic_cast<game::CDecoration*>(map.AddElement(game::CMapElement::Create(*record, &map), true));
        if (flower == nullptr) return;
        m_run.effectsCreated = flower->AreEffectsCreated();
        m_run.fxSpriteLoaded =
            flower->GetFlowerFx() != nullptr && flower->GetFlowerFx()->GetSprite() != nullptr;
        m_run.at = flower->GetScreenPositionAt(iso.GetOriginX(), iso.GetOriginY(), zoom);
        flower->OnDefaultClick(game::CMapElement::kClickEnd);
    }

    FlowerRun& m_run;
    int m_settled = 0;
    int m_towns = 0;
    const game::CGameMap* m_lastMap = nullptr;
    int m_shown = 0;
    int m_frame = 0;
};

TEST(FlowerFxFrame, ATappedFlowerOnAClearedIslandShowsItsEffects) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(EFFECTS_FRAME_DIR) + "/flower-fx-frame.png";
    const std::string frames = std::to_string(kFrames);
    FlowerRun run;
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", frames.c_str(), "--draw-every",
                      std::to_string(kDrawEvery).c_str(), "--size", "512x384", "--screenshot", shot.c_str(),
                      "--user-dir", user.c_str(), "--data", LARK_DATA_DIR},
                     [&run] { return larktest::WithServices(std::make_unique<FlowerGame>(run)); }));
    ASSERT_TRUE(run.started) << "the player's own town did not show";
    EXPECT_TRUE(run.effectsCreated);
    EXPECT_TRUE(run.fxSpriteLoaded) << "flower_fx.bsprite is not shipped";
    ASSERT_EQ(static_cast<std::size_t>(kWidth) * kHeight * 4, run.after.size());
    EXPECT_TRUE(std::ifstream(shot).good());
    EXPECT_GT(CountAround(run.after, run.at, 40) - CountAround(run.before, run.at, 40), 60)
        << "no flower effects around (" << run.at.x << ", " << run.at.y << ")";
}

}  // namespace
