// The town's frame drawn headless and read back by pixels: the demo town
// ("defaultisomap" from data/towns) over the shipped terrain sources, its
// elements, a danger area, flying icons and the cloud curtain, each in solid
// colours so the layer on top shows which was drawn last.

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/SeasonCalendar.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/FontText.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShapePainter.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/QuadBatch.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/map/CloudCurtain.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/TownGroundMap.h"
#include "game/map/tests/TownTestSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "renderer/TextureLoader.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TilemapVerb.h"
#include "tools/larktool/TownVerb.h"

namespace {

using game::CGameMap;
using game::CMapElement;
using gametest::Pixel;
using kesto::core::Rectf;
using kesto::core::Vector2f;

constexpr int kTownDrawHouseTemplate = 2001;
constexpr int kTownDrawFlowerTemplate = 459;
// The layers' colours lie far apart, so a single pixel tells which layer was drawn last at that
// point.
const Pixel kGrass = {0, 200, 0, 255};
const Pixel kSea = {0, 0, 120, 255};
const Pixel kTownDrawHouse = {255, 0, 255, 255};
const Pixel kDanger = {255, 0, 0, 255};  // the danger area's colour at its first level
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kWhite = {255, 255, 255, 255};

// A solid square `side` pixels wide standing on its anchor.
std::string Square(int side) {
    const std::string s = std::to_string(side);
    const std::string h = std::to_string(-side);
    const std::string x = std::to_string(-side / 2);
    return R"({"modules": [{"x": 0, "y": 0, "width": )" + s + R"(, "height": )" + s +
           R"(}], "frameModules": [{"module": 0, "x": )" + x + R"(, "y": )" + h +
           R"(}], "frames": [{"count": 1}], "animationFrames": [{"frame": 0, "time": 1}],
              "animations": [{"count": 1}]})";
}

// Flying icons that paint one blue square at a screen point.
class PaintedIcons : public game::IFlyingIconManager {
public:
    void AddIcons(int, int, const Vector2f&, bool, bool) override {}
    void Draw() override {
        // Counted before the sprite check, so a test can tell that the map asked for the icons
        // even when there is nothing to paint.
        ++draws;
        if (sprite == nullptr) return;
        sprite->x = at.x;
        sprite->y = at.y;
        sprite->Draw();
    }
    std::unique_ptr<game::SpritePlayer> sprite;
    Vector2f at;
    int draws = 0;
};

// Serves both tags the demo town's elements are registered under here. The make context is
// ignored, as a plain element needs just its record and its map.
std::unique_ptr<CMapElement> TownDrawMakePlain(const CMapElementEntity& record, CGameMap* map,
                                               const game::SElementMakeContext&) {
    return std::make_unique<towntest::PlainElement>(record, map);
}

