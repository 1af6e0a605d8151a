// The town name entry on the headless game: the name window over a map
// state, the checks of an entered name with their popups, and what an
// accepted name changes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/contracts/NameFilter.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/gui/EnterNamePopupGui.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_EnterName.h"
#include "game/states/GameStateMachine.h"
#include "game/states/PlayerInfoActions.h"
#include "game/states/TownNeighbours.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/ScriptedKeyboard.h"
#include "game/states/testing/TownPlayerStandIn.h"
#include "game/states/tests/StateFakes.h"
#include "game/states/tests/SubStateFixture.h"

namespace enter_name_test {

using game::CPopupGui;
using game::GS_EnterName;
using game::GUIStack;
using game::harness::HeadlessGame;

TEST(TrimNameTest, BlanksAndControlCharactersGo) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // Blank runs shrink before control characters are removed. In the last row but one the run of
    // tab and blank keeps its first character, the tab, which is then dropped, so the result is
    // Oakby; the other order would leave Oak by. One literal is split after 0x1f because the b
    // that follows would be read as a hex digit.
    const Case cases[] = {
        {"leading blanks", "  \tOak", "Oak"},
        {"a run inside shrinks to its first", "Oak   by", "Oak by"},
        {"a trailing run keeps one blank", "Oakby \t ", "Oakby "},
        {"only blanks", " \t  ", ""},
        {"control characters",
         "Oak\x01\x1f"
         "by\x7f",
         "Oakby"},
        {"a kept tab is a control character", "Oak\t by", "Oakby"},
        {"multibyte text stays", "Ch\xc3\xa2teau", "Ch\xc3\xa2teau"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.in;
        GS_EnterName::TrimName(text);
        EXPECT_EQ(text, c.out);
    }
}

// Stars out "bad".
struct Filter : game::INameFilter {
    // An empty answer lets the text stand; a non-empty one gets it refused. The search is
    // case-sensitive, so in Badby bad it is the last word that matches.
    std::string CheckText(const std::string& text) const override {
        return text.find("bad") != std::string::npos ? "***" : std::string();
    }
};

struct Player : game::harness::TownPlayerStandIn {
    void SetTownName(const std::string& name) override { townName = name; }
    void SetTutorialStep(int step) override {
        steps.push_back(step);
        TownPlayerStandIn::SetTutorialStep(step);
    }
    std::string townName;
    std::vector<int> steps;
};

// Drives the entry through a scripted keyboard: its text stands for what is typed, and going
// inactive stands for the return key unless reshow is set. The fakes are declared before
// m_session, which is built from them.
class EnterNameTest : public game::harness::SubStateTest {
protected:
    void SetUp() override {
        SubStateTest::SetUp();
        m_game->UseSession(m_session);
    }
    // Pushes the entry as the tutorial does, types `name` and presses OK.
    GS_EnterName* Enter(const std::string& initial) {
        // Only pushes the entry and runs one update to bring up its window; typing and confirming
        // are left to the test.
        auto* state = new GS_EnterName(initial);
        // The map reports this 1 as its push flag while the entry is up, and 0 again once it has
        // popped.
        m_map->PushSubState(state, false, 1, false);
        m_game->Update();
        return state;
    }
    void Type(const std::string& name) {
        // The entry takes over the keyboard's text during an update, so the field holds the new
        // name only after the next line.
        m_keys.text = name;
        m_game->Update();
    }
    game::CGui* TopWindow() {
        const auto& windows = GUIStack::GetInstance()->GetWindows();
        return windows.empty() ? nullptr : windows.back();
    }

