#pragma once
// Saves a frame read back from OpenGL as a PNG file.

#include <string>
#include <vector>

namespace app {

// `pixels`: RGBA rows of `width` x `height`, bottom row first (as OpenGL
// reads them); the file shows them top row first. False when it cannot be written.
bool WritePng(const std::string& path, const std::vector<unsigned char>& pixels, int width, int height);

}  // namespace app