// Runs the real loading and drawing code on files held in memory. SetUp supplies the tile maps,
// textures, sprites, templates and element makers; a test then calls LoadHome, places the camera,
// calls DrawFrame and reads pixels back. Screen rectangles depend on the camera, so they have to
// be taken after it has been moved.
class TownDrawTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // Tests without GL before this one may have left these names failed.
        kesto::video::TextureLoader::ResetForTests();
        game::SpriteCache::ResetForTests();
        ASSERT_TRUE(game::QuadBatch::Init());
        // Registering keeps a selector that is already there, so the registry is emptied first to
        // drop what earlier tests left in it.
        CEntityRWRegistry::ResetForTests();
        RegisterGameEntityReaders();
        PutFromData("tilemaps/iso_map.json", "iso_map.tlmap");
        PutFromData("terrain/masks/map_tiles_grass.json", "map_tiles_grass.bin");
        PutFromData("terrain/masks/map_tiles_sea.json", "map_tiles_sea.bin");
        PutSolidTexture("map_tiles_grass.tga", 8, kGrass);
        PutSolidTexture("map_tiles_sea.tga", 8, kSea);
        PutDemoTown();
        PutSprite("house.bsprite", Square(12));
        PutSolidTexture("house.tga", 8, kTownDrawHouse);
        PutSprite("ui/exploration_danger_area.bsprite", Square(8));
        // White on purpose: the area's colour comes from the tint it is drawn with, and white
        // times red gives the kDanger that the test reads back.
        PutSolidTexture("ui/exploration_danger_area.tga", 8, kWhite);
        PutSprite("icon.bsprite", Square(4));
        PutSolidTexture("icon.tga", 8, kBlue);
        PutSprite("iso_map/clouds.bsprite", Square(200));
        PutSolidTexture("iso_map/clouds.tga", 8, kWhite);

        auto* templates = CTemplateManager::CreateInstance();
        auto house = std::make_shared<CProductionBuildingTemplateEntity>();
        house->SetId(kTownDrawHouseTemplate);
        house->SetSizeX(2);
        house->SetSizeY(2);
        // The template names a .sprite under sprites/, while the file supplied above is
        // house.bsprite. Loading maps the one name to the other, so renaming either alone would
        // leave the house unpainted.
        house->SetMapSprite("sprites/house.sprite");
        templates->Insert(kTownDrawHouseTemplate, house);
        // The demo decorations have no sprite here: only the house paints.
        for (int id : {1001, 1002, kTownDrawFlowerTemplate}) {
            auto decoration = std::make_shared<CDecorationTemplateEntity>();
            decoration->SetId(id);
            templates->Insert(id, decoration);
        }
        // Has to come before LoadHome, since the factory picks the maker by the record's tag when
        // the town's elements are made.
        game::CElementFactory::Register(MakeEntityTag("HOUS"), &TownDrawMakePlain);
        game::CElementFactory::Register(MakeEntityTag("DECO"), &TownDrawMakePlain);
    }

    void TearDown() override {
        // The map goes first, while the factory, templates and batch its elements may use still
        // exist. The icon sprite is also released before the base class takes the graphics down.
        m_map.reset();
        m_icons.sprite.reset();
        game::CElementFactory::ResetForTests();
        CTemplateManager::DestroyInstance();
        game::QuadBatch::ResetForTests();
        GraphicsTest::TearDown();
    }

    // Converts a JSON tile map with the same tool code that builds the data and stores the bytes
    // under the name the game opens. It returns nothing because the ASSERT macros can be used just
    // in void functions.
    void PutFromData(const std::string& source, const std::string& name) {
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath(source), json, error)) << error;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(larktool::BuildTilemapBytes(json, bytes, error)) << error;
        m_files->files[kesto::String(name.c_str())] = bytes;
    }

    // The shipped town database as the build writes it (stored masked).
    void PutDemoTown() {
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("towns/defaultisomap.json"), json, error))
            << error;
        const std::string path = m_dir / "defaultisomap";
        tamsa::RecordDB db(path);
        ASSERT_TRUE(larktool::TownFromJson(json, db, error)) << error;
        // Save has to come before the stream below opens the path, as the file is what gets read
        // back. The bytes are then copied into the in-memory file set under the name the map asks
        // for.
        ASSERT_TRUE(db.Save());
        std::ifstream in(path, std::ios::binary);
        // The stream buffer iterators copy each byte as it is; formatted reading with >> would
        // drop bytes that look like white space.
        m_files->files[kesto::String("defaultisomap")] =
            std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The player's home island with no saved town: the demo town, loaded
    // (its draw layer culls against the map's own screen).
    CGameMap& LoadHome() {
        // The new map is built before the assignment destroys the old one. A test that loads
        // repeatedly resets m_map first if two maps must not exist together.
        m_map = std::make_unique<CGameMap>(m_session, static_cast<float>(kSize), static_cast<float>(kSize));
        // File and island are chosen before LoadTown, which reads the town they point to. The
        // reference returned is good until m_map is reset or replaced.
        m_map->SetTownFile(CGameMap::GetGameMapName(1), false);
        m_map->SetIsland(1, 3);
        m_map->LoadTown();
        m_map->Load();
        return *m_map;
    }

    CMapElement* House() const { return m_map->FindElementByTemplateId(kTownDrawHouseTemplate); }

    // The house's sprite rectangle on screen.
    Rectf HouseRect() const {
        const game::CIsoRenderer& iso = *m_map->GetIsoRenderer();
        Rectf r;
        House()->GetScreenRect(r, iso.GetOrigin(), iso.GetZoom());
        return r;
    }

    void DrawFrame() {
        ClearFramebuffer();
        m_map->Draw();
        // Quads wait in the batch until it is flushed; without this the pixels read afterwards
        // could lack the last things drawn.
        kesto::Pellis::SpriteBatch::Instance().Flush();
    }

    static std::string Describe(const Pixel& p) {
        return std::to_string(p[0]) + "/" + std::to_string(p[1]) + "/" + std::to_string(p[2]) + "/" +
               std::to_string(p[3]);
    }
    // The casts cut towards zero, so 10.9 reads pixel 10. Callers check first that the point lies
    // inside the frame.
    static Pixel PixelAt(const Vector2f& p) { return At(static_cast<int>(p.x), static_cast<int>(p.y)); }
    // Whether every pixel of the `side` x `side` square at (x, y) lies within
    // `margin` of `colour` in each channel.
    static bool RegionIs(int x, int y, int side, const Pixel& colour, int margin) {
        for (int j = y; j < y + side; ++j) {
            for (int i = x; i < x + side; ++i) {
                const Pixel p = At(i, j);
                for (int c = 0; c < 4; ++c) {
                    // Widened to int so that the difference can be negative before abs. With
                    // margin 8 a green of 200 accepts 192 to 208; alpha is compared in the same
                    // way.
                    if (std::abs(static_cast<int>(p[c]) - static_cast<int>(colour[c])) > margin) return false;
                }
            }
        }
        return true;
    }

    kesto_test::TempDir m_dir;
    PaintedIcons m_icons;
    // m_icons is declared above the session that is given it, and m_map below, so the map is
    // destroyed before both.
    game::Session m_session{.flyingIcons = m_icons, .townGroundMaker = game::TownGroundMaps()};
    std::unique_ptr<CGameMap> m_map;
};