    game::harness::ScriptedKeyboard m_keys;
    Filter m_filter;
    Player m_player;
    game::harness::LateGameHost m_gameHost{m_game};
    game::Session m_session{.gameHost = m_gameHost,
                            .keyboard = m_keys,
                            .nameFilter = m_filter,
                            .townStateMakers = game::TownOwnStateMakers(),
                            .townPlayer = m_player};
};

// A fault replaces the entry window on the stack with a popup, but the state keeps the window, so
// its field can still be read. OK on the popup puts the same window back with the state still
// current, and no town name is stored.
TEST_F(EnterNameTest, EachFaultShowsItsPopupWhoseOkBringsTheWindowBack) {
    struct Case {
        const char* name;
        std::string typed;
        const char* popup;  // null: accepted
        std::string fieldAfter;
    };
    // The limit is 24 bytes, not characters: 24 plus one is refused, and so are 13 two-byte
    // characters, which make 26 bytes.
    const std::string twentyFour(24, 'a');
    std::string twentySix;
    for (int i = 0; i < 13; ++i) twentySix += "\xc3\xa2";
    // Blanks trim down to nothing and so count as too short; broken UTF-8 gets the same message.
    // The field keeps what was typed, blanks included, except after a bad word.
    const Case cases[] = {
        {"only blanks", "   ", "STR_UI_NAME_TOO_SHORT", "   "},
        {"not UTF-8", "Oak\xc3", "STR_UI_NAME_TOO_SHORT", "Oak\xc3"},
        {"an overlong form", "Oak\xc0\xaf", "STR_UI_NAME_TOO_SHORT", "Oak\xc0\xaf"},
        {"25 bytes", twentyFour + "b", "STR_UI_NAME_TOO_LONG", twentyFour + "b"},
        {"13 two-byte characters", twentySix, "STR_UI_NAME_TOO_LONG", twentySix},
        {"a bad word clears the field", "Badby bad", "STR_NAME_PROFANITY", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GS_EnterName* state = Enter("");
        ASSERT_EQ(TopWindow(), state->GetWindow());
        Type(c.typed);
        state->GetWindow()->OnButtonClicked(game::CEnterNamePopupGui::kOkZone);
        m_game->Update();
        auto* popup = dynamic_cast<CPopupGui*>(TopWindow());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetText(), c.popup);
        EXPECT_FALSE(GUIStack::GetInstance()->Contains(state->GetWindow()));
        EXPECT_EQ(state->GetWindow()->GetText(), c.fieldAfter);
        EXPECT_EQ(m_player.townName, "");

        popup->OnButtonClicked(CPopupGui::kSingleZone);
        m_game->Update();
        EXPECT_EQ(TopWindow(), state->GetWindow());
        EXPECT_EQ(m_map->GetCurrentSubState(), state);
        state->PopState(true);
        m_game->Update();
        EXPECT_EQ(m_map->GetPushFlag(), 0);
        EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    }
}

TEST_F(EnterNameTest, AnAcceptedNameIsStoredAndMovesOnlyAWaitingTutorial) {
    struct Case {
        int step;
        std::vector<int> steps;  // set on the way: 11, which the town's tutorial ends
    };
    // Steps 8, 9 and 10 go through 11 to 12; 7 and 12 are left alone and record nothing.
    const Case cases[] = {{7, {}}, {8, {11, 12}}, {9, {11, 12}}, {10, {11, 12}}, {12, {}}};
    // 22 plus 2 is exactly 24 bytes, which is still accepted. Two blanks are typed before it, 26
    // bytes in all, so it passes only because the name is trimmed before it is measured.
    const std::string twentyFour = std::string(22, 'a') + "\xc3\xa2";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        m_player.tutorialStep = c.step;
        m_player.townName.clear();
        m_player.steps.clear();
        Enter("");
        EXPECT_EQ(m_map->GetPushFlag(), 1);
        Type("  " + twentyFour);
        m_keys.active = false;  // the return key
        m_game->Update();
        EXPECT_EQ(m_player.townName, twentyFour);
        EXPECT_EQ(m_player.steps, c.steps);
        EXPECT_FALSE(m_keys.active);
        m_game->Update();  // the deferred pop
        EXPECT_EQ(m_map->GetCurrentSubState(), nullptr) << "popped";
        EXPECT_EQ(m_map->GetPushFlag(), 0);
        EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    }
}

// The online layer keeps the town name in the cloud: an accepted name reaches
// it as the session's online manager, a refused one does not.
TEST_F(EnterNameTest, AnAcceptedNameReachesTheSessionsOnlineManager) {
    statefakes::FakeOnlineManager online;
    game::Session session{.gameHost = m_gameHost,
                          .keyboard = m_keys,
                          .nameFilter = m_filter,
                          .onlineManager = online,
                          .townStateMakers = game::TownOwnStateMakers(),
                          .townPlayer = m_player};
    m_game->UseSession(session);
    GS_EnterName* state = Enter("");
    Type("Badby bad");
    state->GetWindow()->OnButtonClicked(game::CEnterNamePopupGui::kOkZone);
    m_game->Update();
    EXPECT_TRUE(online.townNames.empty()) << "a refused name";
    auto* popup = dynamic_cast<CPopupGui*>(TopWindow());
    ASSERT_NE(popup, nullptr);
    // The popup has to be answered first: that brings the entry window back, and the same state
    // then takes the second name.
    popup->OnButtonClicked(CPopupGui::kSingleZone);
    m_game->Update();
    Type("Oakby");
    m_keys.active = false;  // the return key
    m_game->Update();
    EXPECT_EQ(online.townNames, std::vector<std::string>{"Oakby"});
    m_game->Update();  // the deferred pop
    EXPECT_EQ(m_map->GetCurrentSubState(), nullptr);
}

TEST_F(EnterNameTest, TheInfoBarsEntryHoldsTheCurrentNameAndAPausedKeyboardComesBack) {
    game::PlayerInfoActions actions(m_gameHost);
    actions.OpenTownNameEntry("Oakby");
    m_game->Update();
    auto* state = dynamic_cast<GS_EnterName*>(m_map->GetCurrentSubState());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetWindow()->GetText(), "Oakby");
    // The starting name goes to the keyboard too; otherwise the next update would overwrite the
    // field with the keyboard's old text.
    EXPECT_EQ(m_keys.text, "Oakby");
    EXPECT_EQ(m_keys.Shows(), 1);

    // Typing goes into the field; OK with the keyboard up takes its text.
    Type("Oakby Hollow");
    EXPECT_EQ(state->GetWindow()->GetText(), "Oakby Hollow");
    // A pause hid the keyboard: it comes back, nothing is entered.
    m_keys.Hide();
    // reshow tells a pause from the return key: hidden with it set, the entry shows the keyboard
    // again with the field's text and stores nothing.
    m_keys.reshow = true;
    m_game->Update();
    EXPECT_TRUE(m_keys.active);
    EXPECT_EQ(m_keys.Shows(), 2);
    EXPECT_EQ(m_keys.text, "Oakby Hollow");
    EXPECT_EQ(m_player.townName, "");
    // The return key.
    m_keys.Hide();
    // Hidden without setting reshow again, the keyboard counts as confirmed and the field's text
    // is stored.
    m_game->Update();
    EXPECT_EQ(m_player.townName, "Oakby Hollow");
}

}  // namespace enter_name_test
