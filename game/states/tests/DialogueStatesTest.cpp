// The dialogue states on the headless game: each waits on a map state's
// sub-stack under the current tool, shows its popup while current, runs the
// caller's callback for a button and pops itself.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CCommunityBuildingTemplateEntity.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/QuestDialogs.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/CommunityBuildingPopupGui.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/states/CompositeGameState.h"
#include "game/states/DialogueStates.h"
#include "game/states/GameStateMachine.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/tests/SubStateFixture.h"

namespace dialogue_test {

using game::CPopupGui;
using game::GUIStack;
using game::harness::HeadlessGame;
using Log = std::vector<std::string>;

// The answers are plain fields that a test changes between pushes; the session was built on this
// object, so later pushes see the new values.
struct Maps : game::IMapQueries {
    bool HasTownMap() const override { return townMap; }
    bool HasWorldGrid() const override { return false; }
    int GetVisitMode() const override { return visitMode; }
    bool townMap = true;
    int visitMode = 0;
};

struct Saves : game::NoTownHost {
    void SaveGame() override { ++saves; }
    int saves = 0;
};

using Tool = game::harness::IdleTool;

// A quest window that notes its close step and its end.
struct NotedWindow : game::CGui {
    // The log belongs to the dialogs that made the window, so they must outlive it: its close and
    // its destructor both write there.
    NotedWindow(Log& noted, std::string label)
        : CGui(67, true, false, true, 4), log(noted), name(std::move(label)) {}
    ~NotedWindow() override { log.push_back(name + " deleted"); }
    // Closing and deletion are noted apart, so a test can tell a window that was closed from one
    // that is really gone, and check which came first.
    void OnClose() override {
        CGui::OnClose();
        log.push_back(name + " closed");
    }
    Log& log;
    std::string name;
};

// The quest dialogs as windows that note what they were made for.
struct NotedDialogs : game::IQuestDialogs {
    void OpenAcceptPopup(int questId, const std::string& textKey, std::function<void()> onDone,
                         std::unique_ptr<game::CGui>& window) override {
        Make("accept " + std::to_string(questId) + " " + textKey, std::move(onDone), window);
    }
    void OpenCompletePopup(int questId, std::function<void()> onDone,
                           std::unique_ptr<game::CGui>& window) override {
        Make("complete " + std::to_string(questId), std::move(onDone), window);
    }
    void OpenDownloadedAcceptPopup(const std::string& questId, std::function<void()> onDone,
                                   std::unique_ptr<game::CGui>& window) override {
        Make("offer " + questId, std::move(onDone), window);
    }
    void OpenDownloadedCompletePopup(const std::string& questId, std::function<void()> onDone,
                                     std::unique_ptr<game::CGui>& window) override {
        Make("completed " + questId, std::move(onDone), window);
    }
    // The four openers end here. The name is logged first, then the window goes on the stack by
    // raw pointer and into the caller's unique_ptr. If the caller still held an old window, the
    // last assignment would delete it after the new name was logged, so the logged order shows
    // whether the old one went beforehand.
    void Make(const std::string& name, std::function<void()> onDone, std::unique_ptr<game::CGui>& window) {
        log.push_back(name);
        done = std::move(onDone);
        auto made = std::make_unique<NotedWindow>(log, name);
        // Set before the stack sees the window: the unique_ptr's holder deletes it, and the stack
        // only lists it.
        made->SetOwnership(game::WindowOwnership::kOwner);
        GUIStack::GetInstance()->AddGui(made.get());
        window = std::move(made);
    }
    Log log;
    std::function<void()> done;
};

// Keeps an idle tool current on the map's sub-stack as the starting point. The fakes are declared
// ahead of m_session because it is built from them.
class DialogueStatesTest : public game::harness::SubStateTest {
protected:
    // The base fixture must run first, as m_map and m_game are used right after it. The update
    // makes the pushed tool current before the test body runs.
    void SetUp() override {
        SubStateTest::SetUp();
        m_tool = new Tool();
        m_map->PushSubState(m_tool, false, 0, true);
        m_game->Update();
    }
    std::size_t WindowCount() { return GUIStack::GetInstance()->GetWindows().size(); }

