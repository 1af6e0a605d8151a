/*
 * Finds a price entry by walking the table, because the expansion number is a field and not the
 * map's key.
 */
#include "datarecords/entities/ExpansionPriceManager.h"

std::shared_ptr<CExpansionPriceEntity> FindExpansionPriceEntry(const CExpansionPriceEntityManager& manager,
                                                               int number) {
    for (const auto& entry : manager.GetItems()) {
        if (entry.second->GetIndex() == number) return entry.second;
    }
    return nullptr;
}
