// The generated data folder: every file reads back through its reader, the
// start-up finds every file it reads, and a frame draws generated text and
// the splash frames.

#include <gtest/gtest.h>
#include <json/value.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/tamsa/RecordDB.h"
#include "datarecords/tamsa/SceneJson.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "game/application/Game.h"
#include "game/contracts/FontText.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/ImageLoader.h"
#include "game/core/graphics/QuadBatch.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/features/ProfanityFilter.h"
#include "game/fonts/Font.h"
#include "game/fonts/FontMgr.h"
#include "game/fonts/FontMgrText.h"
#include "game/fonts/LanguageManager.h"
#include "game/fonts/Utf8.h"
#include "game/fonts/WrappedTextLayout.h"
#include "game/gui/GUIAnimatedSprite.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/format/LayoutFile.h"
#include "game/map/IsoRenderer.h"
#include "game/map/TerrainGrid.h"
#include "game/map/format/TileMapFile.h"
#include "iap/oi/ConfigEnvelope.h"
#include "iap/oi/OfflineStore.h"
#include "lib/aurik/src/Decoder.h"
#include "lib/aurik/src/SoundDescription.h"
#include "lib/ovlive2/client/Utility.h"
#include "lib/ovlive2/client/VonderWebComponent.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/ovlive/OVWTServerConfig.h"
#include "master_libs/Kesto/anim/AnimationFile.h"
#include "master_libs/Kesto/scene/ModelFile.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "master_libs/Pellis/Sprite.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "platform/host/Screenshot.h"
#include "platform/web/OnlineSettings.h"
#include "renderer/Material.h"
#include "renderer/Painter.h"
#include "renderer/RenderTechnique.h"
#include "renderer/TechniqueCache.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/GLES20DriverFixture.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/FontVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TownVerb.h"
#include "tools/larktool/WorldVerb.h"

namespace {

// The content set the data build made: the test set (labelled placeholders,
// no tutorial after the story, 12 game seconds a second) or the play set
// (the art packages' pictures and a player's configuration).
#if defined(LARK_TEST_SET_ART) && LARK_TEST_SET_ART == 0
constexpr bool kTestSet = false;
#else
constexpr bool kTestSet = true;
#endif

using kesto::String;
using kesto::Pellis::Sprite;
using kesto::stream::StreamManager;
namespace video = kesto::video;
using SpritePtr = std::unique_ptr<Sprite, kesto::res::ResourceDeleter>;

constexpr int kWidth = 480;
constexpr int kHeight = 320;

const std::string kData = LARK_SHIPPED_DATA_DIR;

// The resource folders as the game registers them at start-up, in its order.
const std::vector<std::pair<const char*, const char*>> kFolders = {
    {"shaders", "*.*"},        {"entities", "*.*"},    {"sprites", "*"},     {"fonts", "*"},
    {"config", "xml"},         {"tilemaps", "*.*"},    {"terrain", "*.*"},   {"models", "kesto"},
    {"anims", "anim"},         {"collisions", "coll"}, {"text", "*.*"},      {"music", "*"},
    {"sounds", "*"},           {"pet_photos", "*.*"},  {"levels", "btamsa"}, {"textures_ios", "*.*"},
    {"freemiumigp_res", "*.*"}};

const char* const kLanguageFiles[] = {"texts_en", "texts_fr", "texts_sp", "texts_it", "texts_de",
                                      "texts_br", "texts_jp", "texts_kr", "texts_sc", "texts_ru"};

std::vector<std::uint8_t> Slurp(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(larktool::ReadFileBytes(path, bytes)) << path;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The "gameversion" of the shipped game configuration; empty without one.
std::string ShippedGameVersion() {
    TiXmlDocument gameConfig;
    const std::vector<std::uint8_t> xml =
        Slurp((std::filesystem::path(kData) / "config" / "gameconfig.xml").string());
    gameConfig.Parse(std::string(xml.begin(), xml.end()).c_str());
    if (gameConfig.RootElement() == nullptr) return std::string();
    const char* version = gameConfig.RootElement()->Attribute("gameversion");
    return version != nullptr ? version : "";
}

// The default game configuration opens under the build's key, and its
// offline catalogue, store entries and marketing actions read.
void CheckDefaultConfiguration(const std::vector<std::uint8_t>& sealed) {
    char* text = nullptr;
    std::size_t length = 0;
    const iap::EnvelopeKey key = iap::DefaultEnvelopeKey();
    ASSERT_EQ(oi::OfflineStore::DecryptBuffer(sealed.data(), sealed.size(), &text, &length, key.data()), 0U);
    const std::string payload(text, length);
    std::free(text);
    Json::Value config;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(payload, config, error)) << error;
    EXPECT_TRUE(config["expiry"].isString());
    oi::OfflineStore store;
    ASSERT_EQ(store.Initialize(larktool::WriteJson(config["offline_store"])), 0U);
    ASSERT_TRUE(store.IsInitialized());
    const oi::StoreOfflineItem* coins = store.GetItems()->Find("coin_pouch");
    ASSERT_NE(coins, nullptr);
    EXPECT_TRUE(coins->HasBonusQuantity());
    EXPECT_TRUE(store.GetItems()->HasAnyOffer());
    for (const char* language : {"en", "fr"})
        EXPECT_TRUE(config["iap"][language]["prices"].isArray()) << language;
    EXPECT_EQ(config["pointcut_actions"].size(), 1U);
}

class ShippedContent : public video::test::GLES20DriverFixture {
protected:
    void SetUp() override {
        StartDriver(kWidth, kHeight);
        StreamManager::ResetForTests();
        for (const auto& [folder, pattern] : kFolders) {
            ASSERT_TRUE(StreamManager::GetInstance().AddFolder(
                StreamManager::GetMainGroup(), kData + "/" + folder, kesto::ci_string(pattern)))
                << folder;
        }
        Sprite::InitBatch();
    }
    void TearDown() override {
        game::FontMgr::DestroyInstance();
        TLanguageManager::DestroyInstance();
        StringMgr::DestroyInstance();
        m_sprites.clear();
        game::SpriteCache::ResetForTests();
        for (kesto::stream::IStream* stream : m_streams) {
            StreamManager::GetInstance().Close(StreamManager::GetMainGroup(), stream);
        }
        kesto::Pellis::SpriteBatch::ResetForTests();
        video::test::GLES20DriverFixture::TearDown();
        video::TextureLoader::ResetForTests();
        video::TechniqueCache::ResetForTests();
        video::Material::ResetForTests();
        StreamManager::ResetForTests();
    }

    // A stream from the main group, handed back when the test ends.
    kesto::stream::IStream* Open(const std::string& name) {
        kesto::stream::IStream* stream =
            StreamManager::GetInstance().Open(StreamManager::GetMainGroup(), String(name));
        if (stream != nullptr) m_streams.push_back(stream);
        return stream;
    }
    // A sprite opened as the sprite cache opens it, kept until the test ends.
    Sprite* OpenSprite(const std::string& name) {
        SpritePtr sprite(new Sprite(0));
        sprite->name = String(name);
        // The sprite's deleter hands its stream back.
        kesto::stream::IStream* stream =
            StreamManager::GetInstance().Open(StreamManager::GetMainGroup(), String(name));
        if (stream == nullptr) return nullptr;
        const bool opened = sprite->Open(stream);
        m_sprites.push_back(std::move(sprite));
        if (!opened) return nullptr;
        return m_sprites.back().get();
    }
    // The texts of one language as the game reads them.
    std::unique_ptr<StringMgr> Texts(const std::string& file) {
        auto texts = std::make_unique<StringMgr>();
        kesto::stream::IStream* stream = Open(file);
        EXPECT_NE(stream, nullptr) << file;
        if (stream != nullptr) {
            EXPECT_TRUE(texts->LoadFromStream(*stream)) << file;
        }
        return texts;
    }

