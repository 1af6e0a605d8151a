// The level-up popup over the shipped layout: what making it pays and
// reports, its reward slots and unlocked items, the share button under child
// protection, the music held by the level-up sound, and the butterflies.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LevelUpGui.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace {

using game::CLevelUpGui;
using game::GUIStack;

// Keeps the tracking events in the order they were sent, so that a test can compare both id and
// values; the shop never opens.
struct Tracking : game::IPopupServices {
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        events.push_back({id, values});
    }
    struct Event {
        int id;
        std::vector<std::int64_t> values;
    };
    std::vector<Event> events;
};

// Remembers only the last hidden state, which the popup switches on while it is up and off when it
// leaves the stack.
struct Effects : game::IMapEffects {
    void SpawnParticleFx(const char*, int, int) override {}
    void SetHidden(bool on) override { hidden = on; }
    bool hidden = false;
};

// A test sets the limit before it makes a popup, to choose between the two button arrangements.
struct Coppa : game::ICoppaAccessor {
    bool IsCoppaLimited() const override { return limited; }
    bool limited = false;
};

class LevelUpPopupTest : public guitest::WindowTest {
protected:
    // Set in the constructor so that the text is in place before SetUp runs the base fixture. The
    // key stands before the #$# and its text after it.
    LevelUpPopupTest() { m_texts = "STR_POP_LEVEL_UP_BODY#$#Level %d\n"; }
    void SetUp() override {
        WindowTest::SetUp();
        m_files->files[kesto::String("sounds/sfx_cmn_level_up.mpc")] = {1, 2, 3};
        AddLayoutsUpTo(CLevelUpGui::kLayout, {CLevelUpGui::kLayout});
        m_game->UseSession(m_session);
        // Make hands the popup no player, yet the tests check the balances of this one, so it has
        // to exist before a popup is made. The starting 1000 coins and 5 rubies are the base of
        // the sums expected below.
        m_player = std::make_unique<CPlayer>();
        m_player->GetRecord().SetCoins(1000);
        m_player->GetRecord().SetRubies(5);
        m_player->AddOwnedExpansion(3);
        game::common::SessionTrackingMgr::SetLaunchCount(4);
    }
    void TearDown() override {
        // The popup goes first, while the player, the level rows and the base fixture it was made
        // over still exist.
        m_window.reset();
        m_player.reset();
        CLevelUpEntityManager::DestroyInstance();
        game::common::SessionTrackingMgr::ResetForTests();
        WindowTest::TearDown();
    }
    // Adds the row from which a popup of this level takes its rewards, so it must run before Make
    // with the same level. The experience needed is always level * 100, for example 400 for level
    // 4.
    static void Level(int level, int coins, int rubies, int energy) {
        auto row = std::make_shared<CLevelUpInfoEntity>();
        row->SetId(level);
        row->SetLevel(static_cast<std::int16_t>(level));
        row->SetInt1(coins);
        row->SetInt2(rubies);
        row->SetMaxEnergy(energy);
        row->SetXpRequired(level * 100);
        CLevelUpEntityManager::CreateInstance()->Insert(level, row);
    }
    // The new popup is built before the assignment destroys the previous one. A reference from an
    // earlier call is dead afterwards, and an earlier popup must be off the window stack before
    // the next call.
    CLevelUpGui& Make(int level) {
        m_window = std::make_unique<CLevelUpGui>(level, "STR_POP_LEVEL_UP_HEADER", "STR_POP_LEVEL_UP_BODY",
                                                 [this] { ++m_continued; });
        // The fixture's unique_ptr deletes the popup, so taking it off the stack must leave it
        // alive.
        m_window->SetOwnership(game::WindowOwnership::kOwner);
        return *m_window;
    }
    static game::GUILayout& Layout() { return *game::GUIMgr::GetInstance()->GetLayout(CLevelUpGui::kLayout); }
    static float X(int element) { return static_cast<float>(Layout().GetWord(element, game::kLayoutWordX)); }

    Tracking m_tracking;
    Coppa m_coppa;
    guitest::Bubbles m_bubbles;
    Effects m_effects;
    game::Session m_session{.coppaAccessor = m_coppa,
                            .mapEffects = m_effects,
                            .popupServices = m_tracking,
                            .shareBubbleMaker = m_bubbles};
    std::unique_ptr<CPlayer> m_player;
    std::unique_ptr<CLevelUpGui> m_window;
    int m_continued = 0;
};

TEST_F(LevelUpPopupTest, MakingItPaysTheLevelAndReportsIt) {
    Level(4, 250, 3, 16);
    m_player->SetMaxEnergy(10);
    m_player->GetRecord().SetCurrency2(2);
    Make(4);
    // The constructor alone pays: 1000 + 250 coins and 5 + 3 rubies, without the popup ever being
    // on the stack. The maximum energy rises from 10 to 16, and the energy is filled up to it.
    EXPECT_EQ(m_player->GetMoney(0), 1250);
    EXPECT_EQ(m_player->GetMoney(1), 8);
    EXPECT_EQ(m_player->GetMaxEnergy(), 16);
    EXPECT_EQ(m_player->GetEnergy(), 16);
    ASSERT_EQ(m_tracking.events.size(), 1u);
    EXPECT_EQ(m_tracking.events[0].id, CLevelUpGui::kLevelUpEvent);
    // The event carries balances from after the payment, 8 rubies and 1250 coins, next to the
    // rewards themselves, 250 and 3, and ends with the level's 4 * 100 experience.
    EXPECT_EQ(m_tracking.events[0].values, (std::vector<std::int64_t>{8, 1250, 250, 16, 1, 3, 4, 400}));
    // Reporting also starts the launch count again from 0; SetUp had put it at 4.
    EXPECT_EQ(game::common::SessionTrackingMgr::GetLaunchCount(), 0u);
}

