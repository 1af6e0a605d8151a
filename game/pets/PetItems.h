#pragma once
// Pet foods and toys: items made from their templates for one pet building
// (CPetData) or for the bakery's creation list. Each carries what the windows
// show (texts, icon, price, required level) and a use counter with a
// cooldown: after its maximum uses an item rests for its cooldown, and the
// first read of its count after that starts the counter again. Times are
// game seconds of the clock the item is made with. An item without a price entry is not for sale:
// its price values are 0 and IsForSale is false.

#include <cstdint>
#include <memory>
#include <string>

class CMarketPriceEntity;
class CPetFoodTemplateEntity;
class CPetToyTemplateEntity;

namespace game {

class GameClock;
class IPetKeeper;

// One sprite of a pet table: file (a packed sprite path), group, animation.
struct PetSpriteRef {
    std::string file;
    std::string group;
    int animation = 0;
};

class CPetItem {
public:
    // The values every item takes from its template (cooldown in seconds).
    struct Values {
        int id = 0;
        std::string name;
        std::string description;
        int requiredLevel = -1;
        int statAmount = 0;
        std::int64_t cooldown = 0;
        int extraValue = 0;
        int maxUses = 0;
        int trackingId = 0;
        int trackingId2 = 0;
        PetSpriteRef icon;
        // Named by the template, never loaded.
        PetSpriteRef secondSprite;
    };

    // `clock` outlives the item.
    CPetItem(Values values, const GameClock& clock);
    virtual ~CPetItem();
    CPetItem(const CPetItem&) = delete;
    CPetItem& operator=(const CPetItem&) = delete;

    int GetId() const { return m_values.id; }
    int GetRequiredLevel() const { return m_values.requiredLevel; }
    int GetStatAmount() const { return m_values.statAmount; }
    int GetMaxUses() const { return m_values.maxUses; }
    std::int64_t GetCooldown() const { return m_values.cooldown; }
    int GetExtraValue() const { return m_values.extraValue; }
    const std::string& GetName() const { return m_values.name; }
    const std::string& GetDescription() const { return m_values.description; }
    // The icon's sprite; the windows make its (looping) player.
    const PetSpriteRef& GetIcon() const { return m_values.icon; }
    int GetTrackingId() const { return m_values.trackingId; }
    int GetTrackingId2() const { return m_values.trackingId2; }
    bool GetInUseFlag() const { return m_inUse; }
    void SetInUseFlag(bool inUse) { m_inUse = inUse; }
    std::int64_t GetUseStamp() const { return m_useStamp; }
    void SetUseStamp(std::int64_t stamp) { m_useStamp = stamp; }
    void SetUseCount(int count) { m_useCount = count; }

    // The price entry's values: the buy price's money type (0 coins, 1
    // rubies), the value and the kind the food creation window shows.
    bool IsForSale() const { return m_price != nullptr; }
    int GetMoneyType() const;
    int GetPriceEntryValue() const;
    int GetPriceEntryKind() const;

    // The uses counted since the last reset; once the cooldown after the
    // last counted use is over (now past stamp + cooldown), the count and
    // the in-use flag are cleared.
    int GetUseCount();
    // All uses spent and now before stamp + cooldown.
    bool IsCoolingDown();
    // Rubies to end the cooldown at once: the skip cost of what is left of it.
    int GetCooldownSkipPrice() const;
    float GetUseRatio();
    // Counts one use at now, unless all uses are spent.
    void CountUse();

    // The price to buy the item in its money type; 0 when not for sale.
    virtual int GetBuyPrice() const = 0;
    // Whether a pet of `level` may not use the item yet.
    virtual bool IsLockedAtLevel(int level) const = 0;
    // A food is known to the building, a toy owned.
    virtual bool IsAvailable() const = 0;
    virtual bool IsCoolingDownIdle() = 0;
    virtual bool IsCoolingDownInUse() = 0;
    // A food may be given, a toy played with (cooldown permitting).
    virtual bool IsReady() = 0;

protected:
    int PriceOfEntry() const;

private:
    Values m_values;
    const GameClock& m_clock;
    bool m_inUse = false;
    int m_useCount = 0;
    std::int64_t m_useStamp = 0;
    std::shared_ptr<CMarketPriceEntity> m_price;
};

class CPetFood final : public CPetItem {
public:
    // The food values beyond the item's (creation time in seconds).
    struct FoodValues {
        int foodInt2 = 0;
        int requiredPlayerLevel = 0;
        int foodInt22 = 0;
        std::int64_t creationTime = 0;
    };

    CPetFood(Values values, FoodValues food, const IPetKeeper& keeper, const GameClock& clock);
    // The food of the template: minutes become seconds, the icon's animation
    // is read as an id text ("0x" hexadecimal).
    static std::unique_ptr<CPetFood> FromTemplate(const CPetFoodTemplateEntity& entity,
                                                  const IPetKeeper& keeper, const GameClock& clock);

    int GetBuyPrice() const override { return PriceOfEntry(); }
    // -1 never locks.
    bool IsLockedAtLevel(int level) const override;
    bool IsAvailable() const override { return m_known; }
    bool IsCoolingDownIdle() override { return !GetInUseFlag() && IsCoolingDown(); }
    bool IsCoolingDownInUse() override { return GetInUseFlag() && IsCoolingDown(); }
    bool IsReady() override { return !IsCoolingDown(); }

    bool IsKnown() const { return m_known; }
    void SetKnown(bool known) { m_known = known; }
    int GetSavedValue() const { return m_savedValue; }
    void SetSavedValue(int value) { m_savedValue = value; }
    int GetFoodInt2() const { return m_food.foodInt2; }
    int GetFoodInt22() const { return m_food.foodInt22; }
    int GetRequiredPlayerLevel() const { return m_food.requiredPlayerLevel; }
    bool IsPlayerLevelTooLow() const;
    std::int64_t GetCreationTime() const { return m_food.creationTime; }

private:
    FoodValues m_food;
    const IPetKeeper& m_keeper;
    bool m_known = false;
    int m_savedValue = 0;
};

class CPetToy final : public CPetItem {
public:
    // The toy's 3D model: sprite group, data file, template name.
    struct ModelRef {
        std::string group;
        std::string file;
        std::string templateName;
    };

    CPetToy(Values values, ModelRef model, const IPetKeeper& keeper, const GameClock& clock);
    static std::unique_ptr<CPetToy> FromTemplate(const CPetToyTemplateEntity& entity,
                                                 const IPetKeeper& keeper, const GameClock& clock);

    // 0 for a toy the player unlocked.
    int GetBuyPrice() const override;
    // A special toy (required level -1) is locked while the player is below
    // level 5, any other below its required pet level.
    bool IsLockedAtLevel(int level) const override;
    bool IsAvailable() const override { return IsOwned(); }
    bool IsCoolingDownIdle() override { return IsOwned() && !GetInUseFlag() && IsCoolingDown(); }
    bool IsCoolingDownInUse() override { return IsOwned() && GetInUseFlag() && IsCoolingDown(); }
    bool IsReady() override { return IsUsable(); }

    bool IsOwned() const;
    bool GetOwnedFlag() const { return m_owned; }
    void SetOwnedFlag(bool owned) { m_owned = owned; }
    // Neither unlocked nor owned, and for sale.
    bool IsBuyable() const;
    bool IsUsable() { return IsOwned() && !IsCoolingDown(); }
    const ModelRef& GetModelRef() const { return m_model; }

private:
    ModelRef m_model;
    const IPetKeeper& m_keeper;
    bool m_owned = false;
};

}  // namespace game
