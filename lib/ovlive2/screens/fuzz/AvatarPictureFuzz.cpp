// libFuzzer target: the community avatar made of arbitrary files: anything
// made is a PNG whose header says 64 × 64, anything refused leaves no bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/ovlive2/screens/AvatarPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ovlive2::AvatarPicture avatar = ovlive2::MakeAvatar(data, size);
    if (avatar.outcome != ovlive2::AvatarPicture::kMade) {
        if (!avatar.png.empty()) __builtin_trap();
        return 0;
    }
    // The signature, then the header chunk's width and height (big-endian).
    static const std::uint8_t kHead[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                                         'I',  'H', 'D', 'R', 0,    0,    0,    64,   0, 0, 0, 64};
    if (avatar.png.size() < sizeof(kHead) || std::memcmp(avatar.png.data(), kHead, sizeof(kHead)) != 0)
        __builtin_trap();
    return 0;
}
