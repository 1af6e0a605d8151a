// The popup states on the headless game: each sits on a map state's
// sub-stack (or the game's machine), shows its window while current and pops
// itself after a button.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/ItemExplanation.h"
#include "game/contracts/Session.h"
#include "game/contracts/TradePopup.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/BusyOverlayGui.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_BusyOverlay.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_PortraitPopup.h"
#include "game/states/GS_TradePopup.h"
#include "game/states/GameStateMachine.h"
#include "game/states/ItemExplanationPopup.h"
#include "game/states/testing/HeadlessGame.h"

namespace {

using game::CPopupGui;
using game::GS_PopupState;
using game::GUIStack;
using game::harness::HeadlessGame;
using Log = std::vector<std::string>;

// A map state: its sub-states first, then the windows.
struct MapState : game::CompositeGameState {
    // The order matters: a state that pops itself here has its window cleared away in the same
    // update. The other way round, the window would stay until the next one.
    void UpdateState() override {
        CompositeGameState::UpdateState();
        GUIStack::GetInstance()->Update(HeadlessGame::kStepMillis);
    }
};

// A trade window: a plain window whose maker keeps its callbacks.
struct TradeWindow : game::CGui {
    TradeWindow() : CGui(0, true, false, true, 5) {}
};

// The session's trade window maker: once a test turns it on, each window
// keeps the content it was made with and its second button; off it makes none.
struct Trades : game::ITradePopupMaker {
    // Each request is counted, even when the maker is off; the window pointer is then left as it
    // came. The first callback is not kept, so tests press the first button through the state.
    void Make(std::function<void()>, std::function<void()> onSecond, const game::TradePopupContent& given,
              std::unique_ptr<game::CGui>& window) override {
        ++asked;
        if (!on) return;
        second = std::move(onSecond);
        content = given;
        for (game::SpritePlayer* icon : given.icons) delete icon;  // the window takes them
        // The copied content still holds the icon pointers just deleted, so they are dropped
        // before a test can read them.
        content.icons.clear();
        window = std::make_unique<TradeWindow>();
    }
    bool on = false;
    int asked = 0;
    std::function<void()> second;
    game::TradePopupContent content;
};

// A tool that refuses to be cancelled.
struct StubbornTool : game::InputGameState {
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
    // The argument is ignored, so even a forced cancel is refused and later states have to wait
    // underneath.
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
    // The game and its windows go first, then the layouts, and the sprite cache is emptied last,
    // when nothing here uses its sprites any more.
    void TearDown() override {
        m_game.reset();
        game::GUIMgr::DestroyInstance();
        game::SpriteCache::ResetForTests();
    }
    // Null when the map has no sub-state, which the tests use to tell that a popup state is gone.
    game::GameState* Top() { return m_map->GetCurrentSubState(); }
    // The newest window is at the back of the list; null when none is open.
    game::CGui* OpenWindow() {
        const auto& windows = GUIStack::GetInstance()->GetWindows();
        return windows.empty() ? nullptr : windows.back();
    }

    std::unique_ptr<HeadlessGame> m_game;
    MapState* m_map = nullptr;
    Log m_calls;
    Trades m_trades;
    // Built over the still empty m_game, and declared before the session that refers to it. This
    // also lets a test replace the game and keep the session.
    game::harness::LateGameHost m_gameHost{m_game};
    game::Session m_tradeSession{.gameHost = m_gameHost, .tradePopupMaker = m_trades};
};

TEST_F(PopupStateTest, WithoutACurrentStateNothingIsMade) {
    // With the machine empty there is no state to carry a popup. Both ways of pushing must then
    // return null and leave no window behind.
    m_game->Machine().PopAllStates();
    EXPECT_EQ(GS_PopupState::Push(*m_game, "Hi", true, {}, 0), nullptr);
    EXPECT_EQ(GS_PopupState::PushReward(*m_game, "Hi", 5, false, true, {}, 0), nullptr);
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
}

TEST_F(PopupStateTest, EachKindShowsItsPopupAndPopsAfterAButton) {
    struct Case {
        const char* name;
        // The callbacks keep a reference to the log they are given. It is m_calls, a fixture
        // member, so it is still there when a button runs them.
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
             // The two callbacks log different words, so a button wired to the wrong one shows in
             // the result. The next case presses the other button on the same popup.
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
        // Nothing has been updated yet: on an empty sub-stack the push makes the state current and
        // opens its popup at once.
        EXPECT_EQ(Top(), state);
        CPopupGui* popup = state->GetOpenPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetType(), c.type);
        m_game->Update();
        popup->OnButtonClicked(c.element);
        // The callback runs inside the click, before the state is popped.
        EXPECT_EQ(m_calls, c.calls);
        m_game->Update();  // the deferred pop, then the stack deletes the popup
        EXPECT_EQ(Top(), nullptr);
        EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
        // Compared a second time so that a callback run again by the pop would be noticed: {"cb"}
        // must not become {"cb", "cb"}.
        EXPECT_EQ(m_calls, c.calls);
    }
}

