/*
 * Gathers what the template tables say about one pet building, indexed by upgrade level and pet
 * level. Load resolves the building, then its upgrades, then one row of level stats per upgrade,
 * and last the sprites given by level ranges; the getters read only what it stored. The free
 * functions build models, scales, portraits and photo frames directly from the tables and store
 * nothing. Gaps in the data are mostly logged once and bridged with defaults or repeated entries,
 * so lookups still give an answer.
 */
#include "game/pets/PetTables.h"

#include <set>

#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/PetTemplateManagers.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CPetBuildingUpgradeTemplateEntity.h"
#include "datarecords/entities/gen/CPetModelTemplateEntity.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "game/core/framework/NumberText.h"
#include "master_libs/Kesto/System.h"

namespace game {
namespace {

// Scale of the first list entry, pet level 0; the later ones come from the template as
// percentages.
constexpr float kEggScale = 0.25f;

PetSpriteRef SpriteOf(const std::string& file, const std::string& animation, const std::string& group) {
    return {ToBinarySpritePath(file), group,
            ParseDecimalDigits(animation.c_str(), static_cast<int>(animation.size()))};
}

// Calls write(level, row) for every level of every valid row of the
// building template, rows in id order.
template <class TManager, class TWrite>
void ForEachRangeRow(int templateId, TWrite write) {
    const TManager* manager = TManager::GetInstance();
    if (manager == nullptr) return;
    for (const auto& [id, row] : manager->GetItems()) {
        if (row == nullptr || row->GetPetKind() != templateId) continue;
        // The callbacks index their per-level arrays without a check of their own, so a bad range
        // has to be dropped here.
        if (!IsPetLevelRangeValid(row->GetMinLevel(), row->GetMaxLevel())) continue;
        // Both ends count: a row for levels 2 to 4 is written three times. Where rows overlap, an
        // assigning callback keeps the row with the highest id.
        for (int level = row->GetMinLevel(); level <= row->GetMaxLevel(); ++level) write(level, *row);
    }
}

// Reports a table shortcoming once per building template and kind.
void ReportOnce(const char* what, int templateId) {
    static std::set<std::pair<std::string, int>> reported;
    // emplace reports false for a pair already in the set, which silences repeats for the rest of
    // the run.
    if (!reported.emplace(what, templateId).second) return;
    kesto::LogFormat(kesto::LogLevel::kWarning, "pet building %d: %s", templateId, what);
}

const CPetLevelStatsEntity& DefaultStats() {
    static const CPetLevelStatsEntity stats;
    return stats;
}

// Pads or cuts a level list to one entry per pet level.
template <class T>
void FitToLevels(std::vector<T>& list, int templateId, const char* what) {
    // The list must not be empty, since back() is read; both callers put the egg's entry in first.
    // Four entries are filled up with copies of the fourth, while surplus entries are cut without
    // a report.
    if (list.size() < static_cast<size_t>(kPetLevelCount)) {
        ReportOnce(what, templateId);
        while (list.size() < static_cast<size_t>(kPetLevelCount)) list.push_back(list.back());
    }
    list.resize(kPetLevelCount);
}

}  // namespace

CPetBuildingTables::CPetBuildingTables() = default;
CPetBuildingTables::~CPetBuildingTables() = default;

bool CPetBuildingTables::Load(int templateId) {
    // Everything is emptied before the first lookup, so a failed load leaves no data of the
    // previous building behind.
    m_template.reset();
    m_upgrades.clear();
    m_stats.clear();
    m_avatars = {};
    m_inTown = {};
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (templates == nullptr) return false;
    // The cast also yields null when the id belongs to another type of template, and the load then
    // fails.
    auto building = std::dynamic_pointer_cast<CPetBuildingTemplateEntity>(templates->GetItemById(templateId));
    if (building == nullptr) return false;
    m_template = building;

    for (int upgradeId : building->m_petIntList3) {
        auto upgrade =
            std::dynamic_pointer_cast<CPetBuildingUpgradeTemplateEntity>(templates->GetItemById(upgradeId));
        // The position is the upgrade level: an unknown id keeps its place.
        if (upgrade == nullptr) ReportOnce("an upgrade id names no upgrade template", templateId);
        m_upgrades.push_back(upgrade);
    }

    const CPetLevelStatsManager* stats = CPetLevelStatsManager::GetInstance();
    for (const auto& upgrade : m_upgrades) {
        StatsRow row{};
        if (stats != nullptr && upgrade != nullptr) {
            for (const auto& [id, entry] : stats->GetItems()) {
                // The level indexes the row below, so entries outside 0 to kMaxPetLevel are
                // skipped.
                if (entry == nullptr || entry->GetLevel() < 0 || entry->GetLevel() > kMaxPetLevel) continue;
                for (int upgradeId : entry->GetUpgradeIds()) {
                    if (upgradeId != upgrade->GetId()) continue;
                    // If two entries cover the same upgrade and level, the later one in the
                    // manager's order stays.
                    row[entry->GetLevel()] = entry;
                    break;
                }
            }
        }
        // A row is added even for an unknown upgrade, with all entries null, so m_stats and
        // m_upgrades share the same index.
        m_stats.push_back(row);
    }

    ForEachRangeRow<CPetAvatarManager>(templateId, [this](int level, const CPetAvatarTemplateEntity& row) {
        m_avatars[level] =
            SpriteOf(row.GetAvatarSprite(), row.GetAvatarAnimation(), row.GetAvatarSpriteFolder());
    });
    ForEachRangeRow<CPetInTownManager>(templateId, [this](int level, const CPetInTownTemplateEntity& row) {
        m_inTown[level] = SpriteOf(row.GetTownSprite(), row.GetTownAnimation(), row.GetTownSpriteFolder());
    });
    return true;
}

int CPetBuildingTables::GetTemplateId() const {
    return m_template != nullptr ? m_template->GetId() : 0;
}

// Null means either a level out of range or an upgrade id that named no template; callers must
// check.
const CPetBuildingUpgradeTemplateEntity* CPetBuildingTables::GetUpgrade(int upgradeLevel) const {
    if (upgradeLevel < 0 || upgradeLevel >= GetUpgradeCount()) return nullptr;
    return m_upgrades[upgradeLevel].get();
}

// The reference to a stored row is good only until the next Load, which clears m_stats.
const CPetBuildingTables::StatsRow& CPetBuildingTables::GetStatsRow(int upgradeLevel) const {
    static const StatsRow empty{};
    if (upgradeLevel < 0 || upgradeLevel >= static_cast<int>(m_stats.size())) return empty;
    return m_stats[upgradeLevel];
}

// Never fails: a bad upgrade level gives the empty row, and a missing entry or bad pet level ends
// at the shared default stats.
const CPetLevelStatsEntity& CPetBuildingTables::GetStats(int upgradeLevel, int petLevel) const {
    const StatsRow& row = GetStatsRow(upgradeLevel);
    if (petLevel >= 0 && petLevel <= kMaxPetLevel && row[petLevel] != nullptr) return *row[petLevel];
    ReportOnce("a pet level has no level stats; the defaults stand in", GetTemplateId());
    return DefaultStats();
}

int CPetBuildingTables::GetPettingMax(int u, int level) const {
    return GetStats(u, level).GetPettingMax();
}
int CPetBuildingTables::GetFoodMax(int u, int level) const {
    return GetStats(u, level).GetFoodMax();
}
int CPetBuildingTables::GetPlayMax(int u, int level) const {
    return GetStats(u, level).GetPlayMax();
}
int CPetBuildingTables::GetSleepSeconds(int u, int level) const {
    return GetStats(u, level).GetSleepSeconds();
}

// `which` picks the factor: 0 for coins, 1 for pet experience, 2 for player experience. Without an
// upgrade the factor is the neutral 1.0.
float CPetBuildingTables::Multiplier(int upgradeLevel, int which) const {
    const CPetBuildingUpgradeTemplateEntity* upgrade = GetUpgrade(upgradeLevel);
    if (upgrade == nullptr) return 1.0f;
    if (which == 0) return upgrade->GetStatFactor1();
    return which == 1 ? upgrade->GetStatFactor2() : upgrade->GetStatFactor3();
}

// The base value of all three rewards comes from upgrade 0's row, and `u` only selects the factor;
// the maxima and the sleep time above read the row of `u` itself.
int CPetBuildingTables::GetCoinReward(int u, int level) const {
    return ScalePetStat(Multiplier(u, 0), GetStats(0, level).GetCoinReward());
}
int CPetBuildingTables::GetPetXpReward(int u, int level) const {
    return ScalePetStat(Multiplier(u, 1), GetStats(0, level).GetPetXpReward());
}
int CPetBuildingTables::GetPlayerXpReward(int u, int level) const {
    return ScalePetStat(Multiplier(u, 2), GetStats(0, level).GetPlayerXpReward());
}

std::vector<PetModelInfo> BuildPetModels(const CPetBuildingTemplateEntity& building) {
    // Index 0 is the egg, so the first id in the template's list belongs to pet level 1.
    std::vector<PetModelInfo> models{{"main", "egg.btamsa", "PetActor"}};
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    for (int modelId : building.m_petIntList5) {
        auto model = templates != nullptr
                         ? std::dynamic_pointer_cast<CPetModelTemplateEntity>(templates->GetItemById(modelId))
                         : nullptr;
        if (model == nullptr) {
            ReportOnce("a model id names no model template", building.GetId());
            // Stopping here keeps later models from sliding down to a lower level. If the third id
            // is unknown, levels 0 to 2 keep their own models and every level from 3 up repeats
            // that of level 2.
            break;
        }
        models.push_back({model->GetModelFolder(), model->GetModelFile(), model->GetModelTemplate()});
    }
    FitToLevels(models, building.GetId(), "fewer than ten models; the last repeats");
    return models;
}

std::vector<float> BuildPetModelScales(const CPetBuildingTemplateEntity& building) {
    std::vector<float> scales{kEggScale};
    // Percent to factor, from pet level 1 on: 80 becomes 0.8.
    for (int percent : building.m_petIntList4) scales.push_back(static_cast<float>(percent) * 0.01f);
    FitToLevels(scales, building.GetId(), "fewer than ten model scales; the last repeats");
    return scales;
}

PetLevelSprites BuildPetLevelUpPortraits(int templateId) {
    PetLevelSprites portraits;
    ForEachRangeRow<CPetLevelUpPortraitManager>(
        templateId, [&portraits](int level, const CPetLevelUpImageTemplateEntity& row) {
            portraits[level] =
                SpriteOf(row.GetPortraitSprite(), row.GetPortraitAnimation(), row.GetPortraitSpriteFolder());
        });
    return portraits;
}

std::array<std::vector<PetPhotoResource>, kPetLevelCount> BuildPetPhotoFrames(int templateId) {
    std::array<std::vector<PetPhotoResource>, kPetLevelCount> frames;
    ForEachRangeRow<CPetPhotoManager>(templateId, [&frames](int level, const CPetPhotoTemplateEntity& row) {
        // Appends rather than assigns, so overlapping rows all add their photo to a level, in id
        // order; a level without a row keeps an empty list.
        frames[level].push_back({row.GetPhotoFile(), row.GetPhotoFolder()});
    });
    return frames;
}

bool IsPetAtMaxLevel(const CMapElementEntity& record, int templateId) {
    // A record of another type gives null here and counts as not at the maximum, as does a pet of
    // a different building template.
    const auto* pet = dynamic_cast<const CPetBuildingEntity*>(&record);
    return pet != nullptr && pet->GetTemplateId() == templateId && pet->GetPetLevel() == kMaxPetLevel;
}

}  // namespace game
