// The popup states on the headless game: each sits on a map state's
// sub-stack (or the game's machine), shows its window while current and pops
// itself after a button.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/graphics/SpriteCache.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_PortraitPopup.h"
#include "game/states/GS_TradePopup.h"
#include "game/states/GameStateMachine.h"
#include "game/states/testing/HeadlessGame.h"

namespace {

using game::CPopupGui;
using game::GS_PopupState;
using game::GUIStack;
using game::harness::HeadlessGame;
using Log = std::vector<std::string>;

// A map state: its sub-states first, then the windows.
struct MapState : game::CompositeGameState {
    void UpdateState() override {
        CompositeGameState::UpdateState();
        GUIStack::GetInstance()->Update(HeadlessGame::kStepMillis);
    }
};

// A tool that refuses to be cancelled.
struct StubbornTool : game::InputGameState {
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
    bool CanBeCancelled(bool) override { return false; }
};

class PopupStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::GUIMgr::CreateInstance();
        m_game = std::make_unique<HeadlessGame>();
        m_map = new MapState();
        m_game->Machine().PushState(m_map);
    }
    void TearDown() override {
        m_game.reset();
        game::GUIMgr::DestroyInstance();
        game::SpriteCache::ResetForTests();
        game::SetTradePopupMaker({});
    }
    game::GameState* Top() { return m_map->GetCurrentSubState(); }
    game::CGui* OpenWindow() {
        const auto& windows = GUIStack::GetInstance()->GetWindows();
        return windows.empty() ? nullptr : windows.back();
    }

    std::unique_ptr<HeadlessGame> m_game;
    MapState* m_map = nullptr;
    Log m_calls;
};

TEST_F(PopupStateTest, WithoutACurrentStateNothingIsMade) {
    m_game->Machine().PopAllStates();
    EXPECT_EQ(GS_PopupState::Push(*m_game, "Hi", true, {}, 0), nullptr);
    EXPECT_EQ(GS_PopupState::PushReward(*m_game, "Hi", 5, false, true, {}, 0), nullptr);
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
}

