#pragma once
// The device camera on this host: one stand-in camera source for the
// process, serving the still that --camera-still names from the back and the
// front camera; without it the device has no camera. The program's camera
// answers (the shell's screens, the game's hooks) all read it.

#include <string>

#include "platform/capture/CameraCapture.h"

namespace app {

platform::StillCameraSource& CameraStandIn();
// Both cameras serve the PNG at `path`; an empty path turns the camera off.
// False, with the camera off, when the picture cannot be read.
bool LoadCameraStill(const std::string& path);

}  // namespace app
