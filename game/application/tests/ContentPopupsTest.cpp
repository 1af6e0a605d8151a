// The rate prompt and the popups around a reload of the data, on the
// headless game with the shipped layouts 5, 6 and 75: each answer of the
// rate prompt and what it does outside the window; the levels that bring the
// prompt back; the restart notice and the new-content popup the idle tool's
// pending popups raise from the session flags, by level, tutorial and visit
// mode; their buttons; the content-pack popup table's choice.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CDLCPopupEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/application/ContentPopupsGui.h"
#include "game/application/RateGameGui.h"
#include "game/application/tests/ShippedLayouts.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/features/GameSessionFlags.h"
#include "game/features/KeyEventManager.h"
#include "game/features/RateGameRule.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/map/GameMap.h"
#include "game/onlinecore/DLCPopupManager.h"
#include "game/player/Player.h"
#include "game/states/CompositeGameState.h"
#include "game/states/testing/HeadlessGame.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace contentpopups_test {

using game::CLimitedRestartPopupGui;
using game::CNewContentPopupGui;
using game::CRateGameGui;
using game::GUIStack;

// Stands in for the town state that the map asks about its surroundings: there is a town map and
// no world grid. A test changes the visit mode by writing to the field, with no need to attach the
// object again.
struct Visit : game::IMapQueries {
    bool HasTownMap() const override { return true; }
    bool HasWorldGrid() const override { return false; }
    int GetVisitMode() const override { return mode; }
    int mode = 0;
};

// What the rate answers did outside the window.
struct Answers {
    int reviewPages = 0;
    // Each entry is one event as {kind, object, value}, in the order of arrival.
    std::vector<std::vector<int>> questEvents;
    std::vector<int> tracked;
    // Counts save requests; every answer, "later" included, is expected to ask for exactly one.
    int saves = 0;
};

