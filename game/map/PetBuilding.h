#pragma once
// CPetBuilding ("PETS"): the town building that keeps one pet. Its saved
// record (CPetBuildingEntity) is the only store of the pet's progress: the
// element's own record, saved with the town like every element's. On the
// map it shows the pet's in-town picture for the pet's level with the
// building's look for its upgrade level over it, and a reward bubble while a
// finished care cycle left coins or experience to collect. A tap collects
// them (one energy) or, with nothing to collect or no energy, opens the
// building's upgrade window. It keeps the pet's wake-up reminder in the
// session's registry while it stands on the map.
//
// Newly placed, it holds a new egg; the first pet building placed while the
// pet tutorial has not gone past step 40 becomes the tutorial pet.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/map/MapElement.h"
#include "game/pets/PetTables.h"

class CPetBuildingEntity;
class CPetBuildingTemplateEntity;
class CPetBuildingUpgradeTemplateEntity;

namespace game {

class CPetBuilding : public CMapElement {
public:
    // The tutorial stays open to a new tutorial pet up to this step.
    static constexpr int kLastTutorialStep = 40;
    // Reward icon kinds, the collect effect and its tracking.
    static constexpr int kCoinIcon = 0;
    static constexpr int kExperienceIcon = 5;
    static constexpr int kCollectFx = 19;
    static constexpr int kCollectEvent = 13055;
    static constexpr int kCollectValue = 44410;
    // Upgrade tracking: paid in coins, paid in rubies.
    static constexpr int kCoinUpgradeEvent = 13062;
    static constexpr int kRubyUpgradeEvent = 13063;
    static constexpr int kCoins = 0;
    static constexpr int kRubies = 1;
    // The camera's move to the building before its window opens.
    static constexpr int kScrollMs = 500;

    // The record is copied; the template and the tables are looked up.
    CPetBuilding(const CMapElementEntity& record, CGameMap* map);
    ~CPetBuilding() override;

    // Registers the building's maker with the element factory ("PETS").
    static bool Register();

    const CPetBuildingEntity& GetPetEntity() const;
    CPetBuildingEntity& GetPetEntityForEdit();
    // Null when the record's template is no pet building.
    const CPetBuildingTemplateEntity* GetTemplate() const { return m_tables.GetTemplate(); }
    const CPetBuildingTables& GetTables() const { return m_tables; }

    // A new egg; the tutorial pet when it is the first (see above).
    void OnFirstCreation() override;
    // Takes the pet's reminder out of the registry.
    void OnDeleted() override;
    // The reminder follows the element id the map gives it.
    void AddToMap() override;
    void OnDefaultClick(EEventScheduling stage) override;
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    void Update(int elapsedMs) override;
    // The sprites, the tables and the pet's reminder.
    void LoadSprite() override;
    void UnloadSprite() override;

    // The player's name for the pet, else the text of the kind's default name.
    std::string GetPetName() const;
    int GetUpgradeLevel() const;
    int GetUpgradeCount() const { return m_tables.GetUpgradeCount(); }
    // Null out of range.
    const CPetBuildingUpgradeTemplateEntity* GetUpgrade(int upgradeLevel) const {
        return m_tables.GetUpgrade(upgradeLevel);
    }
    int GetPetXp() const;
    int GetPetLevel() const;
    bool IsPetAtMaxLevel() const;
    bool HasPendingRewards() const;

    // The pet's picture in town follows its level.
    void RefreshTownSprite();
    // The building's look of `upgradeLevel` over the pet.
    void SetUpgradeSprite(int upgradeLevel);
    // A new player of the avatar of the pet's level; the caller owns it.
    std::unique_ptr<SpritePlayer> CreateAvatarPlayer() const;
    // The picture of an upgrade level for the upgrade window; null out of
    // range or before the sprites load.
    SpritePlayer* GetUpgradePicture(int upgradeLevel) const;

    // A care cycle's rewards at `upgradeLevel` for the pet's level.
    int GetCoinReward(int upgradeLevel) const;
    int GetPetXpReward(int upgradeLevel) const;
    int GetPlayerXpReward(int upgradeLevel) const;
    int GetPettingMax(int upgradeLevel, int petLevel) const;
    int GetFoodMax(int upgradeLevel, int petLevel) const;
    int GetPlayMax(int upgradeLevel, int petLevel) const;

    // One upgrade level up, already paid `price` in `moneyType` (0 coins,
    // 1 rubies; a price of 0 is not tracked). At the last level nothing
    // happens. False then.
    bool Upgrade(int price, int moneyType);

    SpritePlayer* GetBubble() const { return m_bubble.get(); }
    SpritePlayer* GetUpgradeSprite() const { return m_upgradeSprite.get(); }

private:
    // Writes the pet's wake-up entry (a placed building only).
    void RegisterReminder();
    int TemplateTracking(int which) const;

    CPetBuildingTables m_tables;
    std::vector<std::unique_ptr<SpritePlayer>> m_upgradePictures;
    std::unique_ptr<SpritePlayer> m_upgradeSprite;
    std::unique_ptr<SpritePlayer> m_bubble;
};

}  // namespace game
