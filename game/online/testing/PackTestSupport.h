#pragma once
// Fixtures of the content-pack tests: packs, and template tables written
// with the entity writers (their folders are kesto_test::TempDir).

#include <cstdint>
#include <string>
#include <vector>

#include "game/online/DLCThreadManager.h"
#include "game/online/Pack.h"

class CEntity;

namespace packtest {

// A valid pack (installed, enabled, ending in 2100).
game::DLC::Pack MakePack(const std::string& name, int32_t id, uint32_t version, int32_t kind);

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
