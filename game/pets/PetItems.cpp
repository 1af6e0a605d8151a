/*
 * Turns food and toy template records into items and runs the use counter that both kinds share.
 * FromTemplate fills the common values first, then those of its kind, and the constructor looks up
 * the price entry by the item's id. No timer runs: an expired cooldown is noticed when the count
 * is next read, so IsCoolingDown, GetUseRatio and CountUse go through GetUseCount rather than
 * m_useCount. Unlocked toys and the player's level are asked of the keeper at each call.
 */
#include "game/pets/PetItems.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/gen/CPetToyTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/NumberText.h"
#include "game/pets/PetKeeper.h"
#include "game/prices/MarketPricing.h"

namespace game {
namespace {

// Template minutes as seconds; a negative count of minutes is no cooldown.
std::int64_t MinutesToSeconds(int minutes) {
    // Widened before the multiplication, so a large count of minutes cannot overflow an int; 15
    // minutes give 900.
    return static_cast<std::int64_t>(std::max(minutes, 0)) * 60;
}

// The parameters run file, animation, group, but the result holds file, group, animation; all
// three are strings, so swapped arguments would still compile.
PetSpriteRef SpriteOf(const std::string& file, const std::string& animation, const std::string& group) {
    return {ToBinarySpritePath(file), group,
            ParseDecimalDigits(animation.c_str(), static_cast<int>(animation.size()))};
}

CPetItem::Values BaseValues(const CTemplateEntity& entity) {
    CPetItem::Values values;
    values.id = entity.GetId();
    values.name = entity.GetTextId();
    values.description = entity.GetString6();
    values.trackingId = entity.GetTrackingItemId();
    values.trackingId2 = entity.GetTrackingItemType();
    values.icon = {ToBinarySpritePath(entity.GetSprite()), entity.GetSpriteFolder(),
                   ParseEntityIdString(entity)};
    return values;
}

}  // namespace

// The price lookup reads m_values.id because `values` has been moved from by then; m_values must
// stay declared before m_price.
CPetItem::CPetItem(Values values, const GameClock& clock)
    : m_values(std::move(values)), m_clock(clock), m_price(CMarketPricing::FindPriceEntity(m_values.id)) {}

CPetItem::~CPetItem() = default;

// Without a price entry this gives 0, the same as coins, so only IsForSale tells the two apart.
int CPetItem::GetMoneyType() const {
    return m_price != nullptr ? m_price->GetCurrency() : 0;
}
// Reads the entry's regular price, whereas PriceOfEntry, which the buy prices use, reads GetPrice.
int CPetItem::GetPriceEntryValue() const {
    return m_price != nullptr ? m_price->GetRegularPrice() : 0;
}
int CPetItem::GetPriceEntryKind() const {
    return m_price != nullptr ? m_price->GetRegularCurrency() : 0;
}
int CPetItem::PriceOfEntry() const {
    return m_price != nullptr ? m_price->GetPrice() : 0;
}

int CPetItem::GetUseCount() {
    if (m_useCount < m_values.maxUses) return m_useCount;
    // With a stamp of 100 and a cooldown of 60, the spent count still stands at 160 and is cleared
    // by the first read from 161 on.
    if (m_useStamp + m_values.cooldown >= m_clock.GetGameTime()) return m_useCount;
    m_useCount = 0;
    m_inUse = false;
    return 0;
}

bool CPetItem::IsCoolingDown() {
    return GetUseCount() >= m_values.maxUses && m_clock.GetGameTime() < m_useStamp + m_values.cooldown;
}

// Looks at the stamp alone, not at whether the uses are spent. Stamp 1000, cooldown 600 and now
// 1150 leave 450 seconds to pay for; the clamp keeps the rest between 0 and the full cooldown.
int CPetItem::GetCooldownSkipPrice() const {
    const std::int64_t elapsed =
        std::clamp<std::int64_t>(m_clock.GetGameTime() - m_useStamp, 0, m_values.cooldown);
    return CMarketPricing::GetSkipCost(m_values.cooldown - elapsed);
}

float CPetItem::GetUseRatio() {
    const int count = GetUseCount();
    return m_values.maxUses > 0 ? static_cast<float>(count) / static_cast<float>(m_values.maxUses) : 0.0f;
}

void CPetItem::CountUse() {
    // Reading through GetUseCount first lets a finished cooldown clear the old count, so this use
    // becomes the first of a new round.
    const int count = GetUseCount();
    if (count >= m_values.maxUses) return;
    m_useCount = count + 1;
    // Every counted use moves the stamp, so the cooldown runs from the last use, not the first.
    m_useStamp = m_clock.GetGameTime();
}

CPetFood::CPetFood(Values values, FoodValues food, const IPetKeeper& keeper, const GameClock& clock)
    : CPetItem(std::move(values), clock), m_food(food), m_keeper(keeper) {}

std::unique_ptr<CPetFood> CPetFood::FromTemplate(const CPetFoodTemplateEntity& entity,
                                                 const IPetKeeper& keeper, const GameClock& clock) {
    Values values = BaseValues(entity);
    values.requiredLevel = entity.GetFoodInt1();
    values.statAmount = entity.GetFoodInt2();
    values.maxUses = entity.GetFoodInt4();
    values.cooldown = MinutesToSeconds(entity.GetFoodInt5());
    values.extraValue = entity.GetFoodInt6();
    values.secondSprite = SpriteOf(entity.GetSprite1(), entity.GetAnimation1(), entity.GetSpriteFolder1());
    FoodValues food;
    // Getter and field numbers do not run in step here: GetFoodInt3 fills foodInt2 and GetFoodInt8
    // fills foodInt22.
    food.foodInt2 = entity.GetFoodInt3();
    food.requiredPlayerLevel = entity.GetFoodInt7();
    food.foodInt22 = entity.GetFoodInt8();
    food.creationTime = MinutesToSeconds(entity.GetFoodInt9());
    return std::make_unique<CPetFood>(std::move(values), food, keeper, clock);
}

bool CPetFood::IsLockedAtLevel(int level) const {
    return GetRequiredLevel() != -1 && level < GetRequiredLevel();
}

bool CPetFood::IsPlayerLevelTooLow() const {
    return m_keeper.GetPlayerLevel() < m_food.requiredPlayerLevel;
}

CPetToy::CPetToy(Values values, ModelRef model, const IPetKeeper& keeper, const GameClock& clock)
    : CPetItem(std::move(values), clock), m_model(std::move(model)), m_keeper(keeper) {}

std::unique_ptr<CPetToy> CPetToy::FromTemplate(const CPetToyTemplateEntity& entity, const IPetKeeper& keeper,
                                               const GameClock& clock) {
    Values values = BaseValues(entity);
    values.requiredLevel = entity.GetToyInt1();
    values.statAmount = entity.GetToyInt2();
    values.maxUses = entity.GetToyInt3();
    values.cooldown = MinutesToSeconds(entity.GetTimeMinutes());
    values.extraValue = entity.GetToyInt4();
    values.secondSprite =
        SpriteOf(entity.GetToySprite(), entity.GetToyAnimation(), entity.GetToySpriteFolder());
    ModelRef model{entity.GetModelFolder(), entity.GetModelFile(), entity.GetModelTemplate()};
    return std::make_unique<CPetToy>(std::move(values), std::move(model), keeper, clock);
}

// Only the player's unlock makes the price 0; the item's own owned flag leaves it unchanged.
int CPetToy::GetBuyPrice() const {
    return m_keeper.IsToyUnlocked(GetId()) ? 0 : PriceOfEntry();
}

bool CPetToy::IsLockedAtLevel(int level) const {
    // This branch ignores `level`: the keeper's player level decides, so player level 4 is locked
    // and 5 is not.
    if (GetRequiredLevel() == -1) return m_keeper.GetPlayerLevel() < 5;
    return level < GetRequiredLevel();
}

bool CPetToy::IsOwned() const {
    return m_keeper.IsToyUnlocked(GetId()) || m_owned;
}

bool CPetToy::IsBuyable() const {
    return !m_keeper.IsToyUnlocked(GetId()) && !m_owned && IsForSale();
}

}  // namespace game
