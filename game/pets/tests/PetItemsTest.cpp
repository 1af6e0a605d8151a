/*
 * Checks how pet foods and toys count uses, cool down, lock, find their price and read their
 * templates. An item is built from a Values struct or through FromTemplate, and is given the
 * fixture's keeper and a clock. The tests then move the clock with SetNow or change the keeper and
 * read the same item again, so the order of these steps decides the results.
 */
#include <gtest/gtest.h>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/gen/CPetToyTemplateEntity.h"
#include "game/pets/PetItems.h"
#include "game/pets/testing/PetTestSupport.h"

namespace {

using game::CPetFood;
using game::CPetItem;
using game::CPetToy;
using pettest::PetTest;

// The cooldown is in seconds. Fields not set here keep the struct's defaults.
CPetItem::Values ItemValues(int id, int requiredLevel, int maxUses, std::int64_t cooldown) {
    CPetItem::Values values;
    values.id = id;
    values.requiredLevel = requiredLevel;
    values.maxUses = maxUses;
    values.cooldown = cooldown;
    values.statAmount = 2;
    return values;
}

class PetItemsTest : public PetTest {
protected:
    void SetUp() override {
        PetTest::SetUp();
        // Template 71 has two different price pairs, 9 of currency 1 and 12 of currency 0, so
        // mixing them up would show. No row names 82, which the price test needs as its item
        // without an entry.
        pettest::LoadTables(R"({"records": [
          {"tag": "MKTP", "fields": {"Id": 1, "TemplateId": 71, "Currency": 1, "Price": 9, "RegularCurrency": 0, "RegularPrice": 12}},
          {"tag": "MKTP", "fields": {"Id": 2, "TemplateId": 81, "Currency": 0, "Price": 300, "RegularCurrency": 0, "RegularPrice": 300}}
        ]})");
    }
    // Items ask the keeper when they are read, not once at construction: tests change its level or
    // its unlocked set after building an item and expect the new answer.
    pettest::Keeper m_keeper;
};

TEST_F(PetItemsTest, TheCounterRestsForItsCooldownAndStartsAgainOnTheFirstReadAfter) {
    CPetFood food(ItemValues(71, -1, 3, 600), {}, m_keeper, Clock());
    const std::int64_t t0 = Now();
    // Each counted use moves the stamp, so the 600 s run from the third use at 20 and end at 620.
    for (int use : {0, 10, 20}) {
        SetNow(t0 + use);
        food.CountUse();
    }
    EXPECT_EQ(food.GetUseCount(), 3);
    EXPECT_EQ(food.GetUseStamp(), t0 + 20);
    SetNow(t0 + 30);
    food.CountUse();
    EXPECT_EQ(food.GetUseStamp(), t0 + 20) << "a use past the maximum counts nothing";
    food.SetInUseFlag(true);

    // The end has two edges one second apart: at 620 the cooldown is over but the count and the
    // flag still stand, and at 621 both are cleared. One comparison shared by both would fail the
    // middle row.
    const struct {
        std::int64_t at;
        int count;
        bool coolingDown;
        int skipPrice;
        bool inUse;
    } steps[] = {
        {619, 3, true, 1, true},    // 1 s left
        {620, 3, false, 0, true},   // stamp + cooldown is now: not cooling down, not yet reset
        {621, 0, false, 0, false},  // the first read after the cooldown resets
    };
    for (const auto& s : steps) {
        SetNow(t0 + s.at);
        EXPECT_EQ(food.GetCooldownSkipPrice(), s.skipPrice) << "at " << s.at;
        EXPECT_EQ(food.IsCoolingDown(), s.coolingDown) << "at " << s.at;
        EXPECT_EQ(food.GetUseCount(), s.count) << "at " << s.at;
        EXPECT_EQ(food.GetInUseFlag(), s.inUse) << "at " << s.at;
    }
    food.CountUse();
    EXPECT_EQ(food.GetUseCount(), 1);
    EXPECT_FLOAT_EQ(food.GetUseRatio(), 1.0f / 3.0f);
}

