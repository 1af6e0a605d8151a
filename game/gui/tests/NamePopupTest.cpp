// The name popup of layout 9 on the headless game, for the town and for a
// new pet, with a scripted keyboard and the fake font's 10 pixels a byte:
// the field's width, the default name, the keyboard's closing, a pause.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/contracts/Session.h"
#include "game/gui/EnterNamePopupGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/ScriptedKeyboard.h"

namespace name_popup_test {

using game::CEnterNamePopupGui;
using game::GUIStack;
using P = CEnterNamePopupGui;
namespace w = game::layout_word;

class NamePopupTest : public guitest::WindowTest {
protected:
    // The text table is set in the constructor, so it is in place before SetUp runs.
    NamePopupTest() { m_texts = "STR_POPUP_DEFAULT_NAME#$#My Town"; }
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(P::kLayout, {P::kLayout});
        m_game->UseSession(m_session);
    }
    // The stack is cleared while the popup still exists, because AddGui was handed a raw pointer
    // and m_popup keeps the ownership.
    void TearDown() override {
        GUIStack::GetInstance()->Clear();
        m_popup.reset();
        WindowTest::TearDown();
    }
    // The town's popup, owned by the test as GS_EnterName owns it, on the stack.
    P& Town(const std::string& initial) {
        // Assigning m_popup destroys the popup of an earlier call, so a reference returned by that
        // call must not be used afterwards.
        m_popup = std::make_unique<P>(
            m_session, P::TownNameLook(), initial,
            [this](const std::string& name) { m_entered.push_back(name); }, nullptr);
        GUIStack::GetInstance()->AddGui(m_popup.get());
        return *m_popup;
    }
    void Type(const std::string& text) {
        m_keys.text = text;
        Step();
    }
    // Whether the next frame draws `text`.
    bool Draws(const std::string& text) {
        // Earlier draws are dropped first, so the answer covers one frame only. Every call also
        // advances the game by that frame, and two calls in a row look at two different frames.
        m_fonts.draws.clear();
        Step();
        for (const auto& draw : m_fonts.draws)
            if (draw.text == text) return true;
        return false;
    }
    bool OkEnabled() { return Layout(P::kLayout).GetWord(P::kOkZone, w::kZoneEnabled) == 1; }

    // Members are initialised in the order they are declared: m_session is built from m_keys and
    // m_gameHost, so both have to stay above it.
    game::harness::ScriptedKeyboard m_keys;
    game::harness::LateGameHost m_gameHost{m_game};
    game::Session m_session{.fontText = m_fonts, .gameHost = m_gameHost, .keyboard = m_keys};
    std::unique_ptr<P> m_popup;
    std::vector<std::string> m_entered;
};

