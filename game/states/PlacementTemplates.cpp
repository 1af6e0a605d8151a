/*
 * Answers two questions about a template; in the first, the dynamic_cast yields null for null
 * input or another type, giving false.
 */
#include "game/states/PlacementTemplates.h"

#include "datarecords/entities/types/CMapTemplateEntity.h"

namespace game {

bool IsRepeatPurchase(const CTemplateEntity* t) {
    const auto* map = dynamic_cast<const CMapTemplateEntity*>(t);
    return map != nullptr && map->GetInt1() != 0;
}

int GetTemplateGroupId(const CTemplateEntity* t) {
    return t != nullptr ? t->GetInt5() : 0;
}

}  // namespace game
