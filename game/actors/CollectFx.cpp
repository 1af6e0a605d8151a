/*
 * Shows a gained amount as an icon and a text that rise and fade together. Update derives one
 * alpha from the elapsed time for both and lifts the shared anchor; Draw then works out the screen
 * position once per call and paints the icon or the text, depending on the layer asked for. The
 * text is built anew at each draw, while the screen width used to keep it in view is read once, at
 * construction.
 */
#include "game/actors/CollectFx.h"

#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/fonts/FontMgr.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"

namespace game {

namespace {

// The driver's viewport takes precedence; the renderer's width is a fallback, and 0 is the answer
// when neither exists.
float ViewportWidth(const CIsoRenderer* renderer) {
    if (const kesto::video::Driver* driver = kesto::System::GetDriver()) {
        const kesto::core::Recti& viewport = driver->GetViewport();
        return static_cast<float>(viewport.max.x - viewport.min.x);
    }
    return renderer != nullptr ? renderer->GetScreenWidth() : 0.0f;
}

}  // namespace

CCollectFx::CCollectFx(int iconAnimation, int amount, CIsoRenderer* renderer, int column, int row,
                       float offsetX, float offsetY, const std::string& suffix)
    : CFxObject(renderer, column, row, offsetX, offsetY, kProductionIcons, iconAnimation, false),
      m_amount(amount),
      m_suffix(suffix),
      m_screenWidth(ViewportWidth(renderer)) {
    if (!m_suffix.empty()) {
        m_textColour = kSuffixColour;
        m_textScale = 1.5f;
    }
}

CCollectFx::CCollectFx(int iconAnimation, int amount, CIsoRenderer* renderer, float x, float y,
                       const std::string& suffix)
    : CCollectFx(iconAnimation, amount, renderer, 0, 0, 0.0f, 0.0f, suffix) {
    // The delegated constructor has already placed the effect on tile (0, 0), so the point has to
    // be set after it.
    SetPosition(x, y);
}

void CCollectFx::Update(int ms) {
    m_elapsed += ms;
    // Alpha falls linearly from 255 over 3000 ms: at 1500 ms it is 0.5 * 255, cut to 127.
    const int alpha = static_cast<int>((static_cast<float>(m_elapsed) * -0.00033333333f + 1.0f) * 255.0f);
    const std::uint32_t alphaByte = static_cast<std::uint32_t>(alpha & 0xFF) << 24;
    if (SpritePlayer* icon = GetSprite()) icon->color = alphaByte | 0x00FFFFFFu;
    m_textColour = (m_textColour & 0x00FFFFFFu) | alphaByte;
    anchor.y -= static_cast<float>(ms) * 100.0f * 0.001f;
}

std::string CCollectFx::GetText() const {
    std::string text = m_amount >= 1 ? "+" : "";
    text += std::to_string(m_amount);
    text += m_suffix;
    return text;
}

// With a screen 800 wide, a text of 150 at x = 700 would end at 850 and is moved to 650; one of
// 900 starts at 0.
float CCollectFx::ClampTextX(float x, float width, float screenWidth) {
    if (x + width <= screenWidth) return x;
    return width > screenWidth ? 0.0f : screenWidth - width;
}

float CCollectFx::BaseTextScale(const IMapHost& host) {
    // The large-screen test comes first, so it wins when both flags are set.
    if (host.IsLargeScreen()) return 2.0f;
    return host.IsHighRes() ? 1.0f : 0.5f;
}

void CCollectFx::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    const kesto::core::Vector2f p = GetScreenPositionAt(originX, originY, zoom);
    if (layer == 3) {
        SpritePlayer* icon = GetSprite();
        if (icon == nullptr) return;
        icon->x = p.x;
        icon->y = p.y;
        icon->SetScale2D(scale.x, scale.y);
        IIsoDrawBackend& backend =
            GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
        backend.DrawSprite(*icon);
        return;
    }
    if (layer != 4) return;
    FontMgr* fonts = FontMgr::GetInstance();
    if (fonts == nullptr) return;
    const StringMgr* strings = StringMgr::GetInstance();
    const FontMgr::FontName font(
        fonts->GetFontName4(strings != nullptr ? strings->GetLanguage() : 0).c_str());
    const std::string text = GetText();
    const float width = fonts->GetStringWidth(text.c_str(), static_cast<int>(text.size()), font);
    // DrawString takes the colour by address, so it gets a local copy and m_textColour stays out
    // of its reach.
    std::uint32_t colour = m_textColour;
    fonts->DrawString(text.c_str(), ClampTextX(p.x, width, m_screenWidth), p.y, 0, font, 0, &colour, 0,
                      BaseTextScale(GetSession().mapHost) * m_textScale, 0);
}

}  // namespace game
