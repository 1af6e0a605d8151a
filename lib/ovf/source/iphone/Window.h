#pragma once
// A platform window as the framework's delegate builds it; the platform shows it.

#include <vector>

#include "lib/ovf/source/iphone/Platform.h"

namespace ovf {

class GenericGLView;
class GenericGLViewController;

class Window {
public:
    Window(Size windowBounds, Screen* windowScreen) : bounds(windowBounds), screen(windowScreen) {}

    Size bounds;
    Screen* screen = nullptr;  // null: the main screen
    GenericGLViewController* rootViewController = nullptr;
    std::vector<GenericGLView*> subviews;
};

}  // namespace ovf
