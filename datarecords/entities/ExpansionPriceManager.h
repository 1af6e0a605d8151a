#pragma once
// The land expansion price table ("expansionprice.data"), keyed by id, and
// the search by which the expansion window prices the player's next block.

#include <memory>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CExpansionPriceEntity.h"

class CExpansionPriceEntityManager
    : public ContentManager<CExpansionPriceEntityManager, CExpansionPriceEntity> {
    friend class Singleton<CExpansionPriceEntityManager>;
    CExpansionPriceEntityManager() = default;
};

// The first entry in id order whose expansion number (Index) is `number`;
// empty when none carries it.
std::shared_ptr<CExpansionPriceEntity> FindExpansionPriceEntry(const CExpansionPriceEntityManager& manager,
                                                               int number);