// Holds a headless game with a player, a town map and an empty popup table. The prompt and the
// pending popups get callbacks and pointers into this fixture, so the tests read the outcome from
// its members.
class ContentPopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kesto::System::SetShell(&m_shell);
        game::GUIMgr::CreateInstance();
        // AddLayout is given no index, so the order of the calls decides it. Empty layouts fill
        // the gaps to keep the three shipped ones at 5, 6 and 75, the numbers the windows look
        // them up by.
        for (int index = 0; index <= CRateGameGui::kLayoutIndex; ++index)
            apptest::AddLayout(index == CRateGameGui::kLayoutIndex ||
                                       index == CNewContentPopupGui::kLayoutIndex ||
                                       index == CLimitedRestartPopupGui::kLayoutIndex
                                   ? apptest::ShippedLayout(index)
                                   : std::string(apptest::kEmptyLayout));
        m_game = std::make_unique<game::harness::HeadlessGame>();
        // Clears what an earlier test may have left in the player's static state before a new
        // player is made.
        CPlayer::ResetForTests();
        m_player = std::make_unique<CPlayer>();
        // A finished tutorial and level 4 are a starting point at which the pending popups may
        // show; the tests then move away from it one condition at a time.
        m_player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        m_player->GetRecord().SetLevel(4);
        m_map = std::make_unique<game::CGameMap>(game::NullSession(), 960.0f, 640.0f);
        CMapStateEntity town;
        town.SetMapWidth(20);
        town.SetMapHeight(20);
        m_map->CreateMapObjects(town, nullptr, true);
        // The map is handed a plain pointer to m_visit, which therefore has to stay alive as long
        // as the map does.
        m_map->SetTownState(&m_visit);
        CDLCPopupManager::CreateInstance();
    }
    void TearDown() override {
        // Walks over a copy of the window list, so that a Close which changes the stack cannot
        // upset the loop.
        for (game::CGui* window : std::vector<game::CGui*>(GUIStack::GetInstance()->GetWindows()))
            window->Close();
        // Close only asks for the removal; this update lets the stack drop the windows while the
        // game and the layouts still exist.
        GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
        CDLCPopupManager::DestroyInstance();
        // The map goes first because m_visit is declared after m_map and would otherwise be
        // destroyed before it. The player, the game and the layout manager follow, in the reverse
        // order of their creation.
        m_map.reset();
        m_player.reset();
        m_game.reset();
        game::GUIMgr::DestroyInstance();
        game::SpriteCache::ResetForTests();
        // The shell is a member of the fixture, so the system must let go of it before the fixture
        // is destroyed.
        kesto::System::SetShell(nullptr);
    }

    // One update of the window stack: fades, closes.
    void Step() { GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis); }
    // Gives the open windows by layout number from the bottom of the stack up, so {6, 5} means the
    // restart notice with the new-content popup over it.
    std::vector<int> Layouts() const {
        std::vector<int> layouts;
        for (const game::CGui* window : GUIStack::GetInstance()->GetWindows())
            layouts.push_back(window->GetLayoutIndex());
        return layouts;
    }
    // Returns the lowest window of the asked type, or null when none is open. A window that was
    // closed but not yet removed by an update is still found, which is why the tests call Step
    // before looking again.
    template <class Window>
    Window* Find() const {
        for (game::CGui* window : GUIStack::GetInstance()->GetWindows())
            if (auto* found = dynamic_cast<Window*>(window)) return found;
        return nullptr;
    }

    // Builds a prompt whose four callbacks only write to m_answers. They capture the fixture and
    // not a copy of the record, so a test can reset m_answers and go on using the same prompt.
    game::GameRatePrompt MakePrompt() {
        game::RateGameAnswers answers;
        answers.openStoreReview = [this] { ++m_answers.reviewPages; };
        answers.questEvent = [this](int kind, int object, int value) {
            m_answers.questEvents.push_back({kind, object, value});
        };
        answers.track = [this](int choice) { m_answers.tracked.push_back(choice); };
        answers.saveGame = [this] { ++m_answers.saves; };
        return game::GameRatePrompt(std::move(answers));
    }

    void AddPopup(int id, int number, const char* title, const char* text) {
        auto popup = std::make_shared<CDLCPopupEntity>();
        popup->SetId(id);
        // The number is what the choice of the newest content compares; the id only settles ties.
        popup->SetInt1(number);
        popup->SetString1(title);
        popup->SetString2(text);
        // The picture path is made from the id, so each popup can be told apart: id 20 gives
        // sprites/gui/popup_20.sprite.
        popup->SetSprite("sprites/gui/popup_" + std::to_string(id) + ".sprite");
        CDLCPopupManager::GetInstance()->GetTable().emplace(id, popup);
    }

    // The host points at the fixture's flags, so later changes to them are seen by an existing
    // object. The newItems answer is copied into the callback instead, so a different answer needs
    // a new object.
    game::GameContentPopups MakePending(bool newItems) {
        game::ContentPopupHost host;
        host.flags = &m_flags;
        host.restartPending = &m_restartPending;
        host.hasNewItems = [newItems] { return newItems; };
        host.openNewItemsShop = [this] { ++m_shops; };
        return game::GameContentPopups(std::move(host));
    }

    kesto_test::TempDir m_dir;
    // Built from m_dir's path, so m_dir has to be declared before it.
    kesto_test::UserFolderShell m_shell{m_dir.Path() + "/"};
    std::unique_ptr<game::harness::HeadlessGame> m_game;
    std::unique_ptr<CPlayer> m_player;
    std::unique_ptr<game::CGameMap> m_map;
    Visit m_visit;
    Answers m_answers;
    game::GameSessionFlags m_flags;
    bool m_restartPending = false;
    int m_shops = 0;
};

