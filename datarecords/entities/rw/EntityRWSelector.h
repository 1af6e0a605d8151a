#pragma once
// A set of readers/writers, one per tag, registered in the registry under a
// head id. The selector owns its readers/writers.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "datarecords/entities/rw/EntityRW.h"

class CEntityRWSelector {
public:
    CEntityRWSelector() = default;
    virtual ~CEntityRWSelector() = default;
    CEntityRWSelector(const CEntityRWSelector&) = delete;
    CEntityRWSelector& operator=(const CEntityRWSelector&) = delete;

    // The first held reader/writer whose tag equals `tag`, or null.
    CEntityRW* FindByTag(uint32_t tag) const;
    void Add(std::unique_ptr<CEntityRW> rw);

private:
    std::vector<std::unique_ptr<CEntityRW>> m_readers;
    // (tag, reader/writer) sorted by tag, the first added of a tag only: every
    // record read looks its tag up here.
    std::vector<std::pair<uint32_t, CEntityRW*>> m_byTag;
};

// One reader/writer for every type of the schema.
class CAllEntitiesRWSelector : public CEntityRWSelector {
public:
    CAllEntitiesRWSelector();
};

// The start-up registration of the game: three selectors of all types under
// head ids 1, 4 and 2, in that order. Call before any record is read.
void RegisterGameEntityReaders();
