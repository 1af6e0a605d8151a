// libFuzzer target of one player save block (LARK_FUZZ_BLOCK names its
// record): see BlockFuzz.h. Built only with LARK_FUZZ (clang); see
// scripts/fuzz.sh.

#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/player/fuzz/BlockFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterGameEntityReaders(), true);
    (void)registered;
    if (size > (1u << 20)) return 0;
    playerfuzz::CheckBlockFile(LARK_FUZZ_BLOCK, data, size);
    return 0;
}
