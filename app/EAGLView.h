#pragma once
// The single full-screen view the frames are drawn for and the only source of
// touches: every touch change reaches the application object in framebuffer
// pixels, unless an overlay that takes the touches is up. A touch that is open
// when touches start being dropped gets a cancel, so none stays open forever.

#include <cstdint>
#include <map>
#include <vector>

namespace app {

class AppController;
class FrameDriver;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

// One touch of a touch event: its identity (stable from touch-down to
// touch-up, may be reused later), its location in view points and its phase.
struct Touch {
    std::int32_t identity = 0;
    float x = 0.0f;
    float y = 0.0f;
    TouchPhase phase = TouchPhase::Began;
};

class EAGLView {
public:
    // A view of `width` x `height` points; it becomes the frame driver's drawable layer.
    EAGLView(AppController& controller, FrameDriver& driver, float width, float height);
    ~EAGLView();
    EAGLView(const EAGLView&) = delete;
    EAGLView& operator=(const EAGLView&) = delete;

    float GetBoundsWidth() const { return m_width; }
    float GetBoundsHeight() const { return m_height; }

    // The platform's four touch deliveries: the touches that changed in one event.
    void TouchesBegan(const std::vector<Touch>& touches);
    void TouchesMoved(const std::vector<Touch>& touches);
    void TouchesEnded(const std::vector<Touch>& touches);
    void TouchesCancelled(const std::vector<Touch>& touches);
    // Forwards each touch by its phase.
    void TouchesChangedWithEvent(const std::vector<Touch>& touches);
    // A device key (4 back, 82 menu) pressed and released: the application
    // gets both, unless touches are dropped (the same overlays take the keys).
    void KeyStroke(int key);

    // Touches are dropped while the community or cross-promotion screen or a
    // limitation screen is up.
    bool IsGated() const;
    // Every touch the application saw begin and not end gets OnTouchCancelled
    // at its last position.
    void CancelOpenTouches();
    std::size_t GetOpenTouchCount() const { return m_open.size(); }

private:
    struct Point {
        int x = 0;
        int y = 0;
    };
    void Deliver(const std::vector<Touch>& touches);

    AppController& m_controller;
    FrameDriver& m_driver;
    float m_width = 0.0f;
    float m_height = 0.0f;
    std::map<std::int32_t, Point> m_open;  // touches the application saw begin, by identity
};

}  // namespace app
