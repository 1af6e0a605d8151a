#pragma once
// The plain values the view tree, the animations and the overlay drawing
// share: points, rectangles and affine transforms in screen points (x to
// the right, y down), and colours.

namespace platform {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;
};

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// (x, y) maps to (a x + c y + tx, b x + d y + ty). A rotation by a positive
// angle turns clockwise on the screen, as y points down.
struct Affine {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static Affine Rotation(float radians);
    static Affine Scale(float sx, float sy);
    static Affine Translation(float x, float y);
    // This transform, then `next`.
    Affine Then(const Affine& next) const;
    Point Apply(Point p) const;
    bool IsIdentity() const;
};

// Components 0 to 1.
struct Colour {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

}  // namespace platform
