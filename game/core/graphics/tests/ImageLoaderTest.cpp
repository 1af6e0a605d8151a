/*
 * Builds small TGA pictures in memory and checks what the image loader makes of them. Pixel values
 * follow one formula of position and channel, so the tests can work out an expected byte without
 * keeping a second picture. The square path returns a raw block that the caller frees with
 * kesto::Free, while the RGBA path returns a vector that is empty on refusal. The tests cover
 * scaling, handover of ownership, refusal, colour expansion and reading from a stream.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/graphics/ImageLoader.h"
#include "master_libs/Kesto/core/Memory.h"
#include "master_libs/Kesto/stream/MemoryStream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Pixel (x, y) of the test pictures: channel c is x * 2 + c, y.
std::uint8_t Channel(int x, int y, int c) {
    // Green holds the row and the other channels the column, so swapped axes or swapped channels
    // show up. Pixel (63, 31) gives 126, 31, 128, 129. The columns read here stay below 100, so x
    // * 2 + 3 fits in a byte without wrapping.
    return static_cast<std::uint8_t>(c == 1 ? y : x * 2 + c);
}

// An uncompressed 32-bit TGA, rows from the top, BGRA on disk.
Bytes Tga(int width, int height, bool pixels = true) {
    // Byte 2 is the TGA image type, 2 for uncompressed true colour. With the two little-endian
    // sizes, the depth and the descriptor the header comes to 18 bytes.
    Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int v : {width, height}) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    out.push_back(32);
    // Bit 5 puts the first row at the top, and the low four bits announce 8 bits of alpha.
    out.push_back(0x28);
    // Without pixels the result is the bare header, which lets a test claim a huge size at no
    // cost.
    for (int y = 0; pixels && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c : {2, 1, 0, 3}) out.push_back(Channel(x, y, c));
        }
    }
    return out;
}

// An uncompressed TGA of 3 channels (BGR on disk) or 1 (grey), rows from the top.
Bytes TgaOf(int width, int height, int channels) {
    // TGA type 2 is true colour and type 3 is greyscale. No alpha is announced, so the descriptor
    // pushed below is 0x20 instead of 0x28.
    Bytes out = {0, 0, static_cast<std::uint8_t>(channels == 3 ? 2 : 3), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int v : {width, height}) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    out.push_back(static_cast<std::uint8_t>(channels * 8));
    out.push_back(0x20);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (channels == 3) {
                for (int c : {2, 1, 0}) out.push_back(Channel(x, y, c));
            } else {
                out.push_back(Channel(x, y, 0));
            }
        }
    }
    return out;
}

// Owns the block that a decode hands out and frees it at the end of the scope, also when an ASSERT
// leaves the test early. Decode overwrites the pointer without freeing it, so an object is used
// for one decode. A refused picture leaves the pointer null.
struct Square {
    std::uint8_t* pixels = nullptr;
    int width = -1;
    int height = -1;
    int channels = -1;
    ~Square() { kesto::Free(pixels); }
    void Decode(const Bytes& bytes) {
        pixels = game::DecodeImageToSquare(bytes.data(), bytes.size(), width, height, channels);
    }
    // Rows follow each other without padding. For the 64-wide RGB square, one row down is 64 * 3 =
    // 192 bytes.
    const std::uint8_t* At(int row, int column) const { return pixels + (row * width + column) * channels; }
};

// The longer side is rounded up to a power of two and used for both directions: 100 x 50 gives
// 128, 64 x 32 gives 64, and 1 x 1 gives 2.
TEST(ImageLoaderTest, PicturesBecomePowerOfTwoSquares) {
    // 100 x 50 RGBA: column j from int(100 / 128 * j), row i from int(50 / 128 * i).
    Square wide;
    wide.Decode(Tga(100, 50));
    ASSERT_NE(wide.pixels, nullptr);
    EXPECT_EQ(wide.width, 128);
    EXPECT_EQ(wide.height, 128);
    EXPECT_EQ(wide.channels, 4);
    for (int i : {0, 1, 3, 64, 127}) {
        for (int j : {0, 2, 5, 100, 127}) {
            // The source position is cut down, not rounded or blended. Column 127 reads 0.78125 *
            // 127 = 99.2, so source column 99, and row 127 reads 49.6, so source row 49. Neither
            // runs past the picture.
            const int x = static_cast<int>(100.0f / 128.0f * static_cast<float>(j));
            const int y = static_cast<int>(50.0f / 128.0f * static_cast<float>(i));
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(wide.At(i, j)[c], Channel(x, y, c)) << i << " " << j << " " << c;
        }
    }

    // 64 x 32 RGB: every pixel's three bytes intact, each row 192 bytes.
    Square rgb;
    rgb.Decode(TgaOf(64, 32, 3));
    ASSERT_NE(rgb.pixels, nullptr);
    EXPECT_EQ(rgb.width, 64);
    EXPECT_EQ(rgb.channels, 3);
    // Only the height is stretched here: row 63 reads 32 / 64 * 63 = 31.5, cut to 31, while column
    // 63 stays 63.
    EXPECT_EQ(rgb.At(63, 63)[0], Channel(63, 31, 0));
    EXPECT_EQ(rgb.At(63, 63)[1], Channel(63, 31, 1));
    EXPECT_EQ(rgb.At(63, 63)[2], Channel(63, 31, 2));
    EXPECT_EQ(rgb.At(1, 0) - rgb.At(0, 0), 192);

    // 1 x 1 grey: 2 x 2 copies of its pixel.
    Square dot;
    dot.Decode(TgaOf(1, 1, 1));
    ASSERT_NE(dot.pixels, nullptr);
    EXPECT_EQ(dot.width, 2);
    EXPECT_EQ(dot.channels, 1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(dot.pixels[k], Channel(0, 0, 0));
}

TEST(ImageLoaderTest, APowerOfTwoSquareIsTakenOverAsItIs) {
    auto* source = static_cast<std::uint8_t*>(kesto::Calloc(64 * 64 * 4));
    // The call clears source when it takes the block over, so the address is kept here for the
    // comparison.
    std::uint8_t* const original = source;
    std::uint8_t* out = nullptr;
    EXPECT_EQ(game::ResampleToSquarePow2(out, source, 64, 64, 4), 64);
    EXPECT_EQ(out, original);
    EXPECT_EQ(source, nullptr);
    // The block has one owner at a time. After the handover that is out, and source is null, so it
    // is freed once.
    kesto::Free(out);

    // No pixels: no square.
    std::uint8_t byte = 0;
    // This points at a local variable, not at an allocated block. A refusal has to leave it with
    // the caller, and out, still holding the freed address, has to be reset to null.
    std::uint8_t* none = &byte;
    EXPECT_EQ(game::ResampleToSquarePow2(out, none, 0, 5, 4), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(none, &byte);
}

// Sizes above 4096 are refused by either decoder. The largest case, 65535 x 65535 at four bytes a
// pixel, would need over 17 billion bytes, more than a 32-bit size can count.
TEST(ImageLoaderTest, OversizedAndDamagedPicturesAreRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Bytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    Bytes odd = Tga(8, 8);
    // Offset 16 is reached after the 12 leading bytes and the two 2-byte sizes.
    odd[16] = 13;  // bits per pixel no decoder knows
    // The header alone is enough to refuse: no pixel is there to decode.
    for (const Case& c :
         {Case{"wider than 4096", Tga(4097, 1, false)}, Case{"higher than 4096", Tga(1, 5000, false)},
          Case{"as large as the format allows", Tga(65535, 65535, false)}, Case{"not an image", garbage},
          Case{"13 bits a pixel", odd}, Case{"empty", Bytes()},
          // Formats no picture of the game comes in are not decoded at all.
          Case{"a 16-bit grey map cut after its header",
               Bytes{'P', '5', '\n', '9', ' ', '9', '\n', '6', '5', '5', '3', '5', '\n', 1, 2, 3, 4}},
          Case{"a whole 8-bit grey map",
               Bytes{'P', '5', ' ', '1', ' ', '1', ' ', '2', '5', '5', '\n', 0x80}}}) {
        Square square;
        square.Decode(c.bytes);
        EXPECT_EQ(square.pixels, nullptr) << c.name;
        // The vector decoder has no null to return, so an empty result is its sign of refusal.
        int width = 0, height = 0;
        EXPECT_TRUE(game::DecodeImageRgba(c.bytes.data(), c.bytes.size(), width, height).empty()) << c.name;
    }
}

TEST(ImageLoaderTest, PicturesDecodeToRgbaAtTheirOwnSize) {
    struct Case {
        const char* name;
        Bytes bytes;
        int channels;
    };
    for (const Case& c :
         {Case{"grey", TgaOf(3, 2, 1), 1}, Case{"RGB", TgaOf(3, 2, 3), 3}, Case{"RGBA", Tga(3, 2), 4}}) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0;
        const Bytes rgba = game::DecodeImageRgba(c.bytes.data(), c.bytes.size(), width, height);
        ASSERT_EQ(width, 3);
        ASSERT_EQ(height, 2);
        ASSERT_EQ(rgba.size(), 3u * 2u * 4u);
        // The last of the six pixels, at byte (3 + 2) * 4 = 20. Its column and row differ, so a
        // transposed result would not match.
        const std::uint8_t* pixel = rgba.data() + (1 * 3 + 2) * 4;  // (2, 1)
        const bool grey = c.channels == 1;
        EXPECT_EQ(pixel[0], Channel(2, 1, 0));
        // Grey is copied into red, green and blue. A picture without alpha of its own comes out
        // opaque.
        EXPECT_EQ(pixel[1], grey ? Channel(2, 1, 0) : Channel(2, 1, 1));
        EXPECT_EQ(pixel[2], grey ? Channel(2, 1, 0) : Channel(2, 1, 2));
        EXPECT_EQ(pixel[3], c.channels == 4 ? Channel(2, 1, 3) : 0xFF);
    }
}

TEST(ImageLoaderTest, StreamsAreReadWhole) {
    Bytes tga = Tga(3, 5);
    kesto::stream::MemoryStream stream(tga.data(), static_cast<std::uint32_t>(tga.size()),
                                       kesto::String("icon.tga"));
    int width = 0;
    int height = 0;
    int channels = 0;
    // The stream path gives the same kind of square as the decoder: the longer side, 5, goes up to
    // 8. The block belongs to the caller.
    std::uint8_t* pixels = game::LoadImageFromStream(stream, width, height, channels);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(channels, 4);
    kesto::Free(pixels);
}

}  // namespace
