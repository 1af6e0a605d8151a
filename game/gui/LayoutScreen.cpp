/*
 * Sorts a screen into classes, works out its nine anchor offsets and keeps the one screen that
 * layouts read. SetCurrent overwrites that object in place, so references from Current see the new
 * values.
 */
#include "game/gui/LayoutScreen.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

LayoutScreen& Stored() {
    static LayoutScreen screen = LayoutScreen::For(kLayoutReferenceWidth, kLayoutReferenceHeight, 1.0f);
    return screen;
}

}  // namespace

LayoutScreen LayoutScreen::For(float width, float height, float contentScale) {
    LayoutScreen screen;
    screen.width = width;
    screen.height = height;
    screen.contentScale = contentScale;
    screen.wide = height > 0.0f && width / height >= 1.6f;
    // Width 1920 is exact; 1136 leaves 176 and is not, nor is any fractional width.
    const int whole = static_cast<int>(width);
    screen.exact = whole > 0 && static_cast<float>(whole) == width && whole % 480 == 0;
    screen.highRes = contentScale > 1.0f;
    const float w =
        screen.wide ? std::min(width / kLayoutReferenceWidth, height / kLayoutReferenceHeight) : contentScale;
    // The space left beside the scaled reference area: 1136 x 640 gives w 1 and a 176, so the
    // columns move by 0, 88 and 176.
    const float a = width - kLayoutReferenceWidth * w;
    const float c = height - kLayoutReferenceHeight * w;
    const float xs[3] = {0.0f, a / 2.0f, a};
    const float ys[3] = {0.0f, c / 2.0f, c};
    for (int i = 0; i < kLayoutAnchorCount; ++i)
        screen.anchors[i] = kesto::core::Vector2f(xs[i % 3], ys[i / 3]);
    return screen;
}

float LayoutScreen::GetUIScale() const {
    // Wide is tested first: 1920 x 1080 is also exact, yet answers 1.0 and not 2.0.
    if (wide) return 1.0f;
    if (exact) return width / kLayoutReferenceWidth;
    return contentScale;
}

kesto::core::Vector2f LayoutScreen::GetAnchor(int index) const {
    if (exact || index < 0 || index >= kLayoutAnchorCount) return kesto::core::Vector2f(0.0f, 0.0f);
    return anchors[index];
}

const LayoutScreen& LayoutScreen::Current() {
    return Stored();
}

void LayoutScreen::SetCurrent(const LayoutScreen& screen) {
    Stored() = screen;
}

void LayoutScreen::ResetForTests() {
    Stored() = For(kLayoutReferenceWidth, kLayoutReferenceHeight, 1.0f);
}

}  // namespace game
