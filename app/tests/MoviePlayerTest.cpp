/*
 * Drives the movie player, the subtitle overlay and the accelerometer by hand: time moves only
 * through the Advance calls, so a test needs no real waiting. The player and overlay are built
 * anew in their tests, while the accelerometer is one shared instance whose state outlasts its
 * test.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/MoviePlayer.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

TEST(AccelerometerTest, KeepsTheReadingAndItsChange) {
    app::Accelerometer& a = app::Accelerometer::GetSharedInstance();
    // The change is measured against the previous reading, so this first one only sets a known
    // start: x goes from 0.5 to 1.0 and y from -1.0 to -0.5, both +0.5.
    a.DidAccelerate(0.5, -1.0, 0.25);
    a.DidAccelerate(1.0, -0.5, 0.25);
    EXPECT_DOUBLE_EQ(a.accel_x, 1.0);
    EXPECT_DOUBLE_EQ(a.dx, 0.5);
    EXPECT_DOUBLE_EQ(a.dy, 0.5);
    EXPECT_DOUBLE_EQ(a.dz, 0.0);
    app::Accelerometer::DisableUpdates();
    EXPECT_EQ(a.UpdateInterval(), 0.0);
    app::Accelerometer::EnableUpdates();
    EXPECT_EQ(a.UpdateInterval(), 0.1);
}

TEST(MoviePlayerTest, AMoviePlaysForItsLengthAndEnds) {
    const kesto_test::TempDir dir;
    const std::string path = dir.Put("movie.m4v", "movie");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(app::MoviePlayer::InitWithFile(path + ".missing", false, true, 2.0), nullptr);
    // The file exists here, so the null comes from the arguments and not from the path.
    EXPECT_EQ(app::MoviePlayer::InitWithFile(path, false, false, 2.0), nullptr);
    auto player = app::MoviePlayer::InitWithFile(path, true, true, 2.0);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsLoading());
    EXPECT_TRUE(player->IsFlipped());
    player->PlayMovie();
    player->Advance(1.0);
    EXPECT_FALSE(player->IsLoading());
    EXPECT_TRUE(player->IsPlaying());
    // The two steps add up to exactly the length of 2.0, which already counts as the end.
    player->Advance(1.0);
    EXPECT_FALSE(player->IsPlaying());
    player->StopMovie();
    EXPECT_FALSE(player->IsOnWindow());
}

TEST(SubtitleOverlayTest, SkipButtonAppearsAfterEightSecondsAndFades) {
    app::SubtitleOverlay overlay;
    overlay.SetSubstText("Hello");
    EXPECT_EQ(overlay.Text(), "Hello");
    overlay.Advance(7.9);
    overlay.TouchesBegan();
    EXPECT_EQ(overlay.SkipAlpha(), 0.0f);
    // 7.9 + 0.2 = 8.1 seconds, just past the limit that made the first touch do nothing.
    overlay.Advance(0.2);
    overlay.TouchesBegan();
    EXPECT_EQ(overlay.SkipAlpha(), 1.0f);
    EXPECT_TRUE(overlay.SkipEnabled());
    // A second touch while it shows hides it.
    overlay.TouchesBegan();
    EXPECT_EQ(overlay.SkipAlpha(), 0.0f);
    EXPECT_FALSE(overlay.SkipEnabled());
    // Shown again: full for 20 ticks, then gone after 20 more.
    overlay.TouchesBegan();
    // At 0.05 seconds a tick, this is 19 ticks, with 0.001 to spare against rounding; the next
    // steps reach about 29 ticks, midway through the fade, and then 41, past its end at 40.
    overlay.Advance(0.05 * 19 + 0.001);
    EXPECT_EQ(overlay.SkipAlpha(), 1.0f);
    overlay.Advance(0.05 * 10);
    EXPECT_GT(overlay.SkipAlpha(), 0.0f);
    EXPECT_LT(overlay.SkipAlpha(), 1.0f);
    overlay.Advance(0.05 * 12);
    EXPECT_EQ(overlay.SkipAlpha(), 0.0f);
    EXPECT_FALSE(overlay.SkipEnabled());
    overlay.ToggleSubtitles();
    EXPECT_EQ(overlay.LabelAlpha(), 0.0f);
}

}  // namespace
