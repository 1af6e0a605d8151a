/*
 * Loads one picture from disk into a process-wide camera source that stands in for both cameras;
 * loading switches the source off first and on again only once both stills are set.
 */
#include "platform/host/CameraStandIn.h"

#include <stb_image.h>

#include <algorithm>

namespace app {

platform::StillCameraSource& CameraStandIn() {
    static platform::StillCameraSource source;
    return source;
}

bool LoadCameraStill(const std::string& path) {
    platform::StillCameraSource& source = CameraStandIn();
    source.SetEnabled(false);
    if (path.empty()) return true;
    int width = 0, height = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (data == nullptr) return false;
    platform::RgbaImage still;
    still.width = width;
    still.height = height;
    still.pixels.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(data);
    source.SetStill(platform::CameraPosition::kBack, still);
    // Moved only in this last use; the call for the back camera still needs the pixels.
    source.SetStill(platform::CameraPosition::kFront, std::move(still));
    source.SetEnabled(true);
    return true;
}

}  // namespace app
