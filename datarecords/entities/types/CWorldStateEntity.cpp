/*
 * Tracks whether the own or another island is current; going home keeps the last visited id
 * stored.
 */
#include "datarecords/entities/types/CWorldStateEntity.h"

void CWorldStateEntity::SetVisitMode(int8_t mode, int islandId) {
    m_visitMode = mode;
    if (mode == kVisitingFriend) m_visitedIslandId = islandId;
}

int CWorldStateEntity::GetCurrentIslandId() const {
    return m_visitMode == kOwnIsland ? GetHomeIslandId() : m_visitedIslandId;
}
