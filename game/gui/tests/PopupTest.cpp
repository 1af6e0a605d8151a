/*
 * Opens popups on the GUIStack singleton, feeds them taps and keys, and compares the outcome:
 * layout words set, texts drawn, sounds started, callbacks run. The fixture owns fake services
 * that note their calls as short lines of text, and a session hands these fakes to the popups. The
 * stack, the layouts and the energy offer's flag outlive a single popup, so tests clear their logs
 * and count sounds as differences. A popup that is displaced leaves the stack at once but is
 * deleted at the next update, so a Step often follows before the final check.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUIAnimatedSprite.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

using game::CPopupGui;
using game::CPortraitPopupGui;
using game::GUIStack;
using guitest::LoggingWindow;
using Log = std::vector<std::string>;
namespace w = game::layout_word;

// Keys and texts alternate, split by #$#. The line break before a separator does not belong to the
// text: the tests expect "OK" without one. %d takes a number and %% prints one percent sign, so
// 250 and 3 give "250 coins for 3 rubies (100%)". A text that a test expects under a key has to be
// listed here.
const char* const kTexts =
    "STR_BUT_OK#$#OK\n#$#STR_BUT_NO#$#No\n#$#STR_BUT_YES#$#Yes\n#$#STR_BUT_CONTINUE#$#Continue\n#$#"
    "STR_BUT_SHARE#$#Share\n#$#STR_BUT_WAIT#$#Wait\n#$#STR_UI_QUEST_REWARD#$#Reward\n#$#"
    "STR_POP_NO_COINS_TITLE#$#No coins\n#$#STR_POP_NO_COINS#$#Buy coins?\n#$#"
    "STR_POP_NO_CASH_TITLE#$#No rubies\n#$#STR_POP_NO_CASH#$#Buy rubies?\n#$#"
    "STR_UI_INSUFFICIENT_COIN#$#One coin short\n#$#STR_UI_INSUFFICIENT_COINS2#$#%d coins for a ruby\n#$#"
    "STR_UI_INSUFFICIENT_COINS#$#%d coins for %d rubies (100%%)\n#$#"
    "STR_POP_NO_ENERGY_TITLE#$#No energy\n#$#STR_POP_NO_ENERGY#$#Get energy?\n#$#"
    "STR_POP_UP_RUNNING_OUT_ENERGY_TITLE#$#Low energy\n#$#STR_POP_UP_RUNNING_OUT_ENERGY#$#More energy?\n";

// Records changes without touching the balances. A test therefore sets coins and rubies itself
// before opening a popup, and reads the outcome from log, not from GetMoney.
struct Wallet : game::IPurse {
    std::int32_t GetMoney(std::int32_t type) const override {
        return type == 0 ? coins : type == 1 ? rubies : 0;
    }
    bool Apply(const game::PurseChange& change) override {
        // Changes other than money are refused and leave no trace in log, so an expected log says
        // nothing about them.
        if (change.entry != game::PurseEntry::kMoney) return false;
        // Id 0 is written as coins and any other id as rubies: amount -3 with id 1 and silent set
        // becomes "-3 rubies silent".
        log.push_back(std::to_string(change.amount) + (change.id == 0 ? " coins" : " rubies") +
                      (change.silent ? " silent" : ""));
        return true;
    }
    std::int32_t coins = 0, rubies = 0;
    Log log;
};

struct Services : game::IPopupServices {
    bool OpenShop(int category, int visitFlag, int origin, int requiredAmount) override {
        // Numbers follow the parameter order: "shop 1025 0 30507 3" is category 1025, visit flag
        // 0, origin 30507 and a required amount of 3.
        log.push_back("shop " + std::to_string(category) + " " + std::to_string(visitFlag) + " " +
                      std::to_string(origin) + " " + std::to_string(requiredAmount));
        return true;
    }
    // Writes into the same log as OpenShop, so a test also sees the order of the two: an accepted
    // ruby offer sends its event first and opens the shop after it.
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        std::string line = "event " + std::to_string(id);
        for (std::int64_t v : values) line += " " + std::to_string(v);
        log.push_back(line);
    }
    Log log;
};

using guitest::Bubble;
using guitest::Bubbles;

class PopupTest : public guitest::WindowTest {
protected:
    // gtest constructs the fixture before it calls SetUp, so the texts are in place by the time
    // the base class sets itself up.
    PopupTest() { m_texts = kTexts; }
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(CPopupGui::kLayout, {CPopupGui::kCharacterLayout, CPopupGui::kLayout});
        // ShowPopup takes no session argument, so a share popup gets at m_bubbles through the
        // session given to the game here.
        m_game->UseSession(m_session);
        // The flag behind IsEnergyOfferOpen belongs to the class, not to a popup, and one test
        // ends with its offer still open. Left set, it would make the next
        // ShowEnergyPopup(m_session, 0) return null. Resetting before and after a test keeps the
        // order of tests irrelevant.
        CPopupGui::ResetEnergyOffer();
    }
    void TearDown() override {
        CPopupGui::ResetEnergyOffer();
        WindowTest::TearDown();
    }
    // Opens a popup whose two callbacks add "first" and "second" to m_calls, so a test can tell
    // which ran and how often. The callbacks capture the fixture and must not run after it is
    // gone.
    CPopupGui* Popup(int type, bool backKeyTakesSecond = false) {
        return CPopupGui::ShowPopup(
            type, "Hello", nullptr, [this] { m_calls.push_back("first"); },
            [this] { m_calls.push_back("second"); }, false, backKeyTakesSecond, 5, "", "", 0, 0, 0);
    }
    // Asked for at run time, so the expected event lines follow whatever value the game reports
    // and hold no fixed level.
    static std::string Level() { return std::to_string(game::GetTrackingLevelValue()); }
    // Tests also pass popups that the stack may have deleted by then, so window must not be
    // dereferenced here; just its address counts.
    bool Open(const game::CGui* window) { return GUIStack::GetInstance()->Contains(window); }
    int Enabled(int layout, int element) { return Layout(layout).GetWord(element, w::kZoneEnabled); }
    // Returns the texts drawn since m_fonts.draws was last cleared, in drawing order. Clear it
    // right before RenderOverlay, or texts drawn during earlier updates come along.
    Log Drawn() {
        Log texts;
        for (const auto& draw : m_fonts.draws) texts.push_back(draw.text);
        return texts;
    }

    Bubbles m_bubbles;
    Wallet m_wallet;
    Services m_services;
    // Has to stay below the three fakes it refers to: members are constructed in the order of
    // declaration and destroyed in reverse, so the fakes exist for the whole life of the session.
    game::Session m_session{.popupServices = m_services, .purse = m_wallet, .shareBubbleMaker = m_bubbles};
    Log m_calls;
};

// Two windows share the character layout and one has the generic layout. Opening a popup takes out
// the generic one and c1, the lower of the two character windows, while c2 stays.
TEST_F(PopupTest, OnePopupAtATimeTheLowestOfEachLayoutLeaves) {
    GUIStack& stack = *GUIStack::GetInstance();
    auto generic = std::make_unique<LoggingWindow>("g", CPopupGui::kLayout, LoggingWindow::Options{}, &m_log);
    auto character =
        std::make_unique<LoggingWindow>("c1", CPopupGui::kCharacterLayout, LoggingWindow::Options{}, &m_log);
    auto character2 =
        std::make_unique<LoggingWindow>("c2", CPopupGui::kCharacterLayout, LoggingWindow::Options{}, &m_log);
    stack.AddGui(generic.get());
    stack.AddGui(character.get());
    stack.AddGui(character2.get());
    CPopupGui* popup = Popup(CPopupGui::kMessage);
    EXPECT_FALSE(Open(generic.get()));
    EXPECT_FALSE(Open(character.get()));
    EXPECT_TRUE(Open(character2.get()));
    EXPECT_EQ(generic->closed, 1);  // displaced, not deleted
    EXPECT_TRUE(Open(popup));
    EXPECT_TRUE(popup->IsModal());
    EXPECT_TRUE(popup->BlocksBackground());

    // A factory's popup displaced by the next one is the stack's: it goes
    // at the next update.
    CPopupGui* next = Popup(CPopupGui::kMessage);
    EXPECT_FALSE(Open(popup));
    // The displaced popup has already left the stack; this update is where it gets deleted, and
    // the newer one has to survive it.
    Step();
    EXPECT_TRUE(Open(next));
    // The window belongs to the unique_ptr, so the stack must not hold a pointer to it when the
    // test returns.
    stack.RemoveGui(character2.get());
}

// The icons follow the reward kind and not the type: a question with a ruby reward shows the ruby
// icon, too. The zones follow the type: a message has the single button, a question or share popup
// the first and second, and kNoButtons turns off even the backdrop zone.
TEST_F(PopupTest, EachTypeSetsItsElementsUpInTheLayoutWords) {
    struct Case {
        int type, rewardKind;
        int coinIcon, rubyIcon;             // visible words
        int zone9, zone13, zone20, zone21;  // enabled words
    };
    const Case cases[] = {
        {CPopupGui::kMessage, 0, 0, 0, 1, 1, 0, 0},
        {CPopupGui::kQuestion, 0, 0, 0, 1, 0, 1, 1},
        {CPopupGui::kQuestion, CPopupGui::kRubies, 0, 1, 1, 0, 1, 1},
        {CPopupGui::kShare, CPopupGui::kCoins, 1, 0, 1, 0, 1, 1},
        {CPopupGui::kNoButtons, 0, 0, 0, 0, 0, 0, 0},
        {CPopupGui::kReward, CPopupGui::kCoins, 1, 0, 1, 1, 0, 0},
        {CPopupGui::kReward, CPopupGui::kRubies, 0, 1, 1, 1, 0, 0},
        {CPopupGui::kReward, 0, 0, 0, 1, 1, 0, 0},  // the icons as the layout has them
    };
    const int l = CPopupGui::kLayout;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " reward " + std::to_string(c.rewardKind));
        // The popups of the loop share one layout, so the order of cases matters: the last one
        // follows a ruby reward and still expects both icons at 0, which shows that words set for
        // one popup do not carry over to the next.
        CPopupGui::ShowPopup(c.type, "Hello", nullptr, {}, {}, false, false, 5, "", "", 0, c.rewardKind, 300);
        EXPECT_EQ(Layout(l).GetWord(CPopupGui::kCoinIcon, w::kSpriteVisible), c.coinIcon);
        EXPECT_EQ(Layout(l).GetWord(CPopupGui::kRubyIcon, w::kSpriteVisible), c.rubyIcon);
        EXPECT_EQ(Enabled(l, CPopupGui::kBackdropZone), c.zone9);
        EXPECT_EQ(Enabled(l, CPopupGui::kSingleZone), c.zone13);
        EXPECT_EQ(Enabled(l, CPopupGui::kSecondZone), c.zone20);
        EXPECT_EQ(Enabled(l, CPopupGui::kFirstZone), c.zone21);
    }
}

// The button that acts is green (the layout's first face) and the one that
// only closes red, whichever of the two acts.
TEST_F(PopupTest, AQuestionsActingButtonWearsTheConfirmColourAndItsClosingOneTheCancelColour) {
    struct Case {
        const char* what;
        bool first, second;  // callbacks set
        bool secondGreen;
    };
    // The second button turns green in just one of the four combinations, when it has a callback
    // and the first has none. With both or neither set, the first is green.
    const Case cases[] = {
        {"the second acts, the first only closes", false, true, true},
        {"the first acts", true, false, false},
        {"both act: the first confirms", true, true, false},
        {"neither", false, false, false},
    };
    using RGB = std::array<int, 3>;
    // Reads the layout anew at each call, so it sees the colours of the popup opened last.
    const auto face = [this](int element) {
        const game::GUILayout& l = Layout(CPopupGui::kLayout);
        return RGB{l.GetWord(element, w::kColourRed), l.GetWord(element, w::kColourGreen),
                   l.GetWord(element, w::kColourBlue)};
    };
    const RGB green{0x60, 0xa0, 0x40}, red{0xa0, 0x40, 0x40};
    const RGB greenPressed{0x40, 0x70, 0x20}, redPressed{0x70, 0x20, 0x20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A callback left default-constructed counts as not set, which is what decides the
        // colours; an empty lambda counts as set although it does nothing.
        CPopupGui::Callback first, second;
        if (c.first) first = [] {};
        if (c.second) second = [] {};
        CPopupGui::ShowPopup(CPopupGui::kQuestion, "Buy?", nullptr, first, second, false, false, 5, "", "", 0,
                             0, 0);
        EXPECT_EQ(face(CPopupGui::kSecondButtonUp), c.secondGreen ? green : red);
        EXPECT_EQ(face(CPopupGui::kFirstButtonUp), c.secondGreen ? red : green);
        EXPECT_EQ(face(CPopupGui::kSecondButtonDown), c.secondGreen ? greenPressed : redPressed);
        EXPECT_EQ(face(CPopupGui::kFirstButtonDown), c.secondGreen ? redPressed : greenPressed);
        // The framed faces swap their frames with their colours: green 0, red 2, pressed one on.
        const game::GUILayout& l = Layout(CPopupGui::kLayout);
        // With the second button green its faces use frames 0 and 1 while the first button has 2
        // and 3; otherwise the pairs trade places.
        EXPECT_EQ(l.GetWord(CPopupGui::kSecondButtonUp, w::kFrameFrame), c.secondGreen ? 0 : 2);
        EXPECT_EQ(l.GetWord(CPopupGui::kFirstButtonUp, w::kFrameFrame), c.secondGreen ? 2 : 0);
        EXPECT_EQ(l.GetWord(CPopupGui::kSecondButtonDown, w::kFrameFrame), c.secondGreen ? 1 : 3);
        EXPECT_EQ(l.GetWord(CPopupGui::kFirstButtonDown, w::kFrameFrame), c.secondGreen ? 3 : 1);
    }
}

// The popup's text is itself a key, so the flag makes a visible difference: "STR_BUT_OK" is drawn
// as it stands without it and as "OK" with it. The text comes before the captions in the drawing
// order.
TEST_F(PopupTest, CaptionsTextsAndTheRewardLineAreDrawnByType) {
    struct Case {
        int type;
        bool textIsKey;
        Log drawn;
    };
    const Case cases[] = {
        {CPopupGui::kMessage, false, {"STR_BUT_OK", "OK"}},
        {CPopupGui::kMessage, true, {"OK", "OK"}},  // the text key translated
        {CPopupGui::kQuestion, false, {"STR_BUT_OK", "Yes", "No"}},
        {CPopupGui::kShare, false, {"STR_BUT_OK", "Share", "Continue"}},
        {CPopupGui::kNoButtons, false, {"STR_BUT_OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CPopupGui* popup =
            CPopupGui::ShowPopup(c.type, "STR_BUT_OK", nullptr, {}, {}, false, false, 5, "", "", 0, 0, 0);
        // The flag is set on a popup that is already open and still has to take effect in the
        // drawing below.
        popup->SetTextIsKey(c.textIsKey);
        m_fonts.draws.clear();
        popup->RenderOverlay();
        EXPECT_EQ(Drawn(), c.drawn);
    }
    // A reward of 300 coins: the amount beside the coin icon.
    CPopupGui* reward = CPopupGui::ShowRewardPopup("Well done", 300, false, nullptr, {});
    m_fonts.draws.clear();
    reward->RenderOverlay();
    EXPECT_EQ(Drawn(), (Log{"Well done", "Reward", "300", "OK"}));
    EXPECT_EQ(Layout(CPopupGui::kLayout).GetWord(CPopupGui::kCoinIcon, w::kSpriteVisible), 1);
}

TEST_F(PopupTest, ButtonsAndTheBackKeyCloseAndRunTheirCallbacks) {
    struct Case {
        int type;
        char action;  // an element's zone tapped, or k the back key
        // For a tap this is the zone's element in the layout, for a key the key code: 4 is back,
        // and 82 stands for a key the popup keeps to itself without closing.
        int element;
        bool backKeyTakesSecond;
        Log calls;
        // Counts the close sound alone; the click is added at the comparison below.
        int closeSounds;
        bool closed;
    };
    const Case cases[] = {
        {CPopupGui::kMessage, 't', CPopupGui::kSingleZone, false, {"first"}, 1, true},
        {CPopupGui::kMessage, 't', CPopupGui::kBackdropZone, false, {"first"}, 1, true},
        {CPopupGui::kQuestion, 't', CPopupGui::kFirstZone, false, {"first"}, 1, true},
        // A question's corner zone closes as its back key does: with the
        // closing action second, the second.
        {CPopupGui::kQuestion, 't', CPopupGui::kBackdropZone, false, {"first"}, 1, true},
        {CPopupGui::kQuestion, 't', CPopupGui::kBackdropZone, true, {"second"}, 1, true},
        {CPopupGui::kQuestion, 't', CPopupGui::kSecondZone, false, {"second"}, 0, true},
        {CPopupGui::kQuestion, 'k', 4, true, {"second"}, 0, true},
        {CPopupGui::kQuestion, 'k', 4, false, {"first"}, 0, true},
        {CPopupGui::kQuestion, 'k', 82, false, {}, 0, false},  // swallowed
        {CPopupGui::kShare, 't', CPopupGui::kSecondZone, false, {}, 0, false},
    };
    guitest::LoggingBackground map(&m_log);
    // With the logging map behind the stack, an input that a popup lets through would show up in
    // m_log.
    GUIStack::GetInstance()->SetBackgroundReceiver(&map);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + c.action + std::to_string(c.element));
        m_calls.clear();
        m_log.clear();
        CPopupGui* popup = Popup(c.type, c.backKeyTakesSecond);
        Steps(10);
        const int soundsBefore = m_sound.started;
        if (c.action == 't') {
            TapElement(CPopupGui::kLayout, c.element);
        } else {
            m_game->Key(c.element, 2);
            Step();
        }
        EXPECT_EQ(m_calls, c.calls);
        // Zones play the click on the press; the close sound comes on top.
        const int clicks = c.action == 't' && c.element != CPopupGui::kBackdropZone ? 1 : 0;
        // The first zone gives 1 click + 1 close sound = 2, the second zone 1 + 0 = 1, the
        // backdrop 0 + 1 = 1, and the back key none. The difference is used because started keeps
        // counting across the cases.
        EXPECT_EQ(m_sound.started - soundsBefore, clicks + c.closeSounds);
        EXPECT_TRUE(m_log.empty());  // nothing reaches the map
        Step();
        EXPECT_EQ(Open(popup), !c.closed);
    }
    // The map is a local object, so the stack has to drop it before it goes. Use EXPECT and not
    // ASSERT above: a failed ASSERT returns early and would skip this line.
    GUIStack::GetInstance()->SetBackgroundReceiver(nullptr);
}

TEST_F(PopupTest, TheShareZoneTogglesTheBubbleAndClosingTakesItAlong) {
    // Set before the popup opens, since the bubble is already made when ShowPopup returns, ahead
    // of the first tap.
    m_bubbles.on = true;
    std::vector<Bubble*>& bubbles = m_bubbles.made;
    CPopupGui* popup = Popup(CPopupGui::kShare);
    ASSERT_EQ(bubbles.size(), 1u);
    Steps(10);
    TapElement(CPopupGui::kLayout, CPopupGui::kSecondZone);
    EXPECT_TRUE(Open(bubbles[0]->GetWindow()));
    EXPECT_EQ(bubbles[0]->placed, "67/20");
    TapElement(CPopupGui::kLayout, CPopupGui::kSecondZone);
    EXPECT_FALSE(Open(bubbles[0]->GetWindow()));
    // The third tap opens the bubble again, so that closing the popup has an open one to take
    // along.
    TapElement(CPopupGui::kLayout, CPopupGui::kSecondZone);
    EXPECT_TRUE(Open(popup));
    TapElement(CPopupGui::kLayout, CPopupGui::kFirstZone);
    EXPECT_EQ(m_calls, Log{"first"});
    EXPECT_FALSE(Open(bubbles[0]->GetWindow()));
    Step();
    EXPECT_FALSE(Open(popup));
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
}

// The shortfall is price minus coins: 1250 - 1000 = 250 coins for 3 rubies, 1250 - 1249 = 1 coin
// for 1 ruby, 1100 - 1000 = 100 coins for 1 ruby. The wording depends on it: one text for a single
// coin, one for several coins at one ruby, one for several rubies.
TEST_F(PopupTest, InsufficientCoinsOfferTheMissingCoinsForRubies) {
    struct Case {
        int coins, rubies, price;
        const char* text;
        Log wallet;
        bool rubyOffer;
    };
    const Case cases[] = {
        {1000, 5, 1250, "250 coins for 3 rubies (100%)", {"250 coins silent", "-3 rubies silent"}, false},
        {1249, 5, 1250, "One coin short", {"1 coins silent", "-1 rubies silent"}, false},
        {1000, 5, 1100, "100 coins for a ruby", {"100 coins silent", "-1 rubies silent"}, false},
        {1000, 2, 1250, "250 coins for 3 rubies (100%)", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_wallet.coins = c.coins;
        m_wallet.rubies = c.rubies;
        m_wallet.log.clear();
        m_services.log.clear();
        Log paid;
        auto* offer = dynamic_cast<CPortraitPopupGui*>(CPopupGui::ShowInsufficientCoinsPopup(
            m_session, [this] { m_calls.push_back("yes"); }, {}, true, c.price, true,
            [&paid](int amount) { paid.push_back("paid " + std::to_string(amount)); }));
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->GetTitle(), "No coins");
        EXPECT_EQ(offer->GetText(), c.text);
        Steps(10);
        TapElement(CPortraitPopupGui::kLayout, CPortraitPopupGui::kOkZone);
        // An affordable exchange credits the coins and then debits the rubies, both silently. With
        // 2 rubies against a price of 3 nothing is applied, not even the coins.
        EXPECT_EQ(m_wallet.log, c.wallet);
        if (!c.rubyOffer) continue;
        // Too few rubies: the ruby offer (category 1025, the ruby price), whose
        // yes pays with the ruby price.
        auto* rubies = dynamic_cast<CPortraitPopupGui*>(GUIStack::GetInstance()->FindGuiByLayout(17));
        ASSERT_NE(rubies, nullptr);
        EXPECT_EQ(rubies->GetTitle(), "No rubies");
        Steps(10);
        TapElement(CPortraitPopupGui::kLayout, CPortraitPopupGui::kOkZone);
        EXPECT_EQ(m_services.log, (Log{"event 13042 48961 " + Level(), "shop 1025 0 30507 3"}));
        EXPECT_EQ(paid, Log{"paid 3"});
    }
}

TEST_F(PopupTest, NoMoneyAndEnergyOffersLeadToTheShop) {
    // Money type 2 has no offer, so nothing opens and the result is null.
    EXPECT_EQ(CPopupGui::ShowNoMoneyPopup(m_session, 2, {}, {}, true, 0, true), nullptr);
    auto* coins = dynamic_cast<CPortraitPopupGui*>(CPopupGui::ShowNoMoneyPopup(
        m_session, 0, [this] { m_calls.push_back("yes"); }, [this] { m_calls.push_back("no"); }, true, 40,
        true));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->GetText(), "Buy coins?");
    Steps(10);
    TapElement(CPortraitPopupGui::kLayout, CPortraitPopupGui::kCancelZone);
    // openShop is false this time, so accepting runs the callback and sends the event but leaves
    // the shop closed. The offer before it allowed the shop but was cancelled, so neither adds a
    // shop line.
    CPopupGui::ShowNoMoneyPopup(
        m_session, 0, [this] { m_calls.push_back("yes"); }, {}, false, 40, true);
    Steps(10);
    TapElement(CPortraitPopupGui::kLayout, CPortraitPopupGui::kOkZone);
    EXPECT_EQ(m_calls, (Log{"no", "yes"}));
    // No shop: openShop is false.
    EXPECT_EQ(m_services.log, (Log{"event 13042 48962 " + Level(), "event 13042 48961 " + Level()}));

    // Energy: 1 shows nothing; 0 shows one offer until a button is pressed.
    m_services.log.clear();
    EXPECT_EQ(CPopupGui::ShowEnergyPopup(m_session, 1), nullptr);
    EXPECT_FALSE(CPopupGui::IsEnergyOfferOpen());
    auto* energy = dynamic_cast<CPortraitPopupGui*>(CPopupGui::ShowEnergyPopup(m_session, 0));
    ASSERT_NE(energy, nullptr);
    EXPECT_EQ(energy->GetTitle(), "No energy");
    // A second request while the offer is open returns null and leaves the first in place.
    EXPECT_EQ(CPopupGui::ShowEnergyPopup(m_session, 0), nullptr);
    Steps(10);
    TapElement(CPortraitPopupGui::kLayout, CPortraitPopupGui::kOkZone);
    EXPECT_FALSE(CPopupGui::IsEnergyOfferOpen());
    EXPECT_EQ(m_services.log, (Log{"shop 128 2 30507 0"}));  // visit flag: no town shown
    // Pressing the button cleared the flag, so an offer can open again; this one stays open until
    // TearDown.
    EXPECT_NE(CPopupGui::ShowEnergyPopup(m_session, 2), nullptr);
}

// Knows a voice for portrait 3 alone. For the others it returns false and leaves voice untouched,
// and the popup is expected to fall back to its default.
struct Voices : game::IQuestGiverVoices {
    bool FindVoiceByPortrait(int portrait, std::string& voice) const override {
        if (portrait != 3) return false;
        voice = "vfx_male_quest_proposal_2.mpc";
        return true;
    }
};

// Cancelling adds the close sound and accepting does not: tapping cancel gives click + close = 2,
// tapping OK gives 1, back on a share popup gives 1, and back on a popup with just OK counts as
// accepting and is silent. The text is drawn before the title, and the second caption before the
// first.
TEST_F(PopupTest, TheCharacterPopupsButtonsCaptionsAndVoice) {
    struct Case {
        int type;
        char action;  // t tap, k back key
        int element;
        Log calls;
        int sounds;  // click and close sounds
        Log drawn;
    };
    const Case cases[] = {
        {CPortraitPopupGui::kOkOnly,
         't',
         CPortraitPopupGui::kSingleOkZone,
         {"ok"},
         1,
         {"Text", "Title", "One"}},
        {CPortraitPopupGui::kOkOnly, 'k', 4, {"ok"}, 0, {"Text", "Title", "One"}},
        {CPortraitPopupGui::kOkCancel,
         't',
         CPortraitPopupGui::kOkZone,
         {"ok"},
         1,
         {"Text", "Title", "Two", "One"}},
        {CPortraitPopupGui::kOkCancel,
         't',
         CPortraitPopupGui::kCancelZone,
         {"cancel"},
         2,
         {"Text", "Title", "Two", "One"}},
        {CPortraitPopupGui::kShareCancel, 'k', 4, {"cancel"}, 1, {"Text", "Title", "Two", "One"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + c.action + std::to_string(c.element));
        m_calls.clear();
        // Made with plain new because the stack takes it over and deletes it after closing; the
        // test must not delete it.
        auto* popup = new CPortraitPopupGui(
            game::NullSession(), c.type, [this] { m_calls.push_back("ok"); },
            [this] { m_calls.push_back("cancel"); }, "Title", "Text", "One", "Two");
        GUIStack::GetInstance()->AddGui(popup);
        Steps(10);
        m_fonts.draws.clear();
        popup->RenderOverlay();
        EXPECT_EQ(Drawn(), c.drawn);
        const int soundsBefore = m_sound.started;
        if (c.action == 't') {
            TapElement(CPortraitPopupGui::kLayout, c.element);
        } else {
            m_game->Key(c.element, 2);
            Steps(2);
        }
        EXPECT_EQ(m_calls, c.calls);
        EXPECT_EQ(m_sound.started - soundsBefore, c.sounds);
        Step();
        EXPECT_FALSE(GUIStack::GetInstance()->Contains(popup));  // closed and deleted by the stack
    }

    // The voice: the quest giver of the portrait shown, else the default.
    Voices voices;
    const game::Session session{.questGiverVoices = voices};
    int found = 0;
    for (std::int64_t seed = 1; seed < 40; ++seed) {
        // The portrait is drawn at random during construction, so seeding right before it makes
        // the 39 rounds repeatable.
        kesto::core::RandomSeedWith(seed);
        CPortraitPopupGui popup(session, CPortraitPopupGui::kOkOnly, {}, {}, "", "", "", "");
        const bool three = popup.GetPortrait().GetAnimation() == 3;
        found += three ? 1 : 0;
        EXPECT_EQ(popup.GetVoice(),
                  three ? "vfx_male_quest_proposal_2.mpc" : "vfx_female_quest_proposal_5.mpc");
    }
    // Without a hit on portrait 3 the loop would check nothing but the default voice and still
    // pass.
    EXPECT_GT(found, 0);  // the seeds reach portrait 3
}

// A popup leaves its manager's list as soon as it is displaced, before it is deleted. The manager
// can therefore go while the first popup still awaits deletion, and takes just the second off the
// stack.
TEST_F(PopupTest, AManagerListsItsOpenPopupsAndTakesThemAlongWhenItGoes) {
    auto manager = std::make_unique<game::CPopupManager<CPopupGui>>();
    CPopupGui* first = CPopupGui::ShowPopup(0, "A", manager.get(), {}, {}, false, false, 5, "", "", 0, 0, 0);
    EXPECT_EQ(manager->GetPopups(), std::vector<CPopupGui*>{first});
    CPopupGui* second = CPopupGui::ShowPopup(0, "B", manager.get(), {}, {}, false, false, 5, "", "", 0, 0, 0);
    // The first was displaced: it left the list.
    EXPECT_EQ(manager->GetPopups(), std::vector<CPopupGui*>{second});
    manager.reset();  // before the displaced first is deleted
    EXPECT_FALSE(GUIStack::GetInstance()->Contains(second));
    Step();
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
}

// A screen holding the manager of the popups it opens, deleted by the stack.
class PopupOwner : public LoggingWindow {
public:
    explicit PopupOwner(Log* log) : LoggingWindow("owner", CPopupGui::kCharacterLayout, {}, log) {
        // The test creates the screen with new and keeps no owner for it, so the stack has to
        // delete it.
        SetOwnership(game::WindowOwnership::kStack);
    }
    // Lives and dies with the screen, so a popup still holding a pointer to it must be told when
    // the screen goes.
    game::CPopupManager<CPopupGui> popups;
};

TEST_F(PopupTest, APopupOutlivingItsManagersScreenAsTheStackLetsAllGoForgetsTheManager) {
    Log log;
    auto* owner = new PopupOwner(&log);
    GUIStack::GetInstance()->AddGui(owner);
    CPopupGui* popup = CPopupGui::ShowPopup(0, "A", &owner->popups, {}, {}, false, false, 5, "", "", 0, 0, 0);
    // Makes sure the popup is registered with the manager; otherwise the teardown below would have
    // no link to cut.
    ASSERT_EQ(owner->popups.GetPopups(), std::vector<CPopupGui*>{popup});
    // The stack deletes the screen below first, then the popup, which must
    // not reach back into the manager gone with the screen.
    GUIStack::GetInstance()->Clear();
    // Both owner and popup are deleted by now, so the check asks the stack and leaves the two
    // pointers alone.
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
}

}  // namespace
