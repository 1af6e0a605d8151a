// The quest strip and the quest details window on the headless game, with
// the real quest manager over the shipped quest tables and the shipped
// layouts 69 and 74: the strip's elements per quest count and highlight
// countdown, a tap on a seen quest, the details rows, the skip for rubies
// with its tracking, the help that opens the shop, and Finish; the accept
// and complete popups of the quest dialogue states.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CPlantTemplateEntity.h"
#include "game/actors/ExtQuestGiver.h"
#include "game/application/ExternalQuestScreens.h"
#include "game/application/QuestAcceptPopupGui.h"
#include "game/application/QuestCompletePopupGui.h"
#include "game/application/QuestPopupGui.h"
#include "game/application/QuestSideGui.h"
#include "game/application/TableManagers.h"
#include "game/application/tests/ShippedLayouts.h"
#include "game/contracts/BuyStateMaker.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/MarketEntries.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/input/SoundEngine.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/map/MapElement.h"
#include "game/map/TownElementKinds.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/quests/ExternalQuestManager.h"
#include "game/quests/QuestManager.h"
#include "game/states/CompositeGameState.h"
#include "game/states/DialogueStates.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/InputGameState.h"
#include "game/states/ItemWindows.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/PopupAnswers.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace questscreens_test {

using game::CQuestPopupGui;
using game::CQuestSideGui;
using game::GUIStack;

// Fills one table singleton from its JSON under tables/: the JSON is turned into the game's entity
// record bytes, and the manager reads those as it would a real table, keyed by each entity's
// GetId. It returns void because the ASSERT macros leave the function with a bare return, and that
// return ends this helper, not the SetUp that called it.
template <class Manager, class Entity>
void LoadShipped(const char* name) {
    Json::Value json;
    std::string error;
    ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath(std::string("tables/") + name), json, error))
        << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(larktool::EntitiesFromJson(json, bytes, error)) << error;
    CRecordBufferInput input(bytes);
    // The manager singleton is created here, so a table added to SetUp through this helper also
    // needs its DestroyInstance in TearDown.
    Manager::CreateInstance()->LoadTable(input, [](const Entity& e) { return e.GetId(); });
}