TEST_F(PopupStateTest, EachKindShowsItsPopupAndPopsAfterAButton) {
    struct Case {
        const char* name;
        std::function<GS_PopupState*(Log&)> push;
        int element;  // the button pressed
        int type;     // of the popup shown
        Log calls;
    };
    const Case cases[] = {
        {"simple: OK runs the callback once",
         [this](Log& calls) {
             return GS_PopupState::Push(
                 *m_game, "Hi", true, [&calls] { calls.push_back("cb"); }, 0);
         },
         CPopupGui::kSingleZone,
         CPopupGui::kMessage,
         {"cb"}},
        {"reward: continue",
         [this](Log& calls) {
             return GS_PopupState::PushReward(
                 *m_game, "Hi", 300, true, true, [&calls] { calls.push_back("cb"); }, 0);
         },
         CPopupGui::kSingleZone,
         CPopupGui::kReward,
         {"cb"}},
        {"with buttons: the second button",
         [this](Log& calls) {
             return GS_PopupState::PushWithButtons(
                 *m_game, true, CPopupGui::kQuestion, "Sure?", [&calls] { calls.push_back("first"); },
                 [&calls] { calls.push_back("second"); }, false, false, 5, "", "", 0, 0, 0);
         },
         CPopupGui::kSecondZone,
         CPopupGui::kQuestion,
         {"second"}},
        {"with buttons: the first button",
         [this](Log& calls) {
             return GS_PopupState::PushWithButtons(
                 *m_game, true, CPopupGui::kQuestion, "Sure?", [&calls] { calls.push_back("first"); },
                 [&calls] { calls.push_back("second"); }, false, false, 5, "", "", 0, 0, 0);
         },
         CPopupGui::kFirstZone,
         CPopupGui::kQuestion,
         {"first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_calls.clear();
        GS_PopupState* state = c.push(m_calls);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(Top(), state);
        CPopupGui* popup = state->GetOpenPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetType(), c.type);
        m_game->Update();
        popup->OnButtonClicked(c.element);
        EXPECT_EQ(m_calls, c.calls);
        m_game->Update();  // the deferred pop, then the stack deletes the popup
        EXPECT_EQ(Top(), nullptr);
        EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
        EXPECT_EQ(m_calls, c.calls);
    }
}

TEST_F(PopupStateTest, UnderAToolThatRefusesItWaitsAndShowsNothing) {
    auto* tool = new StubbornTool();
    m_map->PushSubState(tool, true, 0, false);
    m_game->Update();
    GS_PopupState* state = GS_PopupState::Push(*m_game, "Hi", true, {}, 0);
    m_game->Update();
    EXPECT_EQ(Top(), tool);
    EXPECT_EQ(state->GetOpenPopup(), nullptr);
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    tool->PopState(true);
    m_game->Update();
    EXPECT_EQ(Top(), state);
    EXPECT_NE(state->GetOpenPopup(), nullptr);
}

TEST_F(PopupStateTest, APortraitPopupStateRefusesToBeCancelledAndTakesItsWindowAlong) {
    auto* state = new game::GS_PortraitPopup(
        game::CPortraitPopupGui::kOkCancel, [this] { m_calls.push_back("first"); },
        [this] { m_calls.push_back("second"); }, "Title", "Text", "Yes", "No");
    m_map->PushSubState(state, true, 0, false);
    m_game->Update();
    ASSERT_EQ(Top(), state);
    EXPECT_EQ(OpenWindow(), state->GetPopup());

    // A later push that asks to cancel it waits under it.
    GS_PopupState* waiting = GS_PopupState::Push(*m_game, "Later", true, {}, 0);
    m_game->Update();
    EXPECT_EQ(Top(), state);

    state->GetPopup()->OnButtonClicked(game::CPortraitPopupGui::kCancelZone);
    EXPECT_EQ(m_calls, Log{"second"});
    m_game->Update();
    m_game->Update();
    // The portrait popup state and its window are gone; the waiting one shows.
    EXPECT_EQ(Top(), waiting);
    ASSERT_NE(waiting->GetOpenPopup(), nullptr);
    EXPECT_EQ(GUIStack::GetInstance()->GetWindows().size(), 1u);
    EXPECT_EQ(m_calls, Log{"second"});
}

// A trade window: a plain window whose maker keeps its callbacks.
struct TradeWindow : game::CGui {
    TradeWindow() : CGui(0, true, false, true, 5) {}
};

TEST_F(PopupStateTest, TheTradePopupStateShowsTheTradeWindowWhileCurrent) {
    std::function<void()> second;
    game::TradePopupContent content;
    content.title = "Gemstone";
    std::string madeTitle;
    game::SetTradePopupMaker([&](std::function<void()>, std::function<void()> onSecond,
                                 const game::TradePopupContent& given) -> std::unique_ptr<game::CGui> {
        second = std::move(onSecond);
        madeTitle = given.title;
        return std::make_unique<TradeWindow>();
    });
    auto* state = new game::GS_TradePopup(
        {}, [this] { m_calls.push_back("second"); }, content);
    m_map->PushSubState(state, true, 0, false);
    m_game->Update();
    EXPECT_EQ(madeTitle, "Gemstone");
    EXPECT_EQ(OpenWindow(), state->GetPopup());
    second();
    m_game->Update();
    EXPECT_EQ(Top(), nullptr);
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    EXPECT_EQ(m_calls, Log{"second"});

    // Without a maker the state shows nothing and still pops.
    game::SetTradePopupMaker({});
    auto* bare = new game::GS_TradePopup({}, {}, content);
    EXPECT_EQ(bare->GetPopup(), nullptr);
    m_map->PushSubState(bare, true, 0, false);
    m_game->Update();
    bare->OnFirstButton();
    m_game->Update();
    EXPECT_EQ(Top(), nullptr);
}

}  // namespace