// Each answer closes the prompt once and does what it stands for; the back
// key is "later".
TEST_F(ContentPopupsTest, EachRateAnswerClosesThePromptAndDoesItsPart) {
    // Only "rate" opens the review page and sends the quest event. "Rate" and "no" both count as
    // an answer, while "later" and the back key leave the record unanswered.
    const struct {
        const char* name;
        int zone;  // -1: the back key
        int choice;
        bool answered;
        int reviewPages;
        std::vector<std::vector<int>> questEvents;
    } cases[] = {
        {"rate", CRateGameGui::kRateZone, CRateGameGui::kChoiceRate, true, 1, {{26, -1, 1}}},
        {"no", CRateGameGui::kNoZone, CRateGameGui::kChoiceNo, true, 0, {}},
        {"later", CRateGameGui::kLaterZone, CRateGameGui::kChoiceLater, false, 0, {}},
        {"back key", -1, CRateGameGui::kChoiceLater, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters and the record's answer start afresh, otherwise the "rate" case would leave
        // an answered record behind for the cases after it.
        m_answers = {};
        m_player->GetRecord().SetRateGameAnswered(0);
        game::GameRatePrompt prompt = MakePrompt();
        prompt.Show();
        CRateGameGui* window = Find<CRateGameGui>();
        ASSERT_NE(window, nullptr);
        Step();
        ASSERT_NE(window->GetBalloon(), nullptr) << "the balloon is made by the show";
        if (c.zone < 0) {
            window->OnKeyRelease(game::KeyEventManager::kKeyBack);
        } else {
            window->OnButtonClicked(c.zone);
        }
        // The window is still valid here because the stack removes closed windows at its update,
        // which comes further down. The expectations that follow would see two choices and two
        // saves if this tap counted.
        window->OnButtonClicked(c.zone < 0 ? CRateGameGui::kLaterZone : c.zone);  // a second tap is none
        EXPECT_EQ(m_answers.tracked, std::vector<int>{c.choice});
        EXPECT_EQ(m_answers.saves, 1);
        EXPECT_EQ(m_answers.reviewPages, c.reviewPages);
        EXPECT_EQ(m_answers.questEvents, c.questEvents);
        EXPECT_EQ(m_player->IsRateGameAnswered(), c.answered);
        // The player's answer and the saved record are checked separately, since a later load goes
        // by the record.
        EXPECT_EQ(m_player->GetRecord().GetRateGameAnswered(), c.answered ? 1 : 0);
        Step();
        EXPECT_EQ(Find<CRateGameGui>(), nullptr) << "the stack took the prompt away";
    }
}

// "Later" keeps the prompt coming at the next level of the schedule, "no"
// stops it for good: the record's answer makes a later load's rule refuse.
TEST_F(ContentPopupsTest, LaterBringsThePromptBackAndNoStopsIt) {
    game::GameRatePrompt prompt = MakePrompt();
    // The services are copied, changed in one field and set back, so the others stay as they were.
    CPlayer::Services services = m_player->GetServices();
    services.ratePrompt = &prompt;
    m_player->SetServices(services);
    // With 5 and 3 in the rule the prompt is due at level 5 and again at 8. The last field tells
    // whether the player has already answered.
    m_player->SetRateGameRule({5, 3, 20, false});
    // Sets the level, lets the player check the rule and returns the open prompt or null. A prompt
    // left over from an earlier level would be found as well, so each one must be answered and
    // stepped away first.
    const auto promptAt = [&](int level) {
        m_player->GetRecord().SetLevel(static_cast<std::int16_t>(level));
        m_player->ShowRateGameIfDue();
        CRateGameGui* window = Find<CRateGameGui>();
        return window;
    };
    // These levels lie off the schedule, and trying 6 and 7 before 5 must not use up the prompt
    // that is due at 5.
    for (int level : {4, 6, 7}) EXPECT_EQ(promptAt(level), nullptr) << "level " << level;
    CRateGameGui* first = promptAt(5);
    ASSERT_NE(first, nullptr);
    first->OnButtonClicked(CRateGameGui::kLaterZone);
    Step();
    CRateGameGui* again = promptAt(8);
    ASSERT_NE(again, nullptr) << "later: the prompt comes again in the same run";
    again->OnButtonClicked(CRateGameGui::kNoZone);
    Step();
    // Level 11 is the next step after 5 and 8, so the silence comes from the answer and not from
    // the schedule.
    EXPECT_EQ(promptAt(11), nullptr) << "no: not again in this run";
    // The next run's rule, as the profile's load makes it from the record.
    m_player->SetRateGameRule({5, 3, 20, m_player->IsRateGameAnswered()});
    // The new rule has no memory of the run before except its last field, so this shows that the
    // recorded "no" is enough at a level that fits the schedule.
    EXPECT_EQ(promptAt(14), nullptr) << "no: not after a restart either";
}

// The pending popups by the player's level and tutorial and the visit mode:
// both at once (the new-content popup on top), each flag cleared as it is
// handled; nothing, flags kept, where the player cannot see them; the
// new-content flag cleared without a popup when the shop has nothing new or
// the table offers none.
TEST_F(ContentPopupsTest, ThePendingPopupsComeOnceWhereThePlayerSeesThem) {
    // Two entries with different numbers let the end of the test check which one is picked.
    AddPopup(10, 3, "STR_DLC_POPUP_WINTER_TITLE", "STR_DLC_POPUP_WINTER_TEXT");
    AddPopup(20, 5, "STR_DLC_POPUP_PETS_TITLE", "STR_DLC_POPUP_PETS_TEXT");
    // The first two rows show both popups. The next four each change one condition and expect no
    // window and both flags kept, so the popups can still come later. In the last row the
    // new-content flag is used up without a window, while the restart notice appears as usual.
    const struct {
        const char* name;
        int level;
        int tutorialStep;
        int visitMode;
        bool reloadRequested;
        bool newItems;
        std::vector<int> layouts;  // bottom first
        bool restartKept;
        bool newContentKept;
    } cases[] = {
        {"level 4", 4, 13, 0, false, true, {6, 5}, false, false},
        {"a friend's town", 4, 13, 1, false, true, {6, 5}, false, false},
        {"level 3", 3, 13, 0, false, true, {}, true, true},
        {"in the tutorial", 4, 11, 0, false, true, {}, true, true},
        {"visit mode 2", 4, 13, 2, false, true, {}, true, true},
        {"reload asked for", 4, 13, 0, true, true, {}, true, true},
        {"nothing new in the shop", 4, 13, 0, false, false, {6}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_player->GetRecord().SetLevel(static_cast<std::int16_t>(c.level));
        m_player->GetRecord().SetTutorialStep(static_cast<std::int16_t>(c.tutorialStep));
        m_visit.mode = c.visitMode;
        // Also drops the reload request of the row before, which would hold back the popups of
        // this one.
        m_flags.Reset();
        if (c.reloadRequested) m_flags.RequestReload();
        m_flags.SetNewContentPending(true);
        m_restartPending = true;
        game::GameContentPopups pending = MakePending(c.newItems);
        pending.ShowPendingTownPopups();
        EXPECT_EQ(Layouts(), c.layouts);
        EXPECT_EQ(m_restartPending, c.restartKept);
        EXPECT_EQ(m_flags.IsNewContentPending(), c.newContentKept);
        // The windows of the first call are still open, so a repeat would show up as {6, 5, 6, 5}.
        // Where the first call showed nothing, the same condition refuses again.
        pending.ShowPendingTownPopups();
        EXPECT_EQ(Layouts(), c.layouts) << "once per setting of the flags";
        // Leaves an empty stack for the next row, since Layouts counts whatever is open.
        for (game::CGui* window : std::vector<game::CGui*>(GUIStack::GetInstance()->GetWindows()))
            window->Close();
        Step();
    }
    // The table's newest content: the greater number, its texts.
    m_player->GetRecord().SetLevel(4);
    m_player->GetRecord().SetTutorialStep(13);
    m_visit.mode = 0;
    // The restart flag was cleared by the last row, so only the new-content popup can open here.
    m_flags.SetNewContentPending(true);
    game::GameContentPopups pending = MakePending(true);
    pending.ShowPendingTownPopups();
    const CNewContentPopupGui* popup = Find<CNewContentPopupGui>();
    ASSERT_NE(popup, nullptr);
    // The entry with number 5 beats the one with 3, so the texts are those of id 20.
    EXPECT_STREQ(popup->GetTitleKey().c_str(), "STR_DLC_POPUP_PETS_TITLE");
    EXPECT_STREQ(popup->GetTextKey().c_str(), "STR_DLC_POPUP_PETS_TEXT");
}

// The restart notice's accept asks for the reload, later only closes; the
// new-content popup's help opens the shop, later only closes.
TEST_F(ContentPopupsTest, ThePopupsButtonsReloadOpenTheShopOrClose) {
    AddPopup(1, 1, "STR_DLC_POPUP_WINTER_TITLE", "STR_DLC_POPUP_WINTER_TEXT");
    const struct {
        const char* name;
        int restartZone;
        int newContentZone;
        bool reload;
        int shops;
    } cases[] = {
        {"accept and shop", CLimitedRestartPopupGui::kAcceptZone, CNewContentPopupGui::kShopZone, true, 1},
        {"later and later", CLimitedRestartPopupGui::kLaterZone, CNewContentPopupGui::kLaterZone, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves a reload request behind; unless it is reset, no popup would open
        // in the second.
        m_flags.Reset();
        m_flags.SetNewContentPending(true);
        m_restartPending = true;
        m_shops = 0;
        game::GameContentPopups pending = MakePending(true);
        pending.ShowPendingTownPopups();
        Step();
        CLimitedRestartPopupGui* restart = Find<CLimitedRestartPopupGui>();
        CNewContentPopupGui* newContent = Find<CNewContentPopupGui>();
        ASSERT_NE(restart, nullptr);
        ASSERT_NE(newContent, nullptr);
        EXPECT_TRUE(restart->GetLayout()->IsElementEnabled(CLimitedRestartPopupGui::kAcceptZone));
        // The layout has this element switched off. The tap below calls the window directly, so it
        // shows that the window ignores the element by itself too.
        EXPECT_FALSE(restart->GetLayout()->IsElementEnabled(CLimitedRestartPopupGui::kHiddenZone));
        restart->OnButtonClicked(CLimitedRestartPopupGui::kHiddenZone);
        newContent->OnButtonClicked(CNewContentPopupGui::kPictureFrame);
        EXPECT_FALSE(restart->IsCloseRequested() || newContent->IsCloseRequested())
            << "other elements do nothing";
        // Both windows are answered while open together, so one button's effect must not disturb
        // the other window.
        restart->OnButtonClicked(c.restartZone);
        newContent->OnButtonClicked(c.newContentZone);
        EXPECT_EQ(m_flags.IsReloadRequested(), c.reload);
        EXPECT_EQ(m_shops, c.shops);
        Step();
        // Every button closes its window, whether it also did something or not, and the next case
        // starts on an empty stack.
        EXPECT_EQ(Layouts(), std::vector<int>{});
    }
}

// The newest content's popup: the greatest number above -1, the lowest id of
// equal numbers; "STR_AA" in either key makes the choice false.
TEST_F(ContentPopupsTest, TheTablePicksTheNewestContentsPopup) {
    CDLCPopupManager& popups = *CDLCPopupManager::GetInstance();
    EXPECT_FALSE(popups.SelectPopup()) << "an empty table";
    // -1 is not above the starting value of -1, so this entry can never be chosen.
    AddPopup(5, -1, "STR_T5", "STR_M5");
    EXPECT_FALSE(popups.SelectPopup()) << "no number counts";
    // Number 5 beats 3, and of the two entries with 5 the lower id, 20, wins over 30.
    AddPopup(10, 3, "STR_T10", "STR_M10");
    AddPopup(20, 5, "STR_T20", "STR_M20");
    AddPopup(30, 5, "STR_T30", "STR_M30");
    ASSERT_TRUE(popups.SelectPopup());
    EXPECT_STREQ(popups.GetSelectedTitleKey().c_str(), "STR_T20");
    EXPECT_STREQ(popups.GetSelectedMessageKey().c_str(), "STR_M20");
    EXPECT_EQ(popups.GetSelectedPicturePath(), "sprites/gui/popup_20.sprite");
    // AddPopup sets no folder, so this is the answer for an entry without one.
    EXPECT_EQ(popups.GetSelectedFolder(), "main");
    // Number 7 makes this the newest entry, and its title key then turns the choice down. The
    // choice does not fall back to id 20, which it returned before.
    AddPopup(40, 7, "STR_AA", "STR_M40");
    EXPECT_FALSE(popups.SelectPopup()) << "the newest content has no popup";
    EXPECT_STREQ(popups.GetSelectedMessageKey().c_str(), "STR_M40") << "its fields are kept all the same";
}

}  // namespace contentpopups_test
