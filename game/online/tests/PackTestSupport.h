#pragma once
// Fixtures of the content-pack tests: a scratch folder, packs, and template
// tables written with the entity writers.

#include <cstdint>
#include <string>
#include <vector>

#include "game/online/Pack.h"

class CEntity;

namespace packtest {

// A fresh folder under the test's temporary folder, removed with its files.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    // The folder, ending in '/'.
    const std::string& Path() const { return m_path; }
    // Writes `bytes` to `name` below the folder, making its folder.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void Remove(const std::string& name) const;

private:
    std::string m_path;
};

// A valid pack (installed, enabled, ending in 2100).
game::DLC::Pack MakePack(const std::string& name, int32_t id, uint32_t version, int32_t kind);

// The records of `entities` as one table file (head id 4).
std::vector<uint8_t> TableBytes(const std::vector<CEntity*>& entities);

// Today as the packs see it: 2027-03-15.
game::DLC::PackDate FixedToday();

}  // namespace packtest
