/*
 * Picks an encounter's reward uniformly by list position, so an id listed twice is twice as
 * likely.
 */
#include "datarecords/entities/types/CEntounterTemplateEntity.h"

#include <cstddef>

#include "datarecords/entities/GameRandom.h"

int CEntounterTemplateEntity::PickRandomReward() const {
    const int count = static_cast<int>(m_rewardTemplateIds.size());
    if (count == 0) return 0;
    return m_rewardTemplateIds[static_cast<std::size_t>(RandomRange(0, count))];
}
