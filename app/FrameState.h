#pragma once
// The frame driver's process-wide state: the application object, the
// graphics contexts and framebuffer, and the pause bookkeeping around the
// full-screen overlays.

#include <cstdint>
#include <string>

namespace kesto {
class Application;
}

namespace app {

class EAGLView;
class GraphicsContext;

struct FrameState {
    kesto::Application* game = nullptr;
    EAGLView* drawableLayer = nullptr;  // the view whose layer the frames are shown through
    GraphicsContext* mainContext = nullptr;
    GraphicsContext* loaderContext = nullptr;
    bool isES2 = false;
    std::uint32_t framebuffer = 0;
    std::uint32_t colorRenderbuffer = 0;
    std::uint32_t depthRenderbuffer = 0;
    int width = 0;
    int height = 0;
    float scaleFactor = 1.0f;
    bool discardSupported = false;
    bool firstFrameDone = false;
    bool paused = false;
    bool stopped = false;
    bool pauseGuard = false;
    bool resumeGuard = false;
    bool welcomeOverlayPaused = false;
    bool adOverlayPaused = false;
    bool crossPromoOverlayPaused = false;
    bool webOverlayPaused = false;  // a shown web view that pauses the game
    // The game's last frame is kept under the overlays while they pause it.
    bool frameKept = false;
    bool communityOverlayActive = false;
    bool welcomeBackShown = false;
    // The graphics set-up failed (no OpenGL ES 2.0); the reason is in setupError.
    bool setupFailed = false;
    std::string setupError;
};

}  // namespace app
