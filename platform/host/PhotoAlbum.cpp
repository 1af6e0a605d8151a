/*
 * Turns an RGBA picture held top row first into a PNG, either as a numbered file in a folder or as
 * bytes in memory. The file goes through WritePng, which flips the rows, so they are flipped
 * beforehand and come out upright; the in-memory encoder takes them as they are.
 */
#include "platform/host/PhotoAlbum.h"

#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/host/Screenshot.h"

namespace app {

std::string SaveToPhotoAlbum(const platform::RgbaImage& picture, const std::string& folder) {
    namespace fs = std::filesystem;
    if (picture.Empty()) return {};
    std::error_code error;
    fs::create_directories(folder, error);
    // Whether the folder is there now decides, not the error from creating it.
    if (!fs::is_directory(folder, error)) return {};
    // The writer takes OpenGL's row order, bottom row first.
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    std::vector<unsigned char> bottomFirst(picture.pixels.size());
    for (int row = 0; row < picture.height; ++row)
        std::memcpy(bottomFirst.data() + rowBytes * static_cast<std::size_t>(picture.height - 1 - row),
                    picture.pixels.data() + rowBytes * static_cast<std::size_t>(row), rowBytes);
    const fs::path temporary = fs::path(folder) / ".photo-writing.png";
    if (!WritePng(temporary.string(), bottomFirst, picture.width, picture.height)) {
        fs::remove(temporary, error);
        return {};
    }
    // The lowest free number is taken: beside photo-1 and photo-3 the new one is photo-2. The
    // check comes first because a POSIX rename replaces an existing file.
    for (int n = 1; n < 100000; ++n) {
        const fs::path path = fs::path(folder) / ("photo-" + std::to_string(n) + ".png");
        if (fs::exists(path, error)) continue;
        fs::rename(temporary, path, error);
        if (error) break;
        return path.string();
    }
    fs::remove(temporary, error);
    return {};
}

std::vector<std::uint8_t> EncodePng(const platform::RgbaImage& picture) {
    std::vector<std::uint8_t> png;
    if (picture.Empty()) return png;
    // Captures nothing, so it converts to the plain function pointer stb takes; the vector comes
    // in through the context.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(append, &png, picture.width, picture.height, 4, picture.pixels.data(),
                               picture.width * 4) == 0)
        png.clear();
    return png;
}

}  // namespace app
