#pragma once
// BatchQuad: one textured, coloured four-corner shape described once and
// added to the quad batch every frame at a position and scale. It holds one
// reference on its texture. Main thread only.

#include <cstdint>

#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace video {
class Texture;
}
}  // namespace kesto

namespace game {

class BatchQuad {
public:
    // Copies the corners, texture coordinates and pivot; offset (0, 0), every
    // corner colour `color` (ARGB), no diagonal swap. The texture is looked up
    // by the texture loader in the stream manager's current group; a texture
    // that cannot be loaded leaves the quad without one (and nothing counted).
    BatchQuad(const kesto::core::Vector4f corners[4], const kesto::core::Vector2f texCoords[4],
              const kesto::String& textureName, const kesto::core::Vector4f& pivot, std::uint32_t color);
    // Gives the texture's reference back.
    ~BatchQuad();
    BatchQuad(const BatchQuad&) = delete;
    BatchQuad& operator=(const BatchQuad&) = delete;

    void CopyCorners(const BatchQuad& other);
    void SetTexCoords(const kesto::core::Vector2f texCoords[4]);
    void SetOffset(float x, float y) { offset.Set(x, y); }
    kesto::video::Texture* GetTexture() const { return m_texture; }

    kesto::core::Vector4f corners[4];
    // Subtracted from every corner before placing.
    kesto::core::Vector4f pivot;
    kesto::core::Vector2f texCoords[4];
    // Added to x and y after the pivot.
    kesto::core::Vector2f offset;
    std::uint32_t colors[4] = {};  // ARGB, one per corner
    // Split along the diagonal from corner 0 to corner 2 instead of 1 to 3.
    bool swapDiagonal = false;

private:
    void CopyCornersFrom(const kesto::core::Vector4f cornerList[4]);

    kesto::video::Texture* m_texture = nullptr;
};

}  // namespace game
