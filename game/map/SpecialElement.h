#pragma once
// CSpecialElement ("SPEM"): an element that lives only on ground not yet
// the player's land; once its whole footprint lies on land it leaves the
// map, once, and is marked for removal. Taps reach it after the tutorial's
// step 6 and do nothing. The zone and island ids (MapZones.h) are named
// through it with the island value of the current world.

#include <utility>

#include "game/map/MapElement.h"
#include "game/map/MapZones.h"

namespace game {

class CSpecialElement : public CMapElement {
public:
    CSpecialElement(const CMapElementEntity& record, CGameMap* map);

    // Registers the maker for "SPEM"; false when one is registered.
    static bool Register();

    // The id of the zone whose origin is the tile, on the current island
    // of the world (0 without a loaded world).
    static int ComposeInstanceId(int column, int row);
    static std::pair<int, int> GetZoneOrigin(int column, int row);
    static ZoneRect GetZoneRect(int id);

    void OnDefaultClick(EEventScheduling /*stage*/) override {}
    bool CanBeClicked() const override;
    bool CanBeHandled() const override;
    // The base land flag, then the whole footprint: on land, the element
    // leaves the map (once) and true is returned.
    bool UpdateLandFlag() override;
    // Joins the map, then runs the whole ground test: already on land, it
    // leaves at once.
    void AddToMap() override;
    // Nothing once the element has left the map.
    void RemoveFromMap(bool pickUp) override;
    bool CanBeGrayed() const override { return false; }

    bool IsRemovedFromLand() const { return m_removedFromLand; }

private:
    bool m_removedFromLand = false;
    bool m_joining = false;
};

}  // namespace game
