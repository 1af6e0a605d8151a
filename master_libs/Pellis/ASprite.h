#pragma once
// A sprite as painting sees it: the tables, up to 16 textures (one of which
// painting uses), the painting state (colour, scale, rotation, an override
// texture) and the painting operations. Painting an animation frame or a
// frame walks its frame modules; every image module becomes one textured
// quad in the sprite batch that all sprites share (SpriteBatch).
//
// The batch, the clip rectangle and the blend mode are process-wide and
// belong to the rendering thread. Indices handed to the painting operations
// that point outside the tables paint nothing.

#include <cstdint>

#include "master_libs/Kesto/Pellis/SpriteTables.h"
#include "master_libs/Kesto/core/Color.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace video {
class RenderTechnique;
class Texture;
}  // namespace video

namespace Pellis {

class ASprite : public SpriteTables {
public:
    static constexpr int kMaxTextures = 16;

    ASprite();
    // Draws the batch first when it holds this sprite's quads; drops the
    // sprite's references on its textures and its use of the override texture.
    ~ASprite() override;

    // Paints the animation's n-th animation frame: its frame, offset against
    // the anchor (mirrored by the caller's flips) and scaled, with the flags
    // combined.
    void PaintAFrame(int animation, int n, float x, float y, int flags, float anchorX, float anchorY);
    // Paints every frame module of the frame between BeginPaint and EndPaint.
    void PaintFrame(int frame, float x, float y, int flags);
    // Paints one frame module: a nested frame, or a module placed at its
    // offset (scaled, and mirrored by the caller's flips). Markers paint nothing.
    void PaintFModule(int frame, int n, float x, float y, int flags);
    // Appends the module's quad to the batch.
    virtual void PaintModule(int module, float x, float y, int flags) = 0;
    // Bracket the modules of one frame.
    virtual void BeginPaint() = 0;
    virtual void EndPaint() = 0;

    // (s, s); the scale reaches module sizes only when it differs from 1.
    void SetScale(float s);
    void SetScale(const core::Vector2f& scale);
    const core::Vector2f& GetScale() const { return m_scale; }
    bool HasScale() const { return m_hasScale; }
    // Rotation angles in radians about x, y and z; one within 0.0005 of
    // (0, 0, 0) turns rotation off.
    void SetTransform(const core::Vector3f& rotation);
    const core::Vector3f& GetRotation() const { return m_rotation; }
    bool HasRotation() const { return m_hasRotation; }

    // The override texture, or else texture [index] while index is below the
    // texture count; null otherwise.
    video::Texture* GetTexture(unsigned index) const;
    // The texture count; never negative.
    int GetTextureCount() const { return m_textureCount < 0 ? 0 : m_textureCount; }
    // Stores a texture at the next index and takes a reference on it; false
    // (and no reference) for null or when 16 are stored.
    bool AddTexture(video::Texture* texture);
    int GetCurrentTexture() const { return m_currentTexture; }
    void SetCurrentTexture(int index) { m_currentTexture = index; }
    // Replaces the override texture: the old one's use count is lowered, the
    // new one's raised; the sprite never releases it. Draws the batch first
    // when it holds quads of this sprite's current override texture.
    void SetPaletteTexture(video::Texture* texture);
    video::Texture* GetPaletteTexture() const { return m_paletteTexture; }

    // Raised and lowered by the sprite's owners; the sprite never reads it.
    void Grab() { ++m_useCount; }
    void Drop() { --m_useCount; }
    int GetUseCount() const { return m_useCount; }

    // The vertex colour of every quad (ARGB). Callers set it before painting
    // and restore it afterwards.
    video::Color color = video::Color(0xFFFFFFFFu);

    // The shared batch. InitBatch builds it (painting builds it too when it is
    // missing, also after ReleaseBatch); ReleaseBatch frees its arrays,
    // geometry and render job. Null selects the driver's current technique.
    static void InitBatch();
    static void ReleaseBatch();
    static void SetBatchTechnique(video::RenderTechnique* technique);
    // Draws the pending quads at once; nothing when none are pending.
    static void FlushBatch();

    // Clipping on, to (x, y, x + width, y + height), moved by the offset
    // table's entry `anchor` when offsets are enabled.
    static void SetClip(float x, float y, float width, float height, int anchor);
    // Clipping off; the rectangle stays.
    static void ResetClip();
    static core::Rectf GetClip();
    // True while clipping is on.
    static bool IsClipping();
    // The table belongs to the caller and must outlive its use; it holds at
    // least as many entries as the anchors passed to SetClip.
    static void SetClipOffsets(bool enabled, const core::Vector2f* offsets);

    // The blend mode of quads painted from now on: 1 or 2 add (source alpha,
    // one), 3 multiplies (zero, source colour), 4 adds (one, one), anything
    // else blends by source alpha.
    static void SetGlobalOption(int blendMode);
    static int GetGlobalOption();

protected:
    // The texture painting uses, or null.
    video::Texture* GetPaintTexture() const;

    core::Vector2f m_scale = core::Vector2f(1.0f, 1.0f);
    bool m_hasScale = false;
    bool m_hasRotation = false;
    core::Vector3f m_rotation;

private:
    int m_textureCount = 0;
    video::Texture* m_textures[kMaxTextures] = {};
    int m_currentTexture = 0;
    video::Texture* m_paletteTexture = nullptr;
    int m_useCount = 0;
};

}  // namespace Pellis
}  // namespace kesto
