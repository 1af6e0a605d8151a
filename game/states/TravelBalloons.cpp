/*
 * Draws the travel screens: a cached background, two looping balloon animations and a line of
 * text. The background is grabbed once and must be given back with the matching drop, while the
 * balloons need their update calls to move on. The screen function opens and closes the driver's
 * scene itself, and the balloons draw inside it.
 */
#include "game/states/TravelBalloons.h"

#include <string>

#include "game/contracts/FontText.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/states/CoverPicture.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/Driver.h"

namespace game {

// Places both balloons at one point: a 960 by 640 screen gives x 640 and y 320. Later draws keep
// this point, and the width passed to them changes only the scale.
TravelBalloons::TravelBalloons(float screenWidth, float screenHeight)
    : m_x(screenWidth * 2.0f * 0.33333334f), m_y(screenHeight * 0.5f) {
    // The index is also the animation number, so player 0 is drawn first and player 1 lands over
    // it.
    for (int i = 0; i < 2; ++i) {
        m_players[i] = std::make_unique<SpritePlayer>(kesto::String(kFile), m_x, m_y);
        m_players[i]->SetAnim(i, true);
    }
}

TravelBalloons::~TravelBalloons() = default;

// Both limits belong to the larger scale: 499 gives 0.5, 500 gives 1 and 2048 gives 2.
float TravelBalloons::ScaleFor(float screenWidth) {
    if (screenWidth >= 2048.0f) return 2.0f;
    return screenWidth < 500.0f ? 0.5f : 1.0f;
}

void TravelBalloons::Update(int elapsedMs) {
    for (auto& player : m_players) player->Update(elapsedMs);
}

void TravelBalloons::Draw(float screenWidth) {
    const float scale = ScaleFor(screenWidth);
    for (auto& player : m_players) {
        player->SetScale(scale);
        player->x = m_x;
        player->y = m_y;
        player->Draw();
    }
}

kesto::Pellis::Sprite* GrabTravelBackground() {
    SpriteCache* sprites = SpriteCache::GetInstance();
    kesto::Pellis::Sprite* background =
        sprites != nullptr ? sprites->GetSpriteDefault(kesto::String(TravelBalloons::kBackground)) : nullptr;
    if (background != nullptr) background->Grab();
    return background;
}

void DropTravelBackground(kesto::Pellis::Sprite* background) {
    if (background != nullptr) background->Drop();
}

void DrawTravelScreen(Session& session, kesto::Pellis::Sprite* background, TravelBalloons* balloons) {
    IGameHost& host = session.gameHost;
    const float width = host.GetScreenWidth();
    const float height = host.GetScreenHeight();
    kesto::video::Driver* driver = kesto::System::GetDriver();
    // Without a driver only the scene calls are skipped; the sprites and the text are still asked
    // to draw.
    if (driver != nullptr) {
        driver->SetCrtRenderTarget(nullptr);
        driver->BeginScene();
    }
    if (background != nullptr) {
        const CoverPlacement placement = PlaceToCover(*background, 0, width, height, false);
        background->SetScale(placement.scale);
        background->PaintFrame(0, placement.x, placement.y, 0);
    }
    if (balloons != nullptr) balloons->Draw(width);
    IFontText& fonts = session.fontText;
    const StringMgr* texts = StringMgr::GetInstance();
    TextDraw draw;
    draw.x = 20.0f;
    draw.y = 20.0f;
    draw.flags = 0;
    draw.colour = TravelBalloons::kTextColour;
    draw.size = TravelBalloons::ScaleFor(width);
    // Without a text manager the font is that of language 0 and the key itself is drawn.
    fonts.DrawString(fonts.GetFontName(0, texts != nullptr ? texts->GetLanguage() : 0),
                     texts != nullptr ? texts->GetString(kesto::String(TravelBalloons::kText))
                                      : std::string(TravelBalloons::kText),
                     draw);
    if (driver != nullptr) driver->EndScene();
}

}  // namespace game
