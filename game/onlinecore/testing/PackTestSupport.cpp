/*
 * Builds packs in memory, writes them out as a cache folder and turns entities into table bytes,
 * so that tests run the pack code on real files. Bytes from TableBytes can become an entry of
 * MakePack, and WriteCache then stores the pack where a PackManager made over the same folder
 * finds it. FixedToday lies before the 2100 end date that MakePack gives.
 */
#include "game/onlinecore/testing/PackTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"

namespace packtest {

game::DLC::PackContent MakePack(const std::string& name, uint32_t id, uint32_t version, uint32_t kind,
                                const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    game::DLC::PackContent pack;
    pack.name = name;
    game::DLC::PackInfo& info = pack.state.info;
    info.id = id;
    info.version = version;
    info.kind = kind;
    info.packed = 1;
    info.endDate = game::DLC::PackDate{2100, 1, 1};
    pack.state.downloaded = pack.state.installed = 1;
    for (const auto& entry : entries)
        pack.entries.push_back({entry.first, std::string(entry.second.begin(), entry.second.end()), false});
    return pack;
}

void WriteCache(const std::string& folder, std::vector<game::DLC::PackContent> packs) {
    std::string error;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // A failed assertion leaves only this function; the calling test is marked failed but runs on.
    ASSERT_TRUE(game::DLC::WritePackCache(folder, packs, error)) << error;
}

std::vector<uint8_t> TableBytes(const std::vector<CEntity*>& entities) {
    RegisterGameEntityReaders();
    CRecordBufferOutput out;
    // A record that fails to write marks the test failed, and the remaining ones are still
    // written.
    for (CEntity* entity : entities)
        EXPECT_TRUE(CEntityRWRegistry::GetInstance().Write(out, *entity, kHeadIdSave));
    return out.Bytes();
}

game::DLC::PackDate FixedToday() {
    return game::DLC::PackDate{2027, 3, 15};
}

}  // namespace packtest
