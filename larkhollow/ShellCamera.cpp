#include "larkhollow/ShellCamera.h"

#include "app/ShellCalls.h"
#include "platform/capture/CameraCapture.h"
#include "platform/host/CameraStandIn.h"

namespace app {

void AddCameraHooks(Game::Services& services) {
    services.hasCamera = [] { return platform::HasCameraDevice(CameraStandIn()); };
    services.openCameraView = [](const std::vector<std::uint8_t>& overlay) {
        OpenCameraView(overlay.data(), overlay.size());
    };
    services.isCameraViewOpen = [] { return IsCameraViewOpen(); };
}

}  // namespace app
