#pragma once
// A sprite loaded from a ".bsprite" file: an engine resource whose texture is
// the file's name with ".tga" for its extension, or the texture page the file
// names (SpriteFile::TextureNameFor), found through the texture loader in the
// sprite's virtual folder. It paints its modules into the shared sprite batch.

#include "master_libs/Kesto/res/Resource.h"
#include "master_libs/Pellis/ASprite.h"

namespace kesto {
namespace Pellis {

class Sprite : public ASprite, public res::Resource {
public:
    // `userValue` is stored and never read. The first sprite made sets the
    // clip rectangle to the driver's viewport while it has no width.
    explicit Sprite(int userValue = 0);
    ~Sprite() override;

    // The tables' reader; the resource's Load below does nothing.
    using ASprite::Load;

    // Reads the tables from the stream, which the resource keeps, then looks
    // for the texture; a missing texture is no failure. False when the file
    // cannot be read or its tables do not fit.
    bool Open(stream::IStream* stream) override;
    int Load() override { return 0; }
    void Unload() override {}

    void PaintModule(int module, float x, float y, int flags) override;
    // Opens the batch for this sprite's texture and the blend mode.
    void BeginPaint() override;
    void EndPaint() override {}

    void SetPositionScale(float x, float y) {
        m_positionScaleX = x;
        m_positionScaleY = y;
    }
    float GetPositionScaleX() const { return m_positionScaleX; }
    float GetPositionScaleY() const { return m_positionScaleY; }
    void SetTexCoordScale(float scale) { m_texCoordScale = scale; }
    float GetTexCoordScale() const { return m_texCoordScale; }
    int GetUserValue() const { return m_userValue; }

private:
    int m_userValue;
    float m_positionScaleX = 1.0f;
    float m_positionScaleY = 1.0f;
    float m_texCoordScale = 1.0f;
};

}  // namespace Pellis
}  // namespace kesto
