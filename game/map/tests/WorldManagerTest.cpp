// The world data: read from "hexmap", else the shipped "defaulthexmap", else
// built in; islands numbered and made on demand; written back by the save.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CWorldStateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/map/WorldManager.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/WorldVerb.h"

namespace {

using game::CWorldManager;

using UserFolder = kesto_test::UserFolderShell;

// Writes the world description as a record database at `path`.
void WriteWorld(const std::string& path, const char* description) {
    // An ASSERT that fails leaves only this function. The calling test goes on, with the failure
    // recorded.
    Json::Value json;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(description, json, error)) << error;
    tamsa::RecordDB db(path);
    ASSERT_TRUE(larktool::WorldFromJson(json, db, error)) << error;
    ASSERT_TRUE(db.Save());
}

// Holds just the fields the tests compare, so that a whole list of tiles can be checked with one
// ==.
struct TileSeen {
    int id, kind, templateId, column, row;
    bool operator==(const TileSeen&) const = default;
};

// Keeps the order of the loaded list. An island made on demand does not appear here until it has
// been saved and loaded again.
std::vector<TileSeen> Tiles(const CWorldManager& world) {
    std::vector<TileSeen> out;
    for (const auto& t : world.GetLoadedTiles())
        out.push_back({t->GetIslandId(), t->GetKind(), t->GetTemplateId(), t->GetColumn(), t->GetRow()});
    return out;
}

// Each test gets two temporary folders: `m_data` plays the shipped data, served through the stream
// manager, and `m_user` is the user folder that the shell reports. A test writes its files first,
// then calls Serve, then loads a world.
class WorldManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kesto::System::SetShell(&m_shell);
        // Another suite may have left the registry empty.
        CEntityRWRegistry::ResetForTests();
        RegisterGameEntityReaders();
    }
    // Serves the data folder as it is now (the folder is listed when added).
    void Serve() {
        // Starts from an empty manager, so a second call in the same test replaces the old listing
        // instead of adding the folder twice. A file written after this call would not be in the
        // listing.
        kesto::stream::StreamManager::ResetForTests();
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), m_data.Path(), ""));
    }
    // The system holds a plain pointer to `m_shell`, a member of this fixture, so it has to be
    // cleared before the fixture is destroyed.
    void TearDown() override {
        kesto::stream::StreamManager::ResetForTests();
        kesto::System::SetShell(nullptr);
    }

    kesto_test::TempDir m_data;
    kesto_test::TempDir m_user;
    // Must stay below `m_user`, because members are initialized in the order of declaration and
    // this one reads its path.
    UserFolder m_shell{m_user.Path() + "/"};
};

const char* const kShipped = R"({"world": {"Width": 10, "Height": 8, "HomeIslandId": 2},
  "tiles": [{"Column": 3, "Row": 4, "TemplateId": 300, "Kind": 3, "IslandId": 2}]})";
// The tile has no IslandId on purpose of the numbering: the test expects it to load as island 1.
const char* const kSaved = R"({"world": {"Width": 12, "Height": 9, "HomeIslandId": 1},
  "tiles": [{"Column": 1, "Row": 1, "TemplateId": 256, "Kind": 3}]})";
// Serves as a marker and is never parsed. The test recognizes it by its address and builds a
// database without a "world" record instead.
const char* const kNoWorld = R"({"records": []})";

