/*
 * Turns encoded image bytes into raw 8-bit pixels, either as a power-of-two square or as plain
 * RGBA. Both ways first go through one decoder step that checks the size cap on the header and
 * again on the result. The stream loader reads everything into a temporary buffer and hands it to
 * the square path, where the resampler either takes the decoded buffer over or fills a new one.
 * Ownership moves through pointer references: a source pointer that is still set after resampling
 * must be freed by whoever passed it.
 */
#include "game/core/graphics/ImageLoader.h"

#include <climits>
#include <cstring>
#include <vector>

#include "game/core/graphics/StbImage.h"
#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/stream/IStream.h"

namespace game {

namespace {

// Sides count from 2: a 1 x 1 picture is made 2 x 2 like any other.
bool IsSquareSide(int value) {
    // Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, while 96 & 95
    // leaves 64.
    return value >= 2 && (value & (value - 1)) == 0;
}

}  // namespace

int ResampleToSquarePow2(std::uint8_t*& out, std::uint8_t*& source, int width, int height, int channels) {
    out = nullptr;
    if (source == nullptr || width <= 0 || height <= 0 || channels <= 0 || width > kMaxImageSide ||
        height > kMaxImageSide) {
        return 0;
    }
    if (width == height && IsSquareSide(width)) {
        // The buffer changes hands without a copy. The cleared source tells the caller that there
        // is nothing left to free.
        out = source;
        source = nullptr;
        return width;
    }
    const int larger = width > height ? width : height;
    // Doubles until the larger side fits: 100 x 60 gives 128. With sides capped at 4096 the
    // doubling ends there at the latest, so it cannot overflow.
    int side = 2;
    while (side < larger) side *= 2;
    const std::size_t pixel = static_cast<std::size_t>(channels);
    const std::size_t size = static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * pixel;
    auto* square = static_cast<std::uint8_t*>(kesto::Calloc(size));
    if (square == nullptr) return 0;
    // Source pixels per target pixel, at most 1. A width of 3 on a side of 4 steps by 0.75, so
    // columns 0 to 3 read source columns 0, 0, 1 and 2. The last product stays below the width,
    // which keeps the reads inside the source.
    const float stepX = static_cast<float>(width) / static_cast<float>(side);
    const float stepY = static_cast<float>(height) / static_cast<float>(side);
    for (int i = 0; i < side; ++i) {
        const auto row = static_cast<std::size_t>(stepY * static_cast<float>(i));
        for (int j = 0; j < side; ++j) {
            const auto column = static_cast<std::size_t>(stepX * static_cast<float>(j));
            std::memcpy(square + (static_cast<std::size_t>(i) * static_cast<std::size_t>(side) + j) * pixel,
                        source + (row * static_cast<std::size_t>(width) + column) * pixel, pixel);
        }
    }
    out = square;
    return side;
}

namespace {

// The picture's pixels with its own channel count (free with LarkImageFree);
// null for bytes that are no image or one over the cap.
std::uint8_t* DecodeCapped(const std::uint8_t* bytes, std::size_t length, int& width, int& height,
                           int& channels) {
    width = height = channels = 0;
    // The decoder takes its length as an int, so a longer buffer is refused before the cast could
    // change its value.
    if (bytes == nullptr || length == 0 || length > static_cast<std::size_t>(INT_MAX)) return nullptr;
    const int size = static_cast<int>(length);
    // The header first: an oversized picture is refused before any pixel is decoded.
    if (LarkImageInfo(bytes, size, &width, &height, &channels) == 0 || width <= 0 || height <= 0 ||
        width > kMaxImageSide || height > kMaxImageSide) {
        return nullptr;
    }
    // The decoder writes the sizes anew, so they are checked again. The channel range matters to
    // DecodeImageRgba, which picks bytes by channel number.
    std::uint8_t* decoded = LarkImageDecode(bytes, size, &width, &height, &channels);
    if (decoded == nullptr || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        channels < 1 || channels > 4) {
        LarkImageFree(decoded);
        return nullptr;
    }
    return decoded;
}

}  // namespace

std::uint8_t* DecodeImageToSquare(const std::uint8_t* bytes, std::size_t length, int& width, int& height,
                                  int& channels) {
    std::uint8_t* decoded = DecodeCapped(bytes, length, width, height, channels);
    if (decoded == nullptr) return nullptr;
    std::uint8_t* square = nullptr;
    std::uint8_t* source = decoded;
    const int side = ResampleToSquarePow2(square, source, width, height, channels);
    // Source is null here if the square is the decoded buffer itself. Otherwise the decoded pixels
    // are still ours to free, whether or not resampling succeeded.
    if (source != nullptr) LarkImageFree(source);
    if (square == nullptr) return nullptr;
    width = height = side;
    return square;
}

std::vector<std::uint8_t> DecodeImageRgba(const std::uint8_t* bytes, std::size_t length, int& width,
                                          int& height) {
    int channels = 0;
    std::uint8_t* decoded = DecodeCapped(bytes, length, width, height, channels);
    if (decoded == nullptr) return {};
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> rgba(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* in = decoded + i * static_cast<std::size_t>(channels);
        std::uint8_t* out = rgba.data() + i * 4;
        // One or two channels mean grey, spread over red, green and blue: the pair 80, 128 becomes
        // 80, 80, 80, 128. Without an alpha channel the pixel is opaque.
        const bool grey = channels < 3;
        out[0] = in[0];
        out[1] = grey ? in[0] : in[1];
        out[2] = grey ? in[0] : in[2];
        out[3] = channels == 2 ? in[1] : channels == 4 ? in[3] : 0xFF;
    }
    LarkImageFree(decoded);
    return rgba;
}

std::uint8_t* LoadImageFromStream(kesto::stream::IStream& stream, int& width, int& height, int& channels) {
    width = height = channels = 0;
    stream.Start();
    const std::uint32_t size = stream.Size();
    stream.SeekBeg(0);
    // An empty stream still asks for one byte, so null can mean a failed allocation. Its read
    // length of 0 is then turned down by the decoder step.
    auto* bytes = static_cast<std::uint8_t*>(kesto::Calloc(size == 0 ? 1 : size));
    std::uint8_t* pixels = nullptr;
    if (bytes != nullptr) {
        const std::uint32_t read = stream.Read(bytes, size);
        // The count really read is passed on, not the stream's size, so a short read does not
        // offer the unread tail as image data.
        pixels = DecodeImageToSquare(bytes, read, width, height, channels);
        kesto::Free(bytes);
    }
    stream.Finish();
    return pixels;
}

std::vector<std::uint8_t> TexturePixels(const std::uint8_t* square, int side, int& channels) {
    const std::size_t count = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    if (channels >= 3)
        return std::vector<std::uint8_t>(square, square + count * static_cast<std::size_t>(channels));
    std::vector<std::uint8_t> wide(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t grey = square[i * static_cast<std::size_t>(channels)];
        wide[i * 4] = wide[i * 4 + 1] = wide[i * 4 + 2] = grey;
        wide[i * 4 + 3] = channels == 2 ? square[i * 2 + 1] : 255;
    }
    // Changed after the loop, because the loop still steps through the square by the old count.
    channels = 4;
    return wide;
}

}  // namespace game
