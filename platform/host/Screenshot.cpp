/*
 * Flips a bottom-first RGBA frame into a top-first copy and has stb_image_write save it as a PNG.
 */
#include "platform/host/Screenshot.h"

#include <stb_image_write.h>

#include <cstring>

namespace app {

bool WritePng(const std::string& path, const std::vector<unsigned char>& pixels, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // An exact size keeps the row copies inside both buffers: 2 x 3 pixels need 24 bytes, 8 a row.
    if (width < 1 || height < 1 || pixels.size() != rowBytes * static_cast<std::size_t>(height)) return false;
    std::vector<unsigned char> topFirst(pixels.size());
    for (int row = 0; row < height; ++row) {
        std::memcpy(topFirst.data() + rowBytes * static_cast<std::size_t>(row),
                    pixels.data() + rowBytes * static_cast<std::size_t>(height - 1 - row), rowBytes);
    }
    return stbi_write_png(path.c_str(), width, height, 4, topFirst.data(), static_cast<int>(rowBytes)) != 0;
}

}  // namespace app