// Keeps the events in the order sent, with their values, so a test can pick one out by id after
// other events have gone through the same log.
struct Tracking : game::NullTrackingServices {
    void SendEvent(int id, const std::vector<std::int64_t>& values) override {
        events.push_back({id, values});
    }
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

// The pointcuts reported, as (name, data).
struct Pointcuts : game::IPurchaseServices {
    void TriggerPointcut(const std::string& name, const std::string& json) override {
        // The entry is stored before the callback runs, so onSend already finds it in `sent`. The
        // check is needed because onSend is empty in most tests, and calling an empty
        // std::function throws.
        sent.emplace_back(name, json);
        if (onSend) onSend();
    }
    std::vector<std::pair<std::string, std::string>> sent;
    std::function<void()> onSend;
};

// Stands as the session's townHost and counts the saves asked for. Tests either reset the count or
// compare it with an earlier reading.
struct Saves : game::NoTownHost {
    void SaveGame() override { ++saves; }
    int saves = 0;
};

// The flag may be flipped between two popups of one test, since the session holds a reference to
// this object and not a copy of its answer.
struct Coppa : game::ICoppaAccessor {
    bool IsCoppaLimited() const override { return limited; }
    bool limited = false;
};

// Remembers just the last SetHidden. The complete popup is expected to set it while it shows and
// to clear it once it has left the window stack.
struct Icons : game::IFlyingIconManager {
    void AddIcons(int, int, const kesto::core::Vector2f&, bool, bool) override {}
    void SetHidden(bool on) override { hidden = on; }
    bool hidden = false;
};

// Sounds that play until told done; the group pauses and resumes.
struct Engine : game::NullSoundEngine {
    // One handle for whatever is loaded: the data is ignored, so the bytes behind a sound file
    // don't matter to this engine. Emitters do get a number of their own, counting up from 0.
    game::SoundDataHandle LoadDataSource(int, const game::SoundMemoryBlock&, int, int) override {
        return {0};
    }
    game::SoundEmitterHandle CreateEmitter(game::SoundDataHandle, std::uint32_t) override {
        return {emitters++};
    }
    bool Play(game::SoundEmitterHandle, bool, float) override { return true; }
    // The test decides when a sound ends, not a clock: as long as `done` is false a started sound
    // counts as playing, and setting it ends them together.
    bool IsDone(game::SoundEmitterHandle) override { return done; }
    void PauseGroup(std::uint32_t mask, float fade) override { calls.push_back({"pause", mask, fade}); }
    void ResumeGroup(std::uint32_t mask, float fade) override { calls.push_back({"resume", mask, fade}); }
    struct Call {
        std::string what;
        std::uint32_t mask;
        float fade;
        // Lets a test compare whole lists of calls with EXPECT_EQ. The fade is compared exactly,
        // so expected values must be the same float literals the game passes, such as 0.4f.
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    std::int64_t emitters = 0;
    bool done = false;
};

// The shop sells everything but `missing` and has three unlocked houses.
struct Market : game::IMarketEntries {
    void RemoveConditionalEntries() override {}
    // With the default of -1 no real template id matches, so everything is on sale. Setting 2001
    // takes the lemonade stand off sale.
    bool IsTemplateOnSale(int id) const override { return id != missing; }
    int missing = -1;
    // Subcategory 16 yields the three houses. For another subcategory `out` is left as the caller
    // passed it, not cleared.
    void CollectUnlockedTemplatesOfSubcategory(int subcategory, std::vector<int>& out) const override {
        if (subcategory == 16) out = {3001, 3002, 3003};
    }
};

// A state that does nothing. Shops returns a new one per request, so the code under test has a
// real state to work with and no shop needs building.
struct Idle : game::InputGameState {
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
};

// The buy states made, as (item, location).
struct Shops : game::IBuyStateMaker {
    // Keeps the item and the location and drops the other arguments. A test can therefore tell
    // which shop was asked for and from where, but not the remaining options.
    game::GameState* MakeBuyState(int item, int, std::uint8_t, int location, game::CGui*, int) override {
        made.emplace_back(item, location);
        return new Idle();
    }
    std::vector<std::pair<int, int>> made;
};

// Answers as the player's own town: a town map, no world grid, visit mode 0. The fixture uses it
// twice, as the session's mapQueries and as the town state of the map.
struct OwnTown : game::IMapQueries {
    bool HasTownMap() const override { return true; }
    bool HasWorldGrid() const override { return false; }
    int GetVisitMode() const override { return 0; }
};

// The root state under which the popup states run. It updates its substates first and the window
// stack after them, so a window that a state opens during a step is already on the stack when the
// windows get their update in that same step.
struct Town : game::CompositeGameState {
    void UpdateState() override {
        CompositeGameState::UpdateState();
        GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
    }
};

// Base fixture: the five quest tables, a headless game with Town as its state, a player, a quest
// manager and an own-town map, all wired through m_session to the fakes above. Tests choose their
// quests with Activate, open windows with Open and step the game with m_game->Update().
class QuestScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The user folder is put into a temporary directory before anything else is set up, so
        // that whatever the game stores there during a test stays out of the real one.
        m_shell = std::make_unique<kesto_test::UserFolderShell>(m_dir.Path() + "/");
        kesto::System::SetShell(m_shell.get());
        RegisterGameEntityReaders();
        LoadShipped<TQuestTemplateManager, CQuestTemplateEntity>("questtemplate.json");
        LoadShipped<TTaskTemplateManager, CTaskTemplateEntity>("tasktemplate.json");
        LoadShipped<TConditionTemplateManager, CConditionTemplateEntity>("conditiontemplate.json");
        LoadShipped<TElementRewardManager, CElementRewardEntity>("elementreward.json");
        LoadShipped<TQuestGiverManager, CQuestGiverEntity>("questgiver.json");
        game::GUIMgr::CreateInstance();
        // Layouts are added one by one from index 0, with an empty one in each unused place, so
        // the wanted ones land on their own index. The loop ends at CQuestPopupGui::kLayout, so a
        // further shipped layout with a higher index needs a higher end as well as its own
        // condition.
        for (int index = 0; index <= CQuestPopupGui::kLayout; ++index)
            apptest::AddLayout(index == CQuestPopupGui::kLayout || index == 69 || index == 67 ||
                                       index == game::CQuestAcceptPopupGui::kLayout ||
                                       index == game::CQuestCompletePopupGui::kLayout
                                   ? apptest::ShippedLayout(index)
                                   : std::string(apptest::kEmptyLayout));
        m_game = std::make_unique<game::harness::HeadlessGame>();
        m_game->UseSession(m_session);
        m_town = new Town();
        m_game->Machine().PushState(m_town);
        m_game->Update();
        CPlayer::ResetForTests();
        m_player = std::make_unique<CPlayer>();
        m_player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        // Activate depends on this level: it gives wanted quests the level 1 condition and the
        // others the level 3 one. A player starting at level 3 would make both groups available.
        m_player->GetRecord().SetLevel(1);
        m_quests = std::make_unique<CQuestManager>();
        m_quests->SetServices({nullptr, &m_tracking, &m_session});
        CQuestSideGui::SetupForScreen(0);
        // Quests start only in a town.
        m_map = std::make_unique<game::CGameMap>(m_session, 800.0f, 600.0f);
        // A bare 20 by 20 tile map is enough for the givers and for the 2 by 2 field that the
        // plant test puts at tile 4, 4.
        CMapStateEntity town;
        town.SetMapWidth(20);
        town.SetMapHeight(20);
        m_map->CreateMapObjects(town, nullptr, true);
        m_map->SetTownState(&m_visit);
    }
    // Takes things down from the users to what they use: the strip and the windows first, then the
    // game, the quest manager, the map and the player, then the layouts, sprites and tables.
    // Quests refer to templates, so the tables have to outlive the manager.
    void TearDown() override {
        m_strip.reset();
        // Closed windows are the stack's to delete.
        for (game::CGui* window : std::vector<game::CGui*>(GUIStack::GetInstance()->GetWindows()))
            window->Close();
        // Close is only a request. This step is what lets the stack take the closed windows off
        // while the game and the managers still exist.
        GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
        m_game.reset();
        m_quests.reset();
        m_map.reset();
        m_player.reset();
        game::GUIMgr::DestroyInstance();
        game::SpriteCache::ResetForTests();
        TQuestTemplateManager::DestroyInstance();
        TTaskTemplateManager::DestroyInstance();
        TConditionTemplateManager::DestroyInstance();
        TElementRewardManager::DestroyInstance();
        TQuestGiverManager::DestroyInstance();
        // m_shell is a member of the fixture and is destroyed after TearDown, so the global
        // pointer to it is cleared here.
        kesto::System::SetShell(nullptr);
    }
    game::QuestScreenServices Services() {
        // The struct is built anew at each call and carries m_tablet by value. A test must
        // therefore set m_tablet before the window is opened; changing it later does not reach
        // services already handed out.
        return {.session = &m_session,
                .tracking = &m_tracking,
                .portraits = nullptr,
                .openStoreLink = [this](const std::string& code) { m_storeLinks.push_back(code); },
                .tablet = m_tablet};
    }
    // A new manager whose available quests are exactly `ids` (the others
    // wait for level 3).
    void Activate(const std::vector<int>& ids) {
        // This rewrites the condition list in the shared templates: a quest's own conditions are
        // replaced by a single one. The change lasts until the next Activate or until the tables
        // are destroyed, so a test can't count on shipped conditions after calling this.
        for (const auto& [id, quest] : TQuestTemplateManager::GetInstance()->GetItems()) {
            const bool wanted = std::find(ids.begin(), ids.end(), id) != ids.end();
            // Level 1 or level 3: quests with a level condition are not counted against a limit.
            quest->m_conditionIds = {wanted ? 1 : 2};
        }
        // The old manager is destroyed before the next is built. Assigning the new one directly
        // would have both alive for a moment. References from Status and a strip made over the old
        // manager must not be used after this.
        m_quests.reset();
        m_quests = std::make_unique<CQuestManager>();
        m_quests->SetServices({nullptr, &m_tracking, &m_session});
        m_quests->UpdateAvailableQuests(false);
        // Catches a wrong fixture early: an id that is not in the quest table, or one listed
        // twice, makes the counts differ. For {1, 4} exactly two quests must be active.
        ASSERT_EQ(m_quests->GetActiveQuests().size(), ids.size());
    }
    // Looks at the topmost window alone. Null therefore means either an empty stack or some other
    // window, such as a question popup, lying over the details.
    CQuestPopupGui* TopDetails() const {
        const auto& windows = GUIStack::GetInstance()->GetWindows();
        return windows.empty() ? nullptr : dynamic_cast<CQuestPopupGui*>(windows.back());
    }
    // Shows the details and runs one step, so rows and buttons are filled in when the test reads
    // them. The window belongs to the stack: once it has been closed and a step has run, the
    // pointer must not be used.
    CQuestPopupGui* Open(int questId) {
        CQuestPopupGui* window = CQuestPopupGui::Show(Services(), questId, nullptr, false);
        m_game->Update();
        return window;
    }
    // The quest must have a status in the present manager, since the result is dereferenced at
    // once. Call it again after Activate instead of keeping the reference.
    CQuestStatusEntity& Status(int id) { return *m_quests->FindQuestStatus(id); }
    // Credits the rubies through the player's own Apply, as a reward, so the balance changes by
    // the same route as in the game.
    void GiveRubies(int amount) {
        m_player->Apply({.reason = game::PurseReason::kReward,
                         .entry = game::PurseEntry::kMoney,
                         .amount = amount,
                         .id = CPlayer::MONEY_RUBIES});
    }

