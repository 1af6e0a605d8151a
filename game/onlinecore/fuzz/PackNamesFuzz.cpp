// libFuzzer target of the pack list reader: any bytes give only valid pack
// names, which write back to a list that reads as the same names.
// Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/onlinecore/PackFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<std::string> names = game::DLC::ReadPackNames(std::vector<uint8_t>(data, data + size));
    for (const std::string& name : names) {
        if (!game::DLC::IsValidPackName(name)) std::abort();
    }
    if (game::DLC::ReadPackNames(game::DLC::WritePackNames(names)) != names) std::abort();
    return 0;
}