    // The font manager over the shipped language templates, in a language
    // (its texts and fonts loaded as the language switch loads them).
    game::FontMgr& Fonts(int language) {
        if (!game::FontMgr::HasInstance()) {
            RegisterGameEntityReaders();
            TLanguageManager* templates = TLanguageManager::CreateInstance();
            EXPECT_GE(templates->GetLoader().Load<CLanguageTemplateEntity>(String("languagetemplate.data"),
                                                                           templates->GetTable()),
                      10);
            StringMgr::CreateInstance();
            game::FontMgr::CreateInstance();
        }
        game::FontMgr& fonts = *game::FontMgr::GetInstance();
        fonts.SetLanguage(language);
        EXPECT_EQ(StringMgr::GetInstance()->GetLanguage(), language);
        EXPECT_EQ(fonts.GetFontCount(), 6u);
        return fonts;
    }

    std::vector<SpritePtr> m_sprites;
    std::vector<kesto::stream::IStream*> m_streams;
};

TEST_F(ShippedContent, EveryGeneratedFileReadsBackThroughItsReader) {
    std::set<std::string> bareNames;
    std::map<std::string, int> checked;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kData)) {
        if (!entry.is_regular_file()) continue;
        const std::string rel = std::filesystem::relative(entry.path(), kData).string();
        const std::string name = entry.path().filename().string();
        const std::string folder = rel.find('/') == std::string::npos ? "" : rel.substr(0, rel.find('/'));
        const std::string ext = entry.path().extension().string();
        SCOPED_TRACE(rel);
        // Flat, lower-case, and one bare name names one file.
        EXPECT_EQ(std::count(rel.begin(), rel.end(), '/'), folder.empty() ? 0 : 1);
        EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c); }) ||
                    folder.empty());
        // The older community client reads its resource folders by path, with
        // the same names in each; nothing looks their files up by bare name.
        const bool communityFolder = folder == "OVIVE_RES" || folder == "OVIVE_RES_IPAD";
        EXPECT_TRUE(communityFolder || bareNames.insert(name).second) << "a second file named " << name;

        if (folder == "entities" && ext == ".data") {
            Json::Value records;
            std::string error;
            EXPECT_TRUE(larktool::EntitiesToJson(Slurp(entry.path()), records, error)) << error;
            if (name == "levelupinfo.data") {
                // Twenty levels, numbered without gaps.
                ASSERT_EQ(records["records"].size(), 20u);
                for (Json::ArrayIndex i = 0; i < 20; ++i)
                    EXPECT_EQ(records["records"][i]["fields"]["Level"].asInt(), static_cast<int>(i) + 1);
            }
        } else if (rel == "entities/defaulthexmap") {
            tamsa::RecordDB db(entry.path().string());
            ASSERT_EQ(db.Load(), 1);
            Json::Value world;
            std::string error;
            ASSERT_TRUE(larktool::WorldToJson(db, world, error)) << error;
            EXPECT_GT(world["world"]["Width"].asInt(), 0);
            EXPECT_EQ(world["tiles"][0]["Kind"].asInt(), 3) << "the first island is the home town";
        } else if (folder == "entities" && ext.empty()) {
            // A town: the record database the town map loads.
            tamsa::RecordDB db(entry.path().string());
            ASSERT_EQ(db.Load(), 1);
            Json::Value town;
            std::string error;
            EXPECT_TRUE(larktool::TownToJson(db, town, error)) << error;
            EXPECT_GT(town["elements"].size(), 0u);
        } else if (folder == "text" && name.rfind("texts_", 0) == 0) {
            const std::unique_ptr<StringMgr> texts = Texts(name);
            EXPECT_FALSE(texts->GetString(String("STR_OK")).empty());
        } else if (ext == ".bsprite") {
            Sprite* sprite = OpenSprite(name);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->GetTextureCount(), 1) << "its texture loads";
            EXPECT_GT(sprite->GetFrameCount(), 0);
        } else if (ext == ".tga") {
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            video::PvrHeader header;
            ASSERT_TRUE(video::ReadPvrHeader(bytes.data(), bytes.size(), header));
            const video::PvrFormat* format = video::FindPvrFormat(header.PixelType());
            ASSERT_NE(format, nullptr);
            std::string why;
            EXPECT_TRUE(video::ValidatePvrLayout(header, *format, bytes.size(), &why)) << why;
        } else if (ext == ".cod") {
            std::vector<std::uint16_t> codes;
            ASSERT_TRUE(larktool::ReadGlyphTable(Slurp(entry.path()), codes));
            EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
            EXPECT_TRUE(std::binary_search(codes.begin(), codes.end(), '?'));
            const std::string spriteName = name.substr(0, name.size() - 3) + "bsprite";
            Sprite* glyphs = OpenSprite(spriteName);
            ASSERT_NE(glyphs, nullptr) << spriteName;
            // The glyphs fill frames of 255 in turn.
            int held = 0;
            for (int frame = 0; frame < glyphs->GetFrameCount(); ++frame) {
                if (frame + 1 < glyphs->GetFrameCount()) {
                    EXPECT_EQ(glyphs->GetFModuleCount(frame), 255);
                }
                held += glyphs->GetFModuleCount(frame);
            }
            EXPECT_EQ(held, static_cast<int>(codes.size())) << spriteName;
        } else if (folder == "shaders" && ext == ".xml") {
            video::RenderTechnique* technique = video::TechniqueCache::Get(String(name));
            ASSERT_NE(technique, nullptr);
            EXPECT_GE(technique->GetPassCount(), 1u);
        } else if (rel == "config/gameconfig.xml") {
            TiXmlDocument doc;
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            doc.Parse(std::string(bytes.begin(), bytes.end()).c_str());
            ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
            const TiXmlElement* config = doc.FirstChildElement("config");
            ASSERT_NE(config, nullptr);
            // Every attribute the configuration reads is set.
            for (const char* attribute : {"productId",
                                          "ogi",
                                          "gameversion",
                                          "server",
                                          "port",
                                          "serverip",
                                          "debugmode",
                                          "showtutorial",
                                          "timeRatio",
                                          "minSoftZoom",
                                          "maxSoftZoom",
                                          "minHardZoom",
                                          "maxHardZoom",
                                          "initLevel",
                                          "initXp",
                                          "initCash",
                                          "initCoins",
                                          "initZoom",
                                          "rationPopCit",
                                          "initMapSize",
                                          "defaultPopulation",
                                          "showNotifications",
                                          "popupDelay1",
                                          "popupDelay2",
                                          "popupDelay3",
                                          "popupDelay4",
                                          "updateNotifGameStarts",
                                          "updateNotifTimeInterval",
                                          "maxDisplayedFriends",
                                          "energyRestorationTime",
                                          "explorationTimer",
                                          "explorationCashCost",
                                          "explorationCashCostIncreasePerc",
                                          "explorationCoinsCost",
                                          "explorationCoinsCostIncreasePerc",
                                          "rateGameFirstTimeAfterLevelUp",
                                          "rateGameEveryLevelUp",
                                          "rateGameLevelUpCap",
                                          "onlineParams",
                                          "dlcUrl"})
                EXPECT_NE(config->Attribute(attribute), nullptr) << attribute;
            // The play set's configuration is a player's: the tutorial after the story.
            EXPECT_STREQ(config->Attribute("showtutorial"), kTestSet ? "0" : "1");
        } else if (rel == "config/introscript.xml") {
            TiXmlDocument doc;
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            doc.Parse(std::string(bytes.begin(), bytes.end()).c_str());
            const TiXmlElement* root = doc.RootElement();
            ASSERT_NE(root, nullptr) << doc.ErrorDesc();
            // Every action is of a kind the story player knows, with its parameters.
            int actions = 0;
            for (const TiXmlElement* frame = root->FirstChildElement("frame"); frame != nullptr;
                 frame = frame->NextSiblingElement("frame")) {
                for (const TiXmlElement* action = frame->FirstChildElement("action"); action != nullptr;
                     action = action->NextSiblingElement("action")) {
                    const std::string type =
                        action->Attribute("type") != nullptr ? action->Attribute("type") : "";
                    int params = 0;
                    for (const TiXmlElement* p = action->FirstChildElement("param"); p != nullptr;
                         p = p->NextSiblingElement("param"))
                        params += p->GetText() != nullptr ? 1 : 0;
                    const int needed = type == "zoom"             ? 3
                                       : type == "setcamerapos"   ? 2
                                       : type == "showstorypopup" ? 1
                                                                  : -1;
                    EXPECT_NE(needed, -1) << "action type \"" << type << "\"";
                    EXPECT_GE(params, needed) << type;
                    ++actions;
                }
            }
            EXPECT_GT(actions, 0);
        } else if (rel == "config/initialcrm.dat") {
            CheckDefaultConfiguration(Slurp(entry.path()));
        } else if (rel == "config/lh_aurik_sdd.xml") {
            EXPECT_NE(aurik::ReadSoundDescription(name.c_str()), nullptr);
        } else if (rel == "eventParameters.json") {
            Json::Value root;
            std::string error;
            ASSERT_TRUE(larktool::ReadJsonFile(entry.path(), root, error)) << error;
            const Json::Value& events = root["events"];
            ASSERT_TRUE(events.isObject() && !events.empty());
            for (const std::string& id : events.getMemberNames()) {
                EXPECT_TRUE(events[id]["name"].isString()) << id;
                ASSERT_TRUE(events[id]["params"].isArray()) << id;
                for (const Json::Value& p : events[id]["params"]) EXPECT_TRUE(p["p"].isString()) << id;
            }
            // The client's own events are its own to define.
            Json::Value own;
            ovot::TrackingManager::AddOwnEventDefinitions(own);
            for (const std::string& id : own.getMemberNames()) EXPECT_FALSE(events.isMember(id)) << id;
            // The tracking client's own load and checks take it whole.
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ovot::TrackingManager::ResetForTests();
            EXPECT_EQ(ovot::TrackingManager::GetInstance()->ParseEventParameters(text.data(), text.size()),
                      0);
            ovot::TrackingManager::ResetForTests();
        } else if (rel == "config/online.json") {
            // The online settings read whole by the program's reader: every
            // member known and good, both keys and the sender there.
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            std::vector<std::string> log;
            const platform::OnlineSettings online = platform::ReadOnlineSettings(
                std::string(bytes.begin(), bytes.end()), "https://127.0.0.1:1", log);
            EXPECT_TRUE(log.empty()) << (log.empty() ? "" : log[0]);
            EXPECT_EQ(online.adServerKey.size(), 8u);
            EXPECT_EQ(online.communityRequestKey.size(), 8u);
            EXPECT_FALSE(online.customerCareSender.empty());
        } else if (rel == "snsconfig.json") {
            // The social networks the build supports: every one the device
            // section names has its adapter.
            Json::Value root;
            std::string error;
            ASSERT_TRUE(larktool::ReadJsonFile(entry.path(), root, error)) << error;
            ASSERT_TRUE(root["snsConfig"]["iPhone"].isObject());
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            const std::string text(bytes.begin(), bytes.end());
            sociallib::ClientSNSInterface::Settings settings;
            settings.readFile = [&text](const char*) { return text; };
            sociallib::ClientSNSInterface social(settings);
            for (int network = 0; network < sociallib::kNetworkCount; ++network) {
                if (social.isSNSSupported(network)) {
                    EXPECT_TRUE(social.hasAdapter(network)) << network;
                }
            }
        } else if (rel == "badWordList.csv") {
            // Each listed word, the last one without its line end too, is
            // starred out by the name filter reading the shipped list.
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            std::istringstream lines(
                std::regex_replace(std::string(bytes.begin(), bytes.end()), std::regex("\r"), "\n"));
            const game::CProfanityFilter filter(entry.path().string());
            int words = 0;
            for (std::string word; std::getline(lines, word);) {
                if (word.empty()) continue;
                ++words;
                EXPECT_EQ(filter.CheckText("my " + word + " town"),
                          "MY " + std::string(word.size(), '*') + " TOWN");
            }
            EXPECT_GE(words, 3);
        } else if (rel == "oconf.bar") {
            // The community settings: the built-in game identifier, and the
            // game version of the game's configuration, in the version format.
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            const std::string text(bytes.begin(), bytes.end());
            EXPECT_EQ(std::stoi(sociallib::LastSetting(text, "OGI")),
                      sociallib::OVWTServerConfig::kDefaultGameId);
            const std::string version = ShippedGameVersion();
            ASSERT_FALSE(version.empty());
            EXPECT_EQ(sociallib::LastSetting(text, "GameVer"), version);
            EXPECT_TRUE(sociallib::OVWTServerConfig::IsVersionFormat(version.c_str())) << version;
            EXPECT_NE(text.find("CAFilePath:\n"), std::string::npos);
            EXPECT_EQ(sociallib::LastSetting(text, "CAFilePath"), "");
        } else if (rel == "OVIVE_RES/oconf.bar" || rel == "OVIVE_RES_IPAD/oconf.bar") {
            // The older community client reads it from its build's resource
            // folder: the game identifier, a "VonderURL" path, the versions
            // of the game's configuration.
            const std::string version = ShippedGameVersion();
            ASSERT_FALSE(version.empty());
            ovlive::SetPlatformFolders(kData.c_str(), kData.c_str());
            if (folder == "OVIVE_RES") {
                ovlive::InitPaths();
            } else {
                ovlive::InitPathsIPad();
            }
            const ovlive::OVVonderWebComponent web;
            EXPECT_EQ(web.GetGameId(), 41527);
            EXPECT_EQ(web.Config().path, "/ope/ovlive");
            EXPECT_EQ(web.Config().url, ovlive::LegacyCommunityAddress() + "/ope/ovlive");
            EXPECT_EQ(web.Config().version, version);
            EXPECT_EQ(web.Config().gameVersion, version);
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            EXPECT_EQ(ovlive::ParseVonderConfig(std::string(bytes.begin(), bytes.end()), "").url,
                      "/ope/ovlive");
        } else if (folder == "gui" && ext == ".layers") {
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            std::vector<game::LayoutRecord> records;
            std::string error;
            EXPECT_TRUE(game::ReadLayoutRecords(bytes.data(), bytes.size(), records, error)) << error;
        } else if (folder == "tilemaps" && ext == ".tlmap") {
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            game::TileMapData map;
            std::string error;
            EXPECT_TRUE(game::ReadTileMap(bytes.data(), bytes.size(), map, error)) << error;
        } else if (folder == "terrain" && ext == ".bin") {
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            std::vector<game::TileMask> masks;
            std::string error;
            EXPECT_TRUE(game::ReadTileMasks(bytes.data(), bytes.size(), masks, error)) << error;
            EXPECT_EQ(masks.size(), 28u);
        } else if (folder == "levels" && ext == ".btamsa") {
            // Read as the dump does, so particle template records are read too.
            kesto::stream::IStream* stream = Open(name);
            ASSERT_NE(stream, nullptr);
            Json::Value scene;
            std::string error;
            EXPECT_TRUE(tamsa::DumpTamsa(*stream, scene, error)) << name << ": " << error;
        } else if (folder == "models" && ext == ".model") {
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            kesto::scene::modelfile::ModelRecord model;
            std::string error;
            EXPECT_TRUE(kesto::scene::modelfile::Read(bytes.data(), bytes.size(), model, &error)) << error;
        } else if (folder == "anims" && ext == ".anim") {
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            kesto::stream::MemLinkStream in(static_cast<const void*>(bytes.data()),
                                            static_cast<std::uint32_t>(bytes.size()), String(name));
            kesto::anim::AnimationFile animation;
            EXPECT_TRUE(animation.Read(in));
            EXPECT_EQ(in.Size(), in.Tell());
            EXPECT_FALSE(animation.nodes.empty() && animation.materials.empty());
        } else if ((folder == "sounds" || folder == "music") && ext == ".mpc") {
            auto bytes = std::make_shared<const std::vector<std::uint8_t>>(Slurp(entry.path()));
            std::string error;
            EXPECT_NE(aurik::Decoder::Open(aurik::DecoderKind::Musepack, bytes, &error), nullptr) << error;
        } else if ((folder == "pet_photos" || communityFolder || name == "camera_still.png") &&
                   ext == ".png") {
            // The photo frames, the camera's still and the older community screens' pictures, as the
            // game's image loader reads them.
            const std::vector<std::uint8_t> bytes = Slurp(entry.path());
            int width = 0, height = 0;
            EXPECT_FALSE(game::DecodeImageRgba(bytes.data(), bytes.size(), width, height).empty());
        } else {
            ADD_FAILURE() << "no reader for this file";
            continue;
        }
        ++checked[folder + "/" + ext];
    }
    EXPECT_EQ(checked["entities/.data"], 68);
    EXPECT_EQ(checked["text/"], 10);
    EXPECT_EQ(checked["pet_photos/.png"], 3) << "a frame for each PETI row";
    EXPECT_EQ(checked["OVIVE_RES/.png"], 38);
    EXPECT_EQ(checked["OVIVE_RES_IPAD/.png"], 38);
    EXPECT_GE(checked["fonts/.cod"], 6);
    EXPECT_EQ(checked["fonts/.cod"], checked["fonts/.bsprite"]);
    EXPECT_EQ(checked["fonts/.cod"], checked["fonts/.tga"]);
    EXPECT_EQ(checked["gui/.layers"], 98);
    EXPECT_EQ(checked["tilemaps/.tlmap"], 2);
    EXPECT_EQ(checked["terrain/.bin"], 2);
    EXPECT_EQ(checked["terrain/.tga"], kTestSet ? 2 : 4)
        << "each kind's atlas, and the play set's winter grounds";
    // The play set draws some of its own besides.
    if (kTestSet) {
        EXPECT_EQ(checked["textures_ios/.tga"], 9)
            << "the placement shade's white texture, the egg scene's three, the pet's two, the toys' three";
    } else {
        EXPECT_GE(checked["textures_ios/.tga"], 9);
    }
    EXPECT_EQ(checked["freemiumigp_res/.tga"], 46)
        << "the promotion frame's headers, four device layouts in eleven languages, and two back buttons";
    EXPECT_EQ(checked["freemiumigp_res/.tga"], checked["freemiumigp_res/.bsprite"]);
    EXPECT_EQ(checked["models/.model"], 7)
        << "the egg, its shadow and its bow; the pet, the ball, crown and wand";
    EXPECT_EQ(checked["anims/.anim"], 18) << "the egg's idle, wobble, crack and shine; the pet's fourteen";
    EXPECT_GE(checked["sounds/.mpc"], 3);
    EXPECT_GE(checked["music/.mpc"], 3);
}

