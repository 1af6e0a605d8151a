#pragma once
// The hidden text field that carries on-screen keyboard input.

#include <string>

namespace ovf {

class AppDelegate;
class GenericGLView;

class TextField {
public:
    float frame[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x, y, width, height
    AppDelegate* delegate = nullptr;
    int keyboardType = 0;  // the default keyboard
    std::u16string text;
    bool returnKeyAutoEnabled = true;
    bool clearsOnBeginEditing = false;
    bool autocorrection = true;
    bool userInteractionEnabled = true;
    bool firstResponder = false;  // while the platform gives it the keyboard
    GenericGLView* superview = nullptr;
};

}  // namespace ovf
