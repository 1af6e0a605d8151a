#pragma once
// Packs pictures into one texture atlas for the sprite and font builders:
// shelves of pictures sorted by height, a transparent pixel between
// neighbours so filtering never bleeds one picture into the next, and an
// atlas whose sides are powers of two.

#include <cstdint>
#include <string>
#include <vector>

namespace kesto {
namespace video {
struct PvrImage;
}
}  // namespace kesto

namespace larktool {

struct AtlasPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // width x height pixels, rows from the top
    // Where packing put the picture's top-left texel.
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

// Places every picture and draws them all into `atlas`. False with a message
// when they do not fit a texture of kMaxAtlasSide on a side, or a picture's
// pixels do not match its size.
bool PackAtlas(std::vector<AtlasPicture>& pictures, kesto::video::PvrImage& atlas, std::string& error);

// The placement alone (the pictures' pixels are not read): each picture's x
// and y, and the atlas's sides. False with a message when they do not fit.
// With `fit` the sides are the columns and rows the pictures take, not
// powers of two: for an atlas never mipmapped, whose unused texels would
// only take memory.
bool PlaceAtlas(std::vector<AtlasPicture>& pictures, std::uint32_t& width, std::uint32_t& height,
                std::string& error, bool fit = false);

constexpr std::uint32_t kMaxAtlasSide = 4096;

}  // namespace larktool
