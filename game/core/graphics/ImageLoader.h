#pragma once
// Pictures that come as ordinary image files (downloaded store icons and the
// like): read whole, decoded, and turned into a square whose side is a power
// of two, the shape textures need. Pixels are 8-bit channels, row after row,
// with the image's own channel count (1 grey, 2 grey and alpha, 3 RGB, 4
// RGBA). Returned buffers belong to the caller, who frees them with
// kesto::Free. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kesto {
namespace stream {
class IStream;
}
}  // namespace kesto

namespace game {

// Pictures wider or higher than this are refused before they are decoded, so
// no square is larger than 4096 x 4096.
constexpr int kMaxImageSide = 4096;

// Reads the whole stream and decodes it with DecodeImageToSquare.
std::uint8_t* LoadImageFromStream(kesto::stream::IStream& stream, int& width, int& height, int& channels);
// Decodes and makes the square; width and height both hold its side. Null
// for bytes that are no image, an image of no pixels or one over
// kMaxImageSide a side (outputs then mean nothing).
std::uint8_t* DecodeImageToSquare(const std::uint8_t* bytes, std::size_t length, int& width, int& height,
                                  int& channels);
// Decodes into RGBA pixels (four bytes each, rows from the top) under the
// same cap; empty for bytes that are no image or one over kMaxImageSide a
// side (width and height then mean nothing).
std::vector<std::uint8_t> DecodeImageRgba(const std::uint8_t* bytes, std::size_t length, int& width,
                                          int& height);
// The square of `source` (width x height pixels of `channels` bytes):
// `source` itself (taken over: the caller's pointer is cleared) when it is
// already a square of a power of two from 2, else a new buffer of the smallest power of
// two (from 2) that holds the larger side, stretched to it by nearest
// neighbour. Returns the side; 0 and null for an image of no pixels or a
// buffer that cannot be had.
int ResampleToSquarePow2(std::uint8_t*& out, std::uint8_t*& source, int width, int height, int channels);
// The pixels of a decoded square of `side` for a texture: copied as they
// are for RGB and RGBA, with four components for grey pictures (one or
// two), `channels` then 4.
std::vector<std::uint8_t> TexturePixels(const std::uint8_t* square, int side, int& channels);

}  // namespace game
