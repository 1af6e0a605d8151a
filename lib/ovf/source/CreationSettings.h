#pragma once
// What the application asks of its window, views and graphics contexts.

#include <cstdint>

namespace ovf {

struct CreationSettings {
    enum UpdateMode : std::int32_t { kDisplayLink = 1, kTimer = 2, kUpdateThread = 3, kEventPump = 4 };
    enum ApiFlags : std::int32_t { kOpenGLES1 = 1, kOpenGLES2 = 2 };
    enum Orientations : std::uint32_t {
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeRight = 4,
        kLandscapeLeft = 8,
    };

    std::int32_t width = 0;  // pixels, written when the view is set up
    std::int32_t height = 0;
    std::uint8_t stencil = 0;  // non-zero asks for an 8-bit stencil buffer
    std::int32_t updateMode = 0;
    float scale = 1.0f;         // written when the view is set up
    std::int32_t apiFlags = 0;  // 0 means both
    std::uint8_t depthBits = 0;
    std::int32_t multisampling = 0;   // 0 off, 1 two samples, other values four samples
    std::int32_t sharedContexts = 0;  // extra contexts sharing with the main one
    std::uint32_t orientationFlags = 0;
};

}  // namespace ovf
