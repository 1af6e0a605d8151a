// Fuzz target of the entity record reader: any bytes read as a run of
// records must neither crash nor leak, and every entity read must write back
// a record of exactly its GetRecordSize that reads and writes again byte for
// byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterGameEntityReaders(), true);
    (void)registered;
    const CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
    CRecordBufferInput input(data, static_cast<int>(size > INT32_MAX ? INT32_MAX : size));
    while (std::unique_ptr<CEntity> entity = registry.ReadEntity(input)) {
        CRecordBufferOutput first;
        Check(registry.Write(first, *entity, kHeadIdSave));
        Check(first.Size() == entity->GetRecordSize());
        CRecordBufferInput again(first.Bytes());
        std::unique_ptr<CEntity> reread = registry.ReadEntity(again);
        Check(reread != nullptr && again.Tell() == again.Size());
        CRecordBufferOutput second;
        Check(registry.Write(second, *reread, kHeadIdSave));
        Check(second.Bytes() == first.Bytes());
    }
    return 0;
}
