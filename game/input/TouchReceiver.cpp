/*
 * The default answers decline everything: a null press leaves the touch without a holder, and
 * false lets a second tap go on as a press.
 */
#include "game/input/TouchReceiver.h"

namespace game {

using Pos = kesto::core::TVector2D<float>;

TouchReceiver* TouchReceiver::OnTouchPress(int, Pos) {
    return nullptr;
}
bool TouchReceiver::OnTouchDoubleClick(int, Pos, Pos) {
    return false;
}
void TouchReceiver::OnTouchDrag(int, Pos) {}
void TouchReceiver::OnTouchRelease(int, Pos) {}
void TouchReceiver::OnTouchCancel(int) {}
bool TouchReceiver::OnKeyPress(int) {
    return false;
}
bool TouchReceiver::OnKeyRelease(int) {
    return false;
}

}  // namespace game
