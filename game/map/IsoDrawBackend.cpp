/*
 * Carries the map's drawing calls to the sprite player, the quad batch, the shape painter and the
 * font service. Quads gather in the batch until a flush, while sprites, shapes and texts are
 * passed on at once. A map gets its own backend bound to its session's services; objects without a
 * map share one that is bound to the null services.
 */
#include "game/map/IsoDrawBackend.h"

#include "game/contracts/FontText.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/ShapePainter.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/QuadBatch.h"
#include "game/core/graphics/SpritePlayer.h"

namespace game {

namespace {

class GraphicsDrawBackend : public IIsoDrawBackend {
public:
    GraphicsDrawBackend(IFontText& fonts, const IGameHost& game, IShapePainter& shapes)
        : m_fonts(fonts), m_game(game), m_shapes(shapes) {}
    void DrawSprite(SpritePlayer& sprite) override { sprite.Draw(); }
    // The flush also draws quads collected before this one, so a shade ends the current batch. It
    // passes no texture points and no corner flags.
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
        PaintTimedSpriteAnim(m_game.GetAnimationMillis(), x, y, 0, 255, 1.0f);
    }
    void DrawSolidQuad(const kesto::core::Vector2f points[4], std::uint32_t colour) override {
        m_shapes.DrawSolidQuad(points, colour);
    }
    void DrawGlowRing(const kesto::core::Vector2f& centre, float outerX, float outerY, float innerX,
                      float innerY, std::uint32_t middle, std::uint32_t edge) override {
        // The painter takes the inner radii before the outer ones, the reverse of this method's
        // parameters.
        m_shapes.DrawSolidRing(centre, innerX, innerY, outerX, outerY, middle, edge);
    }
    void DrawText(const std::string& text, float x, float y, std::uint32_t flags,
                  std::uint32_t colour) override {
        IFontText& fonts = m_fonts;
        TextDraw draw;
        draw.x = x;
        draw.y = y;
        draw.flags = flags;
        draw.colour = colour;
        draw.size = TextSize();
        fonts.DrawString(FontName(), text, draw);
    }
    // Uses the same font and size as DrawText, which keeps layouts based on these measures in step
    // with what is painted.
    void MeasureText(const std::string& text, float& width, float& height) override {
        width = m_fonts.GetStringWidthScaled(FontName(), text, 0xFFFF, TextSize());
        height = m_fonts.GetLineHeightScaled(FontName(), TextSize());
    }

private:
    float TextSize() const { return m_shapes.IsFullSizeText() ? 1.0f : 0.5f; }
    // Looked up for each text, so a change of language shows with the next one. Without a string
    // manager language 0 is used.
    std::string FontName() const {
        const StringMgr* strings = StringMgr::GetInstance();
        return m_fonts.GetFontName(0, strings != nullptr ? strings->GetLanguage() : 0);
    }

    // References only: the three services must outlive the backend.
    IFontText& m_fonts;
    const IGameHost& m_game;
    IShapePainter& m_shapes;
};

}  // namespace

std::unique_ptr<IIsoDrawBackend> MakeGraphicsDrawBackend(IFontText& fonts, const IGameHost& game,
                                                         IShapePainter& shapes) {
    return std::make_unique<GraphicsDrawBackend>(fonts, game, shapes);
}

IIsoDrawBackend& GetGraphicsDrawBackend() {
    // Built on the first call and shared by every caller after that.
    static GraphicsDrawBackend backend(NullFontText(), NullGameHost(), NullShapePainter());
    return backend;
}

}  // namespace game
