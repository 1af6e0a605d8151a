/*
 * Checks the path and number helpers on plain values, and the level record, deletion and portrait
 * loading on real files. UserFolderTest is fixture and shell in one: it registers itself with
 * System, so the game's user folder resolves to a temporary folder. The level value also lives in
 * process-wide memory. Tests therefore reset it before loading whenever they want to prove that a
 * value came from disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/PictureSprite.h"
#include "master_libs/Kesto/ShellHooks.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(GameFilesTest, PathsNamesAndNumbers) {
    struct Case {
        const char* path;
        const char* binary;
    };
    // A path that starts with "sprites/" keeps the folders below it, while the other ".sprite"
    // paths shrink to the file name. Without the ".sprite" ending the path comes back unchanged,
    // even under "sprites/".
    for (const Case& c : {Case{"sprites/ui/icons.sprite", "ui/icons.bsprite"},
                          Case{"fonts/big.sprite", "big.bsprite"}, Case{"data/sprites/a.sprite", "a.bsprite"},
                          Case{"ui/x.png", "ui/x.png"}, Case{"sprites/ab", "sprites/ab"}}) {
        EXPECT_EQ(game::ToBinarySpritePath(c.path), c.binary) << c.path;
    }
    EXPECT_EQ(game::GetFileNameFromPath("a/b/c.data"), "c.data");
    EXPECT_EQ(game::GetFileNameFromPath("c.data"), "c.data");
    EXPECT_EQ(game::GetGameMapName(1), "gamemap1");
    EXPECT_EQ(game::GetGameMapName(12), "gamemap12");
    EXPECT_EQ(game::StringToInt("7"), 7);
    EXPECT_EQ(game::StringToInt("42"), 42);
    EXPECT_EQ(game::StringToInt("0x1F"), 15);

    // Two dots inside a longer name are fine; the next list refuses them as the whole name or as a
    // path step, along with either kind of slash.
    for (const char* name : {"level", "pic.png", "a..b"}) EXPECT_TRUE(game::IsPlainFileName(name)) << name;
    for (const char* name : {"", ".", "..", "../level", "a/b", "/etc/passwd", "a\\b"}) {
        EXPECT_FALSE(game::IsPlainFileName(name)) << name;
    }
    // The explicit length keeps the zero byte in the string. Built from the literal alone it would
    // end after "a" and pass as a plain name.
    EXPECT_FALSE(game::IsPlainFileName(std::string("a\0b", 3)));
}

// The user folder is a fresh temporary folder.
class UserFolderTest : public ::testing::Test, public kesto::ShellHooks {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        m_folder = m_dir.Path();
        // System is handed this fixture itself, so the reset in TearDown has to happen before the
        // object is destroyed.
        kesto::System::SetShell(this);
        game::ResetLevelRecordForTests();
    }
    void TearDown() override {
        kesto::System::ResetForTests();
        game::ResetLevelRecordForTests();
    }
    // The trailing slash lets a file name be appended directly: "level" ends up as m_folder +
    // "/level", where the tests look for it.
    std::string GetDocumentsFolder() override { return m_folder + "/"; }
    std::string GetCachesFolder() override { return m_folder + "/"; }
    // The remaining hooks only satisfy the interface; nothing is rendered here.
    void PresentFrame() override {}
    void* GetLoaderContext() override { return nullptr; }
    bool MakeContextCurrent(void*) override { return false; }
    void GetFramebufferSize(int& width, int& height) override { width = height = 0; }

    // Replaces any earlier content. The stream is a temporary, closed at the end of the statement,
    // so the text can be read back as soon as this returns.
    void Touch(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

    kesto_test::TempDir m_dir;
    std::string m_folder;
};

// The level file read as the game reads a save that is there (the save
// layer keeps a damaged one aside before this).
void LoadLevelRecord() {
    // A new database object on each call means the values come from the file and not from an
    // earlier object. Load must also return 1 when there is no file, as the first call in the
    // round trip test has none.
    tamsa::RecordDB database(game::GetLevelRecordPath());
    ASSERT_EQ(database.Load(), 1);
    game::ApplyLevelRecord(database);
}

TEST_F(UserFolderTest, TheLevelRecordRoundTrips) {
    EXPECT_EQ(game::GetTrackingLevelValue(), 13067);
    LoadLevelRecord();  // no file: the value stays
    EXPECT_EQ(game::GetTrackingLevelValue(), 13067);

    // The setter saves at once, with no separate save call, as the check for the file shows.
    game::SetTrackingLevelValue(-1);
    EXPECT_TRUE(fs::exists(m_folder + "/level"));
    // Puts the value in memory back to its default, so the -1 expected below can only come from
    // the file.
    game::ResetLevelRecordForTests();
    LoadLevelRecord();
    EXPECT_EQ(game::GetTrackingLevelValue(), -1);

    // Only an int record counts; another kind reads as 0, a missing one keeps the value.
    tamsa::RecordDB other(kesto::System::GetUserFolder("level"));
    tamsa::Record number(tamsa::Record::TYPE_FLOAT);
    // A nonzero float tells the two outcomes apart: converting it would give 5, whereas the wrong
    // kind must give 0.
    number.SetFloat(5.0f);
    other.Set(kesto::String("leveldata"), number);
    ASSERT_TRUE(other.Save());
    LoadLevelRecord();
    EXPECT_EQ(game::GetTrackingLevelValue(), 0);
    tamsa::RecordDB empty(kesto::System::GetUserFolder("level"));
    ASSERT_TRUE(empty.Save());
    // Saves over the database just written without records. After the reset, 77 can only have been
    // read back from that file.
    game::SetTrackingLevelValue(77);
    game::ResetLevelRecordForTests();
    LoadLevelRecord();
    EXPECT_EQ(game::GetTrackingLevelValue(), 77);
}

// Records what the loader hands over and makes no sprite. LoadSpriteFromFile therefore returns
// null on success as well as on refusal, and the tests tell the two apart by the recorded paths.
class RecordingPortraits : public game::IPortraitSprites {
public:
    std::unique_ptr<game::SpritePlayer> CreatePortraitSprite(const std::uint8_t* bytes, std::size_t size,
                                                             const std::string& path) override {
        // The bytes are copied, since the buffer belongs to the caller. Each call replaces them,
        // while the paths pile up and so count the calls.
        seen.assign(bytes, bytes + size);
        paths.push_back(path);
        return nullptr;
    }
    std::vector<std::uint8_t> seen;
    std::vector<std::string> paths;
};

TEST_F(UserFolderTest, DownloadedNamesStayInTheirFolder) {
    fs::create_directory(m_folder + "/inner");
    Touch(m_folder + "/inner/questdata");
    Touch(m_folder + "/secret");
    // The names try a step up, an absolute path, a climb hidden behind a first folder, and the
    // parent itself. The file one level above must survive them all.
    for (const char* name : {"../secret", "/secret", "x/../../secret", ".."}) {
        EXPECT_FALSE(game::DeleteRecordDBFile(m_folder + "/inner", name)) << name;
    }
    EXPECT_TRUE(fs::exists(m_folder + "/secret"));
    EXPECT_TRUE(game::DeleteRecordDBFile(m_folder + "/inner", "questdata"));
    EXPECT_FALSE(fs::exists(m_folder + "/inner/questdata"));
    // This overload takes one complete path, without a separate name.
    game::DeleteRecordDBFile(m_folder + "/inner/missing");  // ignored

    RecordingPortraits portraits;
    Touch(m_folder + "/inner/pic.png", "PIC");
    // Refused before any sprite is made, so no path is recorded.
    EXPECT_EQ(game::LoadSpriteFromFile(m_folder + "/inner", "../secret", portraits), nullptr);
    EXPECT_TRUE(portraits.paths.empty());
    EXPECT_EQ(game::LoadSpriteFromFile(m_folder + "/inner", "pic.png", portraits), nullptr);
    ASSERT_EQ(portraits.paths.size(), 1u);
    EXPECT_EQ(portraits.paths[0], m_folder + "/inner/pic.png");
    EXPECT_EQ(portraits.seen, (std::vector<std::uint8_t>{'P', 'I', 'C'}));
    // A missing file does not reach the sprite maker either: the count stays at 1.
    EXPECT_EQ(game::LoadSpriteFromFile(m_folder + "/inner/none.png", portraits), nullptr);
    EXPECT_EQ(portraits.paths.size(), 1u);

    game::NullPortraitSprites none;
    EXPECT_EQ(game::LoadSpriteFromFile(m_folder + "/inner/pic.png", none), nullptr);
}

}  // namespace
