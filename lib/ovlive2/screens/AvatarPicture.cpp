#include "lib/ovlive2/screens/AvatarPicture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>
#include <memory>

namespace ovlive2 {
namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

struct StbFree {
    void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

AvatarPicture MakeAvatar(const std::uint8_t* bytes, std::size_t length) {
    AvatarPicture result;
    if (bytes == nullptr || length == 0 || length > static_cast<std::size_t>(INT_MAX)) return result;
    const int size = static_cast<int>(length);
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(bytes, size, &width, &height, &channels) == 0 || width <= 0 || height <= 0) {
        return result;
    }
    if (width > AvatarPicture::kMaxSide || height > AvatarPicture::kMaxSide ||
        static_cast<long long>(width) * height > AvatarPicture::kMaxPixels) {
        result.outcome = AvatarPicture::kTooLarge;
        return result;
    }
    int w = 0, h = 0;
    const std::unique_ptr<unsigned char, StbFree> pixels(
        stbi_load_from_memory(bytes, size, &w, &h, &channels, 4));
    if (!pixels || w != width || h != height) return result;

    // Stretched by sampling each avatar pixel's centre.
    constexpr int kSide = AvatarPicture::kSide;
    std::vector<std::uint8_t> avatar(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        const long long sy = (2LL * y + 1) * h / (2LL * kSide);
        for (int x = 0; x < kSide; ++x) {
            const long long sx = (2LL * x + 1) * w / (2LL * kSide);
            const unsigned char* from = pixels.get() + (sy * w + sx) * 4;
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