// Every text key the game's code, the window layouts and the template
// tables name ("STR_..."), with where it was first seen. Test code is left out.
std::map<std::string, std::string> NamedTextKeys() {
    std::map<std::string, std::string> keys;
    const std::regex key("\"(STR_[A-Z0-9_]+)\"");
    const auto scan = [&](const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), key), end; it != end; ++it)
            keys.emplace((*it)[1].str(), file.filename().string());
    };
    for (const char* folder : {"game", "larkhollow", "app"}) {
        for (auto it = std::filesystem::recursive_directory_iterator(kesto_test::SourcePath(folder));
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().filename().string();
            if (it->is_directory() &&
                (name == "tests" || name == "testing" || name == "bench" || name == "fuzz")) {
                it.disable_recursion_pending();
            } else if (it->is_regular_file() &&
                       (it->path().extension() == ".cpp" || it->path().extension() == ".h")) {
                scan(it->path());
            }
        }
    }
    for (const char* folder : {"gui", "tables"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kesto_test::DataPath(folder))) {
            if (entry.path().extension() == ".json") scan(entry.path());
        }
    }
    return keys;
}

TEST_F(ShippedContent, EveryTextKeyTheGameNamesIsInEveryLanguage) {
    const std::map<std::string, std::string> keys = NamedTextKeys();
    // The scan finds the keys at all: the shop tabs and buttons the popups name.
    ASSERT_GT(keys.size(), 250u);
    for (const char* known : {"STR_UI_SHOP_HOUSES", "STR_BUT_YES", "STR_POP_NO_SPACE", "STR_UI_QUEST_REWARD"})
        EXPECT_EQ(keys.count(known), 1u) << known;
    for (const char* file : kLanguageFiles) {
        const std::unique_ptr<StringMgr> texts = Texts(file);
        std::string missing;
        for (const auto& [name, where] : keys) {
            if (!texts->HasString(String(name)) || texts->GetString(String(name)).empty())
                missing += " " + name + " (" + where + ")";
        }
        EXPECT_EQ(missing, "") << file << " lacks";
    }
}

