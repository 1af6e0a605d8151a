#include "game/map/IsoDrawBackend.h"

#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/QuadBatch.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/MapParticles.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

class GraphicsDrawBackend : public IIsoDrawBackend {
public:
    void DrawSprite(SpritePlayer& sprite) override { sprite.Draw(); }
    void DrawShade(const BatchQuad& quad, float x, float y, float zoom) override {
        QuadBatch::AddQuad(quad, x, y, zoom, nullptr, 0);
        QuadBatch::Flush();
    }
    void AddQuad(const BatchQuad& quad, float x, float y, float zoom,
                 const kesto::core::Vector2f texCoords[4], int flags) override {
        QuadBatch::AddQuad(quad, x, y, zoom, texCoords, flags);
    }
    void Flush() override { QuadBatch::Flush(); }
    void DrawHighlight(float x, float y) override {
        PaintTimedSpriteAnim(static_cast<std::uint64_t>(kesto::SystemImpl::CurrentTimeMillis()), x, y, 0, 255,
                             1.0f);
    }
};

IMapParticleFactory* g_particles = nullptr;

}  // namespace

IIsoDrawBackend& GetGraphicsDrawBackend() {
    static GraphicsDrawBackend backend;
    return backend;
}

IMapParticleFactory* GetMapParticleFactory() {
    return g_particles;
}

void SetMapParticleFactory(IMapParticleFactory* factory) {
    g_particles = factory;
}

}  // namespace game
