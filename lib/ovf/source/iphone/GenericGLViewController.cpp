/*
 * Answers rotation queries from the application's creation settings, read on each call; with no
 * application the flags are 0 and every orientation is refused.
 */
#include "lib/ovf/source/iphone/GenericGLViewController.h"

#include "lib/ovf/source/App.h"

namespace ovf {
namespace {

unsigned OrientationFlags() {
    App* app = App::GetInstance();
    return app != nullptr ? app->GetCreationSettings().orientationFlags & 0xfu : 0u;
}

}  // namespace

unsigned GenericGLViewController::supportedInterfaceOrientations() const {
    // Flags 5 become mask 10.
    return OrientationFlags() << 1;
}

bool GenericGLViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    if (orientation < 1 || orientation > 4) return false;
    return (OrientationFlags() & (1u << (orientation - 1))) != 0;
}

}  // namespace ovf
