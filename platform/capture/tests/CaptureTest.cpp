// The capture layer over the stand-in camera source, and the composed photo:
// exact pixels for known stills, overlays and placements.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/capture/CameraCapture.h"
#include "platform/capture/PhotoCompose.h"

namespace {

using platform::CameraPosition;
using platform::CaptureManager;
using platform::RgbaImage;

constexpr std::uint32_t kRed = 0xFF0000FFu, kBlue = 0x0000FFFFu, kBlack = 0x000000FFu;

// A picture whose pixel (x, y) is (x, y, 7, 255).
RgbaImage Numbered(int w, int h) {
    RgbaImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Set(x, y,
                      static_cast<std::uint32_t>(x) << 24 | static_cast<std::uint32_t>(y) << 16 | 0x07FFu);
    return image;
}

struct Delegate : platform::ICaptureDelegate {
    void ImageWasCaptured(CaptureManager&, const RgbaImage& picture) override { pictures.push_back(picture); }
    void CaptureFailed(CaptureManager&, const std::string& error) override { errors.push_back(error); }
    std::vector<RgbaImage> pictures;
    std::vector<std::string> errors;
};

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_source.SetStill(CameraPosition::kBack, Numbered(4, 3));
        m_source.SetStill(CameraPosition::kFront, Numbered(3, 2));
        m_source.SetEnabled(true);
    }
    platform::StillCameraSource m_source;
    Delegate m_delegate;
};

TEST_F(CaptureTest, TheStandInHasNoCameraUntilTurnedOn) {
    platform::StillCameraSource off;
    off.SetStill(CameraPosition::kBack, Numbered(2, 2));
    EXPECT_FALSE(platform::HasCameraDevice(off));
    CaptureManager manager(off, &m_delegate, 1);
    EXPECT_FALSE(manager.SetupSession());
    manager.CaptureImage();
    EXPECT_TRUE(m_delegate.pictures.empty());
    EXPECT_EQ(m_delegate.errors.size(), 1u);
    off.SetEnabled(true);
    EXPECT_TRUE(platform::HasCameraDevice(off));
}

TEST_F(CaptureTest, TheBackStillArrivesAsTakenTheFrontOneMirrored) {
    CaptureManager manager(m_source, &m_delegate, 1);
    ASSERT_TRUE(manager.SetupSession());
    EXPECT_EQ(manager.GetCurrentCamera(), CameraPosition::kBack);
    EXPECT_FLOAT_EQ(manager.GetCameraAspect(), 4.0f / 3.0f);
    manager.CaptureImage();
    ASSERT_TRUE(manager.ToggleCamera());
    EXPECT_EQ(manager.GetCurrentCamera(), CameraPosition::kFront);
    EXPECT_FLOAT_EQ(manager.GetCameraAspect(), 1.5f);
    manager.CaptureImage();
    ASSERT_EQ(m_delegate.pictures.size(), 2u);
    EXPECT_EQ(m_delegate.pictures[0].pixels, Numbered(4, 3).pixels);
    const RgbaImage& front = m_delegate.pictures[1];
    ASSERT_EQ(front.width, 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(front.At(x, y), Numbered(3, 2).At(2 - x, y)) << x << "," << y;
    ASSERT_TRUE(manager.ToggleCamera());
    EXPECT_EQ(manager.GetCurrentCamera(), CameraPosition::kBack);
}

TEST_F(CaptureTest, OneCameraCannotSwitchAndAZeroSizedFormatIsFourThirds) {
    platform::StillCameraSource one;
    one.SetStill(CameraPosition::kFront, RgbaImage());
    one.SetEnabled(true);
    CaptureManager manager(one, &m_delegate, 3);
    ASSERT_TRUE(manager.SetupSession()) << "the front camera alone";
    EXPECT_EQ(manager.CameraCount(), 1u);
    EXPECT_FALSE(manager.ToggleCamera());
    EXPECT_EQ(manager.GetCurrentCamera(), CameraPosition::kFront);
    EXPECT_FLOAT_EQ(manager.GetCameraAspect(), CaptureManager::kDefaultAspect);
    manager.CaptureImage();
    EXPECT_EQ(m_delegate.errors.size(), 1u) << "an empty still is a failed capture";
}

TEST_F(CaptureTest, OnlyTheFourOrientationsAreKept) {
    CaptureManager manager(m_source, &m_delegate, 5);
    EXPECT_EQ(manager.GetOrientation(), 0);
    const int reports[][2] = {{3, 3}, {5, 3}, {6, 3}, {0, 3}, {2, 2}, {4, 4}, {7, 4}, {1, 1}};
    for (const auto& report : reports) {
        manager.DeviceOrientationDidChange(report[0]);
        EXPECT_EQ(manager.GetOrientation(), report[1]) << report[0];
    }
}

TEST_F(CaptureTest, APluggedCameraFillsOnlyAnEmptySessionAndCannotBeSwitched) {
    CaptureManager manager(m_source, &m_delegate, 1);
    ASSERT_TRUE(manager.SetupSession());
    manager.OnCameraConnected(CameraPosition::kFront);
    EXPECT_EQ(manager.GetCurrentCamera(), CameraPosition::kBack) << "one input is there already";
    manager.OnCameraDisconnected(CameraPosition::kBack);
    EXPECT_FALSE(manager.HasInput());
    manager.CaptureImage();
    EXPECT_EQ(m_delegate.errors.size(), 1u);
    manager.OnCameraConnected(CameraPosition::kFront);
    EXPECT_TRUE(manager.HasInput());
    EXPECT_EQ(manager.GetCurrentCamera(), CameraPosition::kNone);
    EXPECT_FALSE(manager.ToggleCamera());
    manager.CaptureImage();
    ASSERT_EQ(m_delegate.pictures.size(), 1u);
    EXPECT_EQ(m_delegate.pictures[0].pixels, Numbered(3, 2).pixels) << "not mirrored";
    manager.KillSession();
    manager.CaptureImage();
    EXPECT_EQ(m_delegate.pictures.size(), 1u);
}

// The covered pixels of an 8 x 6 black still under a red overlay.
std::vector<std::pair<int, int>> Covered(const RgbaImage& photo) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x)
            if (photo.At(x, y) == kRed) out.push_back({x, y});
    return out;
}

