/*
 * Gives the main screen's view its touch handling: the four touch callbacks funnel into one loop
 * that posts an event per touch. Without an application or core the touches are dropped.
 */
#include "lib/ovf/source/iphone/MainGLView.h"

#include "lib/ovf/source/App.h"
#include "lib/ovf/source/Core.h"
#include "lib/ovf/source/InputDevice.h"

namespace ovf {

void MainGLView::initWithFrame(Size viewFrame) {
    GenericGLView::initWithFrame(viewFrame);
    multipleTouchEnabled = true;
    exclusiveTouch = true;
}

void MainGLView::touchesBegan(const std::vector<TouchPoint>& touches) {
    PostTouches(touches, CoreEvent::kTouchBegan);
}

void MainGLView::touchesMoved(const std::vector<TouchPoint>& touches) {
    PostTouches(touches, CoreEvent::kTouchMoved);
}

void MainGLView::touchesEnded(const std::vector<TouchPoint>& touches) {
    PostTouches(touches, CoreEvent::kTouchEnded);
}

void MainGLView::touchesCancelled(const std::vector<TouchPoint>& touches) {
    // A cancelled touch is reported as ended, so receivers see no separate type for it.
    touchesEnded(touches);
}

void MainGLView::PostTouches(const std::vector<TouchPoint>& touches, int type) {
    App* app = App::GetInstance();
    Core* core = Core::Get();
    if (app == nullptr || core == nullptr) return;
    InputDevice* device = core->GetInputManager().GetDevice(0);
    // Bit 0 is set either way; bit 1 tells whether the view has a view controller.
    const int flags = withViewController() ? 3 : 1;
    for (const TouchPoint& point : touches) {
        app->PostTouchEvent(device, 0, static_cast<std::uint16_t>(type), point.touch, point.x, point.y,
                            flags);
    }
}

}  // namespace ovf
