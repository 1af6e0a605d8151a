#include "platform/capture/PhotoCompose.h"

#include <cmath>

namespace platform {

namespace {

std::uint8_t Mix(std::uint8_t under, std::uint8_t over, unsigned alpha) {
    return static_cast<std::uint8_t>((over * alpha + under * (255u - alpha) + 127u) / 255u);
}

}  // namespace

RgbaImage ComposePhoto(const RgbaImage& still, const RgbaImage& overlay, const OverlayPlacement& placement,
                       const PreviewFrame& preview) {
    RgbaImage out = still;
    if (overlay.Empty() || still.Empty() || preview.width <= 0.0f || preview.height <= 0.0f ||
        placement.scale <= 0.0f)
        return out;
    const float halfW = static_cast<float>(overlay.width) / 2.0f;
    const float halfH = static_cast<float>(overlay.height) / 2.0f;
    // The overlay's centre on the preview, and the still's pixels per preview point.
    const float centreX = placement.x - preview.x + halfW;
    const float centreY = placement.y - preview.y + halfH;
    const float toPreviewX = preview.width / static_cast<float>(still.width);
    const float toPreviewY = preview.height / static_cast<float>(still.height);
    const float c = std::cos(placement.angle);
    const float s = std::sin(placement.angle);
    for (int y = 0; y < still.height; ++y) {
        for (int x = 0; x < still.width; ++x) {
            // Each pixel's centre taken back to the overlay's own pixels.
            const float px = (static_cast<float>(x) + 0.5f) * toPreviewX - centreX;
            const float py = (static_cast<float>(y) + 0.5f) * toPreviewY - centreY;
            const float u = (c * px + s * py) / placement.scale + halfW;
            const float v = (-s * px + c * py) / placement.scale + halfH;
            if (u < 0.0f || v < 0.0f) continue;
            const int ou = static_cast<int>(u);
            const int ov = static_cast<int>(v);
            if (ou >= overlay.width || ov >= overlay.height) continue;
            const std::uint32_t over = overlay.At(ou, ov);
            const unsigned alpha = over & 0xFFu;
            if (alpha == 0) continue;
            const std::uint32_t under = out.At(x, y);
            std::uint32_t mixed = 0;
            for (int shift : {24, 16, 8})
                mixed |= static_cast<std::uint32_t>(Mix(static_cast<std::uint8_t>(under >> shift),
                                                        static_cast<std::uint8_t>(over >> shift), alpha))
                         << shift;
            const unsigned underAlpha = under & 0xFFu;
            mixed |= alpha + underAlpha * (255u - alpha) / 255u;
            out.Set(x, y, mixed);
        }
    }
    return out;
}

RgbaImage TurnUpright(const RgbaImage& picture, int orientation) {
    const int w = picture.width;
    const int h = picture.height;
    if (orientation == 3 || orientation == 4) {
        RgbaImage out(h, w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (orientation == 3) {
                    out.Set(y, w - 1 - x, picture.At(x, y));
                } else {
                    out.Set(h - 1 - y, x, picture.At(x, y));
                }
            }
        return out;
    }
    if (orientation != 2) return picture;
    RgbaImage out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.Set(w - 1 - x, h - 1 - y, picture.At(x, y));
    return out;
}

}  // namespace platform
