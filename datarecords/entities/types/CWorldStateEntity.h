#pragma once
// "HEXM": the state of the player's world map: the view position and the home
// island. While the world screen runs it also knows whether a friend's island
// is visited, and which; no record holds that.

#include <cstdint>

#include "datarecords/entities/gen/CWorldStateGenEntity.h"

class CWorldStateEntity : public CWorldStateGenEntity {
public:
    enum EVisitMode : int8_t { kOwnIsland = 0, kVisitingFriend = 1 };

    // Stores the mode; the island is remembered only with mode 1.
    void SetVisitMode(int8_t mode, int islandId);
    int8_t GetVisitMode() const { return m_visitMode; }
    int GetVisitedIslandId() const { return m_visitedIslandId; }
    // HomeIslandId in mode 0, otherwise the visited island.
    int GetCurrentIslandId() const;

private:
    int8_t m_visitMode = kOwnIsland;
    int m_visitedIslandId = 0;
};
