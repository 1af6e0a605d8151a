/*
 * A test acts on a CPlayer whose services point at recorders held in the fixture, then reads the
 * vectors and counters they filled. Time comes from one atomic, g_nowMs, which SetUp installs as
 * the time source and AdvanceSeconds moves. SetUp puts process-wide state in place (shell, time
 * source, record readers, session tracker) before it builds the player, and TearDown destroys the
 * player before undoing that state. FakeHost finds the current player through
 * CPlayer::GetInstance(), so it keeps working after MakePlayer replaces the player.
 */
#pragma once
// What the player tests share: a user folder of their own, a level table,
// a steerable game clock, and recording forms of every service the profile
// calls. The fake game's save writes the player blocks, as the game's does.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/ads/AgeGateServices.h"
#include "game/contracts/ItemExplanation.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/GameConfigServices.h"
#include "game/features/PendingPopupServices.h"
#include "game/features/RateGameRule.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/player/QuestServices.h"
#include "lib/zephra/source/CrmPointcuts.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace playertest {

// Milliseconds. Being inline, it is one variable for every source file that includes this header.
inline std::atomic<int64_t> g_nowMs{0};
inline int64_t Now() {
    return g_nowMs.load();
}

using FolderShell = kesto_test::UserFolderShell;

struct RatioOne : game::IGameConfig {
    uint16_t GetTimeRatio() const override { return 1; }
};

struct FakeHost : game::NullPlayerHost {
    // The confirm callback is kept, not run: a test calls it to play the player's acceptance.
    struct Popup {
        std::string key;
        int32_t amount;
        bool rubies;
        std::function<void()> confirm;
    };
    // The count rises before the player is looked up, so a save asked for without a player is
    // still counted.
    void SaveGame() override {
        ++saves;
        if (CPlayer* player = CPlayer::GetInstance()) player->Save();
    }
    bool HasTownMap() const override { return townMap; }
    bool IsLoadingTown() const override { return loadingTown; }
    int GetVisitMode() const override { return visitMode; }
    std::string GetTownMapName() const override { return townName; }
    bool IsNetworkReachable() const override { return network; }
    void OpenEnergyPopup(int32_t energy) override { energyPopups.push_back(energy); }
    void ShowGiftedValuePopup(const std::string& key, int32_t amount, bool rubies,
                              std::function<void()> confirm) override {
        popups.push_back({key, amount, rubies, std::move(confirm)});
    }
    void SetNewPlayerFlag() override { newPlayer = true; }
    void ReportTrophy(int trophy, bool tablet) override { trophies.emplace_back(trophy, tablet); }
    // As the shop guides: its house while the tutorial step is 1 to 3.
    int GetGuidedItemId() const override {
        // No player counts as step 13, outside 1 to 3, so the answer is then -1. With a player at
        // step 2 it is 644 unless the test changed guidedItem.
        const CPlayer* player = CPlayer::GetInstance();
        const int step = player != nullptr ? player->GetTutorialStep() : 13;
        return step >= 1 && step <= 3 ? guidedItem : -1;
    }

    int saves = 0;
    bool townMap = false;
    bool loadingTown = false;
    int visitMode = 0;
    std::string townName;
    bool network = false;
    bool newPlayer = false;
    int guidedItem = 644;
    std::vector<int32_t> energyPopups;
    std::vector<Popup> popups;
    std::vector<std::pair<int, bool>> trophies;
};

struct FakeTracking : game::NullTrackingServices {
    void SendEvent(int id, const std::vector<int64_t>& values) override { events.emplace_back(id, values); }
    int Count(int id) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& e : events) n += e.first == id;
        return n;
    }
    // The values of the last event `id`; empty when none.
    std::vector<int64_t> Last(int id) const {
        // Walks from the newest event back. An event sent without values also gives an empty
        // result; Count() tells the two cases apart.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->first == id) return it->second;
        return {};
    }
    std::vector<std::pair<int, std::vector<int64_t>>> events;
};

struct FakeCrm : zephra::ICrmPointcuts {
    void TriggerPointcut(const std::string& name, const std::string& data) override {
        pointcuts.emplace_back(name, data);
    }
    std::vector<std::pair<std::string, std::string>> pointcuts;
};

struct FakePopups : game::IPendingPopups {
    void AddPopup(int32_t kind, int32_t value) override { added.emplace_back(kind, value); }
    std::vector<std::pair<int32_t, int32_t>> added;
};

struct RecordingExplanations : game::IItemExplanations {
    void Show(const game::ItemExplanation& e) override { shown.push_back(e); }
    std::vector<game::ItemExplanation> shown;
};

// One object serves both as the player's quest service and as the session's quest events, so
// notifications from either route land in the same list in call order.
struct FakeQuests : game::IQuestEvents, game::NullQuestProgress {
    void NotifyEvent(int kind, int object, int value) override { events.push_back({kind, object, value}); }
    std::vector<std::vector<int32_t>> events;
};

struct FakeRatePrompt : game::IRateGamePrompt {
    void Show() override { ++shown; }
    int shown = 0;
};

// The setter writes the field the getter reads, so a test can both choose the starting state and
// see what the profile stored.
struct FakeAgeGate : game::NullAgeGate {
    bool IsGameFreshInstall() const override { return fresh; }
    void SetGameFreshInstall(bool value) override { fresh = value; }
    bool fresh = false;
};

