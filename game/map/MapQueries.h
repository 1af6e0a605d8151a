#pragma once
// What the windows and map objects ask of the maps: whether a town map and a
// world grid exist, and which kind of town is shown. The maps register
// themselves; the null form has neither and shows no town.

namespace game {

class IMapQueries {
public:
    virtual ~IMapQueries() = default;
    virtual bool HasTownMap() const = 0;
    virtual bool HasWorldGrid() const = 0;
    // 0 the player's own towns, 1 a friend's town from its online save, 2 a
    // shipped or dream town, and when no town is shown.
    virtual int GetVisitMode() const { return 2; }
};

// The registered maps, or the null form.
const IMapQueries& GetMapQueries();
// `queries` (not owned) answer from now on; null restores the null form.
void SetMapQueries(const IMapQueries* queries);

}  // namespace game
