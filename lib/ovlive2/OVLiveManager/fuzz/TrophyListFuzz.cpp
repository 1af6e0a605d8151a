// libFuzzer target: the game's trophy list as a reply brings it.
#include <cstddef>
#include <cstdint>

#include "lib/ovlive2/OVLiveManager/SaveFiles.h"

// Parses arbitrary bytes and traps when more than 1,005 entries are kept, when the total count is
// below the number kept, or when one of an entry's three texts is longer than 127 bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ovlive::TrophyList list = ovlive::ParseTrophyList(reinterpret_cast<const char*>(data), size);
    if (list.entries.size() > ovlive::kTrophyFlagCount || list.count < static_cast<int>(list.entries.size()))
        __builtin_trap();
    for (const ovlive::TrophyInfo& info : list.entries)
        if (info.text1.size() > 127 || info.text2.size() > 127 || info.text3.size() > 127) __builtin_trap();
    return 0;
}