// The social stories the profile posts: "action/object" and the query.
struct RecordingStories : game::ISocialNetworks {
    // No network is supported or logged in, yet PostStory records regardless of these answers.
    bool IsSupported(int) const override { return false; }
    bool IsLoggedIn(int) const override { return false; }
    bool Login(int) override { return false; }
    void ShareTemplate(int, int) override {}
    void ShareCustom(int, const std::array<std::string, 5>&, int) override {}
    void PostStory(int action, int object, const game::StoryValues& values) override {
        std::string query;
        // Every pair gets a leading "&", the first too: action 3, object 7 and level=5 give
        // "3/7&level=5". Names and values are not escaped.
        for (const auto& [name, value] : values) query += "&" + name + "=" + value;
        posted.push_back(std::to_string(action) + "/" + std::to_string(object) + query);
    }
    std::vector<std::string> posted;
};

// A fresh user folder, clock at `kStart` game seconds, the record readers,
// the session tracker and a player wired to the recording services.
class PlayerTest : public ::testing::Test {
protected:
    static constexpr int64_t kStart = 1000000;

    void SetUp() override {
        // A failure here leaves SetUp and skips the test body, but TearDown still runs, with
        // m_player still null.
        ASSERT_FALSE(m_dir.Path().empty());
        m_shell = std::make_unique<FolderShell>(m_dir.Path() + "/");
        // The shell is passed as a raw pointer while m_shell keeps ownership, so TearDown must
        // clear it before the fixture's members are destroyed.
        kesto::System::SetShell(m_shell.get());
        // g_nowMs outlives a single test, so it is set anew here, before the source is installed;
        // otherwise time advanced by an earlier test would carry over.
        g_nowMs = kStart * 1000;
        kesto::SystemImpl::SetTimeSource(&Now);
        CEntityRWRegistry::ResetForTests();
        RegisterGameEntityReaders();
        CLevelUpEntityManager::DestroyInstance();
        CPlayer::ResetForTests();
        // The pointer is not kept here; TearDown ends the tracker through DestroyInstance().
        new game::common::SessionTrackingMgr(0);
        MakePlayer();
    }
    void TearDown() override {
        // The player goes first, while the tracker, level table, clock and shell it ran with are
        // still in place. The rest is undone in the reverse order of SetUp.
        m_player.reset();
        game::common::SessionTrackingMgr::DestroyInstance();
        CLevelUpEntityManager::DestroyInstance();
        CEntityRWRegistry::ResetForTests();
        kesto::SystemImpl::SetTimeSource(nullptr);
        kesto::System::SetShell(nullptr);
    }

    // May be called again within a test: the recorders and the user folder are left as they are,
    // so a test can save, make a new player and load.
    void MakePlayer() {
        // Without this reset the new player would be constructed while the old one still exists,
        // since make_unique runs before the assignment frees the old object.
        m_player.reset();
        m_player = std::make_unique<CPlayer>();
        CPlayer::Services services;
        services.host = &m_host;
        services.tracking = &m_tracking;
        services.crm = &m_crm;
        services.pendingPopups = &m_popups;
        services.ratePrompt = &m_ratePrompt;
        services.ageGate = &m_ageGate;
        services.quests = &m_quests;
        services.session = &m_session;
        m_player->SetServices(services);
    }
    // Rows of levels 1.. with the given experience thresholds and energy caps.
    static void LoadLevels(const std::vector<int>& xp, const std::vector<int>& energy) {
        // Thresholds {0, 100} with caps {10} give level 1 at 0 experience with cap 10, and level 2
        // at 100 with cap 0. An empty threshold list inserts nothing.
        for (size_t i = 0; i < xp.size(); ++i) {
            auto row = std::make_shared<CLevelUpInfoEntity>();
            const int level = static_cast<int>(i) + 1;
            row->SetId(level);
            row->SetLevel(static_cast<int16_t>(level));
            row->SetXpRequired(xp[i]);
            row->SetMaxEnergy(i < energy.size() ? energy[i] : 0);
            row->SetTrackingLevel(level);
            // Called for every row, so all rows rely on CreateInstance() handing back the same
            // table once it exists.
            CLevelUpEntityManager::CreateInstance()->Insert(row->GetId(), row);
        }
    }
    // Advancing by 60 adds 60000 to g_nowMs; a negative count moves time back.
    static void AdvanceSeconds(int64_t seconds) { g_nowMs += seconds * 1000; }
    std::string Path(const std::string& name) const { return m_dir / name; }
    // Matches the whole name and ignores the data.
    int PointcutCount(const std::string& name) const {
        int n = 0;
        for (const auto& p : m_crm.pointcuts) n += p.first == name;
        return n;
    }

    // Members are destroyed in reverse order of declaration, so the folder outlasts the shell and
    // everything else below it.
    kesto_test::TempDir m_dir;
    std::unique_ptr<FolderShell> m_shell;
    RatioOne m_ratio;
    // Holds on to m_ratio, so it must be declared after it.
    game::GameClock m_clock{m_ratio};
    FakeHost m_host;
    FakeTracking m_tracking;
    FakeCrm m_crm;
    FakePopups m_popups;
    FakeRatePrompt m_ratePrompt;
    FakeAgeGate m_ageGate;
    FakeQuests m_quests;
    // The item explanations the profile shows.
    RecordingExplanations m_explanations;
    // Built from m_clock, m_explanations and m_quests, which must therefore stay declared above
    // it.
    game::Session m_session{.clock = m_clock, .itemExplanations = m_explanations, .questEvents = m_quests};
    // Declared last, so it would be destroyed before the services it points to even without
    // TearDown.
    std::unique_ptr<CPlayer> m_player;
};

}  // namespace playertest
