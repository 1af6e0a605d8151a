/*
 * Keeps one State per hosted screen and a list of text events in place of any drawing. Open starts
 * a screen's frame count, Tick runs it down and hands expired screens to Dismiss, and Dismiss is
 * the one path that calls the listener; Close shuts a screen without it. Open, Close, Dismiss and
 * Note report through Record, so the event list follows the order of the calls.
 */
#include "platform/screens/ScreenHost.h"

namespace platform {

const char* HostedScreenName(HostedScreen screen) {
    switch (screen) {
        case HostedScreen::Banner:
            return "banner";
        case HostedScreen::Welcome:
            return "welcome";
        case HostedScreen::CrossPromotion:
            return "cross-promotion";
        case HostedScreen::Limitation:
            return "limitation";
        case HostedScreen::Camera:
            return "camera";
        case HostedScreen::Community:
            return "community";
        case HostedScreen::TrophyNotice:
            return "trophy notice";
        case HostedScreen::WelcomeBack:
            return "welcome back";
    }
    return "?";
}

RecordedScreenHost::RecordedScreenHost(int framesOpen) {
    // Every screen gets the same lifetime first and the banner's is then overwritten, so these two
    // steps cannot be swapped.
    for (State& s : mScreens) s.lifetime = framesOpen;
    mScreens[static_cast<int>(HostedScreen::Banner)].lifetime = -1;
}

void RecordedScreenHost::Open(HostedScreen screen, const std::string& detail) {
    State& s = mScreens[static_cast<int>(screen)];
    s.open = true;
    // Opening a screen that is already up restarts its count: with a lifetime of 3 and one frame
    // left it has three again.
    s.framesLeft = s.lifetime;
    Record(std::string("open ") + HostedScreenName(screen) + ": " + detail);
}

void RecordedScreenHost::Close(HostedScreen screen) {
    State& s = mScreens[static_cast<int>(screen)];
    if (!s.open) return;
    s.open = false;
    Record(std::string("close ") + HostedScreenName(screen));
}

bool RecordedScreenHost::IsOpen(HostedScreen screen) const {
    return mScreens[static_cast<int>(screen)].open;
}

void RecordedScreenHost::Note(HostedScreen screen, const std::string& detail) {
    Record(std::string("note ") + HostedScreenName(screen) + ": " + detail);
}

void RecordedScreenHost::SetClosedListener(std::function<void(HostedScreen)> listener) {
    mListener = std::move(listener);
}

void RecordedScreenHost::Tick() {
    for (int i = 0; i < kHostedScreenCount; ++i) {
        State& s = mScreens[i];
        if (!s.open || s.lifetime < 0) continue;
        // A lifetime of 0 leaves nothing to subtract, so the screen closes at the first Tick, just
        // as with a lifetime of 1.
        if (s.framesLeft > 0) --s.framesLeft;
        if (s.framesLeft == 0) Dismiss(static_cast<HostedScreen>(i));
    }
}

void RecordedScreenHost::Dismiss(HostedScreen screen) {
    State& s = mScreens[static_cast<int>(screen)];
    if (!s.open) return;
    s.open = false;
    Record(std::string("closed by player ") + HostedScreenName(screen));
    // The listener may open the screen again; it sees it closed first.
    if (mListener) mListener(screen);
}

void RecordedScreenHost::SetLifetime(HostedScreen screen, int frames) {
    mScreens[static_cast<int>(screen)].lifetime = frames;
}

void RecordedScreenHost::Record(std::string event) {
    // The echo comes before the move, after which `event` can no longer be relied on to hold its
    // text.
    if (mEcho != nullptr) std::fprintf(mEcho, "[screens] %s\n", event.c_str());
    mEvents.push_back(std::move(event));
}

}  // namespace platform