// The pixels from (x0, y0) up to (x1, y1), row by row.
std::vector<std::pair<int, int>> Block(int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> out;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) out.push_back({x, y});
    return out;
}

TEST(PhotoComposeTest, TheOverlayLandsWhereThePreviewShowedIt) {
    struct Case {
        const char* name;
        int overlayW, overlayH;
        platform::OverlayPlacement placement;
        platform::PreviewFrame preview;
        std::vector<std::pair<int, int>> covered;
    };
    const float quarter = static_cast<float>(M_PI) / 2.0f;
    const Case cases[] = {
        {"as placed", 2, 2, {1.0f, 0.0f, 3.0f, 2.0f}, {0, 0, 8, 6}, Block(3, 2, 5, 4)},
        {"the preview's corner", 2, 2, {1.0f, 0.0f, 13.0f, 22.0f}, {10, 20, 8, 6}, Block(3, 2, 5, 4)},
        {"twice the size about its centre", 2, 2, {2.0f, 0.0f, 3.0f, 2.0f}, {0, 0, 8, 6}, Block(2, 1, 6, 5)},
        {"a quarter turn stands it up", 4, 2, {1.0f, quarter, 2.0f, 2.0f}, {0, 0, 8, 6}, Block(3, 1, 5, 5)},
        {"a preview half the still's size", 1, 1, {1.0f, 0.0f, 1.0f, 2.0f}, {0, 0, 4, 3}, Block(2, 4, 4, 6)},
        {"off the still", 2, 2, {1.0f, 0.0f, 20.0f, 2.0f}, {0, 0, 8, 6}, {}},
    };
    const RgbaImage still(8, 6, kBlack);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbaImage overlay(c.overlayW, c.overlayH, kRed);
        const RgbaImage photo = platform::ComposePhoto(still, overlay, c.placement, c.preview);
        EXPECT_EQ(Covered(photo), c.covered);
        EXPECT_EQ(photo.width, 8);
    }
}

TEST(PhotoComposeTest, TheOverlayBlendsByItsAlpha) {
    const RgbaImage overlay(1, 1, 0xFF000080u);  // red at half alpha
    const RgbaImage photo =
        platform::ComposePhoto(RgbaImage(2, 1, kBlue), overlay, {1.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 2, 1});
    EXPECT_EQ(photo.At(0, 0), 0x80007FFFu);
    EXPECT_EQ(photo.At(1, 0), kBlue);
    EXPECT_EQ(platform::ComposePhoto(photo, RgbaImage(), {}, {0, 0, 2, 1}).pixels, photo.pixels);
}

TEST(PhotoComposeTest, EachOrientationTurnsThePhotoUpright) {
    // 3 x 2, numbered; where each source pixel lands.
    struct Case {
        int orientation;
        int width, height;
        std::vector<std::pair<int, int>> at;  // of (0,0), (2,0), (0,1)
    };
    const Case cases[] = {
        {1, 3, 2, {{0, 0}, {2, 0}, {0, 1}}}, {2, 3, 2, {{2, 1}, {0, 1}, {2, 0}}},
        {3, 2, 3, {{0, 2}, {0, 0}, {1, 2}}}, {4, 2, 3, {{1, 0}, {1, 2}, {0, 0}}},
        {0, 3, 2, {{0, 0}, {2, 0}, {0, 1}}},
    };
    const RgbaImage picture = Numbered(3, 2);
    const std::pair<int, int> sources[] = {{0, 0}, {2, 0}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const RgbaImage upright = platform::TurnUpright(picture, c.orientation);
        ASSERT_EQ(upright.width, c.width);
        ASSERT_EQ(upright.height, c.height);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(upright.At(c.at[i].first, c.at[i].second),
                      picture.At(sources[i].first, sources[i].second))
                << i;
    }
}

}  // namespace