    kesto_test::TempDir m_dir;
    std::unique_ptr<kesto_test::UserFolderShell> m_shell;
    Tracking m_tracking;
    Market m_market;
    Shops m_shops;
    // Bound to the m_game pointer itself, which is still unset at this point and is declared
    // further down. SetUp fills it later, and the host then reaches the game through it.
    game::harness::LateGameHost m_gameHost{m_game};
    Pointcuts m_pointcuts;
    // The lambda builds the services when a dialog needs them, not now. That matters here because
    // m_session and other members it uses are constructed after this one.
    game::QuestDialogWindows m_dialogs{[this] { return Services(); }};
    Saves m_saves;
    Coppa m_coppa;
    Icons m_icons;
    std::vector<std::string> m_storeLinks;
    bool m_tablet = false;
    int m_sideRefreshes = 0;
    game::ExternalQuestScreens m_downloadedScreens{[this] { return Services(); },
                                                   [this] { ++m_sideRefreshes; }};
    OwnTown m_ownTown;
    game::PlainItemWindowFactory m_itemWindows;
    // Holds references to the fakes, so it is declared after them: members are built in order and
    // destroyed in reverse, which keeps each fake alive for as long as the session is.
    game::Session m_session{.buyStateMaker = m_shops,
                            .coppaAccessor = m_coppa,
                            .externalQuestScreens = m_downloadedScreens,
                            .flyingIcons = m_icons,
                            .gameHost = m_gameHost,
                            .itemWindows = m_itemWindows,
                            .mapQueries = m_ownTown,
                            .marketEntries = m_market,
                            .purchaseServices = m_pointcuts,
                            .questDialogs = m_dialogs,
                            .townHost = m_saves};
    std::unique_ptr<game::harness::HeadlessGame> m_game;
    Town* m_town = nullptr;
    std::unique_ptr<CPlayer> m_player;
    OwnTown m_visit;
    std::unique_ptr<game::CGameMap> m_map;
    std::unique_ptr<CQuestManager> m_quests;
    std::unique_ptr<CQuestSideGui> m_strip;
};

// With no quest the strip looks as it does with one: frame 18 and list view 9. A second quest
// moves it to frame 19 and view 8, a third to 20 and 7, so the frame goes up as the view goes
// down.
TEST_F(QuestScreensTest, TheStripTakesItsElementsFromTheQuestCount) {
    const struct {
        std::vector<int> quests;
        int frame;
        int view;
        int icons;
    } cases[] = {{{}, 18, 9, 0}, {{1}, 18, 9, 1}, {{1, 4}, 19, 8, 2}, {{1, 4, 6}, 20, 7, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quests.size());
        // The strip has to go before Activate, which destroys the quest manager it was made over.
        m_strip.reset();
        Activate(c.quests);
        m_strip = std::make_unique<CQuestSideGui>(Services());
        m_strip->Update(17);
        EXPECT_EQ(m_strip->GetQuestCount(), static_cast<int>(c.quests.size()));
        EXPECT_EQ(m_strip->GetIconCount(), c.icons);
        EXPECT_EQ(m_strip->GetLayout()->GetElementFrame(CQuestSideGui::kBackground), c.frame);
        EXPECT_EQ(m_strip->GetListView(), c.view);
        EXPECT_EQ(m_strip->GetScrollArea()->GetItemCount(), static_cast<int>(c.quests.size()));
    }
}

TEST_F(QuestScreensTest, TheStripCountsHighlightsDownAndOpensASeenQuestsDetails) {
    Activate({1, 4});
    m_strip = std::make_unique<CQuestSideGui>(Services());
    // The countdown takes the milliseconds passed to Update: 8000 less 5000 leaves 3000, less 2999
    // leaves 1, and the last 1 brings it to exactly 0.
    Status(1).SetNoticeTimeMs(8000);
    m_strip->Update(5000);
    EXPECT_EQ(Status(1).GetNoticeTimeMs(), 3000);
    m_strip->Update(2999);
    EXPECT_EQ(Status(1).GetNoticeTimeMs(), 1);
    m_strip->Update(1);
    EXPECT_EQ(Status(1).GetNoticeTimeMs(), 0);

    // The click opens the details of a quest whose intro was seen, so the flag is set first. Item
    // 1 is the second entry of the list, which is quest 4.
    Status(4).SetIntroSeen(1);
    Status(4).SetNoticeTimeMs(8000);
    // Press and click come as a pair, as from a real touch. The click also has to forget the
    // pressed item, which is why -1 is expected afterwards.
    m_strip->OnItemPressed(1);
    m_strip->OnItemClicked(1);
    EXPECT_EQ(m_strip->GetPressedItem(), -1);
    ASSERT_NE(TopDetails(), nullptr);
    EXPECT_EQ(TopDetails()->GetQuestId(), 4);
    EXPECT_EQ(Status(4).GetNoticeTimeMs(), 0) << "the details clear the highlight";
}

// The switch depends on the target, not on the progress: 99 still gives "99/99" while 100 gives
// "0%" even with nothing done. 333 of 1000 is 33.3 percent and shows as "33%", without decimals.
TEST_F(QuestScreensTest, ProgressIsAFractionBelowATargetOfAHundredElseAPercentage) {
    const struct {
        int progress;
        int target;
        const char* text;
    } cases[] = {{5, 5, "5/5"},     {0, 1, "0/1"},      {99, 99, "99/99"},
                 {250, 500, "50%"}, {333, 1000, "33%"}, {0, 100, "0%"}};
    for (const auto& c : cases) EXPECT_EQ(CQuestPopupGui::ProgressText(c.progress, c.target), c.text);
}

TEST_F(QuestScreensTest, TheDetailsRowsFollowTheLiveStatus) {
    Activate({2, 3});  // collect the stand 3 times (kind 2); earn 500 coins
    CQuestPopupGui* details = Open(2);
    ASSERT_NE(details, nullptr);
    game::GUILayout* layout = details->GetLayout();
    EXPECT_EQ(details->GetProgressText(0), "0/3");
    EXPECT_TRUE(layout->IsElementEnabled(CQuestPopupGui::kSkipZone[0])) << "a price above 0";
    EXPECT_FALSE(layout->IsElementEnabled(CQuestPopupGui::kHelpZone[0])) << "kind 2 has no help";
    EXPECT_FALSE(layout->IsElementEnabled(CQuestPopupGui::kSkipZone[1])) << "no second task";
    EXPECT_EQ(layout->GetElementFrame(CQuestPopupGui::kBackground), 84);

    // Writes the progress straight into the live status, without telling the window. The next step
    // has to pick it up, which shows that the rows are read again on update and not just when the
    // window opens.
    Status(2).m_taskProgress[0] = 3;
    m_game->Update();
    EXPECT_EQ(details->GetProgressText(0), "3/3") << "a finished task keeps its progress";
    EXPECT_FALSE(layout->IsElementEnabled(CQuestPopupGui::kSkipZone[0]));

    // Finish asks for the close, and the step inside Open(3) carries it out. From there on
    // `details` must not be touched.
    details->Finish();
    CQuestPopupGui* earn = Open(3);
    ASSERT_NE(earn, nullptr);
    // Task target 500, so the text is a percentage: 125 of 500 is 25%.
    Status(3).m_taskProgress[0] = 125;
    m_game->Update();
    EXPECT_EQ(earn->GetProgressText(0), "25%");
    EXPECT_TRUE(earn->GetLayout()->IsElementEnabled(CQuestPopupGui::kHelpZone[0]));
    // One ruby and 60 experience: two rewards, so the plural title.
    EXPECT_EQ(earn->GetRewardCount(), 2);
    EXPECT_TRUE(earn->HasMultipleRewards());
}

