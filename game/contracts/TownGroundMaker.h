#pragma once
// The maker of a town's terrain (game/map/TownGround.h: its files, the land
// expansions). The session holds it (the game's: the map's CTownGroundMap);
// the null form makes none, so a town has no terrain and keeps its
// "groundmap" bytes unchanged for the next save.

#include <memory>
#include <string>

namespace game {

class ITownGround;

class ITownGroundMaker {
public:
    virtual ~ITownGroundMaker() = default;
    // Sets `terrain` to the terrain of the tile map `tileMapName`; leaves it
    // as it is when none is made. (An out parameter: the terrain's type is
    // the map's, unknown here.)
    virtual void Make(const std::string& tileMapName, std::unique_ptr<ITownGround>& terrain) = 0;
};

// The null form.
ITownGroundMaker& NullTownGroundMaker();

}  // namespace game
