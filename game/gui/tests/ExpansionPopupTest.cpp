/*
 * Runs the land expansion window as a player would: a fixture opens it over a grid marker, taps
 * its zones and compares what was drawn, logged and paid. One recorder stands in for the popup
 * services and the quest events, and the window's confirm and cancel callbacks write to the same
 * log, so a test can compare the order of calls across all of them. Purse sets money and the
 * number of expansions bought before the window is opened, because the prices follow from that
 * number. Game steps run between a tap and most checks, since fading and closing take frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/ExpansionPriceManager.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/ExpansionPopupGui.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/map/ExpansionFx.h"
#include "game/player/Player.h"

namespace {

using game::CExpansionPopupGui;
using game::GUIStack;
using Log = std::vector<std::string>;

// Keys and texts alternate, separated by #$#. The closing newline of a text isn't part of what
// gets drawn: the opening test expects plain "More land".
const char* const kExpansionPopupTexts =
    "STR_UI_EXPANSION_TITLE#$#More land\n#$#STR_UI_EXPANSION_NORMAL#$#Coins\n#$#"
    "STR_UI_EXPANSION_NOW#$#Now\n#$#STR_BUT_YES#$#Yes\n#$#STR_BUT_NO#$#No\n#$#"
    "STR_POP_NO_CASH_TITLE#$#No rubies\n#$#STR_POP_NO_CASH#$#Buy rubies?\n#$#"
    "STR_POP_NO_COINS_TITLE#$#No coins\n#$#STR_UI_INSUFFICIENT_COINS#$#%d coins for %d rubies\n";

// Tracking events and quest events, in one log.
struct Recorder : game::IPopupServices, game::IQuestEvents {
    // Logs the category alone and reports success; the other three arguments are dropped.
    bool OpenShop(int category, int, int, int) override {
        log.push_back("shop " + std::to_string(category));
        return true;
    }
    // Writes the id and then each value after a space, so id 13042 with the values 13454 and 7
    // becomes "event 13042 13454 7".
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        std::string line = "event " + std::to_string(id);
        for (std::int64_t v : values) line += " " + std::to_string(v);
        log.push_back(line);
    }
    void NotifyEvent(int kind, int objectId, int value) override {
        log.push_back("quest " + std::to_string(kind) + " " + std::to_string(objectId) + " " +
                      std::to_string(value));
    }
    // One list for both interfaces and the two callbacks; separate lists would lose the order
    // between them.
    Log log;
};

class ExpansionPopupTest : public guitest::WindowTest {
protected:
    // Set in the constructor because gtest calls SetUp only afterwards, so the texts are in place
    // before WindowTest::SetUp runs.
    ExpansionPopupTest() { m_texts = kExpansionPopupTexts; }
    void SetUp() override {
        WindowTest::SetUp();
        // Both layouts are needed: the window's own and that of the offer it opens when money is
        // short.
        AddLayoutsUpTo(game::CPortraitPopupGui::kLayout,
                       {CExpansionPopupGui::kLayout, game::CPortraitPopupGui::kLayout});
        m_player = std::make_unique<CPlayer>();
        m_game->UseSession(m_session);
    }
    void TearDown() override {
        // The price table is a singleton that the price test creates. Left alive, it would replace
        // the rule prices that the other tests count on.
        CExpansionPriceEntityManager::DestroyInstance();
        m_player.reset();
        WindowTest::TearDown();
    }
    // The player's purse and expansions so far.
    void Purse(int coins, int rubies, int bought) {
        m_player->GetRecord().SetCoins(coins);
        m_player->GetRecord().SetRubies(rubies);
        m_player->GetRecord().SetExpansionCount(bought);
    }
    // Opens the window; confirming records an expansion as the idle tool does.
    CExpansionPopupGui* Open() {
        CExpansionPopupGui* window = CExpansionPopupGui::Show(
            m_session, &m_grid, 77, [this] { m_recorder.log.push_back("cancel"); },
            [this] {
                // Logs the purse as it stands when the callback runs. Full amounts in this line
                // prove that the payment comes later.
                m_recorder.log.push_back("confirm, coins " + std::to_string(m_player->GetMoney(0)) +
                                         " rubies " + std::to_string(m_player->GetMoney(1)));
                // Raises the expansion count inside the callback, so the tracking event sent
                // afterwards already reports the new count.
                m_player->AddOwnedExpansion(77);
            },
            false);
        Steps(10);  // faded in
        return window;
    }
    static std::string Level() { return std::to_string(game::GetTrackingLevelValue()); }

    game::CExpansionFx m_grid{nullptr, kesto::core::Vector2f(0.0f, 0.0f), 20, 0};
    std::unique_ptr<CPlayer> m_player;
    Recorder m_recorder;
    // Declared after m_recorder, which it refers to: members are built in this order and destroyed
    // in reverse.
    game::Session m_session{.popupServices = m_recorder, .questEvents = m_recorder};
};

TEST_F(ExpansionPopupTest, PricesComeFromTheTableOrTheRule) {
    // With an empty table the rule applies: coins are 1000 x (bought + 1) and rubies 10 + 5 x
    // bought, so 3 bought gives 4000 and 25. With entries, the number bought picks the entry of
    // that number, so 2 gives 300 and 3. Past the end the last entry holds: 5 and 40 bought both
    // give 500 and 5.
    const struct {
        int tableEntries;  // numbered 0.., coins 100 x (number + 1), rubies number + 1
        int bought;
        int coins, rubies;
    } cases[] = {
        {0, 0, 1000, 10}, {0, 1, 2000, 15}, {0, 3, 4000, 25}, {5, 0, 100, 1},
        {5, 2, 300, 3},   {5, 5, 500, 5},   {5, 40, 500, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tableEntries) + " entries, " + std::to_string(c.bought) + " bought");
        // Each case starts from a new table, otherwise entries of an earlier case would still
        // count.
        CExpansionPriceEntityManager::DestroyInstance();
        CExpansionPriceEntityManager& table = *CExpansionPriceEntityManager::CreateInstance();
        for (int number = 0; number < c.tableEntries; ++number) {
            auto entry = std::make_shared<CExpansionPriceEntity>();
            // Number 0 gets id 50 and number 4 gets id 46. A lookup that went by id order would
            // pick the wrong entry and fail the first table case.
            entry->SetId(50 - number);  // ids run against the numbers
            entry->SetIndex(number);
            entry->SetCoins(100 * (number + 1));
            entry->SetCash(number + 1);
            table.Insert(entry->GetId(), entry);
        }
        Purse(0, 0, c.bought);
        // Built directly instead of through Show, with no grid and empty callbacks, because only
        // the two prices are read.
        CExpansionPopupGui window(m_session, nullptr, 1, {}, {}, false);
        EXPECT_EQ(window.GetCoinPrice(), c.coins);
        EXPECT_EQ(window.GetRubyPrice(), c.rubies);
    }
}

TEST_F(ExpansionPopupTest, OpeningMarksTheGridAndShowsThePrices) {
    Purse(0, 0, 1);
    ASSERT_FALSE(m_grid.IsSelected());
    // The counter keeps running for the whole test, so the check works on the difference.
    const int soundsBefore = m_sound.started;
    CExpansionPopupGui* window = Open();
    EXPECT_TRUE(IsOpen(window));
    EXPECT_TRUE(window->IsModal() && window->BlocksBackground());
    EXPECT_FALSE(window->IsOpaque());
    EXPECT_EQ(window->GetOrder(), 4);
    EXPECT_TRUE(m_grid.IsSelected());
    EXPECT_EQ(m_sound.started, soundsBefore + 1) << "the opening sound";
    // Drops the texts drawn during the fade, leaving exactly one frame to compare.
    m_fonts.draws.clear();
    Step();
    Log texts;
    for (const auto& draw : m_fonts.draws) texts.push_back(draw.text);
    // In drawing order. One expansion bought gives 1000 x 2 coins, drawn with a thousands
    // separator, and 10 + 5 rubies.
    EXPECT_EQ(texts, (Log{"More land", "2,000", "Coins", "Now", "15"}));
    window->Close();
    Step();
}

TEST_F(ExpansionPopupTest, PayingAddsTheLandBeforeTakingTheMoney) {
    // The values after 13064 are the rubies left, the coins paid, the new expansion count, the
    // rubies paid and the level. For the 175th expansion the price is 10 + 5 x 174 = 880, so 900
    // rubies leave 20. Only that case also notifies quest kind 32, ahead of kind 21.
    const struct {
        const char* name;
        int coins, rubies, bought;
        int zone;
        Log log;  // after the level value is appended to tracking lines
    } cases[] = {
        {"coins",
         5000,
         3,
         0,
         CExpansionPopupGui::kCoinZone,
         {"event 13042 13454 L", "confirm, coins 5000 rubies 3", "quest 21 0 1", "event 13064 3 1000 1 0 L"}},
        {"exact rubies",
         0,
         10,
         0,
         CExpansionPopupGui::kRubyZone,
         {"event 13042 13454 L", "confirm, coins 0 rubies 10", "quest 21 0 1", "event 13064 0 0 1 10 L"}},
        {"the 175th",
         0,
         900,
         174,
         CExpansionPopupGui::kRubyZone,
         {"event 13042 13454 L", "confirm, coins 0 rubies 900", "quest 32 -1 1", "quest 21 0 1",
          "event 13064 20 0 175 880 L"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so log, purse and last expansion time are all set again for
        // each.
        m_recorder.log.clear();
        Purse(c.coins, c.rubies, c.bought);
        m_player->GetRecord().SetLastExpansionTime(0);
        CExpansionPopupGui* window = Open();
        TapElement(CExpansionPopupGui::kLayout, c.zone);
        Step();
        Log expected;
        for (std::string line : c.log) {
            // A final L stands for the level value, which is read at run time. The confirm and
            // quest lines end in a digit and pass unchanged.
            if (line.back() == 'L') line = line.substr(0, line.size() - 1) + Level();
            expected.push_back(line);
        }
        EXPECT_EQ(m_recorder.log, expected);
        EXPECT_FALSE(IsOpen(window));
        const bool coins = c.zone == CExpansionPopupGui::kCoinZone;
        EXPECT_EQ(m_player->GetMoney(0), coins ? c.coins - 1000 : c.coins);
        // Only a coin payment stamps the time; after a ruby payment the 0 set above must still be
        // there.
        EXPECT_EQ(m_player->GetRecord().GetLastExpansionTime(),
                  coins ? static_cast<int>(m_session.clock.GetGameTime()) : 0);
    }
}

TEST_F(ExpansionPopupTest, ShortOfMoneyTheOfferOpensAndNothingIsPaid) {
    // One ruby short of the first price of 10, and no coins at all.
    Purse(0, 9, 0);
    CExpansionPopupGui* window = Open();
    TapElement(CExpansionPopupGui::kLayout, CExpansionPopupGui::kRubyZone);
    auto* offer = dynamic_cast<game::CPortraitPopupGui*>(GUIStack::GetInstance()->FindGuiByLayout(17));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->GetTitle(), "No rubies");
    EXPECT_TRUE(IsOpen(window)) << "it waits for the offer";
    // Lets the offer fade in before it is tapped, as Open does for the window.
    Steps(10);
    TapElement(game::CPortraitPopupGui::kLayout, game::CPortraitPopupGui::kCancelZone);
    EXPECT_TRUE(IsOpen(window)) << "declining leaves it open";

    // Coins: the coins offer; a window that goes takes its open offer along.
    TapElement(CExpansionPopupGui::kLayout, CExpansionPopupGui::kCoinZone);
    EXPECT_NE(GUIStack::GetInstance()->FindGuiByLayout(17), nullptr);
    EXPECT_EQ(m_player->GetMoney(1), 9);
    for (const std::string& line : m_recorder.log) EXPECT_EQ(line.find("confirm"), std::string::npos) << line;
    // The window leaves the stack before it is deleted, so the stack keeps no pointer to freed
    // memory. The offer is looked up after both steps.
    GUIStack::GetInstance()->RemoveGui(window);
    delete window;
    EXPECT_EQ(GUIStack::GetInstance()->FindGuiByLayout(17), nullptr);

    // The ruby offer's yes closes the expansion window, unpaid and uncancelled.
    m_recorder.log.clear();
    window = Open();
    TapElement(CExpansionPopupGui::kLayout, CExpansionPopupGui::kRubyZone);
    Steps(10);
    TapElement(game::CPortraitPopupGui::kLayout, game::CPortraitPopupGui::kOkZone);
    Step();
    EXPECT_FALSE(IsOpen(window));
    EXPECT_EQ(m_player->GetMoney(1), 9);
    for (const std::string& line : m_recorder.log) EXPECT_EQ(line.find("confirm"), std::string::npos) << line;
}

TEST_F(ExpansionPopupTest, ClosingCancelsOnceAndAnUnknownTimeBlocksCoins) {
    Purse(5000, 0, 0);
    CExpansionPopupGui* window = Open();
    TapElement(CExpansionPopupGui::kLayout, CExpansionPopupGui::kCloseZone);
    Step();
    EXPECT_FALSE(IsOpen(window));
    // Comparing the whole log shows two things: the callback ran exactly once, and opening the
    // window logs nothing by itself.
    EXPECT_EQ(m_recorder.log, (Log{"cancel"}));

    m_recorder.log.clear();
    window = Open();
    // Counted after Open, since opening starts a sound of its own.
    const int sounds = m_sound.started;
    m_game->Key(4, 2);
    Steps(2);
    EXPECT_FALSE(IsOpen(window));
    EXPECT_EQ(m_recorder.log, (Log{"cancel"}));
    EXPECT_EQ(m_sound.started, sounds) << "the back key closes silently";

    m_recorder.log.clear();
    // A last expansion time of -1 means unknown, while the 0 used in the paying test lets coins
    // through. The purse of 5000 covers the price of 1000, so only the time can stop this payment.
    m_player->GetRecord().SetLastExpansionTime(-1);
    window = Open();
    TapElement(CExpansionPopupGui::kLayout, CExpansionPopupGui::kCoinZone);
    EXPECT_TRUE(IsOpen(window));
    // Empty even of the 13042 event that starts each payment in the paying test, so the refusal
    // comes before any tracking.
    EXPECT_TRUE(m_recorder.log.empty());
    EXPECT_EQ(m_player->GetMoney(0), 5000);
    window->Close();
    Step();
}

}  // namespace