// The records of a shipped table by id.
std::map<int, Json::Value> TableById(const char* table) {
    Json::Value root;
    std::string error;
    EXPECT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("tables") + "/" + table + ".json", root, error))
        << error;
    std::map<int, Json::Value> rows;
    for (const Json::Value& record : root["records"]) rows[record["fields"]["Id"].asInt()] = record["fields"];
    return rows;
}

// Every quest of the table, walked for what its screens show: the offer's
// giver name and body, the title and description of its window, its tasks'
// texts and the completion text; each is named and in every language.
TEST_F(ShippedContent, EveryQuestShipsEveryTextItsScreensShowInEveryLanguage) {
    const std::map<int, Json::Value> quests = TableById("questtemplate");
    const std::map<int, Json::Value> tasks = TableById("tasktemplate");
    const std::map<int, Json::Value> givers = TableById("questgiver");
    ASSERT_EQ(quests.size(), 13u);
    // Per quest, what each screen reads, and the key it names ("" for none).
    std::vector<std::pair<std::string, std::string>> named;
    for (const auto& [id, quest] : quests) {
        const std::string of = "quest " + std::to_string(id) + " ";
        for (const char* field : {"TitleKey", "DescriptionKey", "PretextKey", "String2"})
            named.emplace_back(of + field, quest[field].asString());
        for (const Json::Value& task : quest["TaskIds"]) {
            const auto row = tasks.find(task.asInt());
            named.emplace_back(of + "task " + task.asString(),
                               row != tasks.end() ? row->second["DescriptionTextId"].asString() : "");
        }
        const auto giver = givers.find(quest["QuestGiverId"].asInt());
        named.emplace_back(of + "giver", giver != givers.end() ? giver->second["String1"].asString() : "");
    }
    for (const char* file : kLanguageFiles) {
        const std::unique_ptr<StringMgr> texts = Texts(file);
        std::string missing;
        for (const auto& [what, key] : named) {
            if (key.empty() || !texts->HasString(String(key)) || texts->GetString(String(key)).empty())
                missing += " " + what + " (" + key + ")";
        }
        EXPECT_EQ(missing, "") << file << " lacks";
    }
}

// The coins-shortfall offer is a question: each of its texts names what the
// missing coins cost in rubies (one ruby, or the number it is given). Chinese
// and Japanese end sentences with their own full stop and question mark.
TEST_F(ShippedContent, EveryCoinsShortfallOfferNamesItsRubyPrice) {
    struct Case {
        const char* key;
        const char* price;  // what the text holds for the ruby price, no digit after it
    };
    const Case cases[] = {
        {"STR_UI_INSUFFICIENT_COIN", "1"},
        {"STR_UI_INSUFFICIENT_COINS2", "1"},
        {"STR_UI_INSUFFICIENT_COINS", "%d"},
    };
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    const auto priced = [](const std::string& text, const std::string& price, std::size_t from) {
        for (std::size_t at = text.find(price, from); at != std::string::npos;
             at = text.find(price, at + 1)) {
            const std::size_t after = at + price.size();
            if (after == text.size() || text[after] < '0' || text[after] > '9') return true;
        }
        return false;
    };
    for (const char* file : kLanguageFiles) {
        const std::unique_ptr<StringMgr> texts = Texts(file);
        for (const Case& c : cases) {
            const std::string text = texts->GetString(String(c.key)).c_str();
            ASSERT_FALSE(text.empty()) << file << " " << c.key;
            // The shortfall, then the offer with its price.
            const std::size_t offer = std::min(text.find('.'), text.find("\u3002"));
            ASSERT_NE(offer, std::string::npos) << file << " " << c.key << ": " << text;
            EXPECT_TRUE(priced(text, c.price, offer)) << file << " " << c.key << ": " << text;
            EXPECT_TRUE(endsWith(text, "?") || endsWith(text, "\uFF1F"))
                << file << " " << c.key << ": " << text;
        }
    }
}

