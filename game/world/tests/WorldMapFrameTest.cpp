// The world map's frame drawn on a headless GL context with five generated
// friends and read back by pixels: the background, the fixed islands, the
// friends' islands in level order with their bridges, the name plates and
// the pressed tint. The frame is kept as a PNG beside the test binary.

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/HexaTemplateManager.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "game/contracts/FontText.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/map/MapCamera.h"
#include "game/onlinecore/FriendCache.h"
#include "game/world/HexGrid.h"
#include "game/world/WorldGrid.h"
#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "platform/host/Screenshot.h"
#include "renderer/Material.h"
#include "renderer/TechniqueCache.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/GLES20DriverFixture.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteVerb.h"

namespace {

using game::CHexDrawableTile;
using game::CWorldGrid;
using kesto::core::Vector2f;
namespace gl = kesto::video::gl;

// The driver surface, the grid's own size and the pixel readback all use this pair, so changing
// either also changes which cells the fixed camera zoom brings onto the screen.
constexpr int kWidth = 960;
constexpr int kHeight = 720;

using Rgb = std::array<int, 3>;
// Bands of the fixture textures, one solid colour each.
const Rgb kIslandColours[] = {{0, 160, 0}, {255, 128, 0}, {0, 128, 255}, {160, 0, 255}, {255, 0, 128}};
// The band colours all differ from one another, so one pixel read back tells which module was
// drawn there. The two cloud colours fill their bands but no expectation looks for them.
const Rgb kSea = {0, 0, 120};
const Rgb kFarCloud = {200, 200, 200};
const Rgb kWorldMapFrameBridge = {139, 69, 19};
const Rgb kNearCloud = {230, 230, 230};
const Rgb kPlate = {255, 220, 0};
const Rgb kAddFriendsPlate = {0, 220, 220};
// The island picture: a 120-pixel square 20 pixels into the tile.
constexpr float kIslandInset = 20.0f;
// This and the inset must agree with PutIslands, which cuts 120 x 120 modules and places them at
// (20, 20). Spot works out the middle of a picture from them: 20 + 60 = 80 in each direction.
constexpr float kIslandSide = 120.0f;

// Texts drawn, with where and how large.
class RecordingFonts : public game::IFontText {
public:
    struct Drawn {
        std::string text;
        float x, y, size;
    };
    std::string GetFontName(int, int) override { return "font"; }
    bool HasFont(const std::string&) override { return true; }
    float GetSizeFactor(const std::string&) override { return 1.0f; }
    void SetFontScale(const std::string&, float) override {}
    // Returns false and leaves the caller's lines untouched.
    bool WrapText(const std::string&, float, game::TextLines&, const std::string&, bool) override {
        return false;
    }
    // Nothing is measured: the names keep their style's size.
    float GetStringWidthScaled(const std::string&, const std::string&, int, float) override { return 0.0f; }
    void DrawString(const std::string&, const std::string& text, const game::TextDraw& draw) override {
        drawn.push_back({text, draw.x, draw.y, draw.size});
    }
    void DrawWrappedText(const std::string&, const game::TextLines&, const game::TextDraw&) override {}
    void ResetFontColour(const std::string&) override {}

