#pragma once
// The community avatar made of a chosen picture: the file's size read from
// its header and refused above 4096 a side or 16 Mi pixels before anything
// is decoded, then the picture decoded, stretched to 64 × 64 and encoded as
// PNG, whole, for the state object's photo upload. Main thread.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovlive2 {

struct AvatarPicture {
    enum Outcome { kMade, kNotAPicture, kTooLarge };
    static constexpr int kSide = 64;
    static constexpr int kMaxSide = 4096;
    static constexpr long long kMaxPixels = 16LL * 1024 * 1024;

    Outcome outcome = kNotAPicture;
    std::vector<std::uint8_t> png;  // kMade: the 64 × 64 avatar
};

AvatarPicture MakeAvatar(const std::uint8_t* bytes, std::size_t length);

}  // namespace ovlive2
