#pragma once
// A texture: an engine resource owning one OpenGL texture object. Opening
// reads only the header; loading uploads; unloading deletes the OpenGL object
// while the texture, its stream and its settings stay, and binding loads again
// on demand, so a texture may be unloaded at any time and comes back on its
// next use. Material layers count their uses through the use count, which
// never deletes the texture: the texture loader frees textures nobody uses.

#include <cstdint>
#include <string>

#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/res/Resource.h"

namespace kesto {
namespace video {

// Decoded pixels in memory, for pictures that come from elsewhere than a PVR
// file. Allocated by the caller and owned by the texture made with it.
struct RawImageInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The PVR type numbers of the layouts: 16 RGBA 4444, 18 RGBA 8888, 21 RGB 888.
    std::uint32_t pixelType = 0;
};

// Wrap modes; 1 to 3 all clamp to the edge.
enum TextureWrapEnum {
    TEXTURE_WRAP_REPEAT = 0,
    TEXTURE_WRAP_CLAMP = 1,
    TEXTURE_WRAP_CLAMP_TO_EDGE = 2,
    TEXTURE_WRAP_CLAMP_TO_BORDER = 3,
    TEXTURE_WRAP_MIRRORED_REPEAT = 4,
};

// Filters; 3 to 6 are trilinear with an anisotropy of 2, 4, 8 and 16.
enum TextureFilterEnum {
    TEXTURE_FILTER_POINT = 0,
    TEXTURE_FILTER_BILINEAR = 1,
    TEXTURE_FILTER_TRILINEAR = 2,
    TEXTURE_FILTER_ANISOTROPIC_2 = 3,
    TEXTURE_FILTER_ANISOTROPIC_4 = 4,
    TEXTURE_FILTER_ANISOTROPIC_8 = 5,
    TEXTURE_FILTER_ANISOTROPIC_16 = 6,
};

class Texture : public res::Resource, public core::RefCounted {
public:
    // Forgets the texture in the material registry, which must never keep a
    // pointer to a texture that is gone.
    ~Texture() override;

    // Render-target storage: an empty colour texture of the format ("8888",
    // "888", "565", "4444"; any other text allocates nothing) or a depth
    // texture. Both return the OpenGL name.
    virtual std::uint32_t CreateRenderTexture(const String& name, const std::string& format,
                                              const std::uint32_t size[2]) = 0;
    virtual std::uint32_t CreateDepthTexture(const String& name, const std::string& format,
                                             const std::uint32_t size[2]) = 0;
    virtual std::uint32_t GetMemoryFootprint() const = 0;
    // Exchanges the loaded state, the settings and the OpenGL object with
    // `other`; the folder, the use count, the use stamps and the raw image stay.
    virtual void Swap(Texture* other) = 0;
    // Makes the texture current on a texture unit, loading it first when needed.
    virtual void Bind(std::uint32_t unit) = 0;
    virtual std::uint32_t GetGLName() const = 0;

    // Records a use in the driver's current frame; the first use of a frame
    // resets the nearest distance.
    void MarkUsed();
    // Top mip levels the next upload drops; negative counts as 0.
    void SetSkipMipLevels(std::int32_t levels) { skipMipLevels = levels < 0 ? 0 : levels; }
    std::int32_t GetSkipMipLevels() const { return skipMipLevels; }

    bool IsHeaderValid() const { return headerValid; }
    bool HasMipmaps() const { return hasMipmaps; }
    bool IsCubeMap() const { return isCubeMap; }
    bool HasAlpha() const { return hasAlpha; }
    std::uint32_t GetLastUsedFrame() const { return lastUsedFrame; }
    float GetNearestDistance() const { return nearestDistance; }
    void SetNearestDistance(float distance) { nearestDistance = distance; }
    // Width and height of the uploaded level 0, and their reciprocals (0 for a zero side).
    const std::uint32_t* GetSize() const { return size; }
    const float (&GetInvSize() const)[2] { return invSize; }
    // Width and height that the file or raw image states.
    const std::uint32_t* GetFullSize() const { return fullSize; }

    // Sampling settings; the driver copies a material layer's into them right before Bind.
    std::int32_t wrapS = TEXTURE_WRAP_CLAMP;
    std::int32_t wrapT = TEXTURE_WRAP_CLAMP;
    std::int32_t filter = TEXTURE_FILTER_BILINEAR;
    bool mipmapsEnabled = true;

protected:
    Texture() = default;

    // fullSize = (width, height); size drops min(skipMipLevels, mipCount) levels.
    void SetSizes(std::uint32_t width, std::uint32_t height, std::uint32_t mipCount);
    void SetSize(std::uint32_t width, std::uint32_t height);

    bool headerValid = false;
    bool hasMipmaps = false;
    bool isCubeMap = false;
    bool hasAlpha = false;
    std::uint32_t lastUsedFrame = 0;
    std::int32_t skipMipLevels = 0;
    float nearestDistance = 1e8f;
    std::uint32_t size[2] = {0, 0};
    float invSize[2] = {0.0f, 0.0f};
    std::uint32_t fullSize[2] = {0, 0};
};

}  // namespace video
}  // namespace kesto
