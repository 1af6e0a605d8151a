/*
 * Reads a map template's animation number and rolls its drops.
 */
#include "datarecords/entities/types/CMapTemplateEntity.h"

#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/GameRandom.h"

int CMapTemplateEntity::GetMapAnimationNumber() const {
    return ParseAnimationNumber(GetMapAnimation());
}

bool CMapTemplateEntity::RollDrop(float chance, bool force) {
    if (!(chance > 0.0f)) return false;
    // The roll comes before `force` is looked at, so a forced drop uses up a draw too.
    const int roll = RandomRange(0, 100);
    return force || chance >= static_cast<float>(roll);
}