TEST_F(PetItemsTest, TheSkipPriceIsARubyPerStartedTenMinutesOfTheCooldownLeft) {
    CPetToy toy(ItemValues(81, 1, 1, 3600), {}, m_keeper, Clock());
    toy.SetOwnedFlag(true);
    toy.CountUse();
    const std::int64_t used = Now();
    // The price is the seconds left divided by 600, rounded up. After 1 s, 3599 are left, which
    // gives 6; after 3001 s, 599 are left, which gives 1; at 3600 nothing is left and the price is
    // 0.
    const struct {
        std::int64_t after;
        int price;
    } cases[] = {{0, 6}, {1, 6}, {600, 5}, {3001, 1}, {3599, 1}, {3600, 0}, {99999, 0}};
    for (const auto& c : cases) {
        SetNow(used + c.after);
        EXPECT_EQ(toy.GetCooldownSkipPrice(), c.price) << c.after << " s after the use";
    }
    // Taken as it stands, a stamp 50 s ahead would leave 3650 s and cost 7. The expected 6 means
    // the time left is held to the full cooldown.
    SetNow(used - 50);
    EXPECT_EQ(toy.GetCooldownSkipPrice(), 6) << "a stamp in the future counts as just used";
}

TEST_F(PetItemsTest, LocksFollowThePetsLevelAndForSpecialToysThePlayersLevel) {
    // With a required level of -1 a toy ignores the pet and looks at the player: level 4 is locked
    // even with a pet at 10, level 5 passes with a pet at 0. The same -1 leaves a food open to
    // player level 1. With 3 or 4 the pet's level alone decides, and equality unlocks.
    const struct {
        const char* kind;
        int requiredLevel;
        int playerLevel;
        int petLevel;
        bool locked;
    } cases[] = {
        {"toy", -1, 4, 10, true}, {"toy", -1, 5, 0, false},  {"toy", 3, 1, 2, true},
        {"toy", 3, 1, 3, false},  {"food", -1, 1, 0, false}, {"food", 4, 50, 3, true},
        {"food", 4, 1, 4, false},
    };
    for (const auto& c : cases) {
        m_keeper.level = c.playerLevel;
        CPetFood food(ItemValues(71, c.requiredLevel, 1, 0), {}, m_keeper, Clock());
        CPetToy toy(ItemValues(81, c.requiredLevel, 1, 0), {}, m_keeper, Clock());
        const CPetItem& item = std::string(c.kind) == "toy" ? static_cast<const CPetItem&>(toy) : food;
        EXPECT_EQ(item.IsLockedAtLevel(c.petLevel), c.locked)
            << c.kind << " of level " << c.requiredLevel << ", player " << c.playerLevel << ", pet "
            << c.petLevel;
    }
}

TEST_F(PetItemsTest, PricesComeFromTheEntryAndAnItemWithoutOneIsNotForSale) {
    CPetFood food(ItemValues(71, -1, 1, 0), {}, m_keeper, Clock());
    EXPECT_TRUE(food.IsForSale());
    EXPECT_EQ(food.GetBuyPrice(), 9);
    EXPECT_EQ(food.GetMoneyType(), 1);
    EXPECT_EQ(food.GetPriceEntryValue(), 12);
    EXPECT_EQ(food.GetPriceEntryKind(), 0);

    CPetToy toy(ItemValues(81, 1, 1, 0), {}, m_keeper, Clock());
    EXPECT_TRUE(toy.IsBuyable());
    EXPECT_EQ(toy.GetBuyPrice(), 300);
    EXPECT_FALSE(toy.IsOwned());
    m_keeper.unlocked.insert(81);
    EXPECT_EQ(toy.GetBuyPrice(), 0) << "unlocked by the player";
    EXPECT_TRUE(toy.IsOwned());
    EXPECT_FALSE(toy.IsBuyable());

    // A buy price of 0 has two meanings, already owned or no entry, so it must not be read as free
    // without asking IsBuyable.
    CPetToy unpriced(ItemValues(82, 1, 1, 0), {}, m_keeper, Clock());
    EXPECT_FALSE(unpriced.IsForSale());
    EXPECT_FALSE(unpriced.IsBuyable()) << "no free purchase";
    EXPECT_EQ(unpriced.GetBuyPrice(), 0);
    EXPECT_EQ(unpriced.GetMoneyType(), 0);
    EXPECT_FALSE(unpriced.IsUsable());
    unpriced.SetOwnedFlag(true);
    EXPECT_TRUE(unpriced.IsUsable()) << "an owned toy plays whether or not it is sold";
}