// The pet food and toy windows: each item's icon is its own picture, an
// animation its sprite holds.
TEST_F(ShippedContent, EveryPetFoodAndToyShowsItsOwnIcon) {
    for (const char* table : {"petfoodtemplate", "pettoytemplate"}) {
        SCOPED_TRACE(table);
        const std::map<int, Json::Value> items = TableById(table);
        ASSERT_GE(items.size(), 3u);
        std::map<std::string, int> shownBy;
        for (const auto& [id, item] : items) {
            const std::string sprite = item["Sprite"].asString();
            const std::string animation = item.get("Animation", "0").asString();
            const auto [at, fresh] = shownBy.emplace(sprite + " " + animation, id);
            EXPECT_TRUE(fresh) << id << " shows the icon of " << at->second;
            // sprites/icons/NAME.sprite is written from data/sprites/NAME.json.
            const std::string name = std::filesystem::path(sprite).stem().string();
            Json::Value source;
            std::string error;
            ASSERT_TRUE(
                larktool::ReadJsonFile(kesto_test::DataPath("sprites") + "/" + name + ".json", source, error))
                << id << ": " << error;
            EXPECT_LT(std::stoi(animation), static_cast<int>(source["animations"].size())) << id;
        }
    }
}

// The window explaining an inventory category's first item shows the
// category's picture: an animation its sprite holds (the window plays it).
TEST_F(ShippedContent, EveryItemCategoryPictureIsAnAnimationOfItsSprite) {
    const std::map<int, Json::Value> categories = TableById("inventoryitemcategorytemplate");
    int pictured = 0;
    for (const auto& [id, category] : categories) {
        if (!category.isMember("Animation")) continue;
        ++pictured;
        const std::string name = std::filesystem::path(category["Sprite"].asString()).stem().string();
        Json::Value source;
        std::string error;
        ASSERT_TRUE(
            larktool::ReadJsonFile(kesto_test::DataPath("sprites") + "/" + name + ".json", source, error))
            << id << ": " << error;
        EXPECT_LT(std::stoi(category["Animation"].asString()), static_cast<int>(source["animations"].size()))
            << "category " << id << " of " << name;
    }
    EXPECT_EQ(pictured, 5);
}

// The tables the data load reads into the one template manager share its
// ids: a record whose id an earlier table holds takes that one's place, so a
// window asking for either finds the other's kind. No id is in two of them.
TEST_F(ShippedContent, EveryTemplateOfTheOneTemplateManagerHasItsOwnId) {
    const std::vector<Game::TableLoad>& catalogue = Game::GetTableCatalogue();
    const auto decorations = std::find_if(catalogue.begin(), catalogue.end(), [](const Game::TableLoad& row) {
        return std::string(row.file) == "decorationtemplate.data";
    });
    ASSERT_NE(decorations, catalogue.end());
    std::map<int, std::string> heldBy;
    std::set<std::string> read;
    for (const Game::TableLoad& row : catalogue) {
        if (row.load != decorations->load) continue;
        const std::string table = std::filesystem::path(row.file).stem().string();
        if (!read.insert(table).second) continue;
        const std::map<int, Json::Value> records = TableById(table.c_str());
        EXPECT_FALSE(records.empty()) << table;
        for (const auto& [id, record] : records) {
            const auto [at, fresh] = heldBy.emplace(id, table);
            EXPECT_TRUE(fresh) << table << " " << id << " is also " << at->second << "'s";
        }
    }
    EXPECT_GE(read.size(), 20u);
}

TEST_F(ShippedContent, TheWindowLayoutsLoadNumberedWithoutGaps) {
    game::GUIMgr mgr;
    EXPECT_EQ(mgr.LoadLayouts(kData + "/gui"), 98);
    // The generic popup's layout: its texts, icons and four button zones.
    const game::GUILayout* popup = mgr.GetLayout(67);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetElementCount(), 22);
    EXPECT_EQ(popup->GetZoneCount(), 4);
    for (int text : {5, 6, 7, 8, 12, 18, 19}) EXPECT_EQ(popup->GetType(text), game::kLayoutTextBox) << text;
    for (int zone : {9, 13, 20, 21}) EXPECT_EQ(popup->GetType(zone), game::kLayoutTouchZone) << zone;
}

