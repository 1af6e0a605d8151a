/*
 * Gives the pack tests their inputs: a temporary folder that lives as long as its object, packs
 * that are valid unless a test changes them, table files made by the game's own record writer, and
 * a fixed date to judge expiry by. Tests change one field of a pack at a time and pass the date
 * function to Pack::SetTodaySource.
 */
#include "game/online/tests/PackTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"

namespace packtest {

ScratchFolder::ScratchFolder() {
    std::string pattern = ::testing::TempDir() + "lark_packs_XXXXXX";
    // mkdtemp replaces the X characters in place, so the string must be writable and holds the
    // real folder name afterwards.
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    m_path = pattern + "/";
}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void ScratchFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path path = m_path + name;
    // Lets a name carry a folder, as in "lang/dlctemplate.data".
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(file.good()) << path;
}

void ScratchFolder::Remove(const std::string& name) const {
    std::filesystem::remove(m_path + name);
}

game::DLC::Pack MakePack(const std::string& name, int32_t id, uint32_t version, int32_t kind) {
    game::DLC::Pack pack;
    pack.name = name;
    pack.id = id;
    pack.version = version;
    pack.kind = kind;
    // Far beyond FixedToday, so a pack expires only where a test sets another date.
    pack.endDate = game::DLC::PackDate{2100, 1, 1};
    pack.installed = true;
    pack.enabled = true;
    return pack;
}

std::vector<uint8_t> TableBytes(const std::vector<CEntity*>& entities) {
    RegisterGameEntityReaders();
    CRecordBufferOutput out;
    for (CEntity* entity : entities)
        EXPECT_TRUE(CEntityRWRegistry::GetInstance().Write(out, *entity, kHeadIdSave));
    return out.Bytes();
}

game::DLC::PackDate FixedToday() {
    return game::DLC::PackDate{2027, 3, 15};
}

}  // namespace packtest