TEST_F(QuestScreensTest, ASkipIsPaidInRubiesTrackedAndCompletesTheQuest) {
    Activate({1});
    GiveRubies(10);
    // Both balances are read after the gift and before the skip, so the later checks are
    // differences and don't depend on what a new player starts with.
    const std::int64_t rubies = m_player->GetMoney(CPlayer::MONEY_RUBIES);
    const std::int64_t coins = m_player->GetMoney(CPlayer::MONEY_COINS);
    CQuestPopupGui* details = Open(1);
    ASSERT_NE(details, nullptr);
    // The price comes from the manager and not from a number in the test, so a change to the
    // shipped tables does not break it. It must be above 0 for the paid path to be exercised at
    // all.
    const int price = m_quests->GetTaskSkipPrice(*TQuestTemplateManager::GetInstance()->GetItemById(1), 0);
    ASSERT_GT(price, 0);

    // The question's no (its first button), its corner zone and the back key
    // pay nothing; its yes (the second button, captioned "Yes" by default) pays.
    const auto& windows = GUIStack::GetInstance()->GetWindows();
    using game::harness::PopupAnswer;
    // The yes has to come last, because it completes the quest and ends what can be skipped. The
    // three refusals before it also show that a question can be asked again after a no.
    for (const PopupAnswer answer : {PopupAnswer::kFirstButton, PopupAnswer::kCorner, PopupAnswer::kBackKey,
                                     PopupAnswer::kSecondButton}) {
        SCOPED_TRACE(static_cast<int>(answer));
        details->RequestSkip(0);
        // `windows` is a reference to the stack's own list, so back() is the question just opened
        // and not the one answered in the previous round.
        auto* question = dynamic_cast<game::CPopupGui*>(windows.back());
        ASSERT_NE(question, nullptr) << "the confirmation";
        EXPECT_EQ(question->GetType(), game::CPopupGui::kQuestion);
        EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), rubies) << "nothing paid before the yes";
        game::harness::Answer(*question, answer);
        if (answer != PopupAnswer::kSecondButton) {
            EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), rubies);
            EXPECT_EQ(m_quests->GetCompletionCount(1), 0);
        }
    }
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), rubies - price);
    ASSERT_FALSE(m_tracking.events.empty());
    std::vector<std::int64_t> skip;
    // Completing the quest may send events of its own, so the skip is looked up by its id. If
    // several matched, the last one would be kept.
    for (const auto& [id, values] : m_tracking.events)
        if (id == CQuestPopupGui::kSkipEvent) skip = values;
    // The last value is the shared tracking level, whatever the purse made it.
    ASSERT_EQ(skip.size(), 9u);
    skip.pop_back();
    // The ruby balance is already reduced while the coins are still the old ones: the event is
    // sent after the payment and before the quest's coin reward reaches the purse. Moving the
    // tracking call to either side of that point changes these values.
    EXPECT_EQ(skip, (std::vector<std::int64_t>{rubies - price, coins, CPlayer::GetLastTownPopulation(), 1, 1,
                                               rubies - price, price, 0}));
    EXPECT_EQ(m_quests->GetCompletionCount(1), 1);
    EXPECT_TRUE(details->IsCloseRequested()) << "the completed quest's window finishes";
}

// No rubies are given here: the case rests on a new player holding fewer than the task's price.
// Besides the balance, the task's progress must stay at 0, so the skip is refused as a whole.
TEST_F(QuestScreensTest, WithoutEnoughRubiesTheSkipTakesNothing) {
    Activate({1});
    CQuestPopupGui* details = Open(1);
    ASSERT_NE(details, nullptr);
    const std::int64_t rubies = m_player->GetMoney(CPlayer::MONEY_RUBIES);
    details->RequestSkip(0);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), rubies);
    EXPECT_EQ(Status(1).m_taskProgress[0], 0);
}

TEST_F(QuestScreensTest, HelpOpensTheShopAndFinishTurnsTheGuideOnAndMarksTheQuestSeen) {
    Activate({1, 440});  // build the stand (kind 10); grow the town (kind 8, task 440)
    CQuestPopupGui* build = Open(1);
    ASSERT_NE(build, nullptr);
    build->Help(0);
    // A task that names one building opens the shop on that item with kHelpOrigin. The town growth
    // task below goes to a house with kShopOrigin, so the two kinds of help can be told apart by
    // the location.
    EXPECT_EQ(m_shops.made, (std::vector<std::pair<int, int>>{{2001, CQuestPopupGui::kHelpOrigin}}));
    EXPECT_TRUE(build->IsCloseRequested());
    EXPECT_EQ(Status(1).GetIntroSeen(), 1);

    m_shops.made.clear();
    CQuestPopupGui* grow = Open(440);
    ASSERT_NE(grow, nullptr);
    ASSERT_EQ(Status(440).GetIntroSeen(), 0);
    EXPECT_FALSE(m_quests->GetMenuHighlight(0));
    grow->Help(0);
    ASSERT_EQ(m_shops.made.size(), 1u);
    EXPECT_EQ(m_shops.made[0].second, CQuestPopupGui::kShopOrigin);
    // The growth task may be sent to whichever unlocked house the code picks, so the test accepts
    // all three that Market offers for the subcategory and does not fix the choice.
    EXPECT_TRUE(m_shops.made[0].first == 3001 || m_shops.made[0].first == 3002 ||
                m_shops.made[0].first == 3003);
    EXPECT_EQ(grow->GetGuidedTaskId(), 440);
    EXPECT_TRUE(m_quests->GetMenuHighlight(0)) << "the guide of task 440";
    EXPECT_EQ(Status(440).GetIntroSeen(), 1);
}

