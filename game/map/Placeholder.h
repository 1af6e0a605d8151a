#pragma once
// CPlaceholder: stands on the town for a saved record that no element kind
// builds (a kind of a later version, a template this version lacks). It
// occupies the record's tiles and is never saved itself: the town map keeps
// a copy of the record and writes it back unchanged.

#include "game/map/MapElement.h"

namespace game {

class CPlaceholder : public CMapElement {
public:
    CPlaceholder(const CMapElementEntity& record, CGameMap* map) : CMapElement(record, map) {}
    bool MustSave() const override { return false; }
    bool CanBeClicked() const override { return false; }
};

}  // namespace game
