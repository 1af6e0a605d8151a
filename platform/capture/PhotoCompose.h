#pragma once
// The pet photo: the camera's still with the pet overlay where the player
// placed it on the preview, turned upright for the device's orientation.

#include "platform/capture/CameraCapture.h"

namespace platform {

// The overlay's committed place on the preview: its scale and angle
// (radians) about its centre and its offset from the preview's corner,
// where it sits at scale 1 and angle 0.
struct OverlayPlacement {
    float scale = 1.0f;
    float angle = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// The preview's place on the screen; the still fills it.
struct PreviewFrame {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The still with the overlay drawn over it (by its alpha), the preview's
// place mapped onto the still's pixels. The still alone for an empty
// overlay or a preview without a size.
RgbaImage ComposePhoto(const RgbaImage& still, const RgbaImage& overlay, const OverlayPlacement& placement,
                       const PreviewFrame& preview);

// Upright for device orientation `orientation`: 2 half a turn, 3 a quarter
// turn anticlockwise, 4 a quarter turn clockwise (both width and height
// swapped), anything else unchanged.
RgbaImage TurnUpright(const RgbaImage& picture, int orientation);

}  // namespace platform
