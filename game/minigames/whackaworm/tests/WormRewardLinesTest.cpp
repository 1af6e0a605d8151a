// The completion popup's reward lines: which amounts make a line, how they
// are written, a fraction of one energy raised to a whole one, and how far
// the row moves to sit centred.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/features/NumberFormat.h"
#include "game/minigames/whackaworm/WormCompletePopup.h"

namespace {

using game::WormRewardBundle;

struct LinesCase {
    const char* what;
    WormRewardBundle bundle;
    std::vector<std::string> texts;  // "item" for the collection item's line
    int energyAfter;
};

TEST(WormRewardLines, AmountsInHundredthsMakeLinesOfWholeUnits) {
    game::SetNumberFormatForLanguage(0);
    const LinesCase cases[] = {
        {"nothing", {}, {}, 0},
        {"99 coins are none", {.coins = 99}, {}, 0},
        {"150 coins are one", {.coins = 150}, {"+1"}, 0},
        {"coins grouped", {.coins = 123456}, {"+1,234"}, 0},
        {"experience plain", {.xp = 123456}, {"+1234"}, 0},
        {"one hundredth of energy is none", {.energy = 1}, {}, 1},
        {"two hundredths of energy are one", {.energy = 2}, {"+1"}, 100},
        {"99 hundredths of energy are one", {.energy = 99}, {"+1"}, 100},
        {"250 hundredths of energy are two", {.energy = 250}, {"+2"}, 250},
        {"all four in order",
         {.coins = 500, .energy = 300, .xp = 400, .collectionItem = 7},
         {"+5", "+4", "+3", "item"},
         300},
        {"only the item", {.collectionItem = 7}, {"item"}, 0},
    };
    for (const LinesCase& c : cases) {
        WormRewardBundle bundle = c.bundle;
        std::vector<std::string> texts;
        for (const game::WormRewardLine& line : game::WormRewardLines(bundle))
            texts.push_back(line.animation < 0 ? "item" : line.text);
        EXPECT_EQ(texts, c.texts) << c.what;
        EXPECT_EQ(bundle.energy, c.energyAfter) << c.what;
    }
}

TEST(WormRewardLines, FewerLinesMoveRightToStayCentred) {
    const float shifts[] = {0.0f, 1.5f, 1.0f, 0.5f, 0.0f};
    for (int lines = 0; lines <= 4; ++lines)
        EXPECT_EQ(game::WormRewardRowShift(lines), shifts[lines]) << lines;
}

}  // namespace
