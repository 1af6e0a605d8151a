#pragma once
// A texture made from pixels in memory and registered with the texture
// loader under its name: the pixels live as long as it does, since a texture
// that gave back its OpenGL storage reloads from them; its end takes it out
// of the loader's cache. Main thread, with a GL context current.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kesto {
namespace stream {
class MemLinkStream;
}
namespace video {
class Texture;
}
}  // namespace kesto

namespace game {

class PixelTexture {
public:
    // `pixelType` is a PVR type (kesto/video/PvrFile.h): RGBA 8888 or RGB 888,
    // rows as given. Null when the loader makes no texture of them.
    static std::unique_ptr<PixelTexture> Make(std::vector<std::uint8_t> pixels, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t pixelType,
                                              const std::string& name);
    ~PixelTexture();
    PixelTexture(const PixelTexture&) = delete;
    PixelTexture& operator=(const PixelTexture&) = delete;

    kesto::video::Texture* Get() const { return m_texture; }

private:
    PixelTexture() = default;

    std::vector<std::uint8_t> m_pixels;
    std::unique_ptr<kesto::stream::MemLinkStream> m_stream;
    kesto::video::Texture* m_texture = nullptr;
};

}  // namespace game
