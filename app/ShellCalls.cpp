/*
 * Forwards plain calls from game code to the shared AppController and to the services it holds.
 * Each call looks the controller up afresh and checks the services it needs for null, so a call
 * made before the shell exists or after it has gone does nothing. Most calls run straight on the
 * calling thread; only the opening of the camera view switches to the main thread. The open-graph
 * post is the one with a later answer, and that answer repeats the lookup instead of keeping
 * pointers.
 */
#include "app/ShellCalls.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppController.h"
#include "app/DeviceQueries.h"
#include "app/MainThread.h"
#include "app/ShellLinks.h"
#include "app/ShellPlatform.h"
#include "app/ShellServices.h"
#include "app/ShellState.h"
#include "master_libs/Kesto/System.h"
#include "platform/screens/ScreenHost.h"
#include "platform/web/UrlOpener.h"
#include "platform/web/WebServices.h"

namespace app {

namespace {

// The game's open-graph namespace.
constexpr const char* kOpenGraphNamespace = "brindlemoor_iphone";

// The pointer leads into the controller, so it is fetched for each use and not stored.
ShellServices* Services() {
    AppController* controller = AppController::SharedInstance();
    return controller != nullptr ? &controller->Services() : nullptr;
}

// Runs `call` at once on the calling thread, with no switch to the main thread, and skips it when
// there is no controller.
template <typename Call>
void OnController(Call call) {
    if (AppController* controller = AppController::SharedInstance()) call(*controller);
}

std::string GameVersion(const ShellServices& services) {
    return services.gameConfig != nullptr ? services.gameConfig->GetGameVersion() : std::string();
}

}  // namespace

void ShowCrossPromotion() {
    OnController([](AppController& c) { c.ShowFreemiumIGP(); });
}
void InitWelcomeScreen() {
    OnController([](AppController& c) { c.InitWelcomeScreen(); });
}
void ShowLimitationsScreens() {
    OnController([](AppController& c) { c.ShowLimitationsScreens(); });
}
void ShowCoppaLimitationDateScreen() {
    OnController([](AppController& c) { c.ShowCoppaLimitationDateScreen(); });
}
void ShowCoppaLimitationEmailScreen() {
    OnController([](AppController& c) { c.ShowCoppaLimitationEmailScreen(); });
}
void ShowCoppaLimitationCongratulationScreen() {
    OnController([](AppController& c) { c.ShowCoppaLimitationCongratulationScreen(); });
}
void RegisterForPushNotifications() {
    OnController([](AppController& c) { c.RegisterForPushNotifications(); });
}
void UnregisterFromPushNotifications() {
    OnController([](AppController& c) { c.UnregisterFromPushNotifications(); });
}
void RequestWelcomeBack() {
    OnController([](AppController& c) { c.RequestWelcomeBack(); });
}

// The image is copied first, so the queued work owns its bytes; a null image gives an empty
// overlay whatever `length` says. The controller and the camera are checked inside the work, on
// the main thread. When the loop has stopped, PostAndWait refuses the work and the function
// returns with no view opened.
void OpenCameraView(const std::uint8_t* image, std::size_t length) {
    std::vector<std::uint8_t> bytes;
    if (image != nullptr) bytes.assign(image, image + length);
    MainQueue().PostAndWait([bytes = std::move(bytes)] {
        AppController* controller = AppController::SharedInstance();
        if (controller == nullptr || !controller->Platform().Screens().HasCamera()) return;
        controller->OpenCameraView(bytes);
    });
}

// Reads the controller directly on the calling thread, without the queue that OpenCameraView uses.
bool IsCameraViewOpen() {
    AppController* controller = AppController::SharedInstance();
    return controller != nullptr && controller->IsCameraViewOpen();
}

// A missing game configuration does not hold the ping back: it goes out with an empty version.
void SendIGPTracking(int actionId) {
    AppController* controller = AppController::SharedInstance();
    if (controller == nullptr) return;
    ShellServices& services = controller->Services();
    if (services.crossPromotionTracking == nullptr) return;
    services.crossPromotionTracking->SendAction(GetIGPLangIdx(services), GameVersion(services),
                                                GetIGPCode(controller->GetShellState()), actionId);
}

void OpenSupportPage() {
    AppController* controller = AppController::SharedInstance();
    if (controller == nullptr) return;
    ShellServices& services = controller->Services();
    if (services.online == nullptr) return;  // the link would be empty
    const std::string link =
        services.online->BuildSupportUrl(GetIGPCode(controller->GetShellState()), GetHashedMacAddress());
    // The link is the online layer's: the opener takes only an allowed one.
    if (!ShellOpener(services).Open(link))
        kesto::LogLine(kesto::LogLevel::kWarning, "Support link is not an allowed link; not opened");
}

// The fallback opener is built once, on the first call without web services, and then shared by
// later ones. Its callback reports true for each address it passes on, so a false from Open comes
// from the opener itself and not from the device.
platform::UrlOpener& ShellOpener(ShellServices& services) {
    if (services.web != nullptr) return services.web->Opener();
    static platform::UrlOpener device([](const std::string& url) {
        OpenURL(url);
        return true;
    });
    return device;
}

// Null is tested before the first character is read, and an empty string is refused like a null
// one, since each argument becomes part of the request.
void PublishOpenGraphAction(const char* action, const char* objectType, const char* objectUrl) {
    if (action == nullptr || *action == 0 || objectType == nullptr || *objectType == 0 ||
        objectUrl == nullptr || *objectUrl == 0) {
        kesto::LogLine(kesto::LogLevel::kWarning,
                       "[ERROR] NOT ENOUGH ARGUMENTS GIVEN TO PublishOpenGraphAction");
        return;
    }
    ShellServices* services = Services();
    if (services == nullptr || services->facebookGraph == nullptr) return;
    // An action "finish" gives the path "/me/brindlemoor_iphone:finish"; the object goes
    // separately, as a parameter named by its type.
    const std::string path = std::string("/me/") + kOpenGraphNamespace + ":" + action;
    services->facebookGraph->StartGraphRequest(
        "POST", path, {{objectType, objectUrl}}, [](const std::string& result, const std::string& error) {
            // The delegate may be gone by the time the network answers.
            ShellServices* now = Services();
            if (now == nullptr) return;
            // Only a success is tracked, with level 0 when there is no progress service. The
            // response handler below hears of failures too.
            if (error.empty() && now->tracking != nullptr) {
                const int level = now->progress != nullptr ? now->progress->GetTrackingLevelValue() : 0;
                now->tracking->AddEvent(kOpenGraphTrackingEvent, level);
            }
            if (now->facebookResponses != nullptr) now->facebookResponses->OnOpenGraphResponse(result, error);
        });
}

void PauseSoundsForCrossPromotion() {
    ShellServices* services = Services();
    if (services == nullptr || services->audio == nullptr || services->sound == nullptr) return;
    services->audio->PauseGroup(services->sound->GetMusicGroupMask(), 0.0f);
    services->audio->PauseGroup(services->sound->GetEffectGroupMask(), 0.0f);
}

void MuteForCamera() {
    ShellServices* services = Services();
    if (services == nullptr || services->audio == nullptr || services->sound == nullptr) return;
    // The gain must be saved before it is set to zero, or RestoreAfterCamera would bring back
    // silence.
    services->sound->SetSavedMasterGain(services->audio->GetMasterGain());
    services->audio->SetMasterGain(0.0f, 0.0f);
}

void RestoreAfterCamera() {
    ShellServices* services = Services();
    if (services == nullptr || services->audio == nullptr || services->sound == nullptr) return;
    // The saved gain is limited to 0 through 2 before use: 2.5 comes back as 2.0, and -1 as 0.
    services->audio->SetMasterGain(std::clamp(services->sound->GetSavedMasterGain(), 0.0f, 2.0f), 0.0f);
}

}  // namespace app