TEST_F(TownDrawTest, TheDemoTownPaintsItsTerrainUnderItsObjectsAndTheIconsOverThem) {
    CGameMap& map = LoadHome();
    ASSERT_NE(House(), nullptr) << "the demo town has its house";
    game::CMapCamera& camera = *map.GetCamera();
    // The camera is moved first, then the drawables are refreshed for the new view, and after that
    // the house's rectangle is measured.
    camera.SetPosition(House()->GetPosition());
    camera.UpdateDrawables();
    const Rectf house = HouseRect();
    // The pixels read below are placed relative to the house, so a house partly outside the frame
    // would make the later checks meaningless.
    ASSERT_TRUE(house.min.x >= 0.0f && house.max.x <= kSize && house.min.y >= 0.0f && house.max.y <= kSize)
        << "the camera shows the house whole: " << house.min.x << "," << house.min.y;
    const Vector2f middle((house.min.x + house.max.x) / 2, (house.min.y + house.max.y) / 2);

    m_icons.sprite = std::make_unique<game::SpritePlayer>(kesto::String("icon.bsprite"), 0.0f, 0.0f);
    // The icon is 4 pixels high and stands on its anchor, so an anchor 2 below the middle makes it
    // span from 2 above to 2 below, centred on the point tested.
    m_icons.at = Vector2f(middle.x, middle.y + 2.0f);  // over the house's middle
    DrawFrame();
    EXPECT_EQ(m_icons.draws, 1);
    // One pixel below the house's top edge. If the house is 12 high its middle is 6 down and the
    // icon covers 4 to 8 down, so this row still shows the house.
    EXPECT_EQ(PixelAt(Vector2f(middle.x, house.min.y + 1.0f)), kTownDrawHouse) << "the house over the ground";
    EXPECT_EQ(PixelAt(middle), kBlue) << "the flying icon over the house";
    const Pixel ground = PixelAt(Vector2f(house.min.x - 4.0f, house.max.y + 4.0f));
    // Asks that green lead rather than match exactly. Grass at 0, 200, 0 passes; sea at 0, 0, 120
    // fails, since its green is not above its red.
    EXPECT_TRUE(ground[1] > ground[0] && ground[1] > ground[2] && ground[3] == 255)
        << "owned grass beside the house: " << ground[0] << " " << ground[1] << " " << ground[2];
    EXPECT_EQ(At(0, 0)[3], 255) << "the terrain covers the frame";
}

