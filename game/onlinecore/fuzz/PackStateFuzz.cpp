// libFuzzer target of the pack state reader: any bytes either fail to read
// or give a state that writes back to exactly the bytes it was read from.
// Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/onlinecore/PackFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    game::DLC::PackState state;
    if (!game::DLC::ReadPackState(data, size, state)) return 0;
    const std::vector<uint8_t> again = game::DLC::WritePackState(state);
    const std::vector<uint8_t> read(data, data + game::DLC::kPackStateSize);
    if (again != read) std::abort();
    return 0;
}
