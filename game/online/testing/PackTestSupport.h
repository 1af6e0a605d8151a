#pragma once
// Fixtures of the content-pack tests: packs, and template tables written
// with the entity writers (their folders are kesto_test::TempDir).

#include <cstdint>
#include <string>
#include <vector>

#include "game/online/DLCThreadManager.h"
#include "game/online/Pack.h"
#include "game/online/PackCache.h"

class CEntity;

namespace packtest {

// A valid packed pack (received, unpacked, ending in 2100) whose library
// holds `entries` (name, bytes).
game::DLC::PackContent MakePack(
    const std::string& name, uint32_t id, uint32_t version, uint32_t kind,
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries = {});
// Writes the packs' files and their list into `folder` (ends in '/') through
// the cache writer.
void WriteCache(const std::string& folder, std::vector<game::DLC::PackContent> packs);

// The records of `entities` as one table file (head id 4).
std::vector<uint8_t> TableBytes(const std::vector<CEntity*>& entities);

// Today as the packs see it: 2027-03-15.
game::DLC::PackDate FixedToday();

// The pack worker's job, as a session's job runner: each launch is counted,
// and the run goes on until the test finishes it.
class CountingJobRunner : public game::DLC::IPackJobRunner {
public:
    bool Launch(game::DLC::DLCThreadManager&) override {
        ++launches;
        return true;
    }
    int launches = 0;
};

}  // namespace packtest