TEST_F(NamePopupTest, AKeystrokeThatWouldOverflowTheFieldIsUndoneWhole) {
    // The field (element 12) is 380 pixels wide: 38 bytes of the fake font.
    const std::string a37(37, 'a');
    struct Case {
        const char* name;
        std::string before;
        std::string typed;
        std::string after;
    };
    // At 10 pixels a byte, 38 bytes take 380 pixels and fit, while 39 take 390 and do not. The
    // two-byte character makes 37 bytes into 39, so neither of its bytes may stay. The last case
    // goes from 40 bytes to 39: still too wide, but accepted because the text got shorter.
    const Case cases[] = {
        {"up to the edge", a37, a37 + "b", a37 + "b"},
        {"one byte past it", a37 + "b", a37 + "bc", a37 + "b"},
        {"a two-byte character at the edge", a37, a37 + "\xc3\xa9", a37},
        {"a paste past the edge", "Oak", "Oak" + a37, "Oak"},
        {"shortening a text still too wide", std::string(40, 'a'), std::string(39, 'a'),
         std::string(39, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P& popup = Town(c.before);
        Step();
        Type(c.typed);
        EXPECT_EQ(popup.GetText(), c.after);
        EXPECT_EQ(m_keys.text, c.after) << "the keyboard's text";
        EXPECT_TRUE(m_entered.empty());
        // The popup leaves the stack before the next pass replaces m_popup and destroys it.
        GUIStack::GetInstance()->RemoveGui(m_popup.get());
    }
}

TEST_F(NamePopupTest, AnEmptyTownNameShowsTheDefaultUntilSomethingIsTyped) {
    P& popup = Town("");
    Step();
    // An assertion that ends the test, because shown[0] is read next.
    ASSERT_EQ(m_keys.Shows(), 1);
    // Below the screen: the popup draws the text itself.
    const auto& field = m_keys.shown[0];
    EXPECT_EQ((std::vector<float>{field.x, field.y, field.width, field.height}),
              (std::vector<float>{0.0f, 640.0f, 10.0f, 10.0f}));
    EXPECT_NE(popup.GetSparkle(), nullptr);
    EXPECT_TRUE(popup.UsesDefaultName());
    EXPECT_TRUE(Draws("My Town"));
    EXPECT_TRUE(OkEnabled());
    Type("R");
    EXPECT_TRUE(Draws("R"));
    EXPECT_FALSE(Draws("My Town"));
    // Deleting the only character leaves the name empty instead of bringing "My Town" back, and an
    // empty name disables the OK zone.
    Type("");
    EXPECT_FALSE(popup.UsesDefaultName()) << "the first character replaced it for good";
    EXPECT_FALSE(OkEnabled());
    // Closing the keyboard confirms even while the OK zone is disabled, so the callback gets an
    // empty string here.
    m_keys.active = false;  // the return key
    Step();
    EXPECT_EQ(m_entered, std::vector<std::string>{""});
    EXPECT_TRUE(popup.IsHideRequested());
    // The hide request is carried out a frame later; that extra frame must not call the callback a
    // second time.
    Step();
    EXPECT_FALSE(GUIStack::GetInstance()->Contains(&popup));
    EXPECT_EQ(m_entered.size(), 1u) << "confirmed once";

    // This destroys the first popup, so `popup` dangles from here on. The click comes before any
    // frame has run: the default name is entered even if it was never drawn.
    P& fresh = Town("");
    fresh.OnButtonClicked(P::kOkZone);
    EXPECT_EQ(m_entered.back(), "My Town");
}

TEST_F(NamePopupTest, AGivenNameShowsInTheKeyboardAndClosingTheKeyboardConfirmsIt) {
    P& popup = Town("Oakby");
    Step();
    EXPECT_EQ(popup.GetSparkle(), nullptr);
    EXPECT_EQ(m_keys.text, "Oakby");
    EXPECT_TRUE(Draws("Oakby"));
    Type("Oakbyrne");
    m_keys.active = false;
    Step();
    EXPECT_EQ(m_entered, std::vector<std::string>{"Oakbyrne"});
    Step();
    EXPECT_FALSE(m_keys.active) << "hidden with the popup";
}

TEST_F(NamePopupTest, AKeyboardAPauseHidComesBackWithoutConfirming) {
    Town("Oak");
    Step();
    m_keys.active = false;
    // With reshow set, an inactive keyboard does not count as closed by the player: the popup
    // shows it again, the second show after the one on opening, and enters nothing.
    m_keys.reshow = true;
    Step();
    EXPECT_TRUE(m_keys.active);
    EXPECT_EQ(m_keys.Shows(), 2);
    EXPECT_TRUE(m_entered.empty());
    Step();  // the popup's text goes back into the keyboard
    EXPECT_EQ(m_keys.text, "Oak");
    Type("Oaks");
    // The confirm zone enters the typed name just as the OK zone does in the other tests.
    m_popup->OnButtonClicked(P::kConfirmZone);
    EXPECT_EQ(m_entered, std::vector<std::string>{"Oaks"});
}

TEST_F(NamePopupTest, APetsPopupOffersTheKindsNameAndGoesOnceDismissed) {
    std::vector<std::string> named;
    // The stack owns this popup, unlike the town's, so the test keeps a plain pointer and never
    // deletes it. The callback writes to the local `named`, which has to outlive the popup.
    P* popup = P::MakePetNamePopup(m_session, "Buddy", "Buddy",
                                   [&named](const std::string& n) { named.push_back(n); });
    EXPECT_FALSE(popup->IsOpaque());
    EXPECT_EQ(popup->GetOrder(), 4);
    GUIStack::GetInstance()->AddGui(popup);
    Step();
    EXPECT_TRUE(popup->UsesDefaultName());
    EXPECT_EQ(m_keys.text, "") << "the kind's name is offered, not typed";
    popup->OnButtonClicked(P::kOkZone);
    EXPECT_EQ(named, std::vector<std::string>{"Buddy"});
    // From this frame on `popup` points to a deleted object, so only the stack is asked.
    Step();  // the stack deletes it (AddressSanitizer finds a leak otherwise)
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
}

}  // namespace name_popup_test