// Rewards fill the slots in the order coins, rubies, energy, and a missing one lets the next move
// up. With all three the count is 3, but energy finds no slot. A negative coin reward still takes
// a slot and is shown behind the plus sign, yet the balance stays at 1000.
TEST_F(LevelUpPopupTest, AtMostTwoRewardsShowAndALoneOneStandsInTheMiddle) {
    struct Case {
        int coins, rubies, energy;
        int count;
        std::vector<int> animations;  // slot 0, slot 1 (-1: empty)
        std::vector<std::string> texts;
        bool centred;
        int coinsAfter;
    };
    const std::string thousand = "+" + game::FormatNumber(1500);
    const std::vector<Case> cases = {
        {1500, 0, 0, 1, {CLevelUpGui::kCoinAnim, -1}, {thousand, ""}, true, 2500},
        {100,
         2,
         20,
         3,
         {CLevelUpGui::kCoinAnim, CLevelUpGui::kRubyAnim},
         {"+" + game::FormatNumber(100), "+2"},
         false,
         1100},
        {0, 2, 20, 2, {CLevelUpGui::kRubyAnim, CLevelUpGui::kEnergyAnim}, {"+2", "+20"}, false, 1000},
        {-50, 0, 0, 1, {CLevelUpGui::kCoinAnim, -1}, {"+" + game::FormatNumber(-50), ""}, true, 1000},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // Each popup made pays into the same player, so the coins go back to 1000 for coinsAfter
        // to hold in every case.
        m_player->GetRecord().SetCoins(1000);
        // Each case has a level of its own, 2 to 5, so no row replaces another.
        Level(static_cast<int>(i) + 2, c.coins, c.rubies, c.energy);
        CLevelUpGui& window = Make(static_cast<int>(i) + 2);
        EXPECT_EQ(window.GetRewardCount(), c.count);
        for (int slot = 0; slot < CLevelUpGui::kMaxRewards; ++slot) {
            EXPECT_EQ(window.GetRewardAnimation(slot), c.animations[static_cast<std::size_t>(slot)]);
            EXPECT_EQ(window.GetRewardText(slot), c.texts[static_cast<std::size_t>(slot)]);
        }
        // A lone reward moves half the way from the first icon to the second: with icons at x 100
        // and 160 it would shift by 30. Two shown rewards stay where the layout has them.
        EXPECT_FLOAT_EQ(
            window.GetRewardOffset(),
            c.centred ? (X(CLevelUpGui::kRewardIcon1) - X(CLevelUpGui::kRewardIcon0)) / 2.0f : 0.0f);
        EXPECT_EQ(m_player->GetMoney(0), c.coinsAfter);
    }
}

TEST_F(LevelUpPopupTest, TwoUnlockedItemsShiftByHalfTheirDistance) {
    Level(3, 10, 0, 0);
    CTemplateEntity item;
    for (int count : {1, 2, 3, 5}) {
        SCOPED_TRACE(count);
        CLevelUpGui& window = Make(3);
        window.SetUnlockedCount(count);
        // A count above kMaxUnlocked also adds one item past the last slot, while the loop at the
        // end reads only the slots that exist.
        for (int slot = 0; slot < std::min(count, CLevelUpGui::kMaxUnlocked + 1); ++slot)
            window.AddUnlockedItem(item, slot, CLevelUpGui::kUnlockedIcon0);
        // Only a count of exactly two shifts the icons. The second position is subtracted from the
        // first, so with icons running left to right the offset is negative, unlike that of a lone
        // reward.
        EXPECT_FLOAT_EQ(
            window.GetUnlockedOffset(),
            count == 2 ? (X(CLevelUpGui::kUnlockedIcon0) - X(CLevelUpGui::kUnlockedIcon0 + 1)) / 2.0f : 0.0f);
        for (int slot = 0; slot < CLevelUpGui::kMaxUnlocked; ++slot)
            EXPECT_EQ(window.GetUnlockedIcon(slot) != nullptr, slot < count);
    }
}

