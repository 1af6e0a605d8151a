#pragma once
// LayoutScreen: what the window layouts need of the screen: its size, the
// content scale factor, its classes (wide, exact, high-resolution) and the
// nine anchor offsets that move elements to the screen's edges. The game
// sets it once its screen is known; until then a 960 x 640 screen answers.

#include <cstdint>

#include "master_libs/Kesto/core/Vector.h"

namespace game {

constexpr int kLayoutAnchorCount = 9;
constexpr float kLayoutReferenceWidth = 960.0f;
constexpr float kLayoutReferenceHeight = 640.0f;

struct LayoutScreen {
    float width = kLayoutReferenceWidth;
    float height = kLayoutReferenceHeight;
    float contentScale = 1.0f;
    bool wide = true;      // aspect 1.6 or more
    bool exact = true;     // width a whole multiple of 480: scaled only
    bool highRes = false;  // content scale above 1
    kesto::core::Vector2f anchors[kLayoutAnchorCount];

    // The classes and anchors of a width x height screen.
    static LayoutScreen For(float width, float height, float contentScale);

    // 1.0 on a wide screen; width / 960 on an exact one; else the content scale.
    float GetUIScale() const;
    // The offset of anchor `index`; (0, 0) on an exact screen and for an
    // index outside 0-8 (anchor words come from files).
    kesto::core::Vector2f GetAnchor(int index) const;

    // The screen every layout uses.
    static const LayoutScreen& Current();
    static void SetCurrent(const LayoutScreen& screen);
    // Back to the 960 x 640 screen.
    static void ResetForTests();
};

}  // namespace game