    Tool* m_tool = nullptr;
    Log m_calls;
    Maps m_maps;
    Saves m_saves;
    game::harness::LateGameHost m_gameHost{m_game};
    game::Session m_session{.gameHost = m_gameHost, .mapQueries = m_maps, .townHost = m_saves};
};

// A push that is not forced goes above the tool only if the quest is kTopQuestId and the map is
// not the player's own town, which here means a town map with visit mode 0. Otherwise the state
// waits until the tool is popped. In both cases the push itself saves once.
TEST_F(DialogueStatesTest, ACongratulationGoesOnTopOnlyForItsQuestAwayFromTheOwnTown) {
    struct Case {
        const char* name;
        int questId;
        bool townMap;
        int visitMode;
        bool onTop;
    };
    // The first two rows each fail one condition: the wrong quest in a friend's town, then the
    // right quest at visit mode 0. The last row also has visit mode 0 but no town map, so it still
    // goes on top.
    const Case cases[] = {
        {"another quest in a friend's town", 100, true, 1, false},
        {"the quest in the own town", game::GS_QuestCongratsState::kTopQuestId, true, 0, false},
        {"the quest in a friend's town", game::GS_QuestCongratsState::kTopQuestId, true, 1, true},
        {"the quest in a sample town", game::GS_QuestCongratsState::kTopQuestId, true, 2, true},
        {"the quest without a town", game::GS_QuestCongratsState::kTopQuestId, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_maps.townMap = c.townMap;
        m_maps.visitMode = c.visitMode;
        m_saves.saves = 0;
        auto* state = game::GS_QuestCongratsState::Push(m_session, c.questId, "Well done", false, {});
        ASSERT_NE(state, nullptr);
        // Checked before the update: the save happens inside Push, even for a state that will have
        // to wait.
        EXPECT_EQ(m_saves.saves, 1);
        EXPECT_EQ(state->GetType(), game::kStateTypeQuestCongrats);
        // Under the tool, which refuses to give way when not forced, it waits.
        m_game->Update();
        EXPECT_EQ(Top() == state, c.onTop);
        EXPECT_EQ(state->GetOpenPopup() != nullptr, c.onTop);
        if (!c.onTop) {
            m_tool->PopState(true);
            m_game->Update();
            ASSERT_EQ(Top(), state);
        }
        state->GetOpenPopup()->OnButtonClicked(CPopupGui::kSingleZone);
        m_game->Update();
        EXPECT_EQ(WindowCount(), 0u);
        // A dialogue on top uncovers the tool when it pops. In the other case the tool was popped
        // earlier, so the stack is empty and needs a new tool for the next row.
        if (c.onTop) {
            EXPECT_EQ(Top(), m_tool);
        } else {
            EXPECT_EQ(Top(), nullptr);
            m_tool = new Tool();
            m_map->PushSubState(m_tool, false, 0, true);
            m_game->Update();
        }
    }
}

// Push returns null when there is no current state to attach to. The two congratulations save all
// the same, so the count is 1 after the first, stays 1 through the pretexts and the inauguration,
// and reaches 2 with the downloaded one.
TEST_F(DialogueStatesTest, WithoutACurrentStateNothingIsMadeButTheCongratulationSaves) {
    m_game->Machine().PopAllStates();
    EXPECT_EQ(game::GS_QuestCongratsState::Push(m_session, 7, "Well done", true, {}), nullptr);
    EXPECT_EQ(m_saves.saves, 1);
    EXPECT_EQ(game::GS_QuestPretextState::Push(m_session, 7, "Hello", true, {}), nullptr);
    EXPECT_EQ(game::GS_CommunityInauguration::Push(m_gameHost, nullptr, "", true, {}, {}), nullptr);
    EXPECT_EQ(game::GS_ExtQuestPretextState::Push(m_session, "[GOLD] x", "", true, {}), nullptr);
    EXPECT_EQ(m_saves.saves, 1);
    EXPECT_EQ(game::GS_ExtQuestCongratsState::Push(m_session, "[GOLD] x", "Well done", false, {}), nullptr);
    EXPECT_EQ(m_saves.saves, 2) << "the downloaded quest's congratulation saves too";
    EXPECT_EQ(WindowCount(), 0u);
}

// Each row is pushed, covered, resumed and then answered, so the callback is tested on the
// reopened popup. The rows hold functions rather than states because a state has to be pushed when
// its turn comes, with a fresh tool in place.
TEST_F(DialogueStatesTest, EachButtonRunsItsCallbackThenPopsAndACoveredDialogueComesBack) {
    struct Case {
        const char* name;
        std::function<game::DialogueState*(Log&)> push;
        int element;
        const char* text;
        Log calls;
    };
    // The returned callback keeps a reference to the log and a bare pointer to the text; that
    // holds because the log is the fixture's m_calls and the texts are literals.
    const auto note = [](Log& calls, const char* what) { return [&calls, what] { calls.push_back(what); }; };
    constexpr int kBackKey = -1;  // the back key instead of a zone
    const Case cases[] = {
        {"pretext",
         [&](Log& calls) {
             return game::GS_QuestPretextState::Push(m_session, 5, "Hi", true, note(calls, "closed"));
         },
         CPopupGui::kSingleZone,
         "Hi",
         {"closed"}},
        {"pretext with an empty callback",
         [&](Log&) { return game::GS_QuestPretextState::Push(m_session, 5, "Hi", true, {}); },
         CPopupGui::kSingleZone,
         "Hi",
         {}},
        {"congratulation",
         [&](Log& calls) {
             return game::GS_QuestCongratsState::Push(m_session, 5, "Yay", true, note(calls, "closed"));
         },
         CPopupGui::kSingleZone,
         "Yay",
         {"closed"}},
        {"inauguration: first",
         [&](Log& calls) {
             return game::GS_CommunityInauguration::Push(m_gameHost, nullptr, "Open?", true,
                                                         note(calls, "first"), note(calls, "second"));
         },
         CPopupGui::kFirstZone,
         "Open?",
         {"first"}},
        {"inauguration: second, without text",
         [&](Log& calls) {
             // An empty text falls back to kDefaultTextKey, which the row expects as the popup's
             // text.
             return game::GS_CommunityInauguration::Push(m_gameHost, nullptr, "", true, note(calls, "first"),
                                                         note(calls, "second"));
         },
         CPopupGui::kSecondZone,
         game::GS_CommunityInauguration::kDefaultTextKey,
         {"second"}},
        // The corner zone and the back key close as its second button does.
        {"inauguration: the corner",
         [&](Log& calls) {
             return game::GS_CommunityInauguration::Push(m_gameHost, nullptr, "Open?", true,
                                                         note(calls, "first"), note(calls, "second"));
         },
         CPopupGui::kBackdropZone,
         "Open?",
         {"second"}},
        {"inauguration: the back key",
         [&](Log& calls) {
             return game::GS_CommunityInauguration::Push(m_gameHost, nullptr, "Open?", true,
                                                         note(calls, "first"), note(calls, "second"));
         },
         kBackKey,
         "Open?",
         {"second"}},
        {"inauguration without callbacks",
         [&](Log&) {
             // With both callbacks empty the button must still close the state.
             return game::GS_CommunityInauguration::Push(m_gameHost, nullptr, "Open?", true, {}, {});
         },
         CPopupGui::kFirstZone,
         "Open?",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_calls.clear();
        game::DialogueState* state = c.push(m_calls);
        ASSERT_NE(state, nullptr);
        m_game->Update();  // the cancelled tool gives way
        ASSERT_EQ(Top(), state);
        ASSERT_NE(state->GetOpenPopup(), nullptr);
        EXPECT_EQ(state->GetOpenPopup()->GetText(), c.text);
        if (c.element != CPopupGui::kSingleZone) {
            // The inauguration's first button confirms.
            EXPECT_EQ(state->GetOpenPopup()->GetFirstCaption(), "STR_BUT_YES");
            EXPECT_EQ(state->GetOpenPopup()->GetSecondCaption(), "STR_BUT_NO");
        }

        // Covered by a tool pushed on top and resumed: a new popup.
        auto* cover = new Tool();
        // Pushed with these arguments the tool gets on top even of a quest dialogue. With true, 0,
        // false, as in the next test, it has to wait for one to close.
        m_map->PushSubState(cover, false, 0, true);
        m_game->Update();
        EXPECT_EQ(Top(), cover);
        cover->PopState(true);
        m_game->Update();
        ASSERT_EQ(Top(), state);
        // Fetched again because the resumed state opened a new popup; a pointer kept from before
        // the cover could be stale.
        CPopupGui* popup = state->GetOpenPopup();
        ASSERT_NE(popup, nullptr);

        if (c.element == kBackKey) {
            popup->OnKeyRelease(game::KeyEventManager::kKeyBack);
        } else {
            popup->OnButtonClicked(c.element);
        }
        // The callback has run by the time the click or key call returns, before the update that
        // pops the state. The second check, after that update, catches a pop that runs it again.
        EXPECT_EQ(m_calls, c.calls);
        m_game->Update();
        EXPECT_EQ(Top(), nullptr);
        EXPECT_EQ(WindowCount(), 0u);
        EXPECT_EQ(m_calls, c.calls);
        m_tool = new Tool();
        m_map->PushSubState(m_tool, false, 0, true);
        m_game->Update();
    }
}

// Both kinds meet a tool pushed with true, 0, false. The quest dialogue stays current and the tool
// takes over only when the dialogue closes; the inauguration is cancelled and its popup goes with
// it.
TEST_F(DialogueStatesTest, AQuestDialogueRefusesAToolButAnInaugurationGivesWay) {
    auto* congrats = game::GS_QuestCongratsState::Push(m_session, 5, "Yay", true, {});
    m_game->Update();
    ASSERT_EQ(Top(), congrats);
    auto* tool = new Tool();
    m_map->PushSubState(tool, true, 0, false);
    m_game->Update();
    EXPECT_EQ(Top(), congrats);
    congrats->GetOpenPopup()->OnButtonClicked(CPopupGui::kSingleZone);
    m_game->Update();
    EXPECT_EQ(Top(), tool);

    auto* inauguration = game::GS_CommunityInauguration::Push(m_gameHost, nullptr, "Open?", true, {}, {});
    m_game->Update();
    ASSERT_EQ(Top(), inauguration);
    EXPECT_EQ(WindowCount(), 1u);
    m_map->PushSubState(new Tool(), true, 0, false);
    m_game->Update();  // the inauguration is cancelled and its popup closed
    // Only the address is compared: the cancelled state may already be deleted, so it must not be
    // dereferenced.
    EXPECT_NE(Top(), inauguration);
    EXPECT_EQ(WindowCount(), 0u);
}

// With a template the state opens the building's own popup, reached through GetBuildingPopup,
// while GetOpenPopup stays null. The finish zone runs the first callback and the close zone the
// second, matching the two buttons of the plain question.
TEST_F(DialogueStatesTest, ACommunityBuildingsInaugurationShowsItsPopupWhoseFinishConfirmsAndCloseDeclines) {
    // No rows: the popup opens complete, its finish enabled.
    const CCommunityBuildingTemplateEntity hall;
    struct Case {
        int element;
        Log calls;
    };
    for (const Case& c : {Case{game::CCommunityBuildingPopupGui::kFinishZone, {"first"}},
                          Case{game::CCommunityBuildingPopupGui::kCloseZone, {"second"}}}) {
        m_calls.clear();
        auto* state = game::GS_CommunityInauguration::Push(
            m_gameHost, &hall, "", true, [this] { m_calls.push_back("first"); },
            [this] { m_calls.push_back("second"); });
        m_game->Update();
        ASSERT_EQ(Top(), state);
        game::CCommunityBuildingPopupGui* popup = state->GetBuildingPopup();
        ASSERT_NE(popup, nullptr) << "no community-building popup";
        EXPECT_EQ(state->GetOpenPopup(), nullptr) << "and no generic question";
        ASSERT_TRUE(popup->IsComplete());
        popup->OnButtonClicked(c.element);
        EXPECT_EQ(m_calls, c.calls);
        m_game->Update();
        EXPECT_EQ(Top(), nullptr);
        EXPECT_EQ(WindowCount(), 0u);
        m_tool = new Tool();
        m_map->PushSubState(m_tool, false, 0, true);
        m_game->Update();
    }
    // Given way to a tool: its popup goes with it.
    auto* state = game::GS_CommunityInauguration::Push(m_gameHost, &hall, "", true, {}, {});
    m_game->Update();
    // Without this check the final count of zero would also pass if no popup had ever opened.
    ASSERT_NE(state->GetBuildingPopup(), nullptr);
    m_map->PushSubState(new Tool(), true, 0, false);
    m_game->Update();
    m_game->Update();
    EXPECT_EQ(WindowCount(), 0u);
}

// States that were never pushed have opened no popup, so their destructors must leave a window
// opened by someone else alone. A destructor that closed whatever is topmost would take Other
// down.
TEST_F(DialogueStatesTest, AStateDestroyedBeforeItsResumeClosesNothing) {
    auto* other = CPopupGui::ShowPopup(CPopupGui::kMessage, "Other", nullptr, {}, {}, false, false, 5, "", "",
                                       0, CPopupGui::kNoReward, 0);
    delete new game::GS_CommunityInauguration(nullptr, "Open?", {}, {});
    delete new game::GS_QuestPretextState(1, "Hi", {});
    m_game->Update();
    ASSERT_EQ(WindowCount(), 1u);
    EXPECT_EQ(GUIStack::GetInstance()->GetWindows().back(), other);
}

// With quest dialogs in the session, a quest state opens the quest's own window and no plain
// popup. It drops that window when covered, asks for a new one on resume and lets it go when
// popped.
TEST_F(DialogueStatesTest, AQuestStateOwnsTheQuestsWindowAnewOnEachResumeAndTakesItOffWhenItGoes) {
    NotedDialogs dialogs;
    game::Session session{.gameHost = m_gameHost, .questDialogs = dialogs};
    m_game->UseSession(session);
    struct Case {
        const char* name;
        std::function<game::QuestDialogueState*()> push;
        const char* window;
        std::int32_t type;
    };
    // The congratulation rows pass Yay, yet their windows are named by quest id alone, as the
    // complete calls take no text. The first pretext does hand its text on: 5 and STR_HI give
    // accept 5 STR_HI.
    const Case cases[] = {
        {"pretext", [&] { return game::GS_QuestPretextState::Push(session, 5, "STR_HI", true, {}); },
         "accept 5 STR_HI", 0},
        {"congratulation", [&] { return game::GS_QuestCongratsState::Push(session, 6, "Yay", true, {}); },
         "complete 6", game::kStateTypeQuestCongrats},
        {"downloaded offer",
         [&] { return game::GS_ExtQuestPretextState::Push(session, "[GOLD] Harbour", "", true, {}); },
         "offer [GOLD] Harbour", 0},
        {"downloaded congratulation",
         [&] { return game::GS_ExtQuestCongratsState::Push(session, "[GOLD] Harbour", "Yay", true, {}); },
         "completed [GOLD] Harbour", game::kStateTypeQuestCongrats},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.log.clear();
        game::QuestDialogueState* state = c.push();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetType(), c.type);
        EXPECT_FALSE(state->CanBeCancelled(true));
        m_game->Update();
        ASSERT_EQ(Top(), state);
        ASSERT_NE(state->GetWindow(), nullptr);
        EXPECT_TRUE(GUIStack::GetInstance()->Contains(state->GetWindow()));
        EXPECT_EQ(state->GetOpenPopup(), nullptr) << "no plain popup";

        // Covered and resumed: the old window closes and goes, a new one shows.
        auto* cover = new Tool();
        m_map->PushSubState(cover, false, 0, true);
        m_game->Update();
        cover->PopState(true);
        m_game->Update();
        const std::string name = c.window;
        // For the first row this reads accept 5 STR_HI, the same closed, the same deleted, then
        // accept 5 STR_HI again: the old window is gone before the new one is asked for.
        EXPECT_EQ(dialogs.log, (Log{name, name + " closed", name + " deleted", name}));
        ASSERT_EQ(WindowCount(), 1u);

        // Its done step pops the state, which takes the window off first.
        dialogs.log.clear();
        // Runs the callback that came with the newest window; the state itself goes in the update
        // that follows.
        dialogs.done();
        m_game->Update();
        EXPECT_EQ(Top(), nullptr);
        EXPECT_EQ(dialogs.log, (Log{name + " closed", name + " deleted"}));
        EXPECT_EQ(WindowCount(), 0u);
        m_tool = new Tool();
        m_map->PushSubState(m_tool, false, 0, true);
        m_game->Update();
    }
}

}  // namespace dialogue_test