TEST_F(PetItemsTest, TemplatesGiveSecondsPackedSpritePathsAndTheirValues) {
    pettest::LoadTables(R"({"records": [
      {"tag": "PETF", "fields": {"Id": 71, "TextId": "STR_F", "String6": "STR_F_DESC", "Sprite": "sprites/icons/f.sprite",
       "Animation": "0x1a", "SpriteFolder": "icons", "FoodInt1": 2, "FoodInt2": 5, "FoodInt4": 3, "FoodInt5": 10,
       "FoodInt7": 6, "FoodInt9": 30, "TrackingItemId": 700, "TrackingItemType": 701}},
      {"tag": "PETT", "fields": {"Id": 81, "ToyInt1": -1, "ToyInt2": 4, "ToyInt3": 2, "TimeMinutes": -1,
       "ModelFolder": "toys", "ModelFile": "pets/ball.btamsa", "ModelTemplate": "ball"}}
    ]})");
    const auto& templates = *CTemplateManager::GetInstance();
    // Template times are minutes and become seconds: FoodInt5 of 10 gives a cooldown of 600,
    // FoodInt9 of 30 a creation time of 1800.
    auto food = CPetFood::FromTemplate(
        dynamic_cast<const CPetFoodTemplateEntity&>(*templates.GetItemById(71)), m_keeper, Clock());
    EXPECT_EQ(food->GetName(), "STR_F");
    EXPECT_EQ(food->GetDescription(), "STR_F_DESC");
    // The icon path loses its leading folder and takes the packed extension, and the animation
    // text is read as hexadecimal: 0x1a is 26.
    EXPECT_EQ(food->GetIcon().file, "icons/f.bsprite");
    EXPECT_EQ(food->GetIcon().group, "icons");
    EXPECT_EQ(food->GetIcon().animation, 26);
    EXPECT_EQ(food->GetRequiredLevel(), 2);
    EXPECT_EQ(food->GetStatAmount(), 5);
    EXPECT_EQ(food->GetMaxUses(), 3);
    EXPECT_EQ(food->GetCooldown(), 600);
    EXPECT_EQ(food->GetCreationTime(), 1800);
    EXPECT_EQ(food->GetTrackingId(), 700);
    EXPECT_EQ(food->GetTrackingId2(), 701);
    m_keeper.level = 5;
    EXPECT_TRUE(food->IsPlayerLevelTooLow());
    m_keeper.level = 6;
    EXPECT_FALSE(food->IsPlayerLevelTooLow());

    auto toy = CPetToy::FromTemplate(dynamic_cast<const CPetToyTemplateEntity&>(*templates.GetItemById(81)),
                                     m_keeper, Clock());
    EXPECT_EQ(toy->GetCooldown(), 0) << "negative minutes are no cooldown";
    EXPECT_EQ(toy->GetModelRef().group, "toys");
    EXPECT_EQ(toy->GetModelRef().file, "pets/ball.btamsa");
    EXPECT_EQ(toy->GetModelRef().templateName, "ball");
}

}  // namespace
