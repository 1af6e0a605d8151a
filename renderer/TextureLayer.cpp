/*
 * Copies, moves and assigns layers so that each texture pointer a layer holds matches one use on
 * the texture, and each layer has a matrix of its own. Assignment goes through the two setters,
 * which carry the rules for uses and for matrix memory.
 */
#include "renderer/TextureLayer.h"

#include <utility>

#include "renderer/Texture.h"
#include "renderer/TextureLoader.h"

namespace kesto {
namespace video {

// The loader's default is read here once; changing it later does not alter layers already made.
TextureLayer::TextureLayer() : filter(TextureLoader::GetInstance()->GetDefaultTextureFilter()) {}

TextureLayer::TextureLayer(const TextureLayer& other)
    : wrapS(other.wrapS),
      wrapT(other.wrapT),
      filter(other.filter),
      mipmapsEnabled(other.mipmapsEnabled),
      m_texture(other.m_texture),
      m_matrix(other.m_matrix != nullptr ? new core::Matrix4(*other.m_matrix) : nullptr) {
    if (m_texture != nullptr) m_texture->Grab();
}

// Nulling the source's pointers keeps its destructor from dropping the use or deleting the matrix
// that now belong here.
TextureLayer::TextureLayer(TextureLayer&& other) noexcept
    : wrapS(other.wrapS),
      wrapT(other.wrapT),
      filter(other.filter),
      mipmapsEnabled(other.mipmapsEnabled),
      m_name(other.m_name),
      m_texture(std::exchange(other.m_texture, nullptr)),
      m_matrix(std::exchange(other.m_matrix, nullptr)) {}

TextureLayer& TextureLayer::operator=(const TextureLayer& other) {
    if (this == &other) return *this;
    SetTexture(other.m_texture);
    SetMatrix(other.m_matrix);
    wrapS = other.wrapS;
    wrapT = other.wrapT;
    filter = other.filter;
    mipmapsEnabled = other.mipmapsEnabled;
    return *this;
}

TextureLayer::~TextureLayer() {
    if (m_texture != nullptr) m_texture->Drop();
    delete m_matrix;
}

void TextureLayer::SetTexture(Texture* texture) {
    // Grab first: the same texture set again keeps its count.
    if (texture != nullptr) texture->Grab();
    if (m_texture != nullptr) m_texture->Drop();
    m_texture = texture;
}

void TextureLayer::SetMatrix(const core::Matrix4* matrix) {
    if (matrix == nullptr) {
        delete m_matrix;
        m_matrix = nullptr;
        return;
    }
    // An existing matrix is overwritten in place, so a pointer from GetMatrix stays valid until
    // the matrix is removed or its layer destroyed.
    if (m_matrix == nullptr) m_matrix = new core::Matrix4();
    *m_matrix = *matrix;
}

}  // namespace video
}  // namespace kesto
