/*
 * Holds the latest motion reading with its change, and simulates a movie and its overlay as plain
 * state. No clock is read here: the caller's two separate Advance calls move the movie and the
 * overlay on. The overlay turns that time into fixed ticks, which fade the skip button a touch has
 * shown.
 */
#include "app/MoviePlayer.h"

#include <filesystem>

namespace app {

Accelerometer& Accelerometer::GetSharedInstance() {
    static Accelerometer instance;
    return instance;
}

void Accelerometer::DidAccelerate(double x, double y, double z) {
    // dx, dy and dz hold the old reading first, since accel_* is overwritten before the
    // subtraction. With accel_x 0.2 and x 0.5, dx ends as 0.3.
    dx = accel_x;
    dy = accel_y;
    dz = accel_z;
    accel_x = x;
    accel_y = y;
    accel_z = z;
    dx = x - dx;
    dy = y - dy;
    dz = z - dz;
}

std::unique_ptr<MoviePlayer> MoviePlayer::InitWithFile(const std::string& path, bool flipped,
                                                       bool osAtLeast3_2, double lengthSeconds) {
    std::error_code error;
    if (!osAtLeast3_2 || !std::filesystem::is_regular_file(path, error)) return nullptr;
    std::unique_ptr<MoviePlayer> player(new MoviePlayer());
    player->mLength = lengthSeconds;
    player->mLoading = true;
    player->mOnWindow = true;
    player->mIsFlipped = flipped;
    return player;
}

void MoviePlayer::PlayMovie() {
    mIsMoviePlaying = true;
}

void MoviePlayer::StopMovie() {
    mIsMoviePlaying = false;
    mOnWindow = false;
}

void MoviePlayer::Advance(double seconds) {
    // The file is playable at once: loading ends at the first tick.
    mLoading = false;
    mIsMovieLoaded = true;
    if (!mIsMoviePlaying) return;
    mPosition += seconds;
    if (mPosition >= mLength) mIsMoviePlaying = false;
}

void SubtitleOverlay::Advance(double seconds) {
    mAge += seconds;
    if (mAge >= 8.0) mEnableSkip = true;
    if (!mFading) return;
    mFadeClock += seconds;
    // The remainder carries over: 0.12 s gives two ticks and leaves about 0.02. FadeTick may clear
    // mFading, which ends the loop early.
    while (mFading && mFadeClock >= 0.05) {
        mFadeClock -= 0.05;
        FadeTick();
    }
}

void SubtitleOverlay::TouchesBegan() {
    if (!mEnableSkip) return;
    if (mSkipAlpha != 0.0f) {
        mSkipAlpha = 0.0f;
        mSkipEnabledButton = false;
        mFading = false;
        return;
    }
    mTimeBeforeFade = 20;
    mSkipAlpha = 1.0f;
    mSkipEnabledButton = true;
    mFading = true;
    mFadeClock = 0;
}

// The first 19 ticks after a touch only count down; the 20th is the first to lower the alphas.
void SubtitleOverlay::FadeTick() {
    mTimeBeforeFade -= 1;
    if (mTimeBeforeFade > 0) return;
    mSkipAlpha -= 0.05f;
    mSubtitleButtonAlpha -= 0.05f;
    if (mSkipAlpha <= 0.0f) {
        mSkipAlpha = 0.0f;
        mSubtitleButtonAlpha = 0.0f;
        mSkipEnabledButton = false;
        mFading = false;
    }
}

}  // namespace app