TEST_F(LevelUpPopupTest, ChildProtectionLeavesOnlyTheLoneContinueAndShareTogglesTheBubble) {
    Level(3, 10, 0, 0);
    m_bubbles.on = true;
    for (bool limited : {false, true}) {
        SCOPED_TRACE(limited);
        // Set before Make, so that the popup is built under the protection being tested.
        m_coppa.limited = limited;
        CLevelUpGui& window = Make(3);
        GUIStack::GetInstance()->AddGui(&window);
        Steps(30);
        for (int element : {CLevelUpGui::kContinueZone, CLevelUpGui::kShareZone})
            EXPECT_EQ(Layout().IsElementEnabled(element), !limited) << element;
        // Both arrangements are in the same layout. Tap zones and art are separate elements, so
        // each has to be switched, and the test looks at both.
        EXPECT_EQ(Layout().IsElementEnabled(CLevelUpGui::kLoneContinueZone), limited);
        EXPECT_EQ(Layout().GetWord(CLevelUpGui::kShareArt, game::layout_word::kColourVisible) != 0, !limited);
        EXPECT_EQ(Layout().GetWord(CLevelUpGui::kLoneContinueArt, game::layout_word::kColourVisible) != 0,
                  limited);
        // Under protection the share zone is disabled, so only the other pass taps it: the first
        // tap opens the bubble, the second closes it.
        if (!limited) {
            TapElement(CLevelUpGui::kLayout, CLevelUpGui::kShareZone);
            ASSERT_TRUE(IsOpen(window.GetShareBubble()->GetWindow()));
            EXPECT_EQ(m_bubbles.made.back()->placed, "34/18");
            TapElement(CLevelUpGui::kLayout, CLevelUpGui::kShareZone);
            EXPECT_FALSE(IsOpen(window.GetShareBubble()->GetWindow()));
        }
        // The counter runs on through both passes, so the tap is measured against its value just
        // before.
        const int before = m_continued;
        TapElement(CLevelUpGui::kLayout,
                   limited ? CLevelUpGui::kLoneContinueZone : CLevelUpGui::kContinueZone);
        EXPECT_EQ(m_continued, before + 1);
        // The next Make destroys this popup, so the stack must not hold it any longer.
        GUIStack::GetInstance()->RemoveGui(&window);
    }
}

// While it is up the town map and its effects are not drawn.
TEST_F(LevelUpPopupTest, TheLevelUpSoundHoldsTheMusicUntilItEndsOrThePopupGoes) {
    Level(3, 10, 0, 0);
    for (bool endsFirst : {true, false}) {
        SCOPED_TRACE(endsFirst);
        m_sound.groups.clear();
        m_sound.playing = true;
        CLevelUpGui& window = Make(3);
        // Read after Make, so the one start counted below comes from adding the popup to the stack
        // and stepping it. Five steps must not start the sound again.
        const int started = m_sound.started;
        GUIStack::GetInstance()->AddGui(&window);
        Steps(5);
        EXPECT_EQ(m_sound.started, started + 1) << "the level-up sound";
        EXPECT_TRUE(GUIStack::IsMapCovered());
        EXPECT_TRUE(m_effects.hidden);
        EXPECT_TRUE(window.IsMusicPaused());
        EXPECT_EQ(m_sound.groups, std::vector<std::string>{"pause 1"});
        // One step after the sound has ended the music is released, with the popup still up. In
        // the other pass the sound is still playing when the popup is destroyed, and that releases
        // the music.
        if (endsFirst) {
            m_sound.playing = false;
            Steps(1);
            EXPECT_FALSE(window.IsMusicPaused());
        }
        GUIStack::GetInstance()->RemoveGui(&window);
        EXPECT_FALSE(GUIStack::IsMapCovered());
        EXPECT_FALSE(m_effects.hidden);
        m_window.reset();
        // Exactly one resume in either pass: destroying a popup whose music already plays again
        // must not add a second.
        EXPECT_EQ(m_sound.groups, (std::vector<std::string>{"pause 1", "resume 1"}));
    }
}

TEST_F(LevelUpPopupTest, ButterfliesFlutterInTheMiddleBandAndFadeIn) {
    Level(3, 10, 0, 0);
    // The popup picks the places of its butterflies when it is made, so the seed has to be set
    // before Make.
    kesto::core::RandomSeedWith(7);
    CLevelUpGui& window = Make(3);
    std::vector<float> first;
    for (int i = 0; i < CLevelUpGui::kButterflies; ++i) {
        const game::SpritePlayer& b = window.GetButterfly(i);
        // The band runs from x 120 to 840 and from y 270 to 300, just above the middle line at
        // 320.
        EXPECT_GE(b.x, 120.0f);
        EXPECT_LE(b.x, 960.0f - 120.0f);
        EXPECT_GE(b.y, 320.0f - 50.0f);
        EXPECT_LE(b.y, 320.0f - 20.0f);
        EXPECT_LT(window.GetButterflyAlpha(i), 20);
        // The places are copied because the second Make below destroys the popup they came from.
        first.push_back(b.x);
    }
    window.Update(300);
    for (int i = 0; i < CLevelUpGui::kButterflies; ++i) EXPECT_EQ(window.GetButterflyAlpha(i), 255);
    // The same seed again must give the same places, so nothing but the random generator may
    // decide them.
    kesto::core::RandomSeedWith(7);
    CLevelUpGui& again = Make(3);
    for (int i = 0; i < CLevelUpGui::kButterflies; ++i) EXPECT_EQ(again.GetButterfly(i).x, first[i]);
}

}  // namespace
