#include "app/CameraViewController.h"

#include "platform/screens/ScreenHost.h"

namespace app {

CameraViewController::CameraViewController(platform::ScreenHost& screens, std::string interfaceFile)
    : mScreens(screens), mInterfaceFile(std::move(interfaceFile)) {}

CameraViewController::~CameraViewController() {
    RemoveViewFromWindow();
}

void CameraViewController::AddViewToWindow() {
    mOnWindow = true;
    mScreens.Open(platform::HostedScreen::Camera,
                  mInterfaceFile + ", overlay image of " + std::to_string(mOverlay.size()) + " bytes");
}

void CameraViewController::RemoveViewFromWindow() {
    if (!mOnWindow) return;
    mOnWindow = false;
    mScreens.Close(platform::HostedScreen::Camera);
}

}  // namespace app
