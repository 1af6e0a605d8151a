/*
 * Keeps a texture's use stamp and its sizes, and takes the texture out of the material registry
 * when it is destroyed.
 */
#include "renderer/Texture.h"

#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"
#include "renderer/Material.h"

namespace kesto {
namespace video {

Texture::~Texture() {
    ForgetTextureInMaterialRegistry(this);
}

void Texture::MarkUsed() {
    const Driver* driver = System::GetDriver();
    const std::uint32_t frame = driver != nullptr ? driver->GetFrameCount() : 0;
    // Must run before the stamp is updated, or the first use of a frame could not be told from
    // later ones.
    if (lastUsedFrame != frame) nearestDistance = 999999.0f;
    lastUsedFrame = frame;
}

void Texture::SetSize(std::uint32_t width, std::uint32_t height) {
    size[0] = width;
    size[1] = height;
    invSize[0] = width != 0 ? 1.0f / static_cast<float>(width) : 0.0f;
    invSize[1] = height != 0 ? 1.0f / static_cast<float>(height) : 0.0f;
}

void Texture::SetSizes(std::uint32_t width, std::uint32_t height, std::uint32_t mipCount) {
    fullSize[0] = width;
    fullSize[1] = height;
    const std::uint32_t skip = static_cast<std::uint32_t>(skipMipLevels);
    // A 256x64 texture with 2 skipped levels and a `mipCount` of 5 gets 64x16; skipping 9 is cut
    // to 5, giving 8x2.
    const std::uint32_t s = skip < mipCount ? skip : mipCount;
    if (s >= 1) {
        SetSize(width >> s, height >> s);
    } else {
        SetSize(width, height);
    }
}

}  // namespace video
}  // namespace kesto