// Every layout a window opens by number, with the elements it addresses by
// index: "T9-12,15" means text boxes 9 to 12 and 15 (S sprite, T text box,
// B box, C colour box, F framed box, Z touch zone).
TEST_F(ShippedContent, EveryWindowLayoutHoldsTheElementsItsWindowAddresses) {
    const struct {
        int layout;
        const char* elements;
    } layouts[] = {
        {0, "T1-3 B4-6"},                                        // achievement progress overlay
        {1, "S7-8 T9-20 Z21-22 B23-25,27-28"},                   // achievement unlocked popup
        {2, "T1-2 Z26-35 B37-40"},                               // language selection
        {3, "S1,3-4,6-7,9-10,12-13,15 T2,5,8,11,14,16 B17-22"},  // collection progress panel
        {4, "S0,2-3,5-21 T22-38 Z39-45 B46-49"},                 // community building popup
        {5, "T8-9 Z10-11 B12"},                                  // new content popup
        {6, "T1,11-12 Z6,13-14"},                                // limited restart notice
        {7, "S1-10,12-18 T23-48 Z56 B49-55"},                    // daily rewards
        {8, "S0-4 T5-10 Z12 B11,13"},                            // element information
        {9, "C0,2 T8-11 Z13-15 B12 F1,3-4"},                     // name popup
        {10, "T3,10-11,18-19 Z6,12,20"},                         // land expansion
        {12, "S5,7-12 T15-18 Z23-25 B19-22"},                    // fairy styles
        {13, "S8-37,39-40,44,47-50 T53-56 Z57-62"},              // fashion house
        {15, "Z0 B1"},                                           // cross-promotion button (phone)
        {16, "Z0 B1"},                                           // cross-promotion button (tablet)
        {17, "T9-13 Z15-18 B19"},                                // character popup
        {18, "S6,8-11,27-28 T23-26,31 Z33-40 B32"},              // player info bar (phone)
        {20, "S0-1 T2-4"},                                       // energy popup (phone)
        {21, "S6,8-11,27-28 T23-26,31 Z33-40 B32"},              // player info bar (tablet)
        {22, "S0-1 T2-4"},                                       // energy popup (tablet)
        {23,
         "S0-2,8-11,15-25,91-92,95-98,100-101,105,107-110,207-212 T26-31,99,103-104,111-112,129-140,196-197 "
         "Z32-35,141-148,169-178 B37-40,69-75,80-82,102,180-185,194-195,198"},  // options
        {24, "T3-4 Z5-6 C7-9"},                                                 // intro story
        {25, "T5-7 Z8-9"},                                                      // story popup
        {26,
         "S0,6,19-21,29,31-35,43-45,49-51,55-56,58-59,64-70,83-91,103-113,131-137,149-157,171-180 "
         "T1,5,7,22,30,36,38-39,47-48,53,72-75,92-96,115-119,127-128,138-142,160-164 "
         "Z2,23,25,27,76-79,100-101,129-130,147,168-170 "
         "B8-13,15-18,24,26,28,37,40,52,54,57,71,98-99,120,143-146,158-159,166-167"},  // inventory
        {28, "S1-6 T7-8 B9-11"},                                    // main menu bar (phone)
        {29, "S1-6 T7-8 B9-11"},                                    // main menu bar (tablet)
        {30, "S0-1,5-8 T13-17 Z9-11 B18-23"},                       // town HUD (phone)
        {31, "S0-1,5-8 T13-17 Z9-11 B18-23"},                       // town HUD (tablet)
        {32, "S1-6,11-12,15-17,19 T20-34 Z35-36 B37-40,42-47,49"},  // pet building upgrade
        {34, "T8-16 Z17-19 B20-24 F2,4,6"},                         // level-up popup
        {35,
         "S0-4,6-10,47-52,57,60,66,70-75 T11-12,58-59,61,106-107,109-115 Z116,118-123 "
         "B117,124-126,129-131,133-134"},  // shop (3:2 phone)
        {37, "S0-1 T2 Z3"},                // shop lock popup
        {38,
         "S0-4,6-10,47-52,57,60,66,70-75 T11-12,58-59,61,106-107,109-115 Z116,118-123 "
         "B117,124-126,129-131,133-134"},  // shop (tablet)
        {39,
         "S0-4,6-10,47-52,57,60,66,70-75 T11-12,58-59,61,106-107,109-115 Z116,118-123 "
         "B117,124-126,129-131,133-134"},                                                // shop (wide phone)
        {40, "C7,9,41 S1-3,10,14-15 T16,18-26 Z27-29,32 B30-31,34-36,38-40 F0,6,8,42"},  // building upgrade
        {43, "T4,6-12 Z13 B14-18"},                                      // whack-a-worm completion
        {45, "S0,7,9-10,12,14-15 T11,17-18,30-31 Z5-6,21 B2,19,22-29"},  // whack-a-worm (phone)
        {46, "S0,7,9-10,12,14-15 T11,17-18,30-31 Z5-6,21 B2,19,22-29"},  // whack-a-worm (tablet)
        {47, "S0,13-15 T30-35 Z16-29 B36-38"},                           // pond selection
        {48, "T10 Z8"},                                                  // lottery (phone)
        {49, "T10 Z8"},                                                  // lottery (tablet)
        {50,
         "S0,3-5,7-8,11-12,14-18,20-21,23-24,27-29,36,43 T70-76,78-85 Z51-62,65-69 B63"},  // pet HUD (phone)
        {51,
         "S0,3-5,7-8,11-12,14-18,20-21,23-24,27-29,36,43 T70-76,78-85 Z51-62,65-69 B63"},  // pet HUD (tablet)
        {52, "T7-10 Z11-13"},              // minigame menu (phone)
        {53, "T7-10 Z11-13"},              // minigame menu (tablet)
        {54, "S1 T3 Z2 F0"},               // minigame menu panel (phone)
        {55, "S1 T4 Z2 F0"},               // minigame menu panel (tablet)
        {56, "C5,7-8 T16-24 Z25-28 F9"},   // friend town
        {57, "C8-9,11 T12-19 Z20-22 F7"},  // sample town
        {62,
         "S1-5,8-21,23,25-39,41-46,48,50-51 T54-62,64-66,68,70-76 Z77-78,80,82,84-89 "
         "B90-91,93-98,100-103 C6 F0,7"},                 // pet item lists and food creation
        {63, "T7-12 Z13-15 B16-21 F1,3,5"},               // pet level-up popup
        {64, "S0-4 T5-9"},                                // pet HUD popup (phone)
        {65, "S0-4 T5-9"},                                // pet HUD popup (tablet)
        {66, "S1-5,8,10,12-18 T19-27 Z28-32 B34-38"},     // plant shop
        {69, "S0-2 B3-9"},                                // quest side icons (phone)
        {70, "S0-2 B3-5"},                                // quest side icons (tablet)
        {71, "S2,4,6 T8-17 Z18-20 B21-24"},               // quest complete popup
        {73, "T6-9 Z10-11 B12"},                          // quest accept popup
        {74, "S0,3-7,10,13,16-20 T27-48 Z49-55 B57-60"},  // quest details
        {75, "T8-13 Z14-16 B17"},                         // rate the game
        {77, "S0 T2 B1"},                                 // busy overlay
        {78, "C1-2,4-9,11 T12 Z13-15 F0"},                // share bubble
        {79, "S2-3,6-8,11-13,15-17,19-20,22 C9 T18,23-24,26-31 Z14,32-34 B25,35-37"},  // minigame launcher
        {80, "Z5-6 B0"},                                 // placement panel (new)
        {81, "Z7-9 B0"},                                 // placement panel (move)
        {83, "T4 Z5 B3"},                                // map tool (tablet)
        {84, "T4 Z5 B3"},                                // map tool (phone)
        {86, "S3-12 T14-23 Z25 B30,34-36"},              // jewel tower upgrade
        {87, "T7-11 Z12-14 B15-18 F1,3,5"},              // trade popup
        {88, "T4-6 Z7 B8"},                              // item info bubble
        {89, "S0-5,14-15 T6-7 Z8-10 B11-13 F16"},        // tutorial popup
        {90, "S1-30,32-41 T31 B42"},                     // wonder progress banner
        {91, "S6-45,48-51,57-67 T68-74 Z75-86 B55-56"},  // wonder requirements (phone)
        {92, "S6-45,48-51,57-67 T68-74 Z75-86 B55-56"},  // wonder requirements (tablet)
        {93, "T6,9"},                                    // island tile label styles
        {94, "T13-17 Z9-12 F0-4"},                       // world menu
        {95, "T7-9 Z5-6 F0-2"},                          // world menu (child protection)
        {97, "S2 T6-8 Z4-5 F3,9"},                       // world map HUD
    };
    game::GUIMgr mgr;
    ASSERT_EQ(mgr.LoadLayouts(kData + "/gui"), 98);
    for (const auto& l : layouts) {
        const game::GUILayout* layout = mgr.GetLayout(l.layout);
        ASSERT_NE(layout, nullptr) << l.layout;
        std::istringstream groups(l.elements);
        std::string group;
        while (groups >> group) {
            const int type = group[0] == 'S'   ? game::kLayoutSprite
                             : group[0] == 'T' ? game::kLayoutTextBox
                             : group[0] == 'B' ? game::kLayoutBox
                             : group[0] == 'C' ? game::kLayoutColourBox
                             : group[0] == 'F' ? game::kLayoutFrame
                                               : game::kLayoutTouchZone;
            std::istringstream spans(group.substr(1));
            std::string span;
            while (std::getline(spans, span, ',')) {
                const std::size_t dash = span.find('-');
                const int first = std::stoi(span.substr(0, dash));
                const int last = dash == std::string::npos ? first : std::stoi(span.substr(dash + 1));
                for (int e = first; e <= last; ++e) {
                    ASSERT_LT(e, layout->GetElementCount()) << "layout " << l.layout;
                    EXPECT_EQ(layout->GetType(e), type) << "layout " << l.layout << " element " << e;
                }
            }
        }
    }
}

