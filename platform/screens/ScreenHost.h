#pragma once
// The screens the phone's platform shows above the game's drawing view: the
// ad banner, the welcome and cross-promotion web views, the age-gate and
// purchase-limit screens, the pet camera and the community web views. This
// platform draws none of them: RecordedScreenHost records what each would
// show, keeps it "up" for a number of frames as a player would, then closes
// it and tells the listener. What a screen is told is recorded as given, so
// callers never hand it identifiers or tokens.

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class HostedScreen {
    Banner,
    Welcome,
    CrossPromotion,
    Limitation,
    Camera,
    Community,
    TrophyNotice,
    WelcomeBack,
};
inline constexpr int kHostedScreenCount = 8;

const char* HostedScreenName(HostedScreen screen);

class ScreenHost {
public:
    virtual ~ScreenHost() = default;
    // Shows the screen (again, when it is up: it then shows the new `detail`).
    virtual void Open(HostedScreen screen, const std::string& detail) = 0;
    // The program takes the screen away; the closed listener is not called.
    virtual void Close(HostedScreen screen) = 0;
    virtual bool IsOpen(HostedScreen screen) const = 0;
    // Something a screen is told while up or down (a banner's orientation).
    virtual void Note(HostedScreen screen, const std::string& detail) = 0;
    // Called once every time the player closes a screen.
    virtual void SetClosedListener(std::function<void(HostedScreen)> listener) = 0;
    // The device has a camera for the pet photos.
    virtual bool HasCamera() const = 0;
};

class RecordedScreenHost : public ScreenHost {
public:
    // A negative lifetime keeps a screen up until it is closed. The banner
    // stays until hidden; the other screens close after `framesOpen` frames.
    explicit RecordedScreenHost(int framesOpen = 1);

    void Open(HostedScreen screen, const std::string& detail) override;
    void Close(HostedScreen screen) override;
    bool IsOpen(HostedScreen screen) const override;
    void Note(HostedScreen screen, const std::string& detail) override;
    void SetClosedListener(std::function<void(HostedScreen)> listener) override;
    bool HasCamera() const override { return mHasCamera; }

    // One frame passes: screens whose time is up are closed by the "player".
    void Tick();
    // The player closes the screen now (nothing when it is not up).
    void Dismiss(HostedScreen screen);
    void SetLifetime(HostedScreen screen, int frames);
    void SetHasCamera(bool has) { mHasCamera = has; }
    // Also writes every event as a line to `stream` (null: only recorded).
    void SetEcho(std::FILE* stream) { mEcho = stream; }

    // "open welcome: ...", "note banner: ...", "close camera", "closed by player camera".
    const std::vector<std::string>& Events() const { return mEvents; }
    void ClearEvents() { mEvents.clear(); }

private:
    void Record(std::string event);

    struct State {
        bool open = false;
        int lifetime = 1;
        int framesLeft = 0;
    };
    std::array<State, kHostedScreenCount> mScreens;
    std::function<void(HostedScreen)> mListener;
    std::vector<std::string> mEvents;
    std::FILE* mEcho = nullptr;
    bool mHasCamera = true;
};

}  // namespace platform
