#include "platform/host/PhotoAlbum.h"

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

}  // namespace app
