#include "app/EAGLView.h"

#include "app/AppController.h"
#include "app/FrameDriver.h"
#include "master_libs/Kesto/Application.h"

namespace app {

EAGLView::EAGLView(AppController& controller, FrameDriver& driver, float width, float height)
    : m_controller(controller), m_driver(driver), m_width(width), m_height(height) {
    m_driver.GetState().drawableLayer = this;
}

EAGLView::~EAGLView() {
    if (m_driver.GetState().drawableLayer == this) m_driver.GetState().drawableLayer = nullptr;
}

bool EAGLView::IsGated() const {
    const FrameState& s = m_driver.GetState();
    return s.communityOverlayActive || s.crossPromoOverlayPaused || m_controller.IsInLimitation();
}

void EAGLView::TouchesBegan(const std::vector<Touch>& touches) {
    Deliver(touches);
}
void EAGLView::TouchesMoved(const std::vector<Touch>& touches) {
    Deliver(touches);
}
void EAGLView::TouchesEnded(const std::vector<Touch>& touches) {
    Deliver(touches);
}
void EAGLView::TouchesCancelled(const std::vector<Touch>& touches) {
    Deliver(touches);
}

void EAGLView::Deliver(const std::vector<Touch>& touches) {
    if (IsGated()) {
        CancelOpenTouches();
        return;
    }
    TouchesChangedWithEvent(touches);
}

void EAGLView::TouchesChangedWithEvent(const std::vector<Touch>& touches) {
    kesto::Application* game = m_driver.GetState().game;
    if (game == nullptr) return;
    const float scale = m_driver.GetState().scaleFactor;
    for (const Touch& touch : touches) {
        // Points to framebuffer pixels, truncated toward zero.
        const int x = static_cast<int>(touch.x * scale);
        const int y = static_cast<int>(touch.y * scale);
        switch (touch.phase) {
            case TouchPhase::Began:
                m_open[touch.identity] = Point{x, y};
                game->OnTouchPressed(touch.identity, x, y);
                break;
            case TouchPhase::Moved:
                m_open[touch.identity] = Point{x, y};
                game->OnTouchMoved(touch.identity, x, y);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
                m_open.erase(touch.identity);
                game->OnTouchReleased(touch.identity, x, y);
                break;
            case TouchPhase::Cancelled:
                m_open.erase(touch.identity);
                game->OnTouchCancelled(touch.identity, x, y);
                break;
        }
    }
}

void EAGLView::KeyStroke(int key) {
    if (IsGated()) return;
    kesto::Application* game = m_driver.GetState().game;
    if (game == nullptr) return;
    game->OnKeyPressed(key);
    game->OnKeyReleased(key);
}

void EAGLView::CancelOpenTouches() {
    if (m_open.empty()) return;
    std::map<std::int32_t, Point> open;
    open.swap(m_open);
    kesto::Application* game = m_driver.GetState().game;
    if (game == nullptr) return;
    for (const auto& [identity, point] : open) game->OnTouchCancelled(identity, point.x, point.y);
}

}  // namespace app
