#pragma once
// The level table ("levelupinfo.data"), keyed by Id: one row per player
// level, found by its Level. The number of rows is the highest level.

#include <vector>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CLevelUpInfoEntity.h"

class CLevelUpEntityManager : public ContentManager<CLevelUpEntityManager, CLevelUpInfoEntity> {
public:
    // Energy cap when no row gives one.
    static constexpr int kDefaultEnergyCap = 10;

    int Load(IRecordInput& input) {
        return LoadTable(input, [](const CLevelUpInfoEntity& e) { return e.GetId(); });
    }

    // The first row (in id order) of `level`, or null.
    const CLevelUpInfoEntity* GetLevelEntry(int level) const;
    int GetLevelCount() const { return static_cast<int>(GetItems().size()); }
    // The TrackingLevel of the level's row; -1 when the level has none.
    int GetLevelTrackingValue(int level) const;
    // The MaxEnergy of the highest row at or below `level` whose value is
    // above 0; kDefaultEnergyCap when there is none.
    int GetEnergyCap(int level) const;
    // Experience at which `level` is reached: 0 below level 1, -1 above the
    // highest level or for a level without a row.
    int GetXpRequired(int level) const;
    // Experience needed for the level after `level`; at the highest level
    // that of the level itself.
    int GetXpForNextLevel(int level) const;
    // The most experience a player can hold: that of the highest level.
    int GetXpCap() const { return GetXpRequired(GetLevelCount()); }
    // The levels from 1 to the count that have no row: the rules above
    // expect none, so the game reports them when the table is loaded.
    std::vector<int> FindMissingLevels() const;

private:
    friend class Singleton<CLevelUpEntityManager>;
    CLevelUpEntityManager() = default;
};
