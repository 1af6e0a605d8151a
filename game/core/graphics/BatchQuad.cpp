/*
 * Builds and tears down a four-corner shape: the constructor fills the geometry through the same
 * copy helpers that serve later changes, then takes one texture reference, which the destructor
 * gives back.
 */
#include "game/core/graphics/BatchQuad.h"

#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/Texture.h"
#include "renderer/TextureLoader.h"

namespace game {

BatchQuad::BatchQuad(const kesto::core::Vector4f cornerList[4], const kesto::core::Vector2f texCoordList[4],
                     const kesto::String& textureName, const kesto::core::Vector4f& pivotPoint,
                     std::uint32_t color)
    : pivot(pivotPoint) {
    CopyCornersFrom(cornerList);
    SetTexCoords(texCoordList);
    for (std::uint32_t& c : colors) c = color;
    m_texture = kesto::video::TextureLoader::GetInstance()->GetTexture(
        kesto::stream::StreamManager::GetCurrentGroup(), textureName, -1);
    // The lookup can give null, so only a real texture is counted; the destructor repeats the test
    // to keep Grab and Drop paired.
    if (m_texture != nullptr) m_texture->Grab();
}

BatchQuad::~BatchQuad() {
    if (m_texture != nullptr) m_texture->Drop();
}

void BatchQuad::CopyCornersFrom(const kesto::core::Vector4f cornerList[4]) {
    for (int i = 0; i < 4; ++i) corners[i] = cornerList[i];
}

// This quad's own pivot, offset, texture coordinates, colours and texture stay.
void BatchQuad::CopyCorners(const BatchQuad& other) {
    CopyCornersFrom(other.corners);
}

void BatchQuad::SetTexCoords(const kesto::core::Vector2f texCoordList[4]) {
    for (int i = 0; i < 4; ++i) texCoords[i] = texCoordList[i];
}

}  // namespace game