TEST_F(QuestScreensTest, APlantTasksHelpGuidesThePlantShopAndMarksAnEmptyFieldElseSellsOne) {
    constexpr int kField = CQuestPopupGui::kFieldTemplate;
    constexpr int kCarrots = 3101;  // quest 5: harvest carrots (kind 1)
    // The base fixture doesn't create the template manager. This test makes it for the field's
    // template and must also destroy it at the end, after the map whose element came from that
    // template.
    CTemplateManager::CreateInstance();
    game::RegisterTownElementKinds();
    auto field = std::make_shared<CPlantTemplateEntity>();
    field->SetId(kField);
    field->SetSizeX(2);
    field->SetSizeY(2);
    CTemplateManager::GetInstance()->Insert(kField, field);
    // The round without a field has to run first, since the field placed in the second round stays
    // on the map.
    for (const bool onMap : {false, true}) {
        game::CMapElement* placed = nullptr;
        if (onMap) {
            std::unique_ptr<CMapElementEntity> record = CreateMapElementEntity(*field, 0.0);
            record->SetTileX(4);
            record->SetTileY(4);
            placed = m_map->AddElement(game::CMapElement::Create(*record, m_map.get()), true);
            ASSERT_NE(placed, nullptr);
        }
        m_shops.made.clear();
        // Help stores the guided plant in the shared window factory, so it is set back to -1.
        // Otherwise the value of the first round would satisfy the check in the second.
        m_itemWindows.SetGuidedPlant(-1);
        Activate({5});
        CQuestPopupGui* harvest = Open(5);
        ASSERT_NE(harvest, nullptr);
        harvest->Help(0);
        EXPECT_EQ(m_itemWindows.GetGuidedPlant(), kCarrots) << onMap;
        // With an empty field on the map no shop is opened and the field is marked instead.
        // Without one, a single shop is expected, selling the field's template.
        const std::vector<std::pair<int, int>> shops =
            onMap ? std::vector<std::pair<int, int>>{}
                  : std::vector<std::pair<int, int>>{{kField, CQuestPopupGui::kShopOrigin}};
        EXPECT_EQ(m_shops.made, shops) << onMap;
        if (placed != nullptr) {
            EXPECT_TRUE(placed->IsMarked());
        }
        EXPECT_TRUE(harvest->IsCloseRequested()) << onMap;
        m_game->Update();
    }
    m_map.reset();
    CTemplateManager::DestroyInstance();
}

// The quest dialogue states with the game's quest dialogs over this fixture.
class QuestPopupsTest : public QuestScreensTest {
protected:
    template <class Window>
    Window* Top() const {
        const auto& windows = GUIStack::GetInstance()->GetWindows();
        return windows.empty() ? nullptr : dynamic_cast<Window*>(windows.back());
    }
    // Unlike the details window, this popup is owned by the caller. It stays valid after the stack
    // has let go of it, and the returned pointer must be kept until the popup is closed.
    std::unique_ptr<game::CQuestCompletePopupGui> Complete(int questId, std::function<void()> onDone = {}) {
        auto popup = game::CQuestCompletePopupGui::Show(Services(), questId, std::move(onDone), false);
        m_game->Update();
        return popup;
    }
};

TEST_F(QuestPopupsTest, AcceptReportsTheMissionOpensTheDetailsAndSavesAndTheQuestIsSeenOnceThePopupIsGone) {
    const struct {
        const char* name;
        bool byBackKey;
    } cases[] = {{"accept", false}, {"the back key", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager per round brings back the unseen, active quest, so both ways of
        // accepting start from the same state.
        Activate({2});
        m_pointcuts.sent.clear();
        m_saves.saves = 0;
        auto* state =
            game::GS_QuestPretextState::Push(m_session, 2, "STR_QUEST_COLLECT_STAND_PRETEXT", true, {});
        ASSERT_NE(state, nullptr);
        m_game->Update();
        auto* popup = dynamic_cast<game::CQuestAcceptPopupGui*>(state->GetWindow());
        ASSERT_NE(popup, nullptr) << "the state shows the quest's own window";
        EXPECT_EQ(Top<game::CQuestAcceptPopupGui>(), popup);
        EXPECT_EQ(state->GetOpenPopup(), nullptr) << "no plain popup beside it";
        EXPECT_TRUE(popup->HasPortrait()) << "the mayor gives the quest";
        // The back key counts as accepting here, not as "not now". Both routes must give the same
        // report, save and details window.
        if (c.byBackKey)
            popup->OnKeyRelease(game::KeyEventManager::kKeyBack);
        else
            popup->OnButtonClicked(game::CQuestAcceptPopupGui::kAcceptZone);
        EXPECT_EQ(
            m_pointcuts.sent,
            (std::vector<std::pair<std::string, std::string>>{{"start_mission", R"({"mission":"2"})"}}));
        EXPECT_EQ(m_saves.saves, 1);
        EXPECT_EQ(m_quests->GetActiveQuests(), (std::vector<int32_t>{2})) << "accepted once";
        ASSERT_NE(TopDetails(), nullptr);
        EXPECT_EQ(TopDetails()->GetQuestId(), 2);
        EXPECT_EQ(Status(2).GetIntroSeen(), 0) << "seen only once the popup is gone";
        // The mark is set when the offer goes away, not by the click, so the popup and its state
        // are given two steps to finish before the quest is checked as seen.
        m_game->Update();
        m_game->Update();
        EXPECT_EQ(Status(2).GetIntroSeen(), 1);
        EXPECT_EQ(Top<game::CQuestAcceptPopupGui>(), nullptr);
        // Closes the details so the next round starts with an empty stack, and its topmost-window
        // checks can't find this one.
        TopDetails()->Finish();
        m_game->Update();
    }
}

TEST_F(QuestPopupsTest, NotNowKeepsTheQuestAndMarksItSeen) {
    Activate({2});
    std::vector<std::string> calls;
    auto* state = game::GS_QuestPretextState::Push(m_session, 2, "STR_QUEST_COLLECT_STAND_PRETEXT", true,
                                                   [&calls] { calls.push_back("done"); });
    m_game->Update();
    auto* popup = dynamic_cast<game::CQuestAcceptPopupGui*>(state->GetWindow());
    ASSERT_NE(popup, nullptr);
    popup->OnButtonClicked(game::CQuestAcceptPopupGui::kNotNowZone);
    // The callback has run by the time the click returns, before any further step. Nothing is
    // reported, which separates this answer from accepting.
    EXPECT_EQ(calls, std::vector<std::string>{"done"});
    EXPECT_TRUE(m_pointcuts.sent.empty());
    m_game->Update();
    m_game->Update();
    EXPECT_EQ(Status(2).GetIntroSeen(), 1);
    EXPECT_EQ(m_quests->GetActiveQuests(), (std::vector<int32_t>{2}));
    EXPECT_EQ(TopDetails(), nullptr) << "not now opens nothing";
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
}

// With 2001 off sale Accept must back out before any of its effects: no callback, no save, no
// details window, and the offer keeps standing with no close requested.
TEST_F(QuestPopupsTest, AQuestWhoseItemsAreGoneAsksToDropItAndTheOfferStaysOpen) {
    Activate({1});  // build the lemonade stand, 2001
    m_market.missing = 2001;
    std::vector<std::string> calls;
    auto* state = game::GS_QuestPretextState::Push(m_session, 1, "STR_QUEST_BUILD_STAND_PRETEXT", true,
                                                   [&calls] { calls.push_back("done"); });
    m_game->Update();
    auto* popup = dynamic_cast<game::CQuestAcceptPopupGui*>(state->GetWindow());
    ASSERT_NE(popup, nullptr);
    popup->Accept();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(popup->IsCloseRequested());
    EXPECT_EQ(m_saves.saves, 0);
    EXPECT_EQ(TopDetails(), nullptr);
    m_game->Update();
    bool asked = false;
    // Goes through the whole list of substates, not just the current one, because the offer's own
    // state is still open and the popup's place beside it is not what is being tested.
    for (const auto& queued : m_town->GetSubStates().GetStates())
        asked = asked || dynamic_cast<game::GS_PopupState*>(queued.get()) != nullptr;
    EXPECT_TRUE(asked) << "the missed-train popup";
    EXPECT_TRUE(GUIStack::GetInstance()->Contains(popup));
}

TEST_F(QuestPopupsTest, TheCompletePopupPausesTheMusicUntilItsSoundEndsThenContinueReportsAndCloses) {
    // A local guard: its destructor resets the stream manager even when an ASSERT returns early.
    // Being declared first it is destroyed last, after the sound manager and the files.
    struct Streams {
        ~Streams() { kesto::stream::StreamManager::ResetForTests(); }
    } streams;
    // The sound manager keeps a pointer to this engine, so the engine is declared before it and
    // outlives it.
    Engine engine;
    auto files = std::make_shared<kestotest::MemoryFiles>();
    const std::string fanfare = "fanfare";
    files->files[kesto::String("sounds/sfx_cmn_accomplish_quest.mpc")] = {fanfare.begin(), fanfare.end()};
    kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                           files);
    auto sound = std::make_unique<game::SoundMgr>(&engine);
    Activate({1});
    // The quest is completed in the manager before the popup opens. The two lists saved afterwards
    // then show that closing the popup doesn't change them a second time.
    m_quests->FindQuestStatus(1)->m_taskProgress[0] = 1;
    ASSERT_TRUE(m_quests->CompleteQuestIfDone(1, true));
    const std::vector<int32_t> active = m_quests->GetActiveQuests();
    const std::vector<int32_t> waiting = m_quests->GetWaitingQuests();

    std::vector<std::string> order;
    m_pointcuts.onSend = [&order] { order.push_back("pointcut"); };
    // Declared on its own because the callback refers to it. While Complete runs it is still
    // empty; the callback reads it at the close, when it has been assigned.
    std::unique_ptr<game::CQuestCompletePopupGui> popup;
    popup = Complete(1, [&order, &popup] {
        order.push_back(popup->IsCloseRequested() ? "done after the close" : "done");
    });
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->CoversScreen());
    EXPECT_TRUE(m_icons.hidden);
    EXPECT_TRUE(popup->IsMusicPaused());
    EXPECT_EQ(engine.calls, (std::vector<Engine::Call>{{"pause", game::SoundMgr::kMusicMask, 0.4f}}));
    m_game->Update();
    EXPECT_TRUE(popup->IsMusicPaused()) << "the sound still plays";
    // From here the engine reports the sound as ended. The next step resumes the music, while the
    // step before this one had to leave it paused.
    engine.done = true;
    m_game->Update();
    EXPECT_FALSE(popup->IsMusicPaused());
    EXPECT_EQ(engine.calls.back(), (Engine::Call{"resume", game::SoundMgr::kMusicMask, 0.6f}));
    EXPECT_EQ(popup->GetRewards().GetCount(), 2) << "300 coins and 50 experience";
    EXPECT_EQ(popup->GetRewards().GetAmountText(0), "300");

    popup->OnKeyRelease(game::KeyEventManager::kKeyBack);
    // The back key acts as Continue. The callback runs first, while the popup has not yet asked to
    // close, and the pointcut follows it; "done after the close" in this list would mean the order
    // had changed.
    EXPECT_EQ(order, (std::vector<std::string>{"done", "pointcut"}));
    EXPECT_EQ(m_pointcuts.sent.back(),
              (std::pair<std::string, std::string>{"finish_mission", R"({"mission":"1","success":true})"}));
    EXPECT_TRUE(popup->IsCloseRequested());
    m_game->Update();
    EXPECT_FALSE(GUIStack::GetInstance()->Contains(popup.get()));
    EXPECT_FALSE(m_icons.hidden);
    EXPECT_EQ(m_quests->GetActiveQuests(), active) << "the manager had removed the quest already";
    EXPECT_EQ(m_quests->GetWaitingQuests(), waiting);
    EXPECT_EQ(engine.calls.size(), 2u) << "the music resumed once";
    // The popup goes before the sound manager, so it never outlives the sounds it started.
    popup.reset();
    sound.reset();
}

