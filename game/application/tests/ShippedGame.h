#pragma once
// The game's own tables and the demo town as the build ships them, for state
// tests on a headless game: the files written into the test's data folder
// and served as the main group, the tables read into their managers, the
// town's element kinds registered, the layouts loaded, the town entered over
// a session of recorders (rubies, tracking events, quest events); and all of
// it undone.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/application/Game.h"
#include "game/application/tests/ShippedData.h"
#include "game/application/tests/ShippedLayouts.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/TownElementKinds.h"
#include "game/map/TownGroundMap.h"
#include "game/onlinecore/PackManager.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownNeighbours.h"
#include "game/states/TownSessions.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/TownVisit.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace apptest {

// Rubies kept (refused below 0); every other change taken and kept. As the
// player's purse, the last ReleaseSaves makes one durable save: the files of
// the parts saved with it, written and kept in `saves`.
class RubiesPurse : public game::IPurse {
public:
    static constexpr int kRubies = 1;
    std::int32_t GetMoney(std::int32_t type) const override { return type == kRubies ? rubies : 0; }
    bool Apply(const game::PurseChange& change) override {
        if (change.entry == game::PurseEntry::kMoney && change.id == kRubies) {
            if (rubies + change.amount < 0) return false;
            rubies += change.amount;
        }
        changes.push_back(change);
        heldChanges += held > 0;
        return true;
    }
    void AddSavedPart(const void* owner, game::SavedPartFiles files) override {
        parts[owner] = std::move(files);
    }
    void RemoveSavedPart(const void* owner) override { parts.erase(owner); }
    void HoldSaves() override { ++held; }
    void ReleaseSaves() override {
        if (held <= 0 || --held > 0) return;
        std::vector<kesto::stream::FileContent> files;
        for (auto& part : parts)
            if (!part.second(files)) return;
        for (const kesto::stream::FileContent& file : files)
            kesto::stream::WriteCheckedFile(file.path, file.bytes.data(), file.bytes.size());
        saves.push_back(std::move(files));
    }
    std::int32_t rubies = 0;
    std::vector<game::PurseChange> changes;
    // The changes made while the saves were held.
    int heldChanges = 0;
    int held = 0;
    std::map<const void*, game::SavedPartFiles> parts;
    std::vector<std::vector<kesto::stream::FileContent>> saves;
};

class TrackingLog : public game::IPopupServices {
public:
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        events.emplace_back(id, values);
    }
    int Count(int id) const {
        int n = 0;
        for (const auto& event : events) n += event.first == id;
        return n;
    }
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

class QuestEventLog : public game::IQuestEvents {
public:
    void NotifyEvent(int kind, int objectId, int value) override {
        events.push_back({kind, objectId, value});
    }
    std::vector<std::vector<int>> events;
};

class ShippedTownTest : public ::testing::Test {
protected:
    // `makeManagers` makes the table managers the test needs besides the
    // templates' and the minigames' before the tables are read; layouts 0 to
    // `lastLayout` are empty but those `shipped` names.
    void EnterDemoTown(const std::function<void()>& makeManagers, int lastLayout,
                       const std::function<bool(int)>& shipped) {
        kesto::System::SetShell(&m_shell);
        kesto::stream::StreamManager::ResetForTests();
        RegisterGameEntityReaders();
        WriteShippedTown(m_data, "defaultisomap");
        WriteShippedTables(m_data);
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), m_data.Path(), ""));
        CTemplateManager::CreateInstance();
        CMinigameManager::CreateInstance();
        if (makeManagers) makeManagers();
        auto* packs = new game::DLC::PackManager(m_data / "packs/");
        for (const Game::TableLoad& row : Game::GetTableCatalogue()) row.load(*packs, row.file);
        game::DLC::PackManager::DestroyInstance();
        game::RegisterTownElementKinds();
        game::GetTownSessions().ResetForTests();
        game::GUIMgr::CreateInstance();
        for (int index = 0; index <= lastLayout; ++index)
            AddLayout(shipped(index) ? ShippedLayout(index) : std::string(kEmptyLayout));
        m_game = std::make_unique<game::harness::HeadlessGame>();
        m_game->UseSession(m_session);
        m_town = &game::harness::EnterShippedTown(*m_game, m_map, "defaultisomap", 0);
    }
    // `dropManagers` destroys what `makeManagers` made.
    void LeaveDemoTown(const std::function<void()>& dropManagers) {
        m_game.reset();
        m_map.reset();
        game::GUIStack::ResetForTests();
        game::GUIMgr::DestroyInstance();
        game::GetTownSessions().ResetForTests();
        game::CElementFactory::ResetForTests();
        if (dropManagers) dropManagers();
        CMinigameManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        kesto::stream::StreamManager::ResetForTests();
        kesto::System::SetShell(nullptr);
    }

    kesto_test::TempDir m_data;
    kesto_test::UserFolderShell m_shell{m_data.Path() + "/"};
    RubiesPurse m_purse;
    TrackingLog m_tracking;
    QuestEventLog m_quests;
    game::harness::LateGameHost m_gameHost{m_game};
    game::Session m_session{.gameHost = m_gameHost,
                            .popupServices = m_tracking,
                            .purse = m_purse,
                            .questEvents = m_quests,
                            .townGroundMaker = game::TownGroundMaps(),
                            .townStateMakers = game::TownOwnStateMakers(),
                            .townSessionHooks = game::GetTownSessions()};
    std::unique_ptr<game::harness::HeadlessGame> m_game;
    std::unique_ptr<game::CGameMap> m_map;
    game::GS_Shire* m_town = nullptr;
};

}  // namespace apptest
