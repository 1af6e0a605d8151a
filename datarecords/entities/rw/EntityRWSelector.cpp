/*
 * Finds readers/writers by binary search on their tag and, at start-up, gives each of the game's
 * head ids its own full set of them.
 */
#include "datarecords/entities/rw/EntityRWSelector.h"

#include <algorithm>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/EntityTypeInfo.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"

namespace {

bool TagBefore(const std::pair<uint32_t, CEntityRW*>& entry, uint32_t tag) {
    return entry.first < tag;
}

}  // namespace

CEntityRW* CEntityRWSelector::FindByTag(uint32_t tag) const {
    const auto it = std::lower_bound(m_byTag.begin(), m_byTag.end(), tag, &TagBefore);
    return it != m_byTag.end() && it->first == tag ? it->second : nullptr;
}

void CEntityRWSelector::Add(std::unique_ptr<CEntityRW> rw) {
    if (!rw) return;
    const uint32_t tag = rw->GetTag();
    const auto it = std::lower_bound(m_byTag.begin(), m_byTag.end(), tag, &TagBefore);
    // For a repeated tag the first one added keeps the lookup, while the later one is merely
    // owned. The raw pointer is taken before the move below empties `rw`, and stays valid because
    // the object itself does not move.
    if (it == m_byTag.end() || it->first != tag) m_byTag.insert(it, {tag, rw.get()});
    m_readers.push_back(std::move(rw));
}

CAllEntitiesRWSelector::CAllEntitiesRWSelector() {
    int count = 0;
    const CEntityTypeInfo* const* types = GetAllEntityTypes(count);
    for (int i = 0; i < count; ++i) Add(std::make_unique<CSchemaEntityRW>(*types[i]));
}

void RegisterGameEntityReaders() {
    CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
    for (uint8_t headId : {kHeadIdOne, kHeadIdSave, kHeadIdTwo}) {
        // Calling this twice changes nothing: Insert refuses a head id already taken and the new
        // selector is freed.
        registry.Insert(headId, std::make_unique<CAllEntitiesRWSelector>());
    }
}
