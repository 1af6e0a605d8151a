// libFuzzer target: "trophy.sav" as found on the disk, read for its owner.
#include <cstddef>
#include <cstdint>

#include "lib/ovlive2/OVLiveManager/SaveFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ovlive::TrophyRecord record = ovlive::ReadTrophyRecord(data, size);
    const auto flags = ovlive::TrophyFlagsFor(record, record.Owner());
    if (flags.has_value() != record.HeaderMatches()) __builtin_trap();
    if (flags && flags->size() != ovlive::kTrophyFlagCount) __builtin_trap();
    return 0;
}