TEST_F(QuestPopupsTest, UnderChildProtectionOnlyTheLoneContinueShows) {
    Activate({1});
    const struct { bool limited; } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limited);
        // Set before the popup is made, so the layout is built for this case. Unlimited shows the
        // share and continue buttons side by side; limited swaps both for the lone continue, and
        // the click must go to the one that is shown.
        m_coppa.limited = c.limited;
        auto popup = Complete(1);
        ASSERT_NE(popup, nullptr);
        game::GUILayout* layout = popup->GetLayout();
        using Popup = game::CQuestCompletePopupGui;
        EXPECT_EQ(popup->IsSharingLimited(), c.limited);
        EXPECT_EQ(layout->IsElementEnabled(Popup::kShareZone), !c.limited);
        EXPECT_EQ(layout->IsElementEnabled(Popup::kContinueZone), !c.limited);
        EXPECT_EQ(layout->IsElementEnabled(Popup::kLoneContinueZone), c.limited);
        popup->OnButtonClicked(c.limited ? Popup::kLoneContinueZone : Popup::kContinueZone);
        EXPECT_TRUE(popup->IsCloseRequested());
        m_game->Update();
    }
}

// Here the manager has not completed quest 4 beforehand, so its removal is the work of the
// closing. Quest 1 is active as well to show that just the congratulated quest is dropped.
TEST_F(QuestPopupsTest, ACongratulationShowsTheCompletePopupAndClosingItDropsAQuestStillActive) {
    Activate({1, 4});
    auto* state = game::GS_QuestCongratsState::Push(m_session, 4, "Well done", true, {});
    ASSERT_NE(state, nullptr);
    m_game->Update();
    auto* popup = dynamic_cast<game::CQuestCompletePopupGui*>(state->GetWindow());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetQuestId(), 4);
    popup->Continue();
    m_game->Update();
    m_game->Update();
    EXPECT_EQ(m_quests->GetActiveQuests(), (std::vector<int32_t>{1})) << "quest 4 was still active";
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    EXPECT_EQ(m_town->GetCurrentSubState(), nullptr) << "the state popped";
}

