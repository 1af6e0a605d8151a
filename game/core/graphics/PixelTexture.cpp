/*
 * Wraps pixels in a memory stream, has the texture loader make a named texture from it and holds
 * one reference until destruction. Pixels, stream and texture live in one object, so they end
 * together.
 */
#include "game/core/graphics/PixelTexture.h"

#include <utility>

#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/Texture.h"
#include "renderer/TextureLoader.h"

namespace game {

std::unique_ptr<PixelTexture> PixelTexture::Make(std::vector<std::uint8_t> pixels, std::uint32_t width,
                                                 std::uint32_t height, std::uint32_t pixelType,
                                                 const std::string& name) {
    std::unique_ptr<PixelTexture> made(new PixelTexture());
    // The pixels must reach their final place before the stream is built on them.
    made->m_pixels = std::move(pixels);
    made->m_stream = std::make_unique<kesto::stream::MemLinkStream>(made->m_pixels, kesto::String(name));
    auto* image = new kesto::video::RawImageInfo{width, height, pixelType};
    made->m_texture = kesto::video::TextureLoader::GetInstance()->CreateTexture(
        made->m_stream.get(), kesto::stream::StreamManager::GetMainGroup(), kesto::String(name), image,
        false);
    // The half-made object is destroyed here; its destructor sees the null texture and leaves the
    // loader alone.
    if (made->m_texture == nullptr) return nullptr;
    made->m_texture->Grab();
    return made;
}

PixelTexture::~PixelTexture() {
    if (m_texture == nullptr) return;
    // The texture leaves the cache, then its pixels go.
    m_texture->Drop();
    // Removed from the cache only when no one else holds a reference.
    if (m_texture->GetRefCount() <= 0) kesto::video::TextureLoader::GetInstance()->RemoveTexture(m_texture);
}

}  // namespace game
