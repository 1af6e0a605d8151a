#pragma once
// LayoutCanvas: what layout drawing asks of the sprites and painters: the
// tables of the SpriteMgr sprite in a slot, one sprite paint with its scale,
// colour and painting option (restored afterwards), the sprite clip, and a
// solid-colour quad. SpriteLayoutCanvas paints through the engine; tests
// record the calls.

#include <cstdint>

#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace Pellis {
class Sprite;
}
namespace video {
class Painter;
}
}  // namespace kesto

namespace game {

struct LayoutSpritePaint {
    int slot = 0;
    int animation = -1;  // negative: paint `frame` alone
    int frame = 0;       // the frame, or the animation's frame
    float x = 0.0f;
    float y = 0.0f;
    float scale = 1.0f;
    float stretchX = 1.0f;  // the scale along x and y multiplied by these
    float stretchY = 1.0f;
    std::uint32_t colour = 0xFFFFFFFFu;  // ARGB
    int option = 0;                      // the sprite painting option
};

class ILayoutCanvas {
public:
    virtual ~ILayoutCanvas() = default;

    // False for an empty slot; the counts below are 0 for it.
    virtual bool HasSprite(int slot) = 0;
    virtual int GetFrameCount(int slot) = 0;
    virtual int GetAFrameCount(int slot, int animation) = 0;
    // The stored duration of an animation frame, in 33 ms units; 0 outside
    // the tables.
    virtual int GetAFrameTime(int slot, int animation, int frame) = 0;
    // True when the sprite's file name contains "2048" (art drawn at half scale).
    virtual bool IsHalfScaleSprite(int slot) = 0;
    // The frame that an animation frame shows, and the bounds of a frame's
    // modules; 0 and an empty rectangle outside the tables (and for a canvas
    // that keeps no sprite tables).
    virtual int GetAFrameFrame(int /*slot*/, int /*animation*/, int /*n*/) { return 0; }
    virtual kesto::core::Rectf GetFrameModuleBounds(int /*slot*/, int /*frame*/) { return {}; }

    virtual void PaintSprite(const LayoutSpritePaint& paint) = 0;
    // The paint's frame drawn over the box (paint.x, paint.y, width, height),
    // screen pixels: with a border (the frame's own pixels, times
    // paint.scale on the screen) in nine pieces, corners as they are, edges
    // and middle stretched; without one the whole frame stretched. False, and
    // nothing drawn, when the slot's sprite or its frame is missing (the
    // caller draws a stand-in).
    virtual bool PaintFramed(const LayoutSpritePaint& /*paint*/, float /*width*/, float /*height*/,
                             float /*border*/) {
        return false;
    }
    // Clipping on to the rectangle, moved by the screen anchor `anchor`.
    virtual void SetClip(float x, float y, float width, float height, int anchor) = 0;
    virtual void ResetClip() = 0;
    // One quad of the corners in order, depth 0.5, untextured.
    virtual void DrawColourQuad(const kesto::core::Vector2f corners[4], std::uint32_t colour) = 0;
    // The same with a colour per corner; a canvas without shading draws none.
    virtual void DrawShadedQuad(const kesto::core::Vector2f /*corners*/[4],
                                const std::uint32_t /*colours*/[4]) {}
};

// Paints the SpriteMgr's sprites through the sprite painter and colour quads
// through `painter` (none: colour boxes are not drawn). Main thread only.
class SpriteLayoutCanvas : public ILayoutCanvas {
public:
    explicit SpriteLayoutCanvas(kesto::video::Painter* painter) : m_painter(painter) {}
    void SetPainter(kesto::video::Painter* painter) { m_painter = painter; }

    bool HasSprite(int slot) override;
    int GetFrameCount(int slot) override;
    int GetAFrameCount(int slot, int animation) override;
    int GetAFrameTime(int slot, int animation, int frame) override;
    bool IsHalfScaleSprite(int slot) override;
    int GetAFrameFrame(int slot, int animation, int n) override;
    kesto::core::Rectf GetFrameModuleBounds(int slot, int frame) override;
    void PaintSprite(const LayoutSpritePaint& paint) override;
    bool PaintFramed(const LayoutSpritePaint& paint, float width, float height, float border) override;
    void SetClip(float x, float y, float width, float height, int anchor) override;
    void ResetClip() override;
    void DrawColourQuad(const kesto::core::Vector2f corners[4], std::uint32_t colour) override;
    void DrawShadedQuad(const kesto::core::Vector2f corners[4], const std::uint32_t colours[4]) override;

private:
    // The sprite of the slot; the interface's frames loaded on the first ask.
    kesto::Pellis::Sprite* SlotSprite(int slot);

    kesto::video::Painter* m_painter = nullptr;  // not owned
    bool m_facesTried = false;                   // the interface's frames asked for once
};

// The slot of the interface's frames (ui/ui_faces.bsprite: the faces of
// buttons, tabs, bars and windows), loaded when a layout first draws one.
constexpr int kLayoutFacesSlot = 95;

}  // namespace game