// The downloaded quests on screen over this fixture: the real manager, its
// givers on the town map and its windows.
class DownloadedQuestScreensTest : public QuestPopupsTest {
protected:
    // The base fixture comes first, since the manager is given its session and tracking and loads
    // from the user folder set up there. The services are set before Load.
    void SetUp() override {
        QuestPopupsTest::SetUp();
        m_manager = CExternalQuestManager::CreateInstance();
        CExternalQuestManager::Services services;
        services.tracking = &m_tracking;
        services.session = &m_session;
        m_manager->SetServices(std::move(services));
        m_manager->Load();
    }
    void TearDown() override {
        // The quests and their manager go while the map, the player and the game still stand. The
        // base TearDown would take those away first.
        m_manager->Clear();
        CExternalQuestManager::DestroyInstance();
        QuestPopupsTest::TearDown();
    }
    // A stored, active quest (its giver on the map); `accepted` as given.
    std::string AddQuest(const std::string& id, bool accepted = false) {
        // The numbers differ from one another so that a mix-up shows: price 7, rewards of 5
        // rubies, 100 coins and 20 experience, plus 9 mana that the windows are expected to leave
        // out.
        CExternalQuestEntity quest;
        quest.SetQuestKey(id);
        quest.m_questName = {"Harbour", "Port"};
        quest.m_questDescription = {"Visit the harbour"};
        quest.m_preQuestText = {"Come along"};
        quest.m_postQuestText = {"Well sailed"};
        quest.m_taskDescription = {"Get the harbour game"};
        // The first code is the one a phone's store link uses and the second the tablet's.
        quest.m_promotedGameCodes = {"HRBR", "HRBRT"};
        quest.SetWorkerQuestGiverId(976);
        quest.SetRewardCoins(100);
        quest.SetRewardCash(5);
        quest.SetRewardXP(20);
        quest.SetRewardMana(9);
        quest.SetQuestBIID(4242);
        quest.SetTaskBIID(77);
        quest.SetTaskSkipPrice(7);
        quest.SetIconFile("harbour.png");
        // The largest signed 32-bit value, so the quest doesn't run out during a test.
        quest.SetEndDate(0x7FFFFFFF);
        m_manager->AddOrUpdateQuest(quest);
        // The quest must be stored before it can be marked, and it is marked before it is
        // activated, so the giver placed on the map finds the right accepted state from the start.
        m_manager->SetQuestAccepted(id, accepted);
        m_manager->ActivateQuest(id);
        return id;
    }
    // Null both when no worker on the map has this quest and when the worker is of another class,
    // so callers assert on the result.
    game::CWorkerExtQuestGiver* Giver(const std::string& id) const {
        return dynamic_cast<game::CWorkerExtQuestGiver*>(m_map->FindWorkerOnQuest(id));
    }
    int Pointcuts(const std::string& name) const {
        return static_cast<int>(std::count_if(m_pointcuts.sent.begin(), m_pointcuts.sent.end(),
                                              [&](const auto& sent) { return sent.first == name; }));
    }

    CExternalQuestManager* m_manager = nullptr;
};

// Each save the player asks for, with what it holds at that moment.
struct PurseAtSave : game::NullPlayerHost {
    explicit PurseAtSave(std::function<void()> save) : onSave(std::move(save)) {}
    void SaveGame() override { onSave(); }
    std::function<void()> onSave;
};

// Four ways to end the same offer. The quest counts as accepted after each of them, even when the
// state is popped with no answer, but the report, the save and the details window come from the
// accept button and the back key alone.
TEST_F(DownloadedQuestScreensTest, TheGiversOfferIsAcceptedHoweverItEndsAndOnlyAcceptOpensTheDetails) {
    const struct {
        const char* name;
        std::function<void(game::CExtQuestAcceptPopupGui&, game::GameState&)> answer;
        bool accepts;
    } cases[] = {
        {"accept", [](game::CExtQuestAcceptPopupGui& p, game::GameState&) { p.OnButtonClicked(10); }, true},
        {"back key", [](game::CExtQuestAcceptPopupGui& p, game::GameState&) { p.OnKeyRelease(4); }, true},
        {"not now", [](game::CExtQuestAcceptPopupGui& p, game::GameState&) { p.OnButtonClicked(11); }, false},
        {"torn down", [](game::CExtQuestAcceptPopupGui&, game::GameState& state) { state.PopState(true); },
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new id per round, because accepted quests stay in the manager for the whole test.
        const std::string id = AddQuest("[GOLD] Harbour " + std::to_string(n++));
        game::CWorkerExtQuestGiver* giver = Giver(id);
        ASSERT_NE(giver, nullptr) << "the activated quest's giver stands on the own town";
        EXPECT_TRUE(giver->AmIAssignedToQuest(id));
        EXPECT_FALSE(giver->AmIAssignedToQuest(4242)) << "never by a number";
        EXPECT_TRUE(giver->IsOffering());
        // The reports and saves pile up over the rounds, so they are compared with the counts
        // taken here and not with fixed numbers.
        const std::size_t pointcuts = m_pointcuts.sent.size();
        const int saves = m_saves.saves;

        giver->OpenQuest();
        m_game->Update();
        auto* state = dynamic_cast<game::GS_ExtQuestPretextState*>(m_town->GetCurrentSubState());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetType(), 0);
        auto* offer = dynamic_cast<game::CExtQuestAcceptPopupGui*>(state->GetWindow());
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->GetQuestKey(), id);
        EXPECT_TRUE(offer->HasPortrait()) << "the traveller's";
        EXPECT_FALSE(m_manager->IsQuestAccepted(id));

        c.answer(*offer, *state);
        m_game->Update();
        m_game->Update();
        EXPECT_TRUE(m_manager->IsQuestAccepted(id));
        EXPECT_FALSE(giver->IsOffering()) << "no bubble once accepted";
        EXPECT_EQ(m_town->GetCurrentSubState(), nullptr) << "the offer's state popped";
        auto* details = Top<game::CExternalQuestPopupGui>();
        if (c.accepts) {
            ASSERT_EQ(m_pointcuts.sent.size(), pointcuts + 1);
            EXPECT_EQ(m_pointcuts.sent.back(),
                      (std::pair<std::string, std::string>{"start_mission", R"({"mission":4242})"}));
            EXPECT_EQ(m_saves.saves, saves + 1);
            ASSERT_NE(details, nullptr);
            EXPECT_EQ(details->GetQuestKey(), id);
            EXPECT_TRUE(details->HasPortrait());
            // Rubies, coins and experience; mana is never shown.
            ASSERT_EQ(details->GetRewards().GetCount(), 3);
            EXPECT_EQ(details->GetRewards().GetAmountText(0), "5");
            EXPECT_EQ(details->GetRewards().GetAmountText(2), "20");
            ASSERT_NE(details->GetTaskIcon(), nullptr);
            EXPECT_EQ(details->GetTaskIcon()->GetFrame(), game::CWorkerExtQuestGiver::kFallbackFrame)
                << "the picture is not there to load";
            details->OnButtonClicked(game::CExternalQuestPopupGui::kOkZone);
            m_game->Update();
        } else {
            EXPECT_EQ(m_pointcuts.sent.size(), pointcuts);
            EXPECT_EQ(m_saves.saves, saves);
            EXPECT_EQ(details, nullptr);
        }
        // The accepted quest's next tap opens its details.
        giver->OpenQuest();
        m_game->Update();
        ASSERT_NE(Top<game::CExternalQuestPopupGui>(), nullptr);
        // The details come up as a plain window: no state is pushed for them, unlike the offer.
        EXPECT_EQ(m_town->GetCurrentSubState(), nullptr);
        Top<game::CExternalQuestPopupGui>()->OnKeyRelease(4);
        m_game->Update();
        EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    }
}

