/*
 * Loads a sprite's tables from a stream, finds its texture by name, and turns its modules into
 * quads for the shared batch. Nothing is painted until Open has found a texture or an override is
 * set, since PaintModule returns early without one. BeginPaint opens the batch for that texture;
 * PaintModule then gathers scale, rotation, clip and texel factors, has BuildSpriteQuad work out
 * the corners, and appends the result.
 */
#include "master_libs/Pellis/Sprite.h"

#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/Pellis/SpriteQuad.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "renderer/Driver.h"
#include "renderer/Texture.h"
#include "renderer/TextureLoader.h"

namespace kesto {
namespace Pellis {

Sprite::Sprite(int userValue) : m_userValue(userValue) {
    SpriteBatch& batch = SpriteBatch::Instance();
    video::Driver* driver = System::GetDriver();
    // Only a rectangle without width is filled in, so one already set survives the making of later
    // sprites. Whether clipping is on stays as it was.
    if (batch.clip.GetWidth() <= 0.0f && driver != nullptr) {
        const core::Recti& viewport = driver->GetViewport();
        batch.clip.Set(0.0f, 0.0f, static_cast<float>(viewport.GetWidth()),
                       static_cast<float>(viewport.GetHeight()));
    }
}

Sprite::~Sprite() = default;

bool Sprite::Open(stream::IStream* stream) {
    SetStream(stream);
    if (stream == nullptr) return false;
    stream->Start();
    const bool loaded = Load(stream);
    stream->Finish();
    if (!loaded) return false;
    // The name can depend on the page named in the file, so this has to follow Load.
    video::Texture* texture = video::TextureLoader::GetInstance()->GetTexture(
        virtualFolder, String(SpriteFile::TextureNameFor(GetResourceName().c_str(), GetPage()).c_str()), -1);
    if (texture != nullptr) AddTexture(texture);
    m_loaded = true;
    return true;
}

void Sprite::BeginPaint() {
    SpriteBatch::Instance().Begin(this, GetPaintTexture());
}

void Sprite::PaintModule(int module, float x, float y, int flags) {
    video::Texture* texture = GetPaintTexture();
    if (texture == nullptr || !IsModule(module)) return;
    SpriteBatch& batch = SpriteBatch::Instance();
    // Callers may paint modules outside a paint bracket: the batch must hold
    // this sprite's texture before the quad goes in.
    if (batch.GetOwner() == nullptr || batch.GetTexture() != texture ||
        batch.GetBatchBlendMode() != batch.blendMode) {
        batch.Begin(this, texture);
    }

    SpriteQuadParams params;
    params.positionScaleX = m_positionScaleX;
    params.positionScaleY = m_positionScaleY;
    params.scale = m_scale;
    params.hasScale = m_hasScale;
    params.hasRotation = m_hasRotation;
    params.rotation = m_rotation;
    params.clip = batch.clipping ? &batch.clip : nullptr;
    // An inverse size of 1/256 with a coordinate scale of 2 gives a factor of 1/128.
    params.texelScaleU = texture->GetInvSize()[0] * m_texCoordScale;
    params.texelScaleV = texture->GetInvSize()[1] * m_texCoordScale;

    SpriteQuad quad;
    if (!BuildSpriteQuad(GetModule(module), x, y, flags, params, quad)) return;
    batch.Append(quad, color.GetAsABGR());
}

}  // namespace Pellis
}  // namespace kesto
