#pragma once
// What the windows and map objects ask of the maps: whether a town map and a
// world grid exist, and which kind of town is shown. The session holds the
// game's answer over its maps; the null form has neither and shows no town.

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

// The null form.
const IMapQueries& NullMapQueries();

}  // namespace game