// The calendar's seasons as a fixed list of today's names, installed while it lives.
class TodaysSeasons final : public ISeasonTable {
public:
    TodaysSeasons() { CSeasonCalendar::SetSeasonTable(this); }
    ~TodaysSeasons() override { CSeasonCalendar::SetSeasonTable(nullptr); }
    TodaysSeasons(const TodaysSeasons&) = delete;
    TodaysSeasons& operator=(const TodaysSeasons&) = delete;
    bool FindSeason(int, SCalendarDate&, SCalendarDate&) const override { return false; }
    std::vector<std::string> NamesOfSeasonsOn(const SCalendarDate&) const override { return names; }
    std::vector<std::string> names;
};

// A season with a ground of its own in the data lays the town on it; a
// season without one, and no season, keep the one ground.
TEST_F(TownDrawTest, TheTownLiesOnTheGroundOfTodaysSeason) {
    const Pixel snow = {220, 235, 250, 255};
    // Winter alone gets a ground texture. Spring has none, which makes it the season that must
    // fall back to the plain grass.
    PutSolidTexture("map_tiles_grass_winter.tga", 8, snow);
    TodaysSeasons seasons;
    struct Case {
        std::vector<std::string> seasons;
        Pixel ground;
    };
    // In the last case spring comes first and has no ground, yet snow is expected: the search has
    // to go on past a season without a texture instead of stopping at the first name.
    const Case cases[] = {
        {{}, kGrass}, {{"winter"}, snow}, {{"spring"}, kGrass}, {{"spring", "winter"}, snow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seasons.empty() ? std::string("no season") : c.seasons.back());
        seasons.names = c.seasons;
        // Each case loads the town anew after the names are set, so the ground is chosen with that
        // case's seasons in force.
        CGameMap& map = LoadHome();
        ASSERT_NE(House(), nullptr);
        map.GetCamera()->SetPosition(House()->GetPosition());
        map.GetCamera()->UpdateDrawables();
        DrawFrame();
        const Rectf house = HouseRect();
        // Owned ground left of the house, clear of it and inside the frame.
        const int x = static_cast<int>(house.min.x) - 12;
        const int y = static_cast<int>(house.max.y) - 8;
        ASSERT_TRUE(x >= 0 && y >= 0 && y + 8 <= kSize) << x << "," << y;
        // Margin 8 cannot confuse the two grounds: their red channels are 0 and 220. On failure
        // two opposite corners are printed, which shows whether the square is of one colour.
        EXPECT_TRUE(RegionIs(x, y, 8, c.ground, 8))
            << Describe(At(x, y)) << " " << Describe(At(x + 7, y + 7));
        // Frees this case's map before the next LoadHome builds another; `map` must not be used
        // after this.
        m_map.reset();
    }
}

// A loaded town opens over the middle of its land (the demo town's one
// expansion, tiles 0 to 20 each way), where its house stands on screen.
TEST_F(TownDrawTest, ALoadedTownOpensOverTheMiddleOfItsLand) {
    CGameMap& map = LoadHome();
    ASSERT_NE(House(), nullptr);
    // Tile 10, 10 is halfway between 0 and 20 on both axes. The test never moves the camera
    // itself, so the position compared is the one loading chose.
    const Vector2f middle = map.GetIsoRenderer()->TileToIso(10.0f, 10.0f);
    EXPECT_FLOAT_EQ(map.GetCamera()->GetPosition().x, middle.x);
    EXPECT_FLOAT_EQ(map.GetCamera()->GetPosition().y, middle.y);
    EXPECT_EQ(map.GetIsoRenderer()->GetScreenWidth(), static_cast<float>(kSize));
    DrawFrame();
    const Rectf house = HouseRect();
    const Vector2f centre((house.min.x + house.max.x) / 2, (house.min.y + house.max.y) / 2);
    // The upper bounds are strict because the centre is read as a pixel, and kSize itself is
    // already outside the frame.
    ASSERT_TRUE(centre.x >= 0.0f && centre.x < kSize && centre.y >= 0.0f && centre.y < kSize);
    EXPECT_EQ(PixelAt(centre), kTownDrawHouse) << "the house is drawn where the camera opens";
}