// The size tells which source was used: 12 x 9 is the save, 10 x 8 the shipped file, and 28 x 28
// the built-in world with its single island in the middle at (14, 14). The current island after
// loading is the home island of that source.
TEST_F(WorldManagerTest, TheWorldComesFromTheSaveThenTheShippedFileThenTheBuiltInDefault) {
    struct Case {
        const char* name;
        const char* saved;    // "hexmap" in the user folder (null: none)
        const char* shipped;  // "defaulthexmap" in the data (null: none)
        int width, height, current;
        std::vector<TileSeen> tiles;
    };
    const Case cases[] = {
        {"nothing at all", nullptr, nullptr, 28, 28, 1, {{1, 3, 256, 14, 14}}},
        {"a save without a world", kNoWorld, nullptr, 28, 28, 1, {{1, 3, 256, 14, 14}}},
        {"the shipped world", nullptr, kShipped, 10, 8, 2, {{2, 3, 300, 3, 4}}},
        {"the save over the shipped world", kSaved, kShipped, 12, 9, 1, {{1, 3, 256, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folders are shared by all cases, so the files of the case before must go. Removing a
        // file that does not exist is no error.
        std::filesystem::remove(m_user / "hexmap");
        std::filesystem::remove(m_data / "defaulthexmap");
        if (c.saved == kNoWorld) {
            // The file exists and can be read but holds only "other". That must lead on to the
            // next source just as a missing file does.
            tamsa::RecordDB db(m_user / "hexmap");
            tamsa::Record other;
            other.SetInt(3);
            db.Set("other", other);
            ASSERT_TRUE(db.Save());
        } else if (c.saved != nullptr) {
            WriteWorld(m_user / "hexmap", c.saved);
        }
        if (c.shipped != nullptr) WriteWorld(m_data / "defaulthexmap", c.shipped);
        // Comes after the files are written, since the listing is taken at this moment.
        Serve();
        CWorldManager world;
        EXPECT_FALSE(world.IsLoaded());
        EXPECT_EQ(world.GetWorldState(), nullptr);
        world.Load();
        ASSERT_TRUE(world.IsLoaded());
        const CWorldStateEntity* state = world.GetWorldState();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetWidth(), c.width);
        EXPECT_EQ(state->GetHeight(), c.height);
        EXPECT_EQ(state->GetCurrentIsland(), c.current);
        EXPECT_EQ(Tiles(world), c.tiles);
    }
}

// The numbering goes tile by tile and uses the largest id met so far, not the largest in the file.
// The first tile gets 1, the second brings its own 5, and the third gets 6.
TEST_F(WorldManagerTest, TilesWithoutAnIdAreNumberedAfterTheLargestLoadedOne) {
    WriteWorld(m_data / "defaulthexmap", R"({"world": {"Width": 5},
        "tiles": [{"Column": 1}, {"Column": 2, "IslandId": 5}, {"Column": 3}]})");
    Serve();
    CWorldManager world;
    world.Load();
    std::vector<int> ids;
    for (const auto& t : world.GetLoadedTiles()) ids.push_back(t->GetIslandId());
    EXPECT_EQ(ids, (std::vector<int>{1, 5, 6}));
    EXPECT_EQ(world.GetOrCreateTileEntity(5)->GetColumn(), 2);
}

// The manager keeps a made tile apart from the loaded ones. Unload empties the loaded list but
// leaves the made tile alive, so after a reload the same id gives the same pointer and code that
// holds it can go on using it.
TEST_F(WorldManagerTest, AnUnknownIslandIsMadeOnceAndOutlivesAReload) {
    Serve();
    CWorldManager world;
    world.Load();
    CHexaTileEntity* tile = world.GetOrCreateTileEntity(300);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetIslandId(), 300);
    EXPECT_EQ(tile->GetKind(), CWorldManager::kPlainIsland);
    EXPECT_EQ(tile->GetTemplateId(), 256);
    EXPECT_EQ(world.GetOrCreateTileEntity(300), tile);
    // The one loaded tile is the island of the built-in world, as no file was written.
    EXPECT_EQ(world.GetLoadedTiles().size(), 1u) << "the made tile is not a loaded one";
    world.Unload();
    EXPECT_FALSE(world.IsLoaded());
    EXPECT_EQ(world.GetWorldState(), nullptr);
    EXPECT_TRUE(world.GetLoadedTiles().empty());
    world.Load();
    EXPECT_EQ(world.GetOrCreateTileEntity(300), tile);
}

