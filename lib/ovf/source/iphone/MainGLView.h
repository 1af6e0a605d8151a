#pragma once
// The main screen's view: a GenericGLView that turns touches into framework events.

#include <vector>

#include "lib/ovf/source/iphone/GenericGLView.h"

namespace ovf {

class MainGLView : public GenericGLView {
public:
    struct TouchPoint {
        const void* touch;  // the platform's touch object
        float x;            // points, in the view
        float y;
    };

    explicit MainGLView(Platform* platform) : GenericGLView(platform) {}

    // Also turns on multiple and exclusive touch.
    void initWithFrame(Size frame) override;
    bool canBecomeFirstResponder() const { return true; }

    // Each touch becomes an event of type 215, 216 or 217 from input device 0, slot 0.
    void touchesBegan(const std::vector<TouchPoint>& touches);
    void touchesMoved(const std::vector<TouchPoint>& touches);
    void touchesEnded(const std::vector<TouchPoint>& touches);
    void touchesCancelled(const std::vector<TouchPoint>& touches);
    void motionBegan() {}
    void motionEnded() {}
    void motionCancelled() { motionEnded(); }

private:
    void PostTouches(const std::vector<TouchPoint>& touches, int type);
};

}  // namespace ovf
