// The photo album folder: photos land as numbered PNG files, read back
// pixel for pixel, and a failed write leaves nothing behind.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/PhotoAlbum.h"

namespace {

// Packs red from the column, green from the row, a fixed blue and full alpha in the lowest byte,
// so a swapped axis or channel would show in the comparison. In Picture(5, 3, 10) the pixel at (4,
// 2) has red 160, green 180, blue 10.
platform::RgbaImage Picture(int w, int h, std::uint8_t blue) {
    platform::RgbaImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Set(x, y,
                      static_cast<std::uint32_t>(x * 40) << 24 | static_cast<std::uint32_t>(y * 90) << 16 |
                          static_cast<std::uint32_t>(blue) << 8 | 0xFFu);
    return image;
}

std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PhotoAlbumTest, PhotosAreNumberedPngFilesReadBackPixelForPixel) {
    const kesto_test::TempDir dir;
    const std::string album = dir / "documents/album";
    const platform::RgbaImage first = Picture(5, 3, 10);
    const platform::RgbaImage second = Picture(2, 4, 200);
    // Nothing here creates "documents" or "album", so the save has to make both levels itself.
    EXPECT_EQ(app::SaveToPhotoAlbum(first, album), album + "/photo-1.png");
    EXPECT_EQ(app::SaveToPhotoAlbum(second, album), album + "/photo-2.png");
    EXPECT_EQ(Files(album), (std::vector<std::string>{"photo-1.png", "photo-2.png"}));
    for (const auto& [name, picture] :
         {std::pair{"photo-1.png", &first}, std::pair{"photo-2.png", &second}}) {
        int width = 0, height = 0, channels = 0;
        // The last argument asks for four channels per pixel whatever the file holds, which
        // matches the RGBA layout of `pixels`; `channels` receives the file's own count.
        unsigned char* data = stbi_load((album + "/" + name).c_str(), &width, &height, &channels, 4);
        // An assertion rather than an expectation, because the lines below read through the
        // pointer.
        ASSERT_NE(data, nullptr) << name;
        EXPECT_EQ(width, picture->width);
        EXPECT_EQ(height, picture->height);
        EXPECT_EQ(std::vector<std::uint8_t>(data, data + picture->pixels.size()), picture->pixels) << name;
        stbi_image_free(data);
    }
    // The same pixels as PNG bytes in memory (the shares' form).
    const std::vector<std::uint8_t> png = app::EncodePng(first);
    int width = 0, height = 0, channels = 0;
    unsigned char* data =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(width, first.width);
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + first.pixels.size()), first.pixels);
    stbi_image_free(data);
    // A picture without pixels has no PNG form: the result is an empty vector.
    EXPECT_TRUE(app::EncodePng(platform::RgbaImage()).empty());
}

TEST(PhotoAlbumTest, NothingIsWrittenForAnEmptyPictureOrAFolderThatCannotBe) {
    const kesto_test::TempDir dir;
    const std::string album = dir / "album";
    EXPECT_EQ(app::SaveToPhotoAlbum(platform::RgbaImage(), album), "");
    const std::string blocked = dir / "blocked";
    // The temporary stream closes at the end of this statement, so a plain file holds the folder's
    // path before the save is tried.
    std::ofstream(blocked) << "a file where the folder would be";
    EXPECT_EQ(app::SaveToPhotoAlbum(Picture(2, 2, 0), blocked), "");
    // Either no folder or an empty one passes. The existence check must come first, since Files
    // throws on a missing folder.
    EXPECT_FALSE(std::filesystem::exists(album) && !Files(album).empty());
}

}  // namespace
