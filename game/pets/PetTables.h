#pragma once
// What the pet tables give one pet building: its template, its upgrade
// levels, the level stats of each upgrade level and the level-indexed
// pictures (avatar, in town), built from the loaded tables by
// CPetBuildingTables::Load; and what they give one visit of its pet: the 3D
// models and their scales, the level-up portraits and the photo frames.
// Every level-indexed list has one entry per pet level (0, the egg, to 10).
//
// Range rows (avatar, in town, portrait, photo) are taken in id order for the
// building's template: each writes its resource into the levels from its
// first to its last (a later row wins; photos are appended); a row naming
// levels outside 0 to 10 is ignored. A pet level without a stats row for an
// upgrade level reads the record's defaults (counters and rewards 1, a sleep
// of 21600 s), reported once per building template.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/types/PetLevels.h"
#include "game/pets/PetItems.h"

class CMapElementEntity;
class CPetBuildingTemplateEntity;
class CPetBuildingUpgradeTemplateEntity;
class CPetLevelStatsEntity;

namespace game {

using PetLevelSprites = std::array<PetSpriteRef, kPetLevelCount>;

class CPetBuildingTables {
public:
    using AvatarResource = PetSpriteRef;
    using SpriteInTownResource = PetSpriteRef;
    using StatsRow = std::array<std::shared_ptr<CPetLevelStatsEntity>, kPetLevelCount>;

    CPetBuildingTables();
    ~CPetBuildingTables();
    CPetBuildingTables(const CPetBuildingTables&) = delete;
    CPetBuildingTables& operator=(const CPetBuildingTables&) = delete;

    // Builds everything for the pet building template `templateId` from the
    // loaded managers; false, with empty tables, when it is no pet building.
    bool Load(int templateId);

    // Null before a successful Load.
    const CPetBuildingTemplateEntity* GetTemplate() const { return m_template.get(); }
    int GetTemplateId() const;
    int GetUpgradeCount() const { return static_cast<int>(m_upgrades.size()); }
    // Null out of range.
    const CPetBuildingUpgradeTemplateEntity* GetUpgrade(int upgradeLevel) const;
    // The stats row of upgrade level `upgradeLevel` (null where no record
    // exists); an empty row out of range.
    const StatsRow& GetStatsRow(int upgradeLevel) const;
    // The stats of (upgrade level, pet level); the defaults when missing.
    const CPetLevelStatsEntity& GetStats(int upgradeLevel, int petLevel) const;

    int GetPettingMax(int upgradeLevel, int petLevel) const;
    int GetFoodMax(int upgradeLevel, int petLevel) const;
    int GetPlayMax(int upgradeLevel, int petLevel) const;
    int GetSleepSeconds(int upgradeLevel, int petLevel) const;
    // A care cycle's rewards: the base values of upgrade level 0 at the pet
    // level, times the multiplier of upgrade level `upgradeLevel` (1 when it
    // has none), rounded as ScalePetStat does.
    int GetCoinReward(int upgradeLevel, int petLevel) const;
    int GetPetXpReward(int upgradeLevel, int petLevel) const;
    int GetPlayerXpReward(int upgradeLevel, int petLevel) const;

    const PetLevelSprites& GetAvatars() const { return m_avatars; }
    const PetLevelSprites& GetInTown() const { return m_inTown; }

private:
    float Multiplier(int upgradeLevel, int which) const;

    std::shared_ptr<CPetBuildingTemplateEntity> m_template;
    std::vector<std::shared_ptr<CPetBuildingUpgradeTemplateEntity>> m_upgrades;
    std::vector<StatsRow> m_stats;
    PetLevelSprites m_avatars;
    PetLevelSprites m_inTown;
};

// A pet's 3D actor: sprite group, data file, template name.
struct PetModelInfo {
    std::string group;
    std::string file;
    std::string templateName;
};
// A photo frame: frame file and stream group.
struct PetPhotoResource {
    std::string file;
    std::string group;
};

// The models of pet levels 0 to 10: the egg, then the template's model ids
// in order; the scales: 0.25 for the egg, then the percentages times 0.01.
// A list shorter than ten repeats its last entry (the egg's when empty), an
// unknown model id counts as missing; reported once per template.
std::vector<PetModelInfo> BuildPetModels(const CPetBuildingTemplateEntity& building);
std::vector<float> BuildPetModelScales(const CPetBuildingTemplateEntity& building);
// The level-up portraits and photo frames of the building template's levels.
PetLevelSprites BuildPetLevelUpPortraits(int templateId);
std::array<std::vector<PetPhotoResource>, kPetLevelCount> BuildPetPhotoFrames(int templateId);

// Whether a town element's saved record is a pet building of `templateId`
// whose pet reached the last level (what the quests ask of the town).
bool IsPetAtMaxLevel(const CMapElementEntity& record, int templateId);

}  // namespace game