    // Gives the first text that matches exactly, or null. The pointer goes into the drawn list, so
    // it holds only until the next DrawFrame, which clears that list.
    const Drawn* Find(const std::string& text) const {
        for (const Drawn& d : drawn)
            if (d.text == text) return &d;
        return nullptr;
    }
    std::vector<Drawn> drawn;
};

class GeneratedFriends : public game::IFriendCache {
public:
    // A friend's number is its index in the list, not its rank by level: with {3, 17, 9, 25, 12},
    // "Friend 3" has key "sns:103" and level 25. That keeps name order and level order apart, so
    // the test can tell which of them placed the islands.
    explicit GeneratedFriends(const std::vector<int>& levels) {
        for (std::size_t i = 0; i < levels.size(); ++i) {
            auto entry = std::make_shared<CFriendCacheDataEntity>();
            entry->SetFriendId("sns:" + std::to_string(100 + i));
            entry->SetDisplayName("Friend " + std::to_string(i));
            entry->SetLevel(levels[i]);
            friends[entry->GetFriendId()] = entry;
        }
    }
    const Friends& GetFriends() const override { return friends; }
    game::SpritePlayer* GetLoadedPortrait(const std::string&) override { return nullptr; }
    Friends friends;
};

// Describes a rectangle of the texture; PutPlates also uses it for a frame's text zones, where x
// and y are relative to the frame's anchor and may be negative.
Json::Value Module(int x, int y, int w, int h) {
    Json::Value m;
    m["x"] = x;
    m["y"] = y;
    m["width"] = w;
    m["height"] = h;
    return m;
}

Json::Value WorldMapFramePlaced(int module, int x, int y) {
    Json::Value f;
    f["module"] = module;
    f["x"] = x;
    f["y"] = y;
    return f;
}

// A frame holds only counts. Its modules and rects are the next ones in the flat frameModules and
// frameRects lists, so these must be appended in frame order and in exactly the numbers given
// here.
Json::Value Frame(int modules, int rects = 0) {
    Json::Value f;
    f["count"] = modules;
    f["rects"] = rects;
    return f;
}

class WorldMapFrameTest : public kesto::video::test::GLES20DriverFixture {
protected:
    // The driver starts before the graphics singletons are reset and the files are in place before
    // a grid is made, since Grid() loads on first use. A failed ASSERT in a helper leaves only
    // that helper, but GoogleTest then skips the test body because SetUp had a fatal failure.
    void SetUp() override {
        StartDriver(kWidth, kHeight);
        kesto::stream::StreamManager::ResetForTests();
        m_files = std::make_shared<kestotest::MemoryFiles>();
        kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                               m_files);
        kesto::video::TextureLoader::ResetForTests();
        game::SpriteCache::ResetForTests();
        PutIslands();
        PutClouds();
        PutPlates();
        LoadShippedTemplates();
        // A fixed seed makes random draws repeat from run to run, so the frame can be compared by
        // pixels.
        kesto::core::RandomSeedWith(7);
    }

    void TearDown() override {
        // The grid is dropped by hand because members are destroyed only after TearDown, when the
        // templates and caches it was loaded with are already gone. The sprite cache and batch are
        // reset while the driver is still up; the texture, technique and material singletons
        // follow once the base fixture has torn down.
        m_grid.reset();
        THexaTemplateManager::DestroyInstance();
        game::SpriteCache::ResetForTests();
        kesto::Pellis::SpriteBatch::ResetForTests();
        GLES20DriverFixture::TearDown();
        kesto::video::TextureLoader::ResetForTests();
        kesto::video::TechniqueCache::ResetForTests();
        kesto::video::Material::ResetForTests();
        kesto::stream::StreamManager::ResetForTests();
    }

