/*
 * Builds the input of the content-pack tests in memory: pack descriptions that are already
 * installed and enabled, entity tables as bytes, and a fixed current date.
 */
#include "game/online/testing/PackTestSupport.h"

#include <gtest/gtest.h>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"

namespace packtest {

game::DLC::Pack MakePack(const std::string& name, int32_t id, uint32_t version, int32_t kind) {
    game::DLC::Pack pack;
    pack.name = name;
    pack.id = id;
    pack.version = version;
    pack.kind = kind;
    pack.endDate = game::DLC::PackDate{2100, 1, 1};
    pack.installed = true;
    pack.enabled = true;
    return pack;
}

// Entities are written one after another in the order given. A failed write is reported as a test
// failure, but the loop goes on and the bytes so far are still returned.
std::vector<uint8_t> TableBytes(const std::vector<CEntity*>& entities) {
    RegisterGameEntityReaders();
    CRecordBufferOutput out;
    for (CEntity* entity : entities)
        EXPECT_TRUE(CEntityRWRegistry::GetInstance().Write(out, *entity, kHeadIdSave));
    return out.Bytes();
}

// It lies before the end date that MakePack sets, so those packs are still running on this day.
game::DLC::PackDate FixedToday() {
    return game::DLC::PackDate{2027, 3, 15};
}

}  // namespace packtest