TEST_F(TownDrawTest, TheDangerAreaLiesUnderTheObjectsAndTheCurtainOverEverything) {
    CGameMap& map = LoadHome();
    ASSERT_NE(House(), nullptr);
    // A flower at the house's tile: the danger area is drawn around it.
    const std::unique_ptr<CMapElementEntity> flower =
        towntest::TownFixture::Record(MakeEntityTag("DECO"), kTownDrawFlowerTemplate,
                                      House()->GetEntity().GetTileX(), House()->GetEntity().GetTileY(), 0);
    ASSERT_NE(flower, nullptr);
    map.AddElement(CMapElement::Create(*flower, &map), true);
    ASSERT_NE(map.FindElementByTemplateId(kTownDrawFlowerTemplate), nullptr);
    game::CMapCamera& camera = *map.GetCamera();
    camera.SetPosition(House()->GetPosition());
    camera.UpdateDrawables();
    const Rectf house = HouseRect();
    const Vector2f middle((house.min.x + house.max.x) / 2, (house.min.y + house.max.y) / 2);

    // The danger area comes with the curtain; drawn once the clouds are gone.
    map.StartCloudCurtain();
    ASSERT_NE(map.GetDangerArea(), nullptr);
    // At most 200 steps of 100 ms, 20 seconds of curtain time. A curtain that never lets go then
    // fails the assertion below instead of hanging the run.
    for (int i = 0; i < 200 && map.GetCloudCurtain()->IsHeld(); ++i) {
        map.GetCloudCurtain()->Update(100);
        DrawFrame();
    }
    ASSERT_FALSE(map.GetCloudCurtain()->IsHeld());
    DrawFrame();
    EXPECT_EQ(PixelAt(middle), kTownDrawHouse) << "the house over the danger area";
    // Two pixels left of the house and four above it, so outside its rectangle but still within
    // the danger area around the flower.
    EXPECT_EQ(PixelAt(Vector2f(house.min.x - 2.0f, house.min.y - 4.0f)), kDanger)
        << "the danger area over the ground";

    // A second start brings the clouds back, and the frame is drawn with no update in between, so
    // they must cover the house from the very first frame.
    map.StartCloudCurtain();
    ASSERT_NE(map.GetCloudCurtain(), nullptr);
    DrawFrame();
    EXPECT_EQ(PixelAt(middle), kWhite) << "the clouds cover the house";
}

// The highlight the map's elements draw (House, Plant) is the timed
// animation at the game's animation time, whatever the wall clock says.
class AnimationClockHost : public game::NoGameHost {
public:
    std::uint64_t GetAnimationMillis() const override { return animationMs; }
    std::uint64_t animationMs = 0;
};

class HighlightClockTest : public gametest::GraphicsTest {};

