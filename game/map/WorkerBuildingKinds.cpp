/*
 * Hands the element factory one maker function per record tag, so that a record tagged MINE, WORK
 * or PLAN becomes a CMineralSource, CWorkshop or CPlant.
 */
#include "game/map/WorkerBuildingKinds.h"

#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/map/ElementFactory.h"
#include "game/map/MineralSource.h"
#include "game/map/Plant.h"
#include "game/map/Workshop.h"

namespace game {

namespace {

// One template serves the three kinds because their constructors take the same record and map; the
// make context goes unused.
template <class T>
std::unique_ptr<CMapElement> Make(const CMapElementEntity& record, CGameMap* map,
                                  const SElementMakeContext&) {
    return std::make_unique<T>(record, map);
}

}  // namespace

void RegisterWorkerBuildingKinds() {
    CElementFactory::Register(MakeEntityTag("MINE"), &Make<CMineralSource>);
    CElementFactory::Register(MakeEntityTag("WORK"), &Make<CWorkshop>);
    CElementFactory::Register(MakeEntityTag("PLAN"), &Make<CPlant>);
}

}  // namespace game