TEST_F(PopupStateTest, UnderAToolThatRefusesItWaitsAndShowsNothing) {
    auto* tool = new StubbornTool();
    m_map->PushSubState(tool, true, 0, false);
    m_game->Update();
    // Push still returns the state although it cannot be shown yet. It lies under the tool without
    // a popup, so callers must expect GetOpenPopup to be null.
    GS_PopupState* state = GS_PopupState::Push(*m_game, "Hi", true, {}, 0);
    m_game->Update();
    EXPECT_EQ(Top(), tool);
    EXPECT_EQ(state->GetOpenPopup(), nullptr);
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    // The tool takes itself off. The next update makes the waiting state current, and only then is
    // its popup made.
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

    // The cancel button runs the second callback. The log is checked again after the updates, so
    // neither the pop nor the next popup may run one.
    state->GetPopup()->OnButtonClicked(game::CPortraitPopupGui::kCancelZone);
    EXPECT_EQ(m_calls, Log{"second"});
    m_game->Update();
    m_game->Update();
    // The portrait popup state and its window are gone; the waiting one shows.
    EXPECT_EQ(Top(), waiting);
    ASSERT_NE(waiting->GetOpenPopup(), nullptr);
    // One window in all: the portrait popup's has gone with its state, and the one left belongs to
    // the waiting message.
    EXPECT_EQ(GUIStack::GetInstance()->GetWindows().size(), 1u);
    EXPECT_EQ(m_calls, Log{"second"});
}

TEST_F(PopupStateTest, TheTradePopupStateShowsTheTradeWindowWhileCurrent) {
    game::TradePopupContent content;
    content.title = "Gemstone";
    m_trades.on = true;
    auto* state = new game::GS_TradePopup(
        m_trades, {}, [this] { m_calls.push_back("second"); }, content);
    m_map->PushSubState(state, true, 0, false);
    m_game->Update();
    EXPECT_EQ(m_trades.content.title, "Gemstone");
    EXPECT_EQ(OpenWindow(), state->GetPopup());
    // Calls what the state handed to the maker, as the window's button would. The state has to run
    // the test's own callback once and also pop itself.
    m_trades.second();
    m_game->Update();
    EXPECT_EQ(Top(), nullptr);
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    EXPECT_EQ(m_calls, Log{"second"});

    // A maker that makes none: the state shows nothing and still pops.
    m_trades.on = false;
    // Both callbacks are empty here, so the button must cope with having nothing to call as well
    // as with having no window.
    auto* bare = new game::GS_TradePopup(m_trades, {}, {}, content);
    EXPECT_EQ(bare->GetPopup(), nullptr);
    m_map->PushSubState(bare, true, 0, false);
    m_game->Update();
    bare->OnFirstButton();
    m_game->Update();
    EXPECT_EQ(Top(), nullptr);
}

