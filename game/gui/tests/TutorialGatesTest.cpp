// The tutorial gates over a stand-in player and maps.

#include <gtest/gtest.h>

#include <cstdint>

#include "game/contracts/MapQueries.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TutorialGates.h"

namespace {

struct FakePlayer : game::IPlayerQueries {
    bool HasPlayer() const override { return exists; }
    std::int16_t GetTutorialStep() const override { return step; }
    bool exists = true;
    std::int16_t step = 0;
};

struct FakeMaps : game::IMapQueries {
    bool HasTownMap() const override { return town; }
    bool HasWorldGrid() const override { return world; }
    bool town = false;
    bool world = false;
};

class TutorialGatesTest : public testing::Test {
protected:
    void SetUp() override {
        game::GUIStack::GetInstance()->UseSession(session);
        game::ResetTutorialGatesForTests();
    }
    void TearDown() override {
        game::GUIStack::GetInstance()->UseSession(game::NullSession());
        game::ResetTutorialGatesForTests();
    }
    FakePlayer player;
    FakeMaps maps;
    game::Session session{.mapQueries = maps, .playerQueries = player};
};

constexpr std::int32_t Click(std::int32_t layout, std::int32_t element) {
    return (layout << 16) | element;
}

struct GateCase {
    std::int16_t step;
    bool town;
    bool world;
    std::int32_t code;
    bool allowed;
};

TEST_F(TutorialGatesTest, ClickTable) {
    const GateCase cases[] = {
        // Step 1: with a town only the four named zones pass.
        {1, true, false, Click(80, 5), true},
        {1, true, false, Click(80, 6), true},
        {1, true, false, Click(35, 116), true},
        {1, true, false, Click(83, 5), true},
        {1, true, false, Click(80, 7), false},
        {1, true, false, Click(83, 6), false},
        {1, false, false, Click(80, 7), true},
        // Step 3: without a town everything, with one only (80, 5) and (80, 6).
        {3, false, false, Click(12, 1), true},
        {3, true, false, Click(80, 5), true},
        {3, true, false, Click(80, 6), true},
        {3, true, false, Click(35, 116), false},
        // The story pages and step 0 refuse; -2 and -1 only without a world grid.
        {-5, false, false, Click(12, 1), false},
        {-3, false, false, Click(12, 1), false},
        {-2, false, false, Click(12, 1), true},
        {-1, false, true, Click(12, 1), false},
        {-1, false, false, Click(12, 1), true},
        {0, false, false, Click(12, 1), false},
        {2, true, true, Click(12, 1), true},
        {4, false, false, Click(12, 1), false},
        {11, false, false, Click(12, 1), false},
        {12, false, false, Click(12, 1), false},
        // Outside the known steps nothing is held back.
        {13, true, true, Click(12, 1), true},
        {-6, true, true, Click(12, 1), true},
        // The popups and layout 30/31 element 9 pass at every step.
        {0, true, true, Click(67, 3), true},
        {-5, true, true, Click(67, 0), true},
        {4, true, true, Click(10, 2), true},
        {12, true, true, Click(89, 1), true},
        {0, true, true, Click(31, 9), true},
        {4, true, true, Click(30, 9), true},
        {4, true, true, Click(30, 8), false},
        {4, true, true, Click(32, 9), false},
        // The achievement popup (its continue and share zones) passes at every
        // step: it is modal, so a refused tap would leave the player under it.
        {4, true, true, Click(1, 21), true},
        {5, true, true, Click(1, 21), true},
        {11, false, false, Click(1, 21), true},
        {0, true, true, Click(1, 22), true},
        {-5, false, false, Click(1, 21), true},
        // The layout is read from 15 bits: the top bit does not hide layout 67.
        {0, true, true, static_cast<std::int32_t>(0x80000000u | (67u << 16)), true},
    };
    for (const GateCase& c : cases) {
        player.step = c.step;
        maps.town = c.town;
        maps.world = c.world;
        EXPECT_EQ(game::IsTutorialClickAllowed(session, c.code), c.allowed)
            << "step " << c.step << " layout " << ((c.code >> 16) & 0x7FFF) << " element "
            << (c.code & 0xFFFF) << " town " << c.town << " world " << c.world;
    }
}

TEST_F(TutorialGatesTest, RunningAndStepQueriesNeedAPlayer) {
    player.step = 3;
    EXPECT_TRUE(game::IsTutorialRunning());
    player.step = 12;
    EXPECT_FALSE(game::IsTutorialRunning());
    player.step = -5;
    EXPECT_TRUE(game::IsTutorialRunning());

    player.step = 5;
    EXPECT_FALSE(game::IsTutorialNotAtStep(5));
    player.step = 4;
    EXPECT_TRUE(game::IsTutorialNotAtStep(5));
    player.step = 11;
    EXPECT_TRUE(game::IsTutorialNotAtStep(5));
    player.step = 12;
    EXPECT_FALSE(game::IsTutorialNotAtStep(5));
    player.step = 20;
    EXPECT_FALSE(game::IsTutorialNotAtStep(5));

    player.exists = false;
    player.step = 3;
    EXPECT_FALSE(game::IsTutorialRunning());
    EXPECT_FALSE(game::IsTutorialNotAtStep(5));
    EXPECT_TRUE(game::IsTutorialClickAllowed(session, Click(80, 7)));
    // The player goes: the null form has none either.
    game::GUIStack::GetInstance()->UseSession(game::NullSession());
    EXPECT_FALSE(game::IsTutorialRunning());
}

TEST_F(TutorialGatesTest, FirstTimeFlagOnce) {
    EXPECT_TRUE(game::ConsumeFirstTimeFlag());
    EXPECT_FALSE(game::ConsumeFirstTimeFlag());
    EXPECT_FALSE(game::ConsumeFirstTimeFlag());
}

}  // namespace