// The first manager lives in its own block, so the second can know the values only from the file.
TEST_F(WorldManagerTest, TheSaveWritesTheWorldThatTheNextLoadReads) {
    Serve();
    {
        CWorldManager world;
        // Saving before loading has to fail without touching the folder; otherwise an empty world
        // could replace a good save.
        EXPECT_FALSE(world.Save()) << "nothing loaded, nothing written";
        EXPECT_FALSE(std::filesystem::exists(m_user / "hexmap"));
        world.Load();
        // Only the visit is set here. The home island is left alone, and it is what the next load
        // makes current.
        world.GetWorldState()->SetVisitMode(1, 300);
        CHexaTileEntity* home = world.GetOrCreateTileEntity(1);
        home->SetEncounterId(7);
        home->m_encounterElements = {3, 9};
        home->SetKindTime(1234.5);
        // Island 2 does not exist yet and is made by this call. It takes part in the save and
        // comes back as the second loaded tile, after the home island.
        world.GetOrCreateTileEntity(2)->SetKind(CWorldManager::kEncounterIsland);
        ASSERT_TRUE(world.Save());
    }
    // The world and its check file; no temporary file is left.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_user.Path()))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"hexmap", "hexmap.check"}));
    CWorldManager world;
    world.Load();
    EXPECT_EQ(world.GetWorldState()->GetCurrentIsland(), 1) << "the visit is not saved";
    const CHexaTileEntity* home = world.GetOrCreateTileEntity(1);
    EXPECT_EQ(home->GetEncounterId(), 7);
    EXPECT_EQ(home->m_encounterElements, (std::vector<int32_t>{3, 9}));
    // Exact comparison works because 1234.5 has an exact binary form.
    EXPECT_EQ(home->GetKindTime(), 1234.5);
    ASSERT_EQ(world.GetLoadedTiles().size(), 2u) << "the island made on demand is saved too";
    EXPECT_EQ(world.GetLoadedTiles()[1]->GetKind(), CWorldManager::kEncounterIsland);
}

// A "world" record from a damaged or foreign save: what reads stays, the
// rest is refused or capped.
TEST_F(WorldManagerTest, ADamagedOrOversizedWorldRecordIsBounded) {
    // Two islands give a record that can be cut inside the last one and still hold a complete one
    // before it. The bytes are then taken from the saved database, so each damaged variant starts
    // from a real record.
    WriteWorld(m_data / "defaulthexmap",
               R"({"world": {"Width": 6}, "tiles": [{"IslandId": 4}, {"IslandId": 8}]})");
    tamsa::RecordDB shipped(m_data / "defaulthexmap");
    ASSERT_EQ(shipped.Load(), 1);
    const tamsa::Record::Blob good = shipped.Get("world").GetBlob();

    struct Case {
        const char* name;
        std::vector<std::uint8_t> blob;
        bool read;
        std::size_t tiles;
        bool whole;  // what the next save would not lose
    };
    // Three bytes less leave the second tile incomplete. The read still succeeds with the first
    // tile, but `whole` turns false.
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 3);
    std::vector<std::uint8_t> trailing(good.begin(), good.end());
    trailing.insert(trailing.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0x01});
    // The same world without tiles. The size of its record tells where the tiles begin in `good`,
    // which holds as long as the tiles come last in the record.
    WriteWorld(m_data / "head", R"({"world": {"Width": 6}})");
    tamsa::RecordDB head(m_data / "head");
    ASSERT_EQ(head.Load(), 1);
    const std::size_t headSize = head.Get("world").GetBlob().size();
    std::vector<std::uint8_t> many(good.begin(), good.end());
    // Each round appends both tiles again, so with the two already there the record ends up more
    // than 20 tiles past the cap. The source is `good`, not `many`, since a vector must not insert
    // a range of itself.
    for (std::size_t i = 0; i < CWorldManager::kMaxTiles / 2 + 10; ++i)
        many.insert(many.end(), good.begin() + static_cast<std::ptrdiff_t>(headSize), good.end());
    // A single byte over the limit. The whole record is refused, with no tiles taken from it.
    std::vector<std::uint8_t> huge(CWorldManager::kMaxWorldBytes + 1, 0);
    const Case cases[] = {
        {"whole", {good.begin(), good.end()}, true, 2, true},
        {"cut in the last tile", cut, true, 1, false},
        {"garbage after the tiles", trailing, true, 2, false},
        {"tile records past the cap", many, true, CWorldManager::kMaxTiles, true},
        {"larger than a world may be", huge, false, 0, false},
        {"empty", {}, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tamsa::RecordDB db;
        tamsa::Record record;
        record.SetBlob(c.blob.data(), c.blob.size());
        db.Set("world", record);
        CWorldManager world;
        // Starts as true, so the cases that expect false prove that LoadFrom clears it. The empty
        // record is not read but stays whole, as there is nothing to lose.
        bool whole = true;
        EXPECT_EQ(world.LoadFrom(db, &whole), c.read);
        EXPECT_EQ(world.GetLoadedTiles().size(), c.tiles);
        EXPECT_EQ(whole, c.whole);
    }

    // The player's own world cut in its last tile, without a check file: kept
    // aside as it was, the tile before stays, and the next save is a new file.
    tamsa::RecordDB damaged;
    tamsa::Record record;
    record.SetBlob(cut.data(), cut.size());
    damaged.Set("world", record);
    std::vector<std::uint8_t> bytes;
    // The file bytes are written directly rather than through Save, so that no check file appears
    // beside them.
    ASSERT_TRUE(damaged.ToFileBytes(bytes));
    const std::string path = m_user / "hexmap";
    ASSERT_TRUE(kesto::stream::WriteFileAtomically(path, bytes.data(), bytes.size()));
    // Taking the list also empties it. The result is dropped here so that the check below sees
    // only what this load kept aside.
    game::save::TakeKeptAsideSaves();
    CWorldManager world;
    world.Load();
    EXPECT_EQ(world.GetLoadedTiles().size(), 1u);
    EXPECT_EQ(game::save::TakeKeptAsideSaves(), (std::vector<std::string>{path + ".damaged"}));
    std::string kept;
    ASSERT_TRUE(kesto::stream::ReadWholeFile(path + ".damaged", kept));
    // The copy must equal the damaged file byte for byte, so nothing of the player's data is lost
    // by loading what remains.
    EXPECT_EQ(kept, std::string(bytes.begin(), bytes.end()));
    // Writes the one surviving tile to the old path. The load after it finds a sound file and
    // keeps nothing aside.
    ASSERT_TRUE(world.Save());
    CWorldManager again;
    again.Load();
    EXPECT_EQ(again.GetLoadedTiles().size(), 1u);
    EXPECT_TRUE(game::save::TakeKeptAsideSaves().empty());
}

}  // namespace