TEST_F(DownloadedQuestScreensTest, ARubySkipPaysOnceAndTheCongratulationCompletesTheQuestOnceHoweverItGoes) {
    const struct {
        const char* name;
        bool limited;
        bool hide;
    } cases[] = {{"continue", false, false},
                 {"continue under child protection", true, false},
                 {"hidden", false, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_coppa.limited = c.limited;
        const std::string id = AddQuest("[GOLD] Skip " + std::to_string(n++), true);
        const std::string icon = CExternalQuestManager::CacheFolder() + "harbour.png";
        // Puts a file where the quest's cached picture belongs, so its deletion can be checked
        // after completion. The temporary stream closes it at the end of this statement.
        std::ofstream(icon) << "picture";
        GiveRubies(10);
        const std::int64_t rubies = m_player->GetMoney(CPlayer::MONEY_RUBIES);
        const std::int64_t coins = m_player->GetMoney(CPlayer::MONEY_COINS);
        m_tracking.events.clear();
        game::CWorkerExtQuestGiver* giver = Giver(id);
        ASSERT_NE(giver, nullptr);
        giver->OpenQuest();
        m_game->Update();
        auto* details = Top<game::CExternalQuestPopupGui>();
        ASSERT_NE(details, nullptr);

        // One entry per save, with the balances and the paid mark at that moment. An end balance
        // alone couldn't show whether the price and the rewards were saved together.
        std::vector<std::tuple<std::int64_t, std::int64_t, bool>> held;
        PurseAtSave saves([&] {
            held.emplace_back(m_player->GetMoney(CPlayer::MONEY_RUBIES),
                              m_player->GetMoney(CPlayer::MONEY_COINS), m_manager->IsQuestPaid(id));
        });
        // The rest of the player's services are copied and kept; just the host is replaced, and
        // only around the click. It must be taken out again because `saves` lives no longer than
        // this round.
        CPlayer::Services services = m_player->GetServices();
        services.host = &saves;
        m_player->SetServices(services);
        details->OnButtonClicked(game::CExternalQuestPopupGui::kSkipZone[0]);
        services.host = nullptr;
        m_player->SetServices(services);
        EXPECT_EQ(
            held,
            (std::vector<std::tuple<std::int64_t, std::int64_t, bool>>{{rubies - 7 + 5, coins + 100, true}}))
            << "the price, the paid mark and the rewards are one save";
        // The price, then the reward's 5 rubies and 100 coins at once.
        EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), rubies - 7 + 5);
        EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), coins + 100);
        EXPECT_TRUE(m_manager->IsQuestPaid(id));
        std::vector<std::int64_t> skip;
        for (const auto& [event, values] : m_tracking.events)
            if (event == game::CExternalQuestPopupGui::kSkipEvent) skip = values;
        ASSERT_EQ(skip.size(), 9u);
        skip.pop_back();
        // The rubies are down by the price of 7 but the coins still lack the reward's 100: the
        // event is sent between the payment and the reward. 4242 and 77 are the quest's and the
        // task's ids from AddQuest.
        EXPECT_EQ(skip, (std::vector<std::int64_t>{rubies - 7, coins, CPlayer::GetLastTownPopulation(), 4242,
                                                   38588, rubies - 7, 7, 77}));
        m_game->Update();
        auto* state = dynamic_cast<game::GS_ExtQuestCongratsState*>(m_town->GetCurrentSubState());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetType(), game::kStateTypeQuestCongrats);
        auto* popup = dynamic_cast<game::CExtQuestCompletePopupGui*>(state->GetWindow());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetQuestKey(), id);
        EXPECT_EQ(popup->IsSharingLimited(), c.limited);
        EXPECT_EQ(popup->GetRewards().GetCount(), 3);
        EXPECT_EQ(popup->GetRewards().GetAmountText(1), "100");
        EXPECT_TRUE(m_manager->IsQuestActive(id)) << "not completed before the popup goes";

        // Hiding the popup without pressing a button has to complete the quest too, with the same
        // result as Continue.
        if (c.hide) {
            popup->Hide();
        } else {
            popup->OnButtonClicked(c.limited ? game::CQuestCompletePopupGui::kLoneContinueZone
                                             : game::CQuestCompletePopupGui::kContinueZone);
        }
        m_game->Update();
        m_game->Update();
        EXPECT_FALSE(m_manager->IsQuestActive(id));
        EXPECT_EQ(m_manager->GetQuests().count(id), 0u);
        EXPECT_TRUE(m_manager->IsQuestDone(id));
        EXPECT_EQ(std::count(m_manager->GetDoneIds().begin(), m_manager->GetDoneIds().end(), id), 1);
        EXPECT_FALSE(std::ifstream(icon).good()) << "its picture deleted";
        EXPECT_FALSE(giver->HasQuest()) << "the giver let go of it";
        EXPECT_TRUE(giver->IsFinished());
        EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), coins + 100) << "paid once";
        m_game->Update();
        EXPECT_EQ(m_map->FindWorkerOnQuest(id), nullptr);
        if (c.hide) {
            // The state still holds the hidden popup; its going completes nothing more.
            state->PopState(true);
            m_game->Update();
        }
        EXPECT_EQ(m_town->GetCurrentSubState(), nullptr);
        EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    }
}

TEST_F(DownloadedQuestScreensTest, WithoutTheRubiesTheSkipPaysNothingAndHelpClearsTheHintsAndOpensTheStore) {
    const std::string id = AddQuest("[GOLD] Help", true);
    game::CWorkerExtQuestGiver* giver = Giver(id);
    ASSERT_NE(giver, nullptr);
    giver->OpenQuest();
    m_game->Update();
    auto* details = Top<game::CExternalQuestPopupGui>();
    ASSERT_NE(details, nullptr);
    const std::int64_t rubies = m_player->GetMoney(CPlayer::MONEY_RUBIES);
    // Makes the precondition explicit: no rubies were given, so the balance must be under the
    // price of 7 that AddQuest sets.
    ASSERT_LT(rubies, 7);
    details->Skip();
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), rubies);
    EXPECT_FALSE(m_manager->IsQuestPaid(id));
    EXPECT_NE(GUIStack::GetInstance()->GetWindows().back(), details) << "the not-enough-money popup on top";
    EXPECT_FALSE(details->IsCloseRequested());

    const struct {
        bool tablet;
        const char* code;
    } devices[] = {{false, "HRBR"}, {true, "HRBRT"}};
    for (const auto& device : devices) {
        SCOPED_TRACE(device.code);
        // Help clears the highlight, so each device starts with a new manager and lights task 440
        // again. Without that the second round would pass with nothing to clear.
        Activate({1, 440});
        m_quests->HighlightTask(440, true);
        ASSERT_TRUE(m_quests->GetMenuHighlight(0));
        // Has to be set before Services() is called for the window, as the value is copied into
        // the struct at that moment.
        m_tablet = device.tablet;
        m_storeLinks.clear();
        auto* window = game::CExternalQuestPopupGui::Open(Services(), id, nullptr);
        ASSERT_NE(window, nullptr);
        window->OnButtonClicked(game::CExternalQuestPopupGui::kHelpZone[0]);
        EXPECT_FALSE(m_quests->GetMenuHighlight(0)) << "the quests' hints cleared";
        EXPECT_EQ(m_storeLinks, (std::vector<std::string>{device.code}));
        EXPECT_TRUE(window->IsCloseRequested());
    }
}

}  // namespace questscreens_test
