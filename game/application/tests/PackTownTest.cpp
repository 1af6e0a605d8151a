// The shipped towns through the town map and the town state with the game's
// own template tables: "wintergate" holds one element whose template comes
// with a content pack this device lacks, so loading it builds a placeholder
// and the town's pack prompts follow; the demo town needs no pack and only
// starts the pack worker. The popups carry the shipped English texts.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/application/Game.h"
#include "game/application/tests/ShippedData.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/StringMgr.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapElement.h"
#include "game/map/Placeholder.h"
#include "game/map/TownElementKinds.h"
#include "game/map/TownGroundMap.h"
#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/PackManager.h"
#include "game/onlinecore/testing/PackTestSupport.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TownNeighbours.h"
#include "game/states/TownSessions.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/TownPlayerStandIn.h"
#include "game/states/testing/TownVisit.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TextVerb.h"
#include "tools/larktool/TownVerb.h"

namespace {

using game::GS_Shire;
using game::DLC::DLCThreadManager;
using Texts = std::vector<std::string>;

constexpr const char* kPackTown = "wintergate";
constexpr const char* kDemoTown = "defaultisomap";

// What the prompts read of the game: the network, the player's level, the
// packs and the session flag; the new-content flag it sets.
class PackHost : public game::NoTownHost {
public:
    bool IsReloadRequested() const override { return reloadRequested; }
    void ClearReloadRequest() override { reloadRequested = false; }
    void SetRestartPending() override { restartPending = true; }
    bool AreAllPacksReady() const override { return packsReady; }
    game::TownPlayerValues GetPlayerValues() const override {
        game::TownPlayerValues values;
        values.level = level;
        values.networkAvailable = network;
        return values;
    }
    bool reloadRequested = true;
    bool restartPending = false;
    bool packsReady = false;
    int level = 3;
    bool network = false;
};

class PackTownTest : public ::testing::Test {
protected:
    void SetUp() override {
        kesto::System::SetShell(&m_shell);
        kesto::stream::StreamManager::ResetForTests();
        RegisterGameEntityReaders();
        for (const char* town : {kPackTown, kDemoTown}) WriteShippedTown(town);
        WriteShippedTables();
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), m_data.Path(), ""));
        LoadBaseTemplates();
        game::RegisterTownElementKinds();
        game::GetTownSessions().ResetForTests();
        DLCThreadManager::Create();
        game::harness::HeadlessGame::Options options;
        options.texts = ShippedEnglishTexts();
        m_game = std::make_unique<game::harness::HeadlessGame>(options);
        m_game->UseSession(m_session);
    }
    void TearDown() override {
        m_game.reset();
        m_map.reset();
        DLCThreadManager::GetShared().reset();
        game::GetTownSessions().ResetForTests();
        game::CElementFactory::ResetForTests();
        CTemplateManager::DestroyInstance();
        kesto::stream::StreamManager::ResetForTests();
        kesto::System::SetShell(nullptr);
    }

    void WriteShippedTown(const std::string& name) { apptest::WriteShippedTown(m_data, name); }
    void WriteShippedTables() { apptest::WriteShippedTables(m_data); }
    // The template table as the game's data load fills it from the base
    // data: every row of the catalogue, of which only the template table's
    // rows find their manager. No pack is installed.
    void LoadBaseTemplates() {
        CTemplateManager::CreateInstance();
        auto* packs = new game::DLC::PackManager(m_data / "packs/");
        for (const Game::TableLoad& row : Game::GetTableCatalogue()) row.load(*packs, row.file);
        game::DLC::PackManager::DestroyInstance();
        ASSERT_NE(CTemplateManager::GetInstance()->GetItemById(1001), nullptr) << "the base tables loaded";
    }
    // The English text table as data/texts/texts_en.json holds it.
    std::string ShippedEnglishTexts() {
        Json::Value json;
        std::string error;
        EXPECT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("texts/texts_en.json"), json, error))
            << error;
        larktool::TextEntries entries;
        for (const Json::Value& entry : json["texts"])
            entries.emplace_back(entry["key"].asString(), entry["text"].asString());
        std::string bytes;
        EXPECT_TRUE(larktool::WriteTextTable(entries, bytes, error)) << error;
        return bytes;
    }
    static std::string English(const char* key) {
        return StringMgr::GetInstance()->GetString(kesto::String(key));
    }

    // The shipped town loaded on the home island and its town state current
    // in the visit mode.
    GS_Shire& Enter(const char* townName, int visitMode) {
        return game::harness::EnterShippedTown(*m_game, m_map, townName, visitMode);
    }
    void Update() { m_game->Machine().UpdateCurrentState(); }

    // The template ids of the town's placeholders, or of its built elements.
    std::vector<int> Templates(bool placeholders) const {
        std::vector<int> ids;
        for (const auto& element : m_map->GetElements()) {
            if ((dynamic_cast<const game::CPlaceholder*>(element.get()) != nullptr) == placeholders)
                ids.push_back(element->GetTemplateId());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    kesto_test::TempDir m_data;
    kesto_test::UserFolderShell m_shell{m_data.Path() + "/"};
    PackHost m_host;
    game::harness::TownPlayerStandIn m_player;
    // The headless game the set-up makes.
    game::harness::LateGameHost m_gameHost{m_game};
    packtest::CountingJobRunner m_job;
    game::Session m_session{.buyStateMaker = game::OwnBuyStateMaker(),
                            .gameHost = m_gameHost,
                            .packJobRunner = m_job,
                            .townGroundMaker = game::TownGroundMaps(),
                            .townHost = m_host,
                            .townStateMakers = game::TownOwnStateMakers(),
                            .townSessionHooks = game::GetTownSessions(),
                            .townPlayer = m_player};
    std::unique_ptr<game::harness::HeadlessGame> m_game;
    std::unique_ptr<game::CGameMap> m_map;
};

// Only the pack's element becomes a placeholder; the demo town is whole.
TEST_F(PackTownTest, ThePackTownBuildsOnePlaceholderAndTheDemoTownNone) {
    Enter(kPackTown, 0);
    EXPECT_TRUE(m_map->ArePlaceholdersBuilt());
    const std::vector<int> placeholders = Templates(true);
    ASSERT_EQ(1u, placeholders.size());
    EXPECT_EQ(nullptr, CTemplateManager::GetInstance()->GetItemById(placeholders[0]))
        << "the pack's template is in no base table";
    EXPECT_EQ((std::vector<int>{1002, 1003, 2001}), Templates(false)) << "its ordinary elements are built";

    Enter(kDemoTown, 0);
    EXPECT_FALSE(m_map->ArePlaceholdersBuilt());
    EXPECT_TRUE(Templates(true).empty());
    EXPECT_FALSE(Templates(false).empty());
}

TEST_F(PackTownTest, TheShippedTownsReachTheirPrompts) {
    const std::string noNetwork = English("STR_POPUP_NO_INTERNET_FOR_NEEDED_DLC");
    const std::string downloading = English("STR_DOWNLOADING_PACKS");
    const std::string permission = English("STR_DLC_DOWNLOAD_PERMIT");
    for (const std::string& text : {noNetwork, downloading, permission}) {
        EXPECT_TRUE(!text.empty() && text.find("STR_") == std::string::npos) << "no English text: " << text;
    }
    enum Worker { kIdle, kRunning, kFinished };
    const struct {
        const char* name;
        const char* town;
        int visitMode;
        int tutorialStep;
        bool network;
        Worker worker;
        bool newContentAllowed;  // all packs ready, reload request clear, level 4
        Texts popups;
        bool newContent;
        int launches;  // runs of the worker the town started
    } cases[] = {
        {"demo town", kDemoTown, 0, 12, true, kIdle, false, {}, false, 1},
        {"own offline", kPackTown, 0, 12, false, kIdle, false, {noNetwork}, false, 0},
        {"own, worker finished", kPackTown, 0, 12, true, kFinished, false, {permission}, false, 0},
        {"visited, packs downloading", kPackTown, 1, 12, true, kRunning, false, {downloading}, false, 0},
        {"visited, new content ready", kPackTown, 1, 12, true, kRunning, true, {}, true, 0},
        {"own offline in the tutorial", kPackTown, 0, 10, false, kIdle, false, {}, false, 0},
        {"demo town in the tutorial", kDemoTown, 0, 10, true, kIdle, false, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DLCThreadManager::Create();
        // A run the town did not start: going on, or ended.
        if (c.worker != kIdle) DLCThreadManager::Start(m_job);
        if (c.worker == kFinished) DLCThreadManager::GetShared()->MarkFinished();
        m_player.tutorialStep = c.tutorialStep;
        m_host.network = c.network;
        m_host.packsReady = c.newContentAllowed;
        m_host.reloadRequested = !c.newContentAllowed;
        m_host.level = c.newContentAllowed ? 4 : 3;
        m_host.restartPending = false;
        const int launches = m_job.launches;

        GS_Shire& town = Enter(c.town, c.visitMode);
        Update();
        Update();
        EXPECT_EQ(c.popups, game::harness::PopupStateTexts(town));
        EXPECT_EQ(c.newContent, m_host.restartPending);
        EXPECT_EQ(c.launches, m_job.launches - launches);
        EXPECT_EQ(c.tutorialStep >= 12, town.IsPackPromptDone());
        EXPECT_TRUE(m_map->ArePlaceholdersActive()) << "only a worker message or a refusal turns them off";
    }
}

// The last popup state over the town; null for none.
game::GS_PopupState* LastPopup(GS_Shire& town) {
    game::GS_PopupState* last = nullptr;
    for (const auto& state : town.GetSubStates().GetStates())
        if (auto* popup = dynamic_cast<game::GS_PopupState*>(state.get())) last = popup;
    return last;
}

// A placeholder of 2 columns and 1 row at zoom 1: its footprint is the
// diamond from its screen position; a point on its edge hits, one beside it
// does not.
TEST_F(PackTownTest, APlaceholderCoversItsFootprintDiamondEdgesIncluded) {
    Enter(kPackTown, 0);
    CMapElementEntity record;
    record.SetTemplateId(7101);
    record.SetTileX(4);
    record.SetTileY(4);
    record.SetShort1(2);
    record.SetShort2(1);
    game::CPlaceholder placeholder(record, m_map.get());
    placeholder.RefreshFootprint();
    const float w = static_cast<float>(m_map->GetIsoRenderer()->GetTileWidth());
    const float h = static_cast<float>(m_map->GetIsoRenderer()->GetTileHeight());
    const kesto::core::Vector2f origin(100.0f, 50.0f);
    const kesto::core::Vector2f p = placeholder.GetScreenPosition(origin, 1.0f);
    kesto::core::Vector2f d[4];
    placeholder.GetFootprint(p, 1.0f, d);
    const kesto::core::Vector2f expected[4] = {
        {p.x, p.y}, {p.x + w, p.y + h / 2}, {p.x, p.y + h}, {p.x - w, p.y + h / 2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(d[i].x, expected[i].x) << "corner " << i;
        EXPECT_FLOAT_EQ(d[i].y, expected[i].y) << "corner " << i;
    }
    const struct {
        const char* name;
        kesto::core::Vector2f point;
        bool hit;
    } cases[] = {
        {"middle", {p.x, p.y + h / 2}, true},
        {"top corner", {p.x, p.y}, true},
        {"on the upper right edge", {p.x + w / 2, p.y + h / 4}, true},
        {"on the lower left edge", {p.x - w / 2, p.y + 3 * h / 4}, true},
        {"beside the right corner", {p.x + w + 1, p.y + h / 2}, false},
        {"below the bottom corner", {p.x, p.y + h + 1}, false},
        {"above the upper right edge", {p.x + w / 2, p.y + h / 4 - 1}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.hit, placeholder.HitTest(c.point, origin, 1.0f)) << c.name;
    EXPECT_FALSE(placeholder.MustSave()) << "the map writes the kept record, not the placeholder";
}

// Taps on the wintergate placeholder (its click; the map's touches reach it
// in the program runs): offline, while no download runs and
// while one does, each with its text; the permission's download turns the
// icon to the download's, its cancel back to the content-needed one with the
// offline message.
TEST_F(PackTownTest, APlaceholderTapAsksForItsPacksAndTheAnswersSwitchItsIcon) {
    const std::string noNetwork = English("STR_POPUP_NO_INTERNET_FOR_NEEDED_DLC");
    const std::string downloading = English("STR_DOWNLOADING_PACKS");
    const std::string permission = English("STR_DLC_DOWNLOAD_PERMIT");
    m_player.tutorialStep = 12;
    GS_Shire& town = Enter(kPackTown, 0);
    Update();
    // The town's own prompt at its entry, closed.
    ASSERT_NE(LastPopup(town), nullptr);
    LastPopup(town)->OnOk();
    Update();
    ASSERT_EQ(LastPopup(town), nullptr);
    game::CPlaceholder* placeholder = nullptr;
    for (const auto& element : m_map->GetElements())
        if (auto* p = dynamic_cast<game::CPlaceholder*>(element.get())) placeholder = p;
    ASSERT_NE(placeholder, nullptr);
    // Loaded again now that the town state tells the map it is the own town
    // (the game's loader loads it while the town shows).
    placeholder->Load();
    EXPECT_TRUE(placeholder->IsStatusIconShown());
    EXPECT_EQ(game::CPlaceholder::kContentNeededIcon, placeholder->GetStatusIconAnimation());
    EXPECT_TRUE(placeholder->CanBeClicked());

    enum Worker { kIdle, kRunning };
    const struct {
        const char* name;
        bool network;
        Worker worker;
        std::string text;
    } cases[] = {
        {"offline", false, kIdle, noNetwork},
        {"no download running", true, kIdle, permission},
        {"a download running", true, kRunning, downloading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DLCThreadManager::Create();
        if (c.worker == kRunning) DLCThreadManager::Start(m_job);
        m_host.network = c.network;
        placeholder->OnDefaultClick(game::CVisualMapObject::kClickActionPoint);
        Update();
        game::GS_PopupState* popup = LastPopup(town);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(c.text, popup->GetText());
        popup->OnCancel();
        Update();
    }

    m_host.network = true;
    DLCThreadManager::Create();
    const int launches = m_job.launches;
    placeholder->OnDefaultClick(game::CVisualMapObject::kClickActionPoint);
    Update();
    ASSERT_NE(LastPopup(town), nullptr);
    LastPopup(town)->OnOk();
    EXPECT_EQ(launches + 1, m_job.launches) << "the download started";
    EXPECT_EQ(game::CPlaceholder::kDownloadingIcon, placeholder->GetStatusIconAnimation());

    Update();
    DLCThreadManager::Create();
    placeholder->OnDefaultClick(game::CVisualMapObject::kClickActionPoint);
    Update();
    ASSERT_NE(LastPopup(town), nullptr);
    ASSERT_EQ(permission, LastPopup(town)->GetText());
    LastPopup(town)->OnCancel();
    Update();
    EXPECT_EQ(game::CPlaceholder::kContentNeededIcon, placeholder->GetStatusIconAnimation());
    EXPECT_EQ(noNetwork, game::harness::PopupStateTexts(town).back());
}

}  // namespace
