#pragma once
// The pet photo camera's view controller as the shell makes it: from the
// interface file "Photos", given the overlay image, its view put on the
// window. This platform has no camera preview: the view is a hosted screen,
// recorded, that the player leaves like any other.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class ScreenHost;
}

namespace app {

class CameraViewController {
public:
    CameraViewController(platform::ScreenHost& screens, std::string interfaceFile);
    ~CameraViewController();
    CameraViewController(const CameraViewController&) = delete;
    CameraViewController& operator=(const CameraViewController&) = delete;

    void SetOverlayImage(const std::vector<std::uint8_t>& image) { mOverlay = image; }
    void AddViewToWindow();
    void RemoveViewFromWindow();

    const std::string& InterfaceFile() const { return mInterfaceFile; }
    const std::vector<std::uint8_t>& OverlayImage() const { return mOverlay; }
    bool IsOnWindow() const { return mOnWindow; }

private:
    platform::ScreenHost& mScreens;
    std::string mInterfaceFile;
    std::vector<std::uint8_t> mOverlay;
    bool mOnWindow = false;
};

}  // namespace app
