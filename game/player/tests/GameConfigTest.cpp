// The configuration file: attribute conversions, derived values (short
// version, server, dlcUrl, client id) and the defaults of a missing or
// element-less file.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/framework/GameClock.h"
#include "game/player/GameConfig.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace {

using kesto::stream::StreamManager;

// Each test writes gameconfig.xml into an in-memory file group and then constructs a CGameConfig,
// which reads that file in its constructor. The text must therefore be in place before the object
// is made; a later Put does not alter a config already built.
class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        StreamManager::ResetForTests();
        m_files = std::make_shared<kestotest::MemoryFiles>();
        // The stream manager and the fixture share this one object, so files put into it later in
        // a test are visible to the next config constructed.
        StreamManager::GetInstance().AddFactory(StreamManager::GetMainGroup(), m_files);
    }
    void TearDown() override {
        m_config.reset();
        StreamManager::ResetForTests();
    }
    // The attributes land inside a single config element. The returned reference is valid only
    // until m_config is reset or replaced.
    CGameConfig& LoadConfig(const std::string& attributes) {
        Put("<?xml version=\"1.0\"?>\n<config " + attributes + "/>\n");
        m_config = std::make_unique<CGameConfig>();
        return *m_config;
    }
    void Put(const std::string& text) {
        m_files->files[kesto::String("gameconfig.xml")] = std::vector<uint8_t>(text.begin(), text.end());
    }

    std::shared_ptr<kestotest::MemoryFiles> m_files;
    std::unique_ptr<CGameConfig> m_config;
};

// An element without attributes still counts as loaded, and its absent numbers read as 0, except
// rationPopCit, which is raised to 1. The client id joins product id, ogi and short version with
// colons; with all three empty only the separators and the fixed tail remain.
TEST_F(GameConfigTest, EmptyConfigGivesZerosLocalAndSeparatorClientId) {
    CGameConfig& config = LoadConfig("");
    EXPECT_TRUE(config.IsLoaded());
    EXPECT_EQ(config.GetTimeRatio(), 0);
    EXPECT_EQ(config.GetServer(), CGameConfig::LOCAL);
    EXPECT_EQ(config.dlcUrl, "");
    EXPECT_EQ(config.clientId, ":::ios:appstore");
    EXPECT_FALSE(config.IsTutorialEnabled());
    EXPECT_EQ(config.GetGameId(), 0u);
    // Houses divide by it: never below 1.
    EXPECT_EQ(config.rationPopCit, 1);
    EXPECT_EQ(CGameConfig::GetInstance(), &config);
}

struct ClientIdCase {
    const char* productId;
    const char* version;
    const char* shortVersion;
    const char* clientId;
};

// The short version is the game version without its trailing letter. Product 1242 gets the
// appstore suffix only above 1.1.4, compared as text: "1.10" passes because '0' sorts after '.',
// while "1.1" is a mere prefix of "1.1.4" and sorts before it. Product 2000 has the suffix even at
// 1.0.3.
TEST_F(GameConfigTest, ShortVersionAndClientIdFollowByteOrder) {
    const ClientIdCase cases[] = {
        {"2000", "1.0.3a", "1.0.3", "2000:7:1.0.3:ios:appstore"},
        {"1242", "1.0.3a", "1.0.3", "1242:7:1.0.3:ios"},
        {"1242", "1.1.5x", "1.1.5", "1242:7:1.1.5:ios:appstore"},
        {"1242", "1.1.4x", "1.1.4", "1242:7:1.1.4:ios"},
        {"1242", "1.10x", "1.10", "1242:7:1.10:ios:appstore"},
        {"1242", "1.1x", "1.1", "1242:7:1.1:ios"},
    };
    for (const ClientIdCase& c : cases) {
        CGameConfig& config = LoadConfig(std::string("productId=\"") + c.productId +
                                         "\" ogi=\"7\" gameversion=\"" + c.version + "\"");
        EXPECT_EQ(config.GetGameVersion(), c.version);
        EXPECT_EQ(config.GetShortGameVersion(), c.shortVersion) << c.version;
        EXPECT_EQ(config.clientId, c.clientId) << c.productId << " " << c.version;
        // Without this, the next LoadConfig would construct its config before the assignment
        // destroyed the old one, so two would exist at once.
        m_config.reset();
    }
}

