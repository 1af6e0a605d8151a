// The island tiles: their kinds, the bobbing and plate clocks, the names of
// the special islands from their text keys, the pressed tint and the plate
// frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "game/contracts/FontText.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutCanvas.h"
#include "game/player/GameConfig.h"
#include "game/world/HexDrawableTile.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace {

using game::CHexDrawableTile;

// The first two values are the column and row steps that the cell mark test multiplies out; the
// last is the column offset, 38.8 or a fifth of 194, which shifts each column to the right.
const game::HexTileGeometry kGeometry = {194.0f, 160.0f, 291.0f, 320.0f, 80.0f, 38.8f};

// Template and screen value stay fixed, so two tiles from here differ only by island id. The tile
// starts with an empty name, which is filled by its first Update.
std::unique_ptr<CHexDrawableTile> Special(int islandId) {
    return CHexDrawableTile::MakeSpecialIsland(kGeometry, 409, islandId, 960.0f);
}

TEST(HexDrawableTile, TheBobbingSwingsEveryFiveSeconds) {
    // The samples lie on quarter periods, so they fix the range of 0 to 50 and the period of 5000.
    // The last one, 7500, is a period after 2500 and must give the same offset.
    const struct {
        int clock;
        float offset;
    } cases[] = {{0, 50.0f}, {1250, 25.0f}, {2500, 0.0f}, {3750, 25.0f}, {5000, 50.0f}, {7500, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(CHexDrawableTile::BobOffsetAt(c.clock), c.offset, 1e-4f) << "clock " << c.clock;

    // A tile's clock starts with its cell and runs with the frames.
    auto tile = Special(2);
    // The third argument is the starting bob clock: 1250 plus a frame of 1250 gives 2500, the low
    // point of the swing.
    tile->SetCell(5, 18, 1250);
    tile->Update(1250);
    EXPECT_EQ(tile->GetBobClock(), 2500);
    EXPECT_NEAR(tile->GetBobOffset(), 0.0f, 1e-4f);
}

TEST(HexDrawableTile, ThePlateScrollClockTurnsPastThreeSeconds) {
    // A new tile starts right at the limit of 3000 while still counting up, so its first frame of
    // 16 passes the limit and turns the direction in the same update.
    auto tile = Special(3);
    EXPECT_EQ(tile->GetPlateClock(), 3000);
    EXPECT_EQ(tile->GetPlateDirection(), 1);
    tile->Update(16);
    EXPECT_EQ(tile->GetPlateClock(), 3016);
    EXPECT_EQ(tile->GetPlateDirection(), -1);
    int frames = 0;
    // Counting down from 3016 by 16, the clock reaches -3000 after 376 frames, which is not yet
    // past the limit, and turns at -3016 one frame later. The frame cap only keeps a clock that
    // never turns from hanging the test.
    while (tile->GetPlateDirection() == -1 && frames < 1000) {
        tile->Update(16);
        ++frames;
    }
    EXPECT_LE(tile->GetPlateClock(), -3001);
    EXPECT_GE(tile->GetPlateClock(), -3001 - 16);
    // This step leads back inside the limits, so the direction must hold; a turn at each frame
    // near the edge would trap the clock there.
    tile->Update(16);
    EXPECT_EQ(tile->GetPlateDirection(), 1);
}

TEST(HexDrawableTile, SpecialIslandsTakeTheirNamesFromTheirKeysAtEachUpdate) {
    const struct {
        int islandId;
        const char* key;
    } cases[] = {{2, "STR_DREAMLAND_NAME"},
                 {3, "STR_ONLINE_ADD_FRIENDS_ISLAND"},
                 {4, "STR_ONLINE_RANDOM_FRIEND"},
                 {5, "STR_COPPA_FAKE_NEIGHBOUR_FAIRYTOWN"},
                 {6, "STR_COPPA_FAKE_NEIGHBOUR_DWARFTOWN"},
                 {7, "STR_COPPA_FAKE_NEIGHBOUR_MUSHROOMS"},
                 {8, "STR_COPPA_FAKE_NEIGHBOUR_FAIRYPARK"},
                 {9, "STR_COPPA_FAKE_NEIGHBOUR_CASTLES"}};
    // Each entry is written as key, separator, text, line break, separator, so the entries can be
    // joined in one string and loaded at once.
    std::string table;
    for (const auto& c : cases)
        table += std::string(c.key) + "#$#name " + std::to_string(c.islandId) + "\n#$#";
    StringMgr::CreateInstance()->LoadFromText(table);
    for (const auto& c : cases) {
        auto tile = Special(c.islandId);
        // The factory does not look the name up. Code that reads GetName on a special island
        // before its first Update gets an empty string.
        EXPECT_EQ(tile->GetName(), "");
        tile->Update(16);
        EXPECT_EQ(tile->GetName(), "name " + std::to_string(c.islandId)) << c.key;
        EXPECT_STREQ(CHexDrawableTile::GetNameKey(c.islandId), c.key);
    }
    // The texts change with the language: the next update shows the new one.
    StringMgr::DestroyInstance();
    // The old instance is destroyed first, so the German text comes from a new manager that holds
    // this one entry.
    StringMgr::CreateInstance()->LoadFromText("STR_DREAMLAND_NAME#$#Traumland\n#$#");
    // A second tile for the same island shows that no name from the destroyed table is kept
    // between tiles.
    auto dream = Special(2);
    dream->Update(16);
    EXPECT_EQ(dream->GetName(), "Traumland");
    StringMgr::DestroyInstance();

    // These are the own town, a bridge, a friend's island and the first id past the special ones.
    // They have no text key, so a caller must check for null before making a string of the result.
    // The lookup is static and works with the text manager already destroyed.
    for (int id : {-2, -1, 1, 10}) EXPECT_EQ(CHexDrawableTile::GetNameKey(id), nullptr) << id;
}

TEST(HexDrawableTile, KindsCarryTheirIdsClassesNamesAndLevels) {
    auto entry = std::make_shared<CFriendCacheDataEntity>();
    entry->SetFriendId("sns:77");
    entry->SetDisplayName("Mira");
    entry->SetLevel(23);
    auto friendIsland = CHexDrawableTile::MakeFriendIsland(kGeometry, entry, 960.0f);
    auto town = CHexDrawableTile::MakeOwnTown(kGeometry, 256, "Larkton", 9, 960.0f);
    auto addFriends = Special(3);
    // The bridge is made from the town but takes over neither its name nor its level; the table
    // below expects both to be empty.
    auto bridge = CHexDrawableTile::MakeBridge(*town, 1);

    const struct {
        const CHexDrawableTile* tile;
        int islandId, tileClass;
        // The special island's name is empty here because no Update has run, while the friend's
        // and the town's names are there from the start.
        const char* name;
        // level is what the tile shows, whereas friendLevel comes from a friend entry and is 0
        // without one: the town has 9 and 0, the friend's island 23 and 23.
        int level, friendLevel, plateFrame;
        bool labelEnabled;
    } cases[] = {
        {friendIsland.get(), 1, 4, "Mira", 23, 23, 74, true},
        {town.get(), -2, 0, "Larkton", 9, 0, 74, true},
        {addFriends.get(), 3, 4, "", 0, 0, 155, true},
        {bridge.get(), -1, 0, "", 0, 0, 74, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.islandId);
        EXPECT_EQ(c.tile->GetIslandId(), c.islandId);
        EXPECT_EQ(c.tile->GetTileClass(), c.tileClass);
        EXPECT_EQ(c.tile->GetName(), c.name);
        EXPECT_EQ(c.tile->GetLevel(), c.level);
        EXPECT_EQ(c.tile->GetFriendLevel(), c.friendLevel);
        EXPECT_EQ(c.tile->GetPlateFrame(), c.plateFrame);
        EXPECT_EQ(c.tile->IsLabelEnabled(), c.labelEnabled);
        // Shown and enabled are separate flags: the bridge's label is disabled, yet it still
        // counts as shown.
        EXPECT_TRUE(c.tile->IsLabelShown());
    }
    // The bridge keeps its parent's geometry and has no template.
    EXPECT_FLOAT_EQ(bridge->GetGeometry().columnOffset, 38.8f);
    EXPECT_EQ(bridge->GetTemplate(), nullptr);
    // The friend's level is read live.
    entry->SetLevel(24);
    // No Update runs between the change and this read, so the getter must go to the shared entry
    // and not to a copy made by the factory.
    EXPECT_EQ(friendIsland->GetFriendLevel(), 24);
}

// Colour quads as the window layouts' canvas receives them.
class QuadCanvas : public game::ILayoutCanvas {
public:
    struct Quad {
        // Corner 0 is the top left and corner 2 the bottom right, as the position checks below
        // rely on.
        kesto::core::Vector2f corners[4];
        std::uint32_t colour;
    };
    // The canvas reports no sprites and no frames and ignores sprite painting, so colour quads are
    // the only thing that leaves a trace in it.
    bool HasSprite(int) override { return false; }
    int GetFrameCount(int) override { return 0; }
    int GetAFrameCount(int, int) override { return 0; }
    int GetAFrameTime(int, int, int) override { return 0; }
    bool IsHalfScaleSprite(int) override { return false; }
    void PaintSprite(const game::LayoutSpritePaint&) override {}
    void SetClip(float, float, float, float, int) override {}
    void ResetClip() override {}
    void DrawColourQuad(const kesto::core::Vector2f corners[4], std::uint32_t colour) override {
        // The array parameter is really a pointer, so the corners are copied one by one and stay
        // readable after the caller's array is gone.
        Quad quad{{corners[0], corners[1], corners[2], corners[3]}, colour};
        quads.push_back(quad);
    }
    std::vector<Quad> quads;
};

// Serves both as a text recorder and as a font table whose answers can be switched while a test
// runs.
class TextLog : public game::NoFontText {
public:
    void DrawString(const std::string& font, const std::string& text, const game::TextDraw& draw) override {
        fontsUsed.push_back(font);
        texts.push_back(text);
        at.push_back({draw.x, draw.y});
        colours.push_back(draw.colour);
    }
    // The font of a slot in a language: "<family><slot>/<language>"; none
    // while the fonts are not ready.
    std::string GetFontName(int slot, int language) override {
        if (!ready) return std::string();
        return family + std::to_string(slot) + "/" + std::to_string(language);
    }
    // The prefix tells two logs apart by the font names they hand out.
    std::string family = "f";
    bool ready = true;
    // The four lists grow together, so equal indexes belong to the same call. Tests clear only the
    // lists they read, after which indexes match only among the cleared ones.
    std::vector<std::string> fontsUsed;
    std::vector<std::string> texts;
    std::vector<kesto::core::Vector2f> at;
    std::vector<std::uint32_t> colours;
};

TEST(HexDrawableTile, DebugModeMarksEachVisibleCell) {
    // The stream manager is shared by the whole process, so it is reset on entry and again at the
    // end, or the in-memory files would leak into other tests.
    kesto::stream::StreamManager::ResetForTests();
    auto files = std::make_shared<kestotest::MemoryFiles>();
    kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                           files);
    game::GUIMgr layouts;
    QuadCanvas canvas;
    layouts.SetCanvas(&canvas);
    TextLog fonts;
    game::Session session{.fontText = fonts};
    // The grid's origin is at (10, 20) on a 960 x 640 screen at zoom 0.5, so a cell of 194 x 160
    // covers 97 x 80 pixels.
    const game::HexDrawView view = {10.0f, 20.0f, 0.5f, 960.0f, 640.0f, &session};

    // Without debug mode no cell is marked.
    auto tile = Special(3);
    tile->SetCell(3, 2, 0);
    tile->Draw(view);
    EXPECT_TRUE(canvas.quads.empty());
    EXPECT_TRUE(fonts.texts.empty());

    const std::string config = "<?xml version=\"1.0\"?>\n<config debugmode=\"1\"/>\n";
    files->files[kesto::String("gameconfig.xml")] = std::vector<uint8_t>(config.begin(), config.end());
    {
        // The config must be built after its file is in place. The tile is not handed this object,
        // yet its marks appear from here on.
        CGameConfig debug;
        ASSERT_TRUE(debug.IsDebugMode());
        // The fill is blue, red on odd columns and green on odd rows.
        const struct {
            int column, row;
            // The top byte stays 0x64 and the lowest 0x80. Cell (5, 1) is odd both ways and gets
            // 0x64FFFF80, while (2, 2) is even both ways and keeps only the blue.
            std::uint32_t colour;
        } cells[] = {{3, 2, 0x64FF0080u}, {4, 3, 0x6400FF80u}, {5, 1, 0x64FFFF80u}, {2, 2, 0x64000080u}};
        for (const auto& c : cells) {
            canvas.quads.clear();
            fonts.texts.clear();
            fonts.at.clear();
            fonts.colours.clear();
            tile->SetCell(c.column, c.row, 0);
            tile->Draw(view);
            ASSERT_EQ(canvas.quads.size(), 1u) << c.column << ", " << c.row;
            // For cell (3, 2) this gives 10 + 0.5 x 620.8 = 320.4, and the top is 20 + 80 x 2 =
            // 180. The top depends on the row alone, for odd and even columns alike.
            const float left = 10.0f + 0.5f * (194.0f * static_cast<float>(c.column) + 38.8f);
            const float top = 20.0f + 0.5f * 160.0f * static_cast<float>(c.row);
            EXPECT_EQ(canvas.quads[0].colour, c.colour);
            EXPECT_EQ(canvas.quads[0].corners[0], kesto::core::Vector2f(left, top));
            EXPECT_EQ(canvas.quads[0].corners[2], kesto::core::Vector2f(left + 97.0f, top + 80.0f));
            ASSERT_EQ(fonts.texts.size(), 1u);
            // The mark writes the row first, the reverse of the argument order of SetCell.
            EXPECT_EQ(fonts.texts[0], std::to_string(c.row) + ", " + std::to_string(c.column));
            EXPECT_EQ(fonts.at[0], kesto::core::Vector2f(left + 48.5f, top + 40.0f));
            EXPECT_EQ(fonts.colours[0], CHexDrawableTile::kDebugTextColour);
        }
        // A tile off the screen is not marked.
        canvas.quads.clear();
        // Row 20 puts the top at 20 + 80 x 20 = 1620, far below the screen height of 640.
        tile->SetCell(3, 20, 0);
        tile->Draw(view);
        EXPECT_TRUE(canvas.quads.empty());
    }
    kesto::stream::StreamManager::ResetForTests();
}

// The plate's name style comes from the label layout's element 6: its font
// is that slot's in the current language, on the layout manager's fonts; it
// follows a change of any of the three, and fonts that named none yet are
// asked again (the debug mode's cell marks write with it).
TEST(HexDrawableTile, TheNameFontFollowsTheSlotTheLanguageAndTheFonts) {
    kesto::stream::StreamManager::ResetForTests();
    auto files = std::make_shared<kestotest::MemoryFiles>();
    kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                           files);
    const std::string config = "<?xml version=\"1.0\"?>\n<config debugmode=\"1\"/>\n";
    files->files[kesto::String("gameconfig.xml")] = std::vector<uint8_t>(config.begin(), config.end());
    // Debug mode makes each Draw write one string, the cell mark, and that string's font is how
    // the test sees the tile's name font.
    CGameConfig debug;
    ASSERT_TRUE(debug.IsDebugMode());

    // The tile draws its cell marks with `fonts`; the layout manager's
    // fonts are these or `others`.
    TextLog fonts;
    TextLog others;
    others.family = "g";
    game::Session session{.fontText = fonts};
    game::Session otherSession{.fontText = others};
    game::GUIMgr layouts;
    QuadCanvas canvas;
    layouts.SetCanvas(&canvas);
    // Only the name element takes the given slot; the level element stays at slot 0, so a result
    // such as f2 can only come from the name element.
    const auto labelLayout = [](int nameFont) {
        std::string json = "{\"elements\": [";
        for (int i = 0; i <= CHexDrawableTile::kLevelElement; ++i) {
            if (i > 0) json += ",";
            const bool text = i == CHexDrawableTile::kNameElement || i == CHexDrawableTile::kLevelElement;
            json += text ? "{\"name\": \"t" + std::to_string(i) + "\", \"type\": \"text\", \"font\": " +
                               std::to_string(i == CHexDrawableTile::kNameElement ? nameFont : 0) + "}"
                         : "{\"name\": \"b" + std::to_string(i) + "\", \"type\": \"box\"}";
        }
        Json::Value spec;
        std::string error;
        std::vector<game::LayoutRecord> records;
        // These are EXPECT checks because the fatal ASSERT forms return without a value and cannot
        // be used in a lambda that returns records.
        EXPECT_TRUE(larktool::ParseJson(json + "]}", spec, error)) << error;
        EXPECT_TRUE(larktool::LayoutFromJson(spec, records, error)) << error;
        return records;
    };
    // Layouts are found by their position, so empty ones fill the places before kLabelLayout and
    // the label layout lands on its own index.
    for (int i = 0; i < CHexDrawableTile::kLabelLayout; ++i)
        layouts.AddLayout(std::make_unique<game::GUILayout>());
    auto label = std::make_unique<game::GUILayout>();
    // The raw pointer is taken before ownership moves to the manager and is valid only as long as
    // the manager keeps the layout.
    game::GUILayout* labelRaw = label.get();
    labelRaw->SetRecords(labelLayout(1));
    layouts.AddLayout(std::move(label));
    StringMgr* texts = StringMgr::CreateInstance();

    auto tile = Special(5);
    tile->SetCell(3, 2, 0);
    const game::HexDrawView view = {10.0f, 20.0f, 0.5f, 960.0f, 640.0f, &session};
    // Each step changes part of the setup. The first two differ only in readiness, so an empty
    // font name must not be remembered as the answer; then language, slot and font table change in
    // turn, one step repeats unchanged, and the last goes back to the first table.
    const struct {
        int nameFont, language;
        bool others, ready;
        const char* font;
    } steps[] = {{1, 0, false, false, ""},    {1, 0, false, true, "f1/0"}, {1, 3, false, true, "f1/3"},
                 {2, 3, false, true, "f2/3"}, {2, 3, true, true, "g2/3"},  {2, 3, true, true, "g2/3"},
                 {0, 0, false, true, "f0/0"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.font);
        labelRaw->SetRecords(labelLayout(step.nameFont));
        texts->SetLanguage(step.language);
        // Only the layout manager switches sessions; the view keeps drawing with the first. That
        // is why a name like g2/3, given out by the other table, is logged in fonts.
        layouts.UseSession(step.others ? otherSession : session);
        fonts.ready = step.ready;
        fonts.fontsUsed.clear();
        // All changes are made before Update, which reads the label style, and Draw then writes
        // with what it found.
        tile->Update(16);
        tile->Draw(view);
        ASSERT_EQ(fonts.fontsUsed.size(), 1u);
        EXPECT_EQ(fonts.fontsUsed[0], step.font);
    }
    StringMgr::DestroyInstance();
    kesto::stream::StreamManager::ResetForTests();
}

}  // namespace
