/*
 * Draws a loading screen made of a covering picture, a progress bar and an optional status text.
 * The constructor works out all placements once from the screen size, and rendering reuses them.
 * RenderState opens the scene and DrawScreen paints from back to front, so the text ends up on top
 * of the bar. The text has no position of its own: it is centred on wherever the bar is.
 */
#include "game/states/LoadingScreenState.h"

#include <algorithm>

#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingHost.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/gui/GUILayout.h"
#include "game/gui/ProgressBar.h"
#include "game/input/TouchManager.h"
#include "game/states/CoverPicture.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/Driver.h"

namespace game {

namespace {

// The language whose status text sits 4 pixels higher on small screens.
constexpr int kRaisedTextLanguage = 9;

CProgressBar::Options BarOptions(float screenWidth) {
    CProgressBar::Options options;
    options.file = screenWidth >= 2048.0f ? "productionicons_2048.bsprite" : "productionicons.bsprite";
    options.backgroundAnimation = LoadingScreenState::kBarBackgroundAnimation;
    options.fillAnimation = LoadingScreenState::kBarFillAnimation;
    options.length = LoadingScreenState::kBarLength;
    options.maximum = 1.0f;
    options.fadeTimeMs = 500;
    options.animationPeriodMs = 0;
    options.type = CProgressBar::kTypePlain;
    options.markFrame = -1;
    options.endMarkerFrame = -1;
    options.direction = 1;
    options.useLayoutScale = true;
    return options;
}

}  // namespace

LoadingScreenState::LoadingScreenState(IGameHost& host, const std::string& pictureFile,
                                       std::int32_t pictureFrame)
    : m_pictureFrame(pictureFrame) {
    const float screenWidth = host.GetScreenWidth();
    const float screenHeight = host.GetScreenHeight();
    // The sprite cache must exist by now. A picture that cannot be loaded leaves null, and the
    // screen is drawn without it.
    m_picture = SpriteCache::GetInstance()->GetSpriteDefault(kesto::String(pictureFile.c_str()));
    if (m_picture != nullptr) {
        // Keeps the cached picture in use until the destructor calls Drop.
        m_picture->Grab();
        const CoverPlacement placement =
            PlaceToCover(*m_picture, m_pictureFrame, screenWidth, screenHeight, host.IsWideScreen());
        m_scale = placement.scale;
        m_x = placement.x;
        m_y = placement.y;
    }

    m_progressBar = std::make_unique<CProgressBar>(BarOptions(screenWidth));
    m_progressBar->Load();
    const float s = GUILayout::GetUIScale();
    // With a screen of 800 by 480 and a UI scale of 1 the bar starts at x = (800 - 400) / 2 = 200
    // and y = 480 - 32 = 448.
    m_progressBar->SetPosition((screenWidth - 400.0f * s) / 2.0f, screenHeight - screenHeight / 15.0f);
    m_progressBar->StopFadeOut();
    // Replaces the maximum of 1 from BarOptions, so a full bar now stands for 10.
    m_progressBar->SetMaxValue(10.0f);
}

LoadingScreenState::~LoadingScreenState() {
    if (m_picture != nullptr) m_picture->Drop();
    // Unloaded explicitly while the bar still exists; the unique_ptr deletes it afterwards.
    m_progressBar->Unload();
}

void LoadingScreenState::ResumeState() {
    GetSession().loadingHost.SetLoadingScreenActive(true);
    // Touches begun on the previous screen are forgotten, so they do not carry over into this
    // state.
    if (TouchManager* touches = TouchManager::GetInstance()) touches->Reset();
}

void LoadingScreenState::RenderState() {
    kesto::video::Driver* driver = kesto::System::GetDriver();
    // Without a driver the drawing calls still run, just with no scene around them; BeginScene and
    // EndScene stay paired either way.
    if (driver != nullptr) {
        driver->SetCrtRenderTarget(nullptr);
        driver->BeginScene();
    }
    DrawScreen();
    if (driver != nullptr) driver->EndScene();
}

void LoadingScreenState::DrawScreen() {
    if (m_picture != nullptr) {
        // Set before each painting because a cached sprite may be scaled by other users too.
        m_picture->SetScale(m_scale);
        m_picture->PaintFrame(m_pictureFrame, m_x, m_y, 0);
    }
    m_progressBar->Render();
    if (!m_statusText.empty()) DrawStatusText();
}

void LoadingScreenState::DrawStatusText() {
    IGameHost& host = GetSession().gameHost;
    const float screenWidth = host.GetScreenWidth();
    const StringMgr* texts = StringMgr::GetInstance();
    const int language = texts != nullptr ? texts->GetLanguage() : 0;
    float size = 0.3f;
    float offset = language == kRaisedTextLanguage ? -4.0f : 0.0f;
    // The limit lies at 624 pixels. A width of 480 gives size 0.3 and keeps the language's offset,
    // 1024 gives 0.6 and 2048 gives 1.4, both with the offset cleared.
    if (screenWidth / 480.0f > 1.3f) {
        size = screenWidth >= 2048.0f ? 1.4f : 0.6f;
        offset = 0.0f;
    }
    IFontText& fonts = GetSession().fontText;
    TextDraw draw;
    // The anchor is the middle of the bar, and the two flags centre the text on it: a bar at x =
    // 200 that is 350 wide puts it at 375.
    draw.x = m_progressBar->GetX() + m_progressBar->GetWidth() / 2.0f;
    draw.y = m_progressBar->GetY() + m_progressBar->GetBarHeight() / 2.0f + offset;
    draw.flags = kTextCentre | kTextMiddle;
    draw.colour = 0xFFFFFFFFu;
    draw.size = size;
    fonts.DrawString(fonts.GetFontName(0, language), m_statusText, draw);
}

}  // namespace game
