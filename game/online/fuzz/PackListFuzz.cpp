// libFuzzer target of the content-pack list reader: any bytes either fail to
// read (no packs) or give packs that write back to exactly those bytes.
// Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/online/PackList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<game::DLC::Pack> packs;
    if (!game::DLC::ReadPackList(bytes, packs)) {
        if (!packs.empty()) std::abort();
        return 0;
    }
    std::vector<uint8_t> again;
    if (!game::DLC::WritePackList(packs, again) || again != bytes) std::abort();
    return 0;
}