TEST_F(HighlightClockTest, TheMapsHighlightFollowsTheGameAnimationTime) {
    // Animation 0: three frames of one unit each (a 99 ms cycle), 10 pixels apart.
    PutSprite("timed.bsprite", R"({
      "modules": [{"x": 0, "y": 0, "width": 4, "height": 4}],
      "frameModules": [{"module": 0}, {"module": 0, "x": 10}, {"module": 0, "x": 20}],
      "frames": [{"count": 1}, {"count": 1}, {"count": 1}],
      "animationFrames": [{"frame": 0, "time": 1}, {"frame": 1, "time": 1}, {"frame": 2, "time": 1}],
      "animations": [{"count": 3}]})");
    PutSolidTexture("timed.tga", 8, kWhite);
    game::SpriteMgr* sprites = game::SpriteMgr::CreateInstance();
    // Loaded under the id the highlight is drawn from, so the backend finds this sprite in place
    // of shipped artwork.
    ASSERT_TRUE(
        sprites->LoadSprite(game::kTimedAnimSpriteId, kesto::String("timed.bsprite"), kesto::String("")));
    AnimationClockHost host;
    const std::unique_ptr<game::IIsoDrawBackend> backend =
        game::MakeGraphicsDrawBackend(game::NullFontText(), host, game::NullShapePainter());
    struct Case {
        std::uint64_t animationMs;
        float x;  // of the frame painted
    };
    // Whole cycles drop out: 99 * 5 + 70 is 565 ms and must paint the same frame as 70, at x 110,
    // while 505 ms falls back to the first frame at 100.
    for (const Case& c : {Case{0, 100}, Case{70, 110}, Case{99 * 5 + 10, 100}, Case{99 * 5 + 70, 110}}) {
        host.animationMs = c.animationMs;
        backend->DrawHighlight(100, 0);
        const kesto::Pellis::SpriteBatch& batch = kesto::Pellis::SpriteBatch::Instance();
        // Four vertices are one quad, so a single frame was painted. They are inspected while
        // still in the batch, with no pixels read.
        ASSERT_EQ(batch.GetVertexCount(), 4) << c.animationMs;
        EXPECT_EQ(batch.GetPositions()[0].x, c.x) << c.animationMs;
        // Empties the batch for the next case; otherwise its vertex count would go on from 4 and
        // the first position would be the old one.
        kesto::Pellis::SpriteBatch::Instance().Flush();
    }
}

// A map's solid shapes and its texts' size come from the session's shape
// painter: each ring is passed on inner ellipse first, and the painter's text
// size flag sets the scale of the map's texts.
TEST(MapShapeTest, TheBackendPaintsShapesAndSizesTextsThroughTheShapePainter) {
    struct Shapes : game::IShapePainter {
        void DrawSolidQuad(const kesto::core::Vector2f points[4], std::uint32_t colour) override {
            // Logs the x of the third corner, 4 for the quad used here, which shows that the
            // points arrive in order. std::to_string prints floats with six decimals, hence
            // "4.000000".
            log.push_back("quad " + std::to_string(points[2].x) + " " + std::to_string(colour));
        }
        void DrawSolidRing(const kesto::core::Vector2f& centre, float innerX, float innerY, float outerX,
                           float outerY, std::uint32_t middle, std::uint32_t edge) override {
            log.push_back("ring " + std::to_string(centre.x) + " " + std::to_string(innerX) + " " +
                          std::to_string(innerY) + " " + std::to_string(outerX) + " " +
                          std::to_string(outerY) + " " + std::to_string(middle) + " " + std::to_string(edge));
        }
        bool IsFullSizeText() const override { return fullSize; }
        bool fullSize = false;
        std::vector<std::string> log;
    };
    struct Fonts : game::NoFontText {
        void DrawString(const std::string&, const std::string& text, const game::TextDraw& draw) override {
            sizes.push_back(text + " " + std::to_string(draw.size));
        }
        std::vector<std::string> sizes;
    };
    for (const bool fullSize : {false, true}) {
        // New recorders for each pass keep the logs to one pass, and being declared before the
        // backend they outlive it.
        Shapes shapes;
        shapes.fullSize = fullSize;
        Fonts fonts;
        const std::unique_ptr<game::IIsoDrawBackend> backend =
            game::MakeGraphicsDrawBackend(fonts, game::NullGameHost(), shapes);
        const kesto::core::Vector2f quad[4] = {{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}};
        backend->DrawSolidQuad(quad, 7u);
        // The backend takes the outer radii first, 30 and 15, then the inner 10 and 5. The log
        // expects 10 5 30 15, so swapping the pairs is the backend's job.
        backend->DrawGlowRing({1.0f, 2.0f}, 30.0f, 15.0f, 10.0f, 5.0f, 8u, 9u);
        backend->DrawText("Hi", 0.0f, 0.0f, 0, 0xFFFFFFFFu);
        EXPECT_EQ(shapes.log, (std::vector<std::string>{
                                  "quad 4.000000 7",
                                  "ring 1.000000 10.000000 5.000000 30.000000 15.000000 8 9",
                              }));
        EXPECT_EQ(fonts.sizes, std::vector<std::string>{fullSize ? "Hi 1.000000" : "Hi 0.500000"});
    }
}

}  // namespace