TEST_F(ShippedContent, TheStartUpFindsEveryFileItReads) {
    for (const Game::TableLoad& load : Game::GetTableCatalogue())
        EXPECT_NE(Open(load.file), nullptr) << load.file;
    for (const char* file : kLanguageFiles) EXPECT_NE(Open(file), nullptr) << file;
    for (const char* file :
         {"gameconfig.xml", "lh_aurik_sdd.xml", "2dtexture.xml", "solid_colour.xml", "common.btamsa"}) {
        EXPECT_NE(Open(file), nullptr) << file;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(kData + "/eventParameters.json"));

    // The splash picture, asked for by the name the game uses: found under its
    // bare name, with its texture and a frame for every screen class (1 to 3).
    kesto::String splashName("ui/splash.bsprite");
    const Sprite* splash =
        game::SpriteCache::GetInstance()->GetSprite(splashName, StreamManager::GetMainGroup());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splashName, String("splash.bsprite"));
    EXPECT_EQ(splash->GetTextureCount(), 1);
    EXPECT_EQ(splash->GetFrameCount(), 4);

    // A template for every language, naming fonts that are there.
    Json::Value table;
    std::string error;
    ASSERT_TRUE(larktool::EntitiesToJson(Slurp(kData + "/entities/languagetemplate.data"), table, error))
        << error;
    std::set<int> languages;
    for (const Json::Value& record : table["records"]) {
        const Json::Value& fields = record["fields"];
        languages.insert(fields["Language"].asInt());
        for (const char* slot :
             {"Font0Name", "Font1Name", "Font2Name", "Font3Name", "Font4Name", "Font5Name"}) {
            const std::string sprite = game::ToBinarySpritePath(fields[slot].asString());
            EXPECT_NE(Open(sprite), nullptr) << slot << " " << sprite;
            EXPECT_NE(Open(sprite.substr(0, sprite.size() - 7) + "cod"), nullptr) << slot << " " << sprite;
        }
    }
    EXPECT_EQ(languages, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// The framebuffer pixel (x, y), y down, as RGBA.
std::array<int, 4> At(const std::vector<std::uint8_t>& frame, int x, int y) {
    const std::uint8_t* p = &frame[(std::size_t(kHeight - 1 - y) * kWidth + std::size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// A line of text drawn by the font manager, and where each glyph must land
// by the font's metrics: decode, look up, place at the pen, advance.
struct DrawnGlyph {
    int index;
    float x;
    float y;
};
std::vector<DrawnGlyph> DrawLine(game::FontMgr& fonts, const game::FontMgr::FontName& name,
                                 const std::string& text, float x, float y) {
    game::Font& font = *fonts.GetFont(name);
    std::vector<DrawnGlyph> drawn;
    float pen = 0.0f;
    for (const char* p = text.c_str(); *p != 0;) {
        const int c = game::DecodeUtf8Char(p);
        if (c != ' ') {
            const int index = font.GetGlyphIndex(c);
            EXPECT_EQ(font.GetGlyphCodes()[static_cast<std::size_t>(index)], c)
                << "no glyph for U+" << std::hex << c;
            const kesto::Pellis::FModuleData& placed = font.GetSprite()->GetFModule(0, index);
            drawn.push_back({index, std::floor(x + pen + 0.5f) + placed.x, std::floor(y + 0.5f) + placed.y});
        }
        pen += font.GetCharAdvance(c) + font.GetCharSpacing();
    }
    std::uint32_t white = 0xFFFFFFFFu;
    fonts.DrawString(text.c_str(), x, y, 0, name, 0, &white, 0, 1.0f, 0);
    return drawn;
}

// The animations the windows play of the shared sprites: a random citizen
// portrait (animations 0 to 7), the butterflies' two flights, the island
// flower's bud, opening, bloom and shine; the goblin's idle and walk in four
// directions and its hit on the map, free and caught in the HUD's row.
TEST_F(ShippedContent, TheSpritesHoldTheAnimationsTheWindowsPlay) {
    const struct {
        const char* file;
        int animations;
    } cases[] = {{"portraits.bsprite", game::GUIAnimatedSprite::kPortraitAnimationCount},
                 {"butterfly.bsprite", 2},
                 {"island_flower.bsprite", 4},
                 {"creature_goblin.bsprite", 9},
                 {"creature_goblin_icon.bsprite", 2}};
    for (const auto& c : cases) {
        const Sprite* sprite = OpenSprite(c.file);
        ASSERT_NE(sprite, nullptr) << c.file;
        EXPECT_GE(sprite->GetAnimCount(), c.animations) << c.file;
        for (int a = 0; a < std::min(sprite->GetAnimCount(), c.animations); ++a)
            EXPECT_GT(sprite->GetAFrameCount(a), 0) << c.file << " " << a;
    }
}

TEST_F(ShippedContent, AFrameDrawsGeneratedTextInTwoLanguagesAndTheSplashFrames) {
    Sprite* splash = OpenSprite("splash.bsprite");
    ASSERT_NE(splash, nullptr);
    const std::string french = Texts("texts_fr")->GetString(String("STR_ABOUT_END"));
    ASSERT_EQ(french, "Merci d'avoir jou\xC3\xA9");
    game::FontMgr& fonts = Fonts(StringMgr::LANG_EN);
    const std::string english = StringMgr::GetInstance()->GetString(String("STR_UI_LOADING"));
    ASSERT_EQ(english, "Loading...");
    const game::FontMgr::FontName medium = "fonts/font_medium.sprite";
    ASSERT_EQ(fonts.GetFontName1(StringMgr::LANG_EN), medium.c_str());
    Sprite* font = fonts.GetFont(medium)->GetSprite();

    // The splash frames of the three screen classes at a quarter of their size.
    const struct {
        int frame;
        float x, y;
        std::array<int, 3> colour;  // data/sprites/splash.json
    } splashes[] = {
        {1, 8, 8, {0x2f, 0x66, 0x90}}, {2, 150, 8, {0x9c, 0x4f, 0x2c}}, {3, 290, 8, {0x7a, 0x3f, 0x8c}}};
    ASSERT_TRUE(m_driver->BeginFrame());
    splash->SetScale(0.25f);
    for (const auto& s : splashes) splash->PaintFrame(s.frame, s.x, s.y, 0);
    const std::vector<DrawnGlyph> line1 = DrawLine(fonts, medium, english, 10, 150);
    const std::vector<DrawnGlyph> line2 = DrawLine(fonts, medium, french, 10, 220);
    Sprite::FlushBatch();
    std::vector<std::uint8_t> frame(std::size_t(kWidth) * kHeight * 4);
    video::gl::ReadPixels(0, 0, kWidth, kHeight, video::gl::RGBA, video::gl::UNSIGNED_BYTE, frame.data());
    ASSERT_TRUE(m_driver->EndFrame());

    // The screenshot, for a look at what was drawn.
    app::WritePng(LARK_SCREENSHOT_DIR "/shipped-content-frame.png", frame, kWidth, kHeight);

    // Each splash frame shows its own colour inside its rim (4-bit colour
    // channels; the play set's splash is a picture of its own).
    for (const auto& s : splashes) {
        if (!kTestSet) break;
        const std::array<int, 4> p = At(frame, static_cast<int>(s.x) + 6, static_cast<int>(s.y) + 6);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[std::size_t(k)], s.colour[std::size_t(k)], 12) << "frame " << s.frame;
    }
    // Every glyph shows on screen as it was rasterised: over black, the white
    // drawn in its cell follows the glyph's coverage in the texture (texture
    // filtering softens edges, so the two are compared by correlation).
    const std::vector<std::uint8_t> texture = Slurp(kData + "/fonts/font_medium.tga");
    video::PvrHeader header;
    ASSERT_TRUE(video::ReadPvrHeader(texture.data(), texture.size(), header));
    ASSERT_EQ(header.PixelType(), static_cast<std::uint32_t>(video::PVR_LA88));
    ASSERT_EQ(line1.size(), english.size());
    ASSERT_EQ(line2.size(), 16u);  // 18 characters, 2 spaces, "é" one glyph
    int inked = 0;
    for (const std::vector<DrawnGlyph>* line : {&line1, &line2}) {
        for (const DrawnGlyph& g : *line) {
            const kesto::Pellis::ModuleInfo& m = font->GetModule(font->GetFModule(0, g.index).module);
            double sa = 0, ss = 0, saa = 0, sss = 0, sas = 0, n = 0;
            for (int v = 0; v < static_cast<int>(m.height); ++v) {
                for (int u = 0; u < static_cast<int>(m.width); ++u) {
                    const double alpha = texture[video::kPvrHeaderSize +
                                                 ((std::size_t(m.y) + std::size_t(v)) * header.width +
                                                  std::size_t(m.x) + std::size_t(u)) *
                                                     2 +
                                                 1];
                    const double shown = At(frame, static_cast<int>(g.x) + u, static_cast<int>(g.y) + v)[0];
                    sa += alpha, ss += shown, saa += alpha * alpha, sss += shown * shown,
                        sas += alpha * shown, ++n;
                    inked += shown > 128;
                }
            }
            const double correlation =
                (n * sas - sa * ss) / std::sqrt((n * saa - sa * sa) * (n * sss - ss * ss) + 1e-9);
            EXPECT_GT(correlation, 0.9) << "glyph " << g.index << " at " << g.x;
        }
    }
    EXPECT_GT(inked, 1000);
}

// Wrapped text with an outline, in a Latin and a CJK language: every line
// shows text over its outline inside the wrap width, one line under another.
TEST_F(ShippedContent, AFrameDrawsWrappedOutlinedTextInALatinAndACjkLanguage) {
    struct Block {
        int language;
        const char* key;
        float x, y, width;
        std::string text;
        game::FontMgr::FontName font;
        game::WrappedTextLayout layout;
    };
    Block blocks[] = {{StringMgr::LANG_EN, "STR_ABOUT_END", 20, 20, 170, {}, {}, {}},
                      {StringMgr::LANG_SC, "STR_PET_HUNGRY", 260, 20, 100, {}, {}, {}}};
    constexpr std::uint32_t kOutline = 0xFF0000FFu;
    ASSERT_TRUE(m_driver->BeginFrame());
    for (Block& b : blocks) {
        game::FontMgr& fonts = Fonts(b.language);
        b.text = StringMgr::GetInstance()->GetString(String(b.key));
        b.font = fonts.GetFontName1(b.language).c_str();
        ASSERT_FALSE(b.text.empty()) << b.key;
        // As the window framework wraps: by characters in Simplified Chinese.
        const int charMode = StringMgr::GetInstance()->IsChinese() ? 1 : 0;
        ASSERT_GT(fonts.WrapText(b.text.c_str(), b.width, b.layout, b.font, 1, 100, charMode), 0.0f);
        EXPECT_GE(b.layout.lineCount, 2) << b.key;
        fonts.DrawWrappedText(b.text.c_str(), b.x, b.y, 0, 0, b.layout, b.font, 0, 100, 0xFFFFFFFFu, kOutline,
                              1.0f);
    }
    Sprite::FlushBatch();
    std::vector<std::uint8_t> frame(std::size_t(kWidth) * kHeight * 4);
    video::gl::ReadPixels(0, 0, kWidth, kHeight, video::gl::RGBA, video::gl::UNSIGNED_BYTE, frame.data());
    ASSERT_TRUE(m_driver->EndFrame());

    // The screenshot, for a look at what was drawn.
    app::WritePng(LARK_SCREENSHOT_DIR "/wrapped-outlined-text.png", frame, kWidth, kHeight);

    const auto isText = [](const std::array<int, 4>& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    const auto isOutline = [](const std::array<int, 4>& p) { return p[2] > 150 && p[0] < 60 && p[1] < 60; };
    for (const Block& b : blocks) {
        // The widest line (one glyph over in character mode, where a line ends
        // after the glyph that reached the width).
        const float slack = b.language == StringMgr::LANG_SC ? 40.0f : 4.0f;
        const int right = static_cast<int>(b.x + b.width + slack);
        float top = b.y;
        for (int line = 0; line < b.layout.lineCount; ++line) {
            const float height = b.layout.lineHeights[std::size_t(line)];
            int text = 0, outline = 0, outside = 0;
            for (int y = static_cast<int>(top); y < static_cast<int>(top + height); ++y) {
                for (int x = static_cast<int>(b.x) - 4; x < std::min(kWidth, right + 40); ++x) {
                    const std::array<int, 4> p = At(frame, x, y);
                    if (x >= right) {
                        outside += isText(p) || isOutline(p);
                    } else {
                        text += isText(p);
                        outline += isOutline(p);
                    }
                }
            }
            const bool lastAndEmpty =
                line == b.layout.lineCount - 1 && line > 0 &&
                b.layout.lineEnds[std::size_t(line - 1)] == static_cast<int>(b.text.size());
            if (!lastAndEmpty) {
                EXPECT_GT(text, 40) << b.key << " line " << line;
                EXPECT_GT(outline, 20) << b.key << " line " << line;
            }
            EXPECT_EQ(outside, 0) << b.key << " line " << line;
            top += height;
        }
        // Nothing drawn below the block.
        int below = 0;
        for (int y = static_cast<int>(top) + 2; y < static_cast<int>(top) + 20; ++y)
            for (int x = static_cast<int>(b.x); x < right; ++x) below += isText(At(frame, x, y));
        EXPECT_EQ(below, 0) << b.key;
    }
}

// Both towns' terrain loads through the stream manager with its masks and
// atlases, and a frame of it shows the grass atlas over the town.
TEST_F(ShippedContent, TheTerrainLoadsAndDrawsItsGrass) {
    ASSERT_TRUE(game::QuadBatch::Init());
    for (const char* name : {"iso_map.tlmap", "iso_map_minigame.tlmap"}) {
        SCOPED_TRACE(name);
        game::CIsoRenderer layer(40, 40, 52, 26);
        layer.SetScreenSize(kWidth, kHeight);
        game::CGroundMap ground(name);
        ASSERT_TRUE(ground.Load(layer));
        EXPECT_EQ(ground.GetWidth(), 40);
        EXPECT_EQ(ground.GetHeight(), 80);
        // The town is owned grass of one island; the grid's corner is sea.
        for (const auto& [column, row] : {std::pair{0, 0}, std::pair{39, 39}, std::pair{20, 5}}) {
            EXPECT_EQ(ground.GetLandLevelAt(column, row), 255);
            EXPECT_EQ(ground.GetTileType(column, row), 0);
            EXPECT_EQ(ground.GetIslandAt(column, row), 1);
        }
        EXPECT_TRUE(ground.IsSeaCell(0));
        EXPECT_EQ(ground.GetIslandNumber(0), 0);
        EXPECT_EQ(ground.GetTileType(-150, 50), 1);

        ASSERT_TRUE(m_driver->BeginFrame());
        ground.Draw(0);
        std::vector<std::uint8_t> frame(std::size_t(kWidth) * kHeight * 4);
        video::gl::ReadPixels(0, 0, kWidth, kHeight, video::gl::RGBA, video::gl::UNSIGNED_BYTE, frame.data());
        ASSERT_TRUE(m_driver->EndFrame());
        // The screen shows iso (0, 0) to (480, 320): grass of the town and of
        // land around it ("#5a9a3c", darker where tiles meet, grey-tinted off the land).
        int green = 0;
        for (int y = 0; y < kHeight; y += 4) {
            for (int x = 0; x < kWidth; x += 4) {
                const std::array<int, 4> p = At(frame, x, y);
                green += p[1] > p[0] + 20 && p[1] > p[2] + 20;
            }
        }
        EXPECT_GT(green, (kWidth / 4) * (kHeight / 4) * 3 / 4);
        app::WritePng(std::string(LARK_SCREENSHOT_DIR "/terrain-") + name + ".png", frame, kWidth, kHeight);
    }
    game::QuadBatch::ResetForTests();
}

// The generic popup as shipped, on a 480 x 320 screen (half the reference
// size), with its message drawn into its text box in the shipped font through
// the game's font adapter: dark text on the light frame, inside the box only.
TEST_F(ShippedContent, AFrameDrawsTheGenericPopupWithItsMessage) {
    game::LayoutScreen::SetCurrent(game::LayoutScreen::For(kWidth, kHeight, 1.0f));
    game::FontMgrText text;
    game::Session session{.fontText = text};
    Fonts(StringMgr::LANG_EN);
    game::GUIMgr mgr;
    mgr.UseSession(session);
    ASSERT_EQ(mgr.LoadLayouts(kData + "/gui"), 98);
    game::GUILayout& popup = *mgr.GetLayout(67);
    video::Painter painter;
    mgr.SetPainter(&painter);
    const std::string message = StringMgr::GetInstance()->GetString(String("STR_ABOUT_END"));
    ASSERT_FALSE(message.empty());

    ASSERT_TRUE(m_driver->BeginFrame());
    popup.Render();
    painter.Flush();
    popup.DrawText(message, 5, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    Sprite::FlushBatch();
    std::vector<std::uint8_t> frame(std::size_t(kWidth) * kHeight * 4);
    video::gl::ReadPixels(0, 0, kWidth, kHeight, video::gl::RGBA, video::gl::UNSIGNED_BYTE, frame.data());
    ASSERT_TRUE(m_driver->EndFrame());
    mgr.SetPainter(nullptr);
    game::LayoutScreen::ResetForTests();
    app::WritePng(LARK_SCREENSHOT_DIR "/generic-popup.png", frame, kWidth, kHeight);

    // The frame (180, 120) 600 x 400 and the message box (220, 160) 520 x 200,
    // halved.
    const auto isFrame = [](const std::array<int, 4>& p) { return p[0] > 220 && p[1] > 200 && p[2] > 170; };
    const auto isInk = [](const std::array<int, 4>& p) { return p[0] < 140 && p[1] < 110; };
    EXPECT_TRUE(isFrame(At(frame, 95, 65)));
    EXPECT_TRUE(isFrame(At(frame, 384, 254)));
    EXPECT_FALSE(isFrame(At(frame, 85, 55)));  // the backdrop outside the frame
    int inside = 0, outside = 0;
    for (int y = 62; y < 258; ++y) {
        for (int x = 92; x < 388; ++x) {
            if (!isInk(At(frame, x, y))) continue;
            const bool inBox = x >= 110 && x < 370 && y >= 80 && y < 180;
            (inBox ? inside : outside) += 1;
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

}  // namespace