    // Turns the JSON into the binary sprite format and stores it under the path the grid loads, so
    // the test runs the real sprite reader. Storing the same name again replaces the earlier file.
    void PutSprite(const std::string& name, const Json::Value& spec) {
        kesto::Pellis::SpriteFile file;
        std::string error;
        ASSERT_TRUE(larktool::SpriteFromJson(spec, file, error)) << error;
        kesto::stream::MemoryStream out;
        ASSERT_TRUE(file.Write(out));
        m_files->files[kesto::String(name.c_str())] =
            std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.Size());
    }

    // A texture of 128-pixel-wide solid bands.
    void PutBands(const std::string& name, const std::vector<Rgb>& bands, std::uint32_t height) {
        kesto::video::PvrImage image;
        image.width = static_cast<std::uint32_t>(128 * bands.size());
        image.height = height;
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < image.width; ++x) {
                // Integer division picks the band: x = 300 falls in band 2. Alpha is 255
                // throughout, so a drawn sprite replaces what lies beneath it and its colour reads
                // back exactly.
                for (int c : bands[x / 128]) image.rgba.push_back(static_cast<std::uint8_t>(c));
                image.rgba.push_back(255);
            }
        }
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(kesto::video::BuildPvr({image}, *kesto::video::FindPvrFormat(kesto::video::PVR_RGBA8888),
                                           false, false, bytes, nullptr));
        // The name ends in .tga, but the bytes stored under it are PVR data.
        m_files->files[kesto::String(name.c_str())] = bytes;
    }

    // One animation of one frame per island picture.
    void PutIslands() {
        Json::Value spec;
        // Module, frame and animation i all use band i, so the colour of an island's pixel gives
        // the number of the animation its tile plays. With one frame per animation the picture
        // stays the same however much time passes.
        for (int i = 0; i < 5; ++i) {
            spec["modules"].append(Module(128 * i, 0, 120, 120));
            spec["frameModules"].append(WorldMapFramePlaced(i, 20, 20));
            spec["frames"].append(Frame(1));
            Json::Value frame;
            frame["frame"] = i;
            frame["time"] = 4;
            spec["animationFrames"].append(frame);
            Json::Value animation;
            animation["count"] = 1;
            spec["animations"].append(animation);
        }
        PutSprite("world/map_tiles.bsprite", spec);
        PutBands("world/map_tiles.tga",
                 std::vector<Rgb>(std::begin(kIslandColours), std::end(kIslandColours)), 128);
    }

    // Frame 0 the background, 1 to 10 far clouds, 12 and 13 bridges, 14 and
    // 15 small near clouds.
    void PutClouds() {
        Json::Value spec;
        spec["modules"].append(Module(0, 0, 64, 64));
        spec["modules"].append(Module(128, 0, 16, 8));
        spec["modules"].append(Module(256, 0, 60, 40));
        spec["modules"].append(Module(384, 0, 4, 4));
        // Indexed by frame number, giving the module to show: frames 1 to 10 share module 1,
        // frames 12 and 13 the bridge. The -1 marks frame 11, which is empty.
        const int moduleOfFrame[16] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, 2, 2, 3, 3};
        for (int module : moduleOfFrame) {
            if (module < 0) {
                spec["frames"].append(Frame(0));
                // An empty frame must add no frame module, or the frames after it would take the
                // wrong entries.
                continue;
            }
            spec["frames"].append(Frame(1));
            // The bridge covers x 70 to 130 and y 60 to 100 of its tile, so its middle is (100,
            // 80), the point the bridge check reads.
            spec["frameModules"].append(module == 2 ? WorldMapFramePlaced(module, 70, 60)
                                                    : WorldMapFramePlaced(module, 0, 0));
        }
        PutSprite("world/clouds_rocks_bridge.bsprite", spec);
        PutBands("world/clouds_rocks_bridge.tga", {kSea, kFarCloud, kWorldMapFrameBridge, kNearCloud}, 64);
    }

    // Frame 74 the plate (a name and a level zone), 155 the add-friends plate.
    void PutPlates() {
        Json::Value spec;
        spec["modules"].append(Module(0, 0, 100, 24));
        spec["modules"].append(Module(128, 0, 100, 24));
        // The plates are found by frame number, so the unused numbers are filled with empty frames
        // to keep 74 and 155 in their places.
        for (int frame = 0; frame <= 155; ++frame) {
            if (frame == 74) {
                spec["frames"].append(Frame(1, 2));
                spec["frameModules"].append(WorldMapFramePlaced(0, -50, -30));
            } else if (frame == 155) {
                spec["frames"].append(Frame(1));
                spec["frameModules"].append(WorldMapFramePlaced(1, -50, -30));
            } else {
                spec["frames"].append(Frame(0));
            }
        }
        // Both zones lie inside the plate, which runs from -50 to 50 across and from -30 to -6
        // down. The name zone has to be appended first, as the expected text position is worked
        // out from it.
        Json::Value name = Module(-45, -28, 60, 20);
        Json::Value level = Module(20, -28, 25, 20);
        spec["frameRects"].append(name);
        spec["frameRects"].append(level);
        PutSprite("ui/hud_ui.bsprite", spec);
        PutBands("ui/hud_ui.tga", {kPlate, kAddFriendsPlate}, 32);
    }

    // The island templates as the game ships them.
    void LoadShippedTemplates() {
        // Takes the table from JSON through the record bytes into the manager, keyed by entity id.
        // As this is the shipped data, an edit to that table can change what these tests see.
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("tables/hexatemplate.json"), json, error))
            << error;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(larktool::EntitiesFromJson(json, bytes, error)) << error;
        CRecordBufferInput input(bytes);
        THexaTemplateManager::CreateInstance()->LoadTable(
            input, [](const CHexaTemplateEntity& e) { return e.GetId(); });
    }

    CWorldGrid& Grid() {
        // Made on the first call and kept, so the camera is placed once and later calls leave it
        // alone.
        if (m_grid == nullptr) {
            m_grid = std::make_unique<CWorldGrid>(m_session, static_cast<float>(kWidth),
                                                  static_cast<float>(kHeight));
            m_grid->Load();
            // Columns 1 to 11 and rows 11 to 21 on the screen.
            game::CMapCamera& camera = m_grid->GetCamera();
            // At 0.45 the screen spans 960 / 0.45 = 2133 units across, about 11 columns of 194,
            // and 720 / 0.45 = 1600 down, 10 rows of 160.
            camera.SetZoom(0.45f);
            const game::CHexGrid& grid = m_grid->GetHexGrid();
            camera.SetPosition(Vector2f(grid.offsetX + 6.5f * 194.0f, grid.offsetY + 16.3f * 160.0f));
            camera.UpdateDrawables();
        }
        return *m_grid;
    }

    void DrawFrame() {
        // Cleared to black, which no fixture colour uses, so a spot left undrawn cannot pass for
        // the sea.
        gl::ClearColor(0, 0, 0, 0);
        gl::Clear(gl::COLOR_BUFFER_BIT);
        // Without this, a text from an earlier frame could satisfy Find.
        m_fonts.drawn.clear();
        Grid().Draw();
        // The batch has to be flushed before the read, or sprites still queued in it would be
        // absent from the pixels.
        kesto::Pellis::SpriteBatch::Instance().Flush();
        m_frame.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
        gl::ReadPixels(0, 0, kWidth, kHeight, gl::RGBA, gl::UNSIGNED_BYTE, m_frame.data());
    }

    // The frame's pixel at (x, y), y down.
    Rgb At(float fx, float fy) const {
        const int x = static_cast<int>(fx);
        const int y = static_cast<int>(fy);
        // Channels run from 0 to 255, so -1 matches no colour: a point off the screen fails its
        // comparison instead of indexing outside the frame.
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return {-1, -1, -1};
        // OpenGL returns the bottom row first, so y = 0 is read from row 719 of the buffer.
        const std::size_t at = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4;
        return {m_frame[at], m_frame[at + 1], m_frame[at + 2]};
    }

    // Where a tile's picture and plate lie on the screen.
    struct TileSpot {
        Vector2f picture;  // the middle of its island picture
        Vector2f plate;    // inside its name plate
    };
    // Reads the tile's current bob offset, so a spot holds only until an update moves the tile.
    // Take it after the last Update before the drawing.
    TileSpot Spot(const CHexDrawableTile& tile) {
        const game::CHexGrid& grid = Grid().GetHexGrid();
        const float z = grid.GetZoom();
        const float x = grid.GetOriginX() + z * static_cast<float>(tile.GetColumn()) * 194.0f;
        const float y =
            grid.GetOriginY() + z * (static_cast<float>(tile.GetRow()) * 160.0f + tile.GetBobOffset());
        // The middle of the cell is 38.8 + 97 = 135.8 units in, or 0.7 of the 194-unit column.
        const float centre =
            grid.GetOriginX() + z * (static_cast<float>(tile.GetColumn()) * 194.0f + 38.8f + 97.0f);
        // The picture scales with the zoom, but the plate does not: its anchor is rounded to a
        // whole pixel and 18 is taken off in screen pixels, which is the middle of the plate's -30
        // to -6.
        return {Vector2f(x + z * (kIslandInset + kIslandSide / 2.0f),
                         y + z * (kIslandInset + kIslandSide / 2.0f)),
                Vector2f(std::floor(centre + 0.5f), std::floor(y + 0.5f) - 18.0f)};
    }

    std::shared_ptr<kestotest::MemoryFiles> m_files;
    GeneratedFriends m_friends{{3, 17, 9, 25, 12}};
    RecordingFonts m_fonts;
    // Refers to the fonts and friends declared above it, and the grid below is made over it. Keep
    // this order, since members are destroyed in reverse.
    game::Session m_session{.fontText = m_fonts, .friendCache = m_friends};
    std::unique_ptr<CWorldGrid> m_grid;
    std::vector<std::uint8_t> m_frame;
};

