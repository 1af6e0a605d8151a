#pragma once
// The photo album the pet photos are saved to: a folder of PNG files in the
// user folder, standing in for the device's album.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/capture/CameraCapture.h"

namespace app {

// Writes `picture` into `folder` (made when missing) as the next free
// "photo-<n>.png", n from 1, through a temporary file renamed into place,
// so the album never holds half a photo. The photo's path; empty, with
// nothing left behind, when the picture is empty or cannot be written.
std::string SaveToPhotoAlbum(const platform::RgbaImage& picture, const std::string& folder);
// The picture as PNG file bytes; empty for an empty picture.
std::vector<std::uint8_t> EncodePng(const platform::RgbaImage& picture);

}  // namespace app
