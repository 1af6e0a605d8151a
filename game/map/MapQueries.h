#pragma once
// What the windows ask of the maps before they exist: whether a town map and
// a world grid exist. The maps register themselves; the null form has
// neither.

namespace game {

class IMapQueries {
public:
    virtual ~IMapQueries() = default;
    virtual bool HasTownMap() const = 0;
    virtual bool HasWorldGrid() const = 0;
};

// The registered maps, or the null form.
const IMapQueries& GetMapQueries();
// `queries` (not owned) answer from now on; null restores the null form.
void SetMapQueries(const IMapQueries* queries);

}  // namespace game
