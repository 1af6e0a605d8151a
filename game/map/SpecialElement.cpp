/*
 * Keeps an element on the map just as long as its footprint is not on land. AddToMap and later
 * calls of UpdateLandFlag run the ground test; the first success takes the element off the map and
 * marks it for removal, and two flags keep that from happening mid-join or twice.
 */
#include "game/map/SpecialElement.h"

#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "datarecords/entities/types/CWorldStateEntity.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/map/WorldManager.h"

namespace game {

namespace {

std::unique_ptr<CMapElement> MakeSpecialElement(const CMapElementEntity& record, CGameMap* map,
                                                const SElementMakeContext& /*context*/) {
    return std::make_unique<CSpecialElement>(record, map);
}

}  // namespace

CSpecialElement::CSpecialElement(const CMapElementEntity& record, CGameMap* map) : CMapElement(record, map) {}

bool CSpecialElement::Register() {
    return CElementFactory::Register(MakeEntityTag("SPEM"), &MakeSpecialElement);
}

int CSpecialElement::ComposeInstanceId(int column, int row) {
    const CWorldManager* world = CWorldManager::GetInstance();
    const CWorldStateEntity* state = world != nullptr ? world->GetWorldState() : nullptr;
    // Island 0 stands in when no world or world state exists.
    return ComposeZoneId(column, row, state != nullptr ? state->GetCurrentIsland() : 0);
}

std::pair<int, int> CSpecialElement::GetZoneOrigin(int column, int row) {
    std::pair<int, int> origin;
    // The qualifier is needed: the member of the same name hides the free function.
    game::GetZoneOrigin(column, row, origin.first, origin.second);
    return origin;
}

ZoneRect CSpecialElement::GetZoneRect(int id) {
    return game::GetZoneRect(id);
}

// Step 7 is the first that lets a tap through.
bool CSpecialElement::CanBeClicked() const {
    return GetSession().townPlayer.GetTutorialStep() > 6;
}

bool CSpecialElement::CanBeHandled() const {
    return CMapElement::CanBeHandled() && IsOnLand();
}

bool CSpecialElement::UpdateLandFlag() {
    const bool corner = CMapElement::UpdateLandFlag();
    if (m_removedFromLand) return true;
    // Not on the map yet: the base join marks the grid after this test.
    if (m_joining) return corner;
    // Without a ground every footprint is on land.
    const IGroundMap* ground = GetMap() != nullptr ? GetMap()->GetGround() : nullptr;
    const CMapTemplateEntity* t = GetMapTemplate();
    const CMapElementEntity& record = GetEntity();
    const bool onLand =
        ground == nullptr ||
        ground->IsAreaOnGround(this, record.GetTileX(), record.GetTileY(), t != nullptr ? t->GetSizeX() : 1,
                               t != nullptr ? t->GetSizeY() : 1);
    if (!onLand) return false;
    // Removal comes before the flag, because RemoveFromMap returns at once when the flag is set
    // and the element would stay on the map.
    RemoveFromMap(false);
    m_removedFromLand = true;
    MarkForRemoval();
    return true;
}

// While m_joining is set, an UpdateLandFlag call from the base join gives just the base result.
// Leaving at that point would be undone by the rest of the join, so the full test runs afterwards.
void CSpecialElement::AddToMap() {
    m_joining = true;
    CMapElement::AddToMap();
    m_joining = false;
    UpdateLandFlag();
}

void CSpecialElement::RemoveFromMap(bool pickUp) {
    // Whoever later disposes of the marked element may call this again; the base removal must not
    // run twice.
    if (m_removedFromLand) return;
    CMapElement::RemoveFromMap(pickUp);
}

}  // namespace game
