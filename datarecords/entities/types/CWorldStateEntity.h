#pragma once
// "HEXM": the state of the player's world map: the size of the hex grid
// (Width columns, Height rows) and the player's own current island
// (HomeIslandId). While the game runs it also knows whether another island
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
    int GetCurrentIsland() const { return GetCurrentIslandId(); }
    // Sets the own current island.
    void SetCurrentIsland(int islandId) { SetHomeIslandId(islandId); }

private:
    int8_t m_visitMode = kOwnIsland;
    int m_visitedIslandId = 0;
};
