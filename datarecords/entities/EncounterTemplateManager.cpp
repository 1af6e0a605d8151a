/*
 * Draws a position below the table's size and steps the map's iterator to it; the exclusive upper
 * bound keeps it short of end().
 */
#include "datarecords/entities/EncounterTemplateManager.h"

#include <iterator>

#include "datarecords/entities/GameRandom.h"

std::shared_ptr<CEntounterTemplateEntity> CEncounterTemplateManager::GetRandomEncounter(
    int /*playerLevel*/) const {
    const Map& items = GetItems();
    if (items.empty()) return nullptr;
    auto it = items.begin();
    std::advance(it, RandomRange(0, static_cast<int>(items.size())));
    return it->second;
}
