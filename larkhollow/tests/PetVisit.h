#pragma once
// The pet runs' Puppy House: placed at (18, 14) on the shown town with its
// pet's saved record as the run sets it up, then visited through the
// session's pet screen.

#include <functional>
#include <memory>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "game/contracts/Session.h"
#include "game/map/GameMap.h"
#include "game/map/PetBuilding.h"
#include "game/states/GS_Shire.h"

namespace larktest {

constexpr int kPuppyHouse = 4251;

// The building visited; null, visiting nothing, when it cannot be placed.
inline game::CPetBuilding* VisitNewPuppyHouse(game::GS_Shire& town,
                                              const std::function<void(CPetBuildingEntity&)>& setUp = {}) {
    game::CGameMap* map = game::CGameMap::GetInstance();
    auto tmpl = CTemplateManager::GetInstance()->GetItemById(kPuppyHouse);
    if (map == nullptr || tmpl == nullptr) return nullptr;
    std::unique_ptr<CMapElementEntity> record =
        CreateMapElementEntity(*tmpl, town.GetSession().clock.GetGameTime());
    auto* pet = dynamic_cast<CPetBuildingEntity*>(record.get());
    if (pet == nullptr) return nullptr;
    if (setUp) setUp(*pet);
    record->SetTileX(18);
    record->SetTileY(14);
    auto* house =
        dynamic_cast<game::CPetBuilding*>(map->AddElement(game::CMapElement::Create(*record, map), false));
    if (house != nullptr) town.GetSession().petScreen.Visit(*house);
    return house;
}

}  // namespace larktest