namespace {

// The player's own world leaves out an island the game never writes, and
// the file is kept aside; the last values the game writes load.
TEST_F(WorldManagerTest, AnIslandTheGameNeverWritesIsLeftOutAndTheWorldKeptAside) {
    // Each world holds the valid island 3 next to the island under test. A refused island drops
    // out alone, so one tile is left instead of two, but the file as a whole is still kept aside.
    // The accepted time of 2e10 shows that large values pass as long as a clock can reach them.
    const std::string path = m_user / "hexmap";
    const struct {
        const char* what;
        const char* tile;
        bool loads;
    } cases[] = {
        {"a town island, made now", R"({"IslandId": 7, "Kind": 3, "KindTime": 2e10})", true},
        {"a kind of 4", R"({"IslandId": 7, "Kind": 4})", false},
        {"a kind time below 0", R"({"IslandId": 7, "Kind": 1, "KindTime": -5})", false},
        {"a kind time no clock reaches", R"({"IslandId": 7, "Kind": 1, "KindTime": 1e300})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The path is the same for each case, so the copy kept by the case before is removed
        // together with its check file.
        std::filesystem::remove(path + ".damaged");
        std::filesystem::remove(path + ".damaged.check");
        // The joined string is a temporary that lives until the call returns, so the pointer from
        // c_str stays valid inside WriteWorld.
        WriteWorld(path,
                   (std::string(R"({"world": {"Width": 12, "Height": 9}, "tiles": [{"IslandId": 3}, )") +
                    c.tile + "]}")
                       .c_str());
        // Empties the list of kept files, so that the comparison below covers this load alone.
        game::save::TakeKeptAsideSaves();
        CWorldManager world;
        world.Load();
        EXPECT_EQ(world.GetLoadedTiles().size(), c.loads ? 2u : 1u);
        EXPECT_EQ(game::save::TakeKeptAsideSaves(),
                  c.loads ? std::vector<std::string>{} : std::vector<std::string>{path + ".damaged"});
    }
}

}  // namespace
