// libFuzzer target: a friend's "townData" record (Base64, the entity read,
// the limits) over arbitrary text into a filled target: refused, the target
// is untouched; accepted, it holds at most 10,000 elements and expansions, a
// town no larger than the map, a cleaned name and a level of the table.

#include <cstddef>
#include <cstdint>
#include <string>

#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/online/friends/FriendTowns.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RegisterGameEntityReaders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const game::sns::FriendTownLimits limits{nullptr, 60};
    COSPSaveGameEntity target;
    target.SetString1("kept");
    target.SetInt1(-1);
    if (!game::sns::ReadTownData(std::string(reinterpret_cast<const char*>(data), size), limits, target)) {
        if (target.GetString1() != "kept" || target.GetInt1() != -1 || target.m_entity1 != nullptr ||
            target.m_mapElements.size() != 0)
            __builtin_trap();
        return 0;
    }
    if (target.m_mapElements.size() > limits.kMaxTownEntries ||
        target.m_landExpansions.size() > limits.kMaxTownEntries || target.GetString1().size() > 64 ||
        target.GetInt1() < 1 || target.GetInt1() > 60)
        __builtin_trap();
    if (const auto* town = dynamic_cast<const CMapStateEntity*>(target.m_entity1.get()))
        if (town->GetMapWidth() > 40 || town->GetMapHeight() > 40) __builtin_trap();
    return 0;
}
