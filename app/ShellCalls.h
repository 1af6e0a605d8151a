#pragma once
// Plain functions through which game code reaches the delegate's hosted
// screens, the sound around them, cross-promotion tracking, the support page
// and open-graph posts. Each does nothing without a shared AppController
// or without the neighbour it needs.

#include <cstddef>
#include <cstdint>

namespace platform {
class UrlOpener;
}

namespace app {

struct ShellServices;

void ShowCrossPromotion();
void InitWelcomeScreen();
void ShowLimitationsScreens();
void ShowCoppaLimitationDateScreen();
void ShowCoppaLimitationEmailScreen();
void ShowCoppaLimitationCongratulationScreen();
void RegisterForPushNotifications();
void UnregisterFromPushNotifications();
// The community welcome-back banner, at most once per run.
void RequestWelcomeBack();

// Any thread: on a device with a camera, opens the camera view with the
// overlay image on the main thread and returns when it is open.
void OpenCameraView(const std::uint8_t* image, std::size_t length);
bool IsCameraViewOpen();

// Cross-promotion action ping.
void SendIGPTracking(int actionId);
// Opens the support page's link from the online game layer, when it is an allowed link.
void OpenSupportPage();
// What opens outside addresses: the web services' opener, or one over the
// device by the same rule when the program made none.
platform::UrlOpener& ShellOpener(ShellServices& services);

// Posts an open-graph action of the game to the social network; on success
// the tracking event 51813 is added with the player's level value.
void PublishOpenGraphAction(const char* action, const char* objectType, const char* objectUrl);
// The id of the open-graph event in tracking.
inline constexpr int kOpenGraphTrackingEvent = 51813;

// Sound around the hosted screens.
void PauseSoundsForCrossPromotion();
void MuteForCamera();
void RestoreAfterCamera();

// Returns its first argument.
inline int PassThroughInt(int value, void* /*pointer*/) {
    return value;
}

}  // namespace app
