#pragma once
// What the placement and the buy state read of a template: the path and
// plant type codes (and a path element's), the repeat-purchase flag (a map template's Int1 not 0:
// bought and placed again while the player can pay) and the group id that
// achievements of kind 998 take as target (the template's Int5).

#include <cstdint>

#include "datarecords/entities/record/EntityRecordHeader.h"

class CTemplateEntity;

namespace game {

inline constexpr std::uint32_t kPathTemplateCode = MakeEntityTag("PATT");
inline constexpr std::uint32_t kPlantTemplateCode = MakeEntityTag("PLAT");
// The type code of a path element's record.
inline constexpr std::uint32_t kPathElementCode = MakeEntityTag("PATH");

// False for null and for templates that are not map templates.
bool IsRepeatPurchase(const CTemplateEntity* t);
// 0 for null.
int GetTemplateGroupId(const CTemplateEntity* t);

}  // namespace game