TEST_F(WorldMapFrameTest, FiveFriendsIslandsAreDrawnInLevelOrderWithTheirPlates) {
    // Friends' islands are put on the grid during an update, so the lookups below need this one
    // first.
    Grid().Update(16);
    DrawFrame();
    const std::string shot = std::string(LARK_WORLD_SHOT_DIR) + "/world_map.png";
    EXPECT_TRUE(app::WritePng(shot, m_frame, kWidth, kHeight)) << shot;
    RecordProperty("screenshot", shot);

    // The background covers the screen where nothing else is drawn.
    EXPECT_EQ(At(100.0f, 100.0f), kSea);
    EXPECT_EQ(At(kWidth - 3.0f, kHeight - 3.0f), kSea);

    // The friends by level, nearest the fixed islands first.
    const struct {
        int column, row, level;
        const char* name;
    } friends[] = {{7, 12, 25, "Friend 3"},
                   {7, 16, 17, "Friend 1"},
                   {7, 20, 12, "Friend 4"},
                   {9, 14, 9, "Friend 2"},
                   {9, 18, 3, "Friend 0"}};
    for (const auto& f : friends) {
        SCOPED_TRACE(f.name);
        const CHexDrawableTile* tile = Grid().GetHexGrid().FindTile(f.column, f.row);
        ASSERT_NE(tile, nullptr);
        ASSERT_EQ(tile->GetFriendLevel(), f.level);
        const TileSpot spot = Spot(*tile);
        EXPECT_EQ(At(spot.picture.x, spot.picture.y), kIslandColours[1]) << "the neighbour island picture";
        EXPECT_EQ(At(spot.plate.x, spot.plate.y), kPlate) << "its name plate";
        const RecordingFonts::Drawn* name = m_fonts.Find(f.name);
        ASSERT_NE(name, nullptr) << "its name is written";
        // In the plate's name zone (x -45, y -28, 60 x 20), 0.6 of its width in.
        EXPECT_NEAR(name->x, spot.plate.x - 45.0f + 0.6f * 60.0f, 0.01f);
        // Adding 18 undoes Spot's shift and gives the plate's anchor. The name zone starts 28
        // above that and is 20 high, so the text sits at its middle, 18 above the anchor.
        EXPECT_NEAR(name->y, spot.plate.y + 18.0f - 28.0f + 10.0f, 0.01f);
        EXPECT_FLOAT_EQ(name->size, 1.0f);
        EXPECT_NE(m_fonts.Find(std::to_string(f.level)), nullptr) << "its level is written";
    }
    // Their bridges, e.g. below (7, 12) and both sides of (9, 14).
    for (const auto& [column, row] : std::vector<std::pair<int, int>>{{6, 13}, {8, 13}, {8, 15}}) {
        const CHexDrawableTile* bridge = Grid().GetHexGrid().FindTile(column, row);
        ASSERT_NE(bridge, nullptr);
        const game::CHexGrid& grid = Grid().GetHexGrid();
        const float z = grid.GetZoom();
        const float x = grid.GetOriginX() + z * (static_cast<float>(column) * 194.0f + 100.0f);
        // Bridges bob too, so the offset is part of the expected height; leaving it out would move
        // the point read away from the bridge's middle.
        const float y =
            grid.GetOriginY() + z * (static_cast<float>(row) * 160.0f + bridge->GetBobOffset() + 80.0f);
        EXPECT_EQ(At(x, y), kWorldMapFrameBridge) << "bridge at (" << column << ", " << row << ")";
    }

    // The fixed islands with their own pictures; the add-friends island has its own plate.
    const struct { int column, row, animation; } fixed[] = {{3, 16, 0}, {5, 18, 4}, {1, 18, 2}, {5, 14, 3}};
    for (const auto& f : fixed) {
        const CHexDrawableTile* tile = Grid().GetHexGrid().FindTile(f.column, f.row);
        ASSERT_NE(tile, nullptr);
        const TileSpot spot = Spot(*tile);
        EXPECT_EQ(At(spot.picture.x, spot.picture.y), kIslandColours[f.animation])
            << "island at (" << f.column << ", " << f.row << ")";
        EXPECT_EQ(At(spot.plate.x, spot.plate.y), f.animation == 2 ? kAddFriendsPlate : kPlate);
    }
}

TEST_F(WorldMapFrameTest, APressedIslandIsTintedUntilReleased) {
    Grid().Update(16);
    const CHexDrawableTile* top = Grid().GetHexGrid().FindTile(7, 12);
    ASSERT_NE(top, nullptr);
    const TileSpot spot = Spot(*top);
    Grid().OnTouchPress(1, spot.picture);
    DrawFrame();
    const Rgb orange = kIslandColours[1];
    const Rgb tinted = At(spot.picture.x, spot.picture.y);
    // The tint scales each channel by 0x99 / 0xFF, or 0.6: orange (255, 128, 0) becomes about
    // (153, 76, 0). The margin of 2 allows for rounding in the blend.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(tinted[c], orange[c] * 0x99 / 0xFF, 2) << "channel " << c;
    // A cancel ends the press without the action a release on the island would start. No update
    // runs in between, so the tile has not moved and the same spot must read the plain colour
    // again.
    Grid().OnTouchCancel(1);
    DrawFrame();
    EXPECT_EQ(At(spot.picture.x, spot.picture.y), orange);
}

}  // namespace
