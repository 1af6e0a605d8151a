#include "lib/ovlive2/screens/AvatarPicture.h"

#include <stb_image_write.h>

#include "lib/ovlive2/screens/CommunityPictures.h"

namespace ovlive2 {
namespace {

static_assert(AvatarPicture::kMaxSide == Picture::kMaxSide &&
              AvatarPicture::kMaxPixels == Picture::kMaxPixels);

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

AvatarPicture MakeAvatar(const std::uint8_t* bytes, std::size_t length) {
    AvatarPicture result;
    const Picture picture = DecodePicture(bytes, length);
    if (picture.outcome != Picture::kMade) {
        result.outcome =
            picture.outcome == Picture::kTooLarge ? AvatarPicture::kTooLarge : AvatarPicture::kNotAPicture;
        return result;
    }
    const int w = picture.width, h = picture.height;
    const std::uint8_t* pixels = picture.rgba.data();

    // Stretched by sampling each avatar pixel's centre.
    constexpr int kSide = AvatarPicture::kSide;
    std::vector<std::uint8_t> avatar(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        const long long sy = (2LL * y + 1) * h / (2LL * kSide);
        for (int x = 0; x < kSide; ++x) {
            const long long sx = (2LL * x + 1) * w / (2LL * kSide);
            const unsigned char* from = pixels + (sy * w + sx) * 4;
            std::uint8_t* to = avatar.data() + (static_cast<std::size_t>(y) * kSide + x) * 4;
            for (int c = 0; c < 4; ++c) to[c] = from[c];
        }
    }
    if (stbi_write_png_to_func(&AppendBytes, &result.png, kSide, kSide, 4, avatar.data(), kSide * 4) == 0) {
        result.png.clear();
        return result;
    }
    result.outcome = AvatarPicture::kMade;
    return result;
}

}  // namespace ovlive2