// Text without leading digits gives 0, so "true" is false and "x" is 0, while "12abc" stops at 12.
// Results then narrow to the field's width: 70000 - 65536 = 4464, and -1 becomes 65535 in 16 bits
// or 4294967295 in 32.
TEST_F(GameConfigTest, AttributesConvertLikeAtoi) {
    CGameConfig& config = LoadConfig(
        "showtutorial=\"true\" debugmode=\"1\" timeRatio=\"70000\" maxDisplayedFriends=\"-1\" "
        "updateNotifTimeInterval=\"-1\" ogi=\"12abc\" rationPopCit=\"-3\" initZoom=\"1.25\" "
        "explorationCashCost=\"x\" server=\"GOLD\" rateGameEveryLevelUp=\"0\"");
    EXPECT_FALSE(config.IsTutorialEnabled());
    EXPECT_TRUE(config.IsDebugMode());
    EXPECT_EQ(config.GetTimeRatio(), 4464);
    EXPECT_EQ(config.GetMaxDisplayedFriends(), 65535);
    EXPECT_EQ(config.GetUpdateNotifTimeInterval(), 4294967295u);
    EXPECT_EQ(config.GetGameId(), 12u);
    EXPECT_EQ(config.GetGameIdText(), "12abc");
    EXPECT_EQ(config.rationPopCit, 1);
    EXPECT_FLOAT_EQ(config.initZoom, 1.25f);
    EXPECT_EQ(config.explorationCashCost, 0);
    EXPECT_EQ(config.GetServer(), CGameConfig::GOLD);
    EXPECT_EQ(config.rateGameEveryLevelUp, 0);
}

// A name in the wrong case or with a trailing space does not match and falls back to LOCAL.
TEST_F(GameConfigTest, ServerNamesAreExactAndCaseSensitive) {
    const struct {
        const char* text;
        CGameConfig::TServerType type;
    } cases[] = {{"ALPHA", CGameConfig::ALPHA}, {"BETA", CGameConfig::BETA},   {"GAMMA", CGameConfig::GAMMA},
                 {"GOLD", CGameConfig::GOLD},   {"LOCAL", CGameConfig::LOCAL}, {"gold", CGameConfig::LOCAL},
                 {"BETA ", CGameConfig::LOCAL}};
    for (const auto& c : cases) {
        EXPECT_EQ(LoadConfig(std::string("server=\"") + c.text + "\"").GetServer(), c.type) << c.text;
        m_config.reset();
    }
}

// VERSION is filled with the short version, so 1.2.0b gives 1.2.0; the second pair of placeholders
// stays as written.
TEST_F(GameConfigTest, DlcUrlReplacesOnlyTheFirstOccurrences) {
    CGameConfig& config = LoadConfig(
        "productId=\"2000\" gameversion=\"1.2.0b\" "
        "dlcUrl=\"http://h/PRODUCTID/VERSION/PRODUCTID/VERSION\"");
    EXPECT_EQ(config.dlcUrl, "http://h/2000/1.2.0/PRODUCTID/VERSION");
}

// When no config element is read the time ratio stays 1, unlike the 0 that an element without the
// attribute yields.
TEST_F(GameConfigTest, MissingOrElementlessFileKeepsSafeDefaults) {
    // No file at all.
    m_config = std::make_unique<CGameConfig>();
    EXPECT_FALSE(m_config->IsLoaded());
    EXPECT_EQ(m_config->GetTimeRatio(), 1);
    EXPECT_EQ(m_config->rationPopCit, 1);
    EXPECT_EQ(m_config->clientId, ":::ios:appstore");
    m_config.reset();
    // A document whose root is not "config", and one that is not XML.
    for (const char* text : {"<?xml version=\"1.0\"?><settings timeRatio=\"9\"/>", "<config timeRatio="}) {
        // The first text is well formed, but its 9 sits under another root and is ignored; the
        // second breaks off inside an attribute.
        Put(text);
        m_config = std::make_unique<CGameConfig>();
        EXPECT_EQ(m_config->GetTimeRatio(), 1) << text;
        m_config.reset();
    }
    EXPECT_EQ(CGameConfig::GetInstance(), nullptr);
}

TEST_F(GameConfigTest, TheClockTakesItsRatio) {
    CGameConfig& config = LoadConfig("timeRatio=\"12\"");
    game::GameClock clock;
    clock.UseConfig(&config);
    EXPECT_EQ(clock.GetTimeRatio(), 12u);
}

// A folder must be set before Load will parse, and an empty folder name counts as set.
TEST_F(GameConfigTest, ReaderWithoutFolderParsesNothing) {
    struct Reader : CXmlFileReader {
        int parsed = 0;
        void Parse(TiXmlDocument&) override { ++parsed; }
    } reader;
    Put("<config/>");
    EXPECT_FALSE(reader.Load("gameconfig.xml"));
    EXPECT_EQ(reader.parsed, 0);
    reader.SetFolder("");
    EXPECT_TRUE(reader.Load("gameconfig.xml"));
    EXPECT_EQ(reader.parsed, 1);
}

}  // namespace