// The first item of a kind is explained in the session's trade window; while
// the session makes none, in the plain message popup, which the player
// closes as any other, so the map takes input again.
TEST_F(PopupStateTest, AnItemExplanationTakesThePlainPopupWhileNoTradeWindowIsMade) {
    // The texts go in through the game's constructor, so the game from SetUp is replaced. Its map
    // state goes with it, which is why m_map must be set again before Top is used.
    m_game.reset();
    HeadlessGame::Options options;
    // Key and text are separated by #$#, and so are the entries. STR_TITLE thus gives "Gemstone",
    // which the checks below expect in place of the key.
    options.texts =
        "STR_TITLE#$#Gemstone\n#$#STR_BODY#$#Shines in a mine\n#$#STR_BUT_OK#$#OK\n#$#"
        "STR_BUT_SHARE#$#Share\n";
    m_game = std::make_unique<HeadlessGame>(options);
    m_game->UseSession(m_tradeSession);
    m_map = new MapState();
    m_game->Machine().PushState(m_map);
    const std::unique_ptr<game::IItemExplanations> explanations = game::MakeItemExplanationPopup(*m_game);
    game::ItemExplanation gem;
    gem.titleKey = "STR_TITLE";
    gem.bodyKey = "STR_BODY";
    gem.iconSprite = "gem.bsprite";
    gem.iconFolder = "main";

    for (bool windows : {true, false}) {
        SCOPED_TRACE(windows ? "a trade window" : "no trade window");
        m_trades.on = windows;
        // The count is taken before each round, since the maker's total runs on over both. The
        // difference must be 1 even when the maker is off.
        const int asked = m_trades.asked;
        explanations->Show(gem);
        EXPECT_EQ(m_trades.asked, asked + 1) << "the session's maker is asked first";
        m_game->Update();
        if (windows) {
            auto* trade = dynamic_cast<game::GS_TradePopup*>(Top());
            ASSERT_NE(trade, nullptr);
            EXPECT_EQ(m_trades.content.title, "Gemstone");
            EXPECT_EQ(m_trades.content.text, "Shines in a mine");
            EXPECT_EQ(m_trades.content.firstCaption, "OK");
            EXPECT_EQ(OpenWindow(), trade->GetPopup());
            // The button is pressed on the state itself, as the test's maker keeps no first
            // callback.
            trade->OnFirstButton();
        } else {
            auto* plain = dynamic_cast<GS_PopupState*>(Top());
            ASSERT_NE(plain, nullptr) << "no window-less trade state blocks the map";
            EXPECT_EQ(plain->GetKind(), GS_PopupState::kSimple);
            ASSERT_NE(plain->GetOpenPopup(), nullptr);
            // The plain popup has a single text, so title and body are joined by a line break.
            EXPECT_EQ(plain->GetOpenPopup()->GetText(), "Gemstone\nShines in a mine");
            EXPECT_EQ(OpenWindow(), plain->GetOpenPopup());
            plain->GetOpenPopup()->OnButtonClicked(CPopupGui::kSingleZone);
        }
        // Two updates leave room for the deferred pop and for the window's removal before the map
        // is checked to be free again.
        m_game->Update();
        m_game->Update();
        EXPECT_EQ(Top(), nullptr) << "the explanation is gone after its button";
        EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    }
}

}  // namespace

TEST(BusyOverlayTest, ShowsWhileCurrentInBothModesAndGoesWithItsState) {
    game::GUIMgr::CreateInstance();
    {
        HeadlessGame headless;
        for (int mode : {0, 1}) {
            auto* overlay = new game::GS_BusyOverlay("Sending", mode);
            // The window exists from the state's construction, but it joins the stack only once
            // the state is current.
            game::CBusyOverlayGui* window = overlay->GetWindow();
            headless.Machine().PushState(overlay);
            headless.Update();
            GUIStack& windows = *GUIStack::GetInstance();
            ASSERT_TRUE(windows.Contains(window)) << mode;
            EXPECT_TRUE(window->IsModal());
            EXPECT_EQ(window->GetText(), "Sending");
            // Mode 1 adds a gift layer, which plays animation 1 over the window's own animation 0;
            // in mode 0 the layer is null and must not be used.
            EXPECT_EQ(window->GetGiftLayer() != nullptr, mode == 1) << mode;
            EXPECT_EQ(window->GetAnimation().GetAnim(), 0);
            if (mode == 1) {
                EXPECT_EQ(window->GetGiftLayer()->GetAnim(), 1);
            }
            // A state on top takes the window off; back on when it goes.
            headless.Machine().PushState(new StubbornTool());
            headless.Update();
            EXPECT_FALSE(windows.Contains(window)) << mode;
            headless.Machine().PopState(false);
            headless.Update();
            EXPECT_TRUE(windows.Contains(window)) << mode;
            // Close acts at once, without an update. The overlay and window pointers are not used
            // after it, so the stack is searched by layout index instead.
            overlay->Close();
            EXPECT_EQ(headless.GetCurrentState(), nullptr);
            EXPECT_EQ(windows.FindGuiByLayout(game::CBusyOverlayGui::kLayoutIndex), nullptr) << mode;
        }
    }
    game::GUIMgr::DestroyInstance();
    game::SpriteCache::ResetForTests();
}
