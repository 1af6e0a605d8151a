#pragma once
// Stand-ins for the phone's accelerometer, full-screen movie player and the
// subtitle overlay with its skip button. This platform has no motion sensor
// and no video output: the player "plays" a movie file of the shipped data
// for its given length and then ends, and the overlay's timers run on the
// time the caller advances, so tests drive them without waiting.

#include <memory>
#include <string>

namespace app {

class Accelerometer {
public:
    static Accelerometer& GetSharedInstance();
    static void EnableUpdates() { GetSharedInstance().mUpdateInterval = 0.1; }
    static void DisableUpdates() { GetSharedInstance().mUpdateInterval = 0.0; }

    void DidAccelerate(double x, double y, double z);
    double UpdateInterval() const { return mUpdateInterval; }

    double accel_x = 0, accel_y = 0, accel_z = 0;
    double dx = 0, dy = 0, dz = 0;

private:
    double mUpdateInterval = 0.1;
};

class MoviePlayer {
public:
    // Null when the file is missing or the system is older than 3.2.
    static std::unique_ptr<MoviePlayer> InitWithFile(const std::string& path, bool flipped, bool osAtLeast3_2,
                                                     double lengthSeconds);

    void PlayMovie();
    void StopMovie();
    // Time passes for the movie: it becomes playable, then ends after its length.
    void Advance(double seconds);
    bool IsPlaying() const { return mIsMoviePlaying; }
    bool IsLoading() const { return mLoading; }
    bool IsFlipped() const { return mIsFlipped; }
    bool IsOnWindow() const { return mOnWindow; }

private:
    MoviePlayer() = default;
    double mLength = 0;
    double mPosition = 0;
    bool mIsMoviePlaying = false;
    bool mIsMovieLoaded = false;
    bool mIsFlipped = false;
    bool mLoading = false;
    bool mOnWindow = false;
};

// The subtitle overlay: two lines of subtitle and a skip button that a touch
// shows after the first 8 seconds and that fades after 20 ticks of 0.05 s.
class SubtitleOverlay {
public:
    SubtitleOverlay() = default;

    void Advance(double seconds);
    void TouchesBegan();
    void SetSubstText(const std::string& text) { mText = text; }
    void ToggleSubtitles() { mLabelAlpha = mLabelAlpha == 0.0f ? 1.0f : 0.0f; }
    void HideSubtitle() {
        mSubtitleButtonAlpha = 0.0f;
        mLabelAlpha = 0.0f;
    }

    const std::string& Text() const { return mText; }
    float SkipAlpha() const { return mSkipAlpha; }
    bool SkipEnabled() const { return mSkipEnabledButton; }
    float LabelAlpha() const { return mLabelAlpha; }

private:
    void FadeTick();

    std::string mText;
    double mAge = 0;
    bool mEnableSkip = false;
    float mSkipAlpha = 0.0f;
    float mSubtitleButtonAlpha = 1.0f;
    float mLabelAlpha = 1.0f;
    bool mSkipEnabledButton = false;
    float mTimeBeforeFade = 0.0f;
    bool mFading = false;
    double mFadeClock = 0;
};

}  // namespace app
