#include "datarecords/entities/rw/EntityRWSelector.h"

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/EntityTypeInfo.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"

CEntityRW* CEntityRWSelector::FindByTag(uint32_t tag) const {
    for (const std::unique_ptr<CEntityRW>& rw : m_readers) {
        if (rw->GetTag() == tag) return rw.get();
    }
    return nullptr;
}

void CEntityRWSelector::Add(std::unique_ptr<CEntityRW> rw) {
    if (rw) m_readers.push_back(std::move(rw));
}

CAllEntitiesRWSelector::CAllEntitiesRWSelector() {
    int count = 0;
    const CEntityTypeInfo* const* types = GetAllEntityTypes(count);
    for (int i = 0; i < count; ++i) Add(std::make_unique<CSchemaEntityRW>(*types[i]));
}

void RegisterGameEntityReaders() {
    CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
    for (uint8_t headId : {kHeadIdOne, kHeadIdSave, kHeadIdTwo}) {
        registry.Insert(headId, std::make_unique<CAllEntitiesRWSelector>());
    }
}
