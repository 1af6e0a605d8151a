#pragma once
// One texture bound to one sampler slot of a material pass, with the sampling
// settings the driver gives the texture right before binding it. A layer
// holds one use of its texture (the texture's use count), which keeps the
// texture loader's purge from freeing it.

#include <cstdint>

#include "master_libs/Kesto/core/Matrix4.h"
#include "master_libs/Kesto/core/String.h"

namespace kesto {
namespace video {

class Texture;

class TextureLayer {
public:
    // No texture; repeat in both directions; the texture loader's default filter.
    TextureLayer();
    // The name stays empty; the texture gains a use; the matrix is copied.
    TextureLayer(const TextureLayer& other);
    // Takes everything, the name included, without touching the use count.
    TextureLayer(TextureLayer&& other) noexcept;
    // Keeps this layer's name; moves the use from the old texture to the new one.
    TextureLayer& operator=(const TextureLayer& other);
    ~TextureLayer();

    Texture* GetTexture() const { return m_texture; }
    // Drops the use of the old texture and takes one of the new (either may be null).
    void SetTexture(Texture* texture);
    const String& GetName() const { return m_name; }
    void SetName(const String& name) { m_name = name; }
    // The texture matrix, or null.
    const core::Matrix4* GetMatrix() const { return m_matrix; }
    // Copies `matrix`; null removes it.
    void SetMatrix(const core::Matrix4* matrix);

    std::int32_t wrapS = 0;
    std::int32_t wrapT = 0;
    std::int32_t filter = 0;
    bool mipmapsEnabled = true;

private:
    String m_name;
    Texture* m_texture = nullptr;
    core::Matrix4* m_matrix = nullptr;  // owned
};

}  // namespace video
}  // namespace kesto
