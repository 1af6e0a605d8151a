// The picture picker over a photo album folder and a stand-in camera still.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/capture/PicturePicker.h"

namespace {

using platform::PicturePicker;
using platform::PictureSource;

class PicturePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::path(::testing::TempDir()) / ("picker-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "album" / "inner");
        std::ofstream(folder / "album" / "b.png") << "BBB";
        std::ofstream(folder / "album" / "a.jpg") << "A";
        std::ofstream(folder / "secret.txt") << "outside";
        std::ofstream(folder / "still.png") << "STILL";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(PicturePickerTest, AnswersAlbumFilesByPlainNameAndTheCameraOnlyWithAStill) {
    struct Case {
        std::string name;
        bool chosen;
        const char* bytes;
    } cases[] = {
        {"b.png", true, "BBB"},
        {"a.jpg", true, "A"},
        {"../secret.txt", false, ""},
        {"", false, ""},
        {"missing.png", false, ""},
        {"inner", false, ""},
        {"..", false, ""},
        {(folder / "secret.txt").string(), false, ""},
    };
    PicturePicker picker({(folder / "album").string(), "", ""});
    EXPECT_TRUE(picker.SourceAvailable(PictureSource::kLibrary));
    EXPECT_FALSE(picker.SourceAvailable(PictureSource::kCamera));
    EXPECT_FALSE(picker.Start(PictureSource::kCamera, nullptr, nullptr));
    EXPECT_FALSE(picker.Showing());
    EXPECT_EQ(picker.AlbumPictures(), (std::vector<std::string>{"a.jpg", "b.png"}));
    EXPECT_FALSE(picker.Choose("b.png"));  // nothing on show
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        int cancels = 0;
        ASSERT_TRUE(picker.Start(
            PictureSource::kLibrary,
            [&got](std::vector<std::uint8_t> bytes) { got.emplace_back(bytes.begin(), bytes.end()); },
            [&cancels] { ++cancels; }));
        EXPECT_EQ(picker.Choose(c.name), c.chosen);
        EXPECT_EQ(picker.Showing(), !c.chosen);
        if (c.chosen) {
            EXPECT_EQ(got, std::vector<std::string>{c.bytes});
        } else {
            EXPECT_TRUE(got.empty());
            EXPECT_TRUE(picker.Cancel());
            EXPECT_EQ(cancels, 1);
        }
        EXPECT_FALSE(picker.Cancel());
    }

    PicturePicker camera({(folder / "album").string(), "", (folder / "still.png").string()});
    ASSERT_TRUE(camera.Start(
        PictureSource::kCamera,
        [](std::vector<std::uint8_t> bytes) { EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "STILL"); },
        nullptr));
    EXPECT_TRUE(camera.Choose("anything"));
    EXPECT_FALSE(camera.Showing());
}

}  // namespace
