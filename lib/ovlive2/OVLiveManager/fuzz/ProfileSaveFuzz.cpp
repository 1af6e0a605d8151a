// libFuzzer target: "profile.sav" as found on the disk.
#include <cstddef>
#include <cstdint>

#include "lib/ovlive2/OVLiveManager/SaveFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovlive::Profile profile;
    if (ovlive::ReadProfileBytes(data, size, profile) && profile.name.size() > ovlive::kProfileFieldSize)
        __builtin_trap();
    return 0;
}
