/*
 * Shows a full-screen picture with a row of language buttons and reports the chosen language
 * through a callback. The constructor fetches the picture, one downloading animation and the
 * button sheets, then marks the current language's button. Each frame, Update advances that single
 * animation and RenderOverlay draws it once for each language whose fonts are missing, refitting
 * it to another layout element every time. A click travels from the layout element number to a
 * language number by subtracting the first button's element.
 */
#include "game/states/LangSelectionGui.h"

#include <algorithm>
#include <string>

#include "game/contracts/GameHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/FontServices.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/states/CoverPicture.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

// The sprite slots the buttons draw from, with their files on smaller and on
// 2048-pixel screens.
const struct {
    int slot;
    const char* file;
    const char* largeFile;
} kButtonSprites[] = {
    {1, "ui/shopui.bsprite", "ui/shopui_2048.bsprite"},
    {18, "ui/hud_ui.bsprite", "ui/hud_ui_2048.bsprite"},
};

// The languages that may wait for a download, with their animation's element.
const struct {
    int language;
    // The elements do not follow the language order (6 has 39, 9 has 37), so they are looked up
    // instead of computed from an offset.
    int element;
} kDownloadElements[] = {{6, 39}, {7, 40}, {8, 38}, {9, 37}};

// Gives an empty string while there is no string manager, so drawing can go on without texts.
std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string();
}

// The upper bound is exclusive: elements 26 to 35 pass, 36 does not.
bool IsLanguageButton(int element) {
    return element >= CLangSelectionGui::kFirstLanguageButton &&
           element < CLangSelectionGui::kFirstLanguageButton + CLangSelectionGui::kLanguageCount;
}

}  // namespace

CLangSelectionGui::CLangSelectionGui(LanguageCallback callback, IFontServices& fonts, const IGameHost& host)
    : CGui(kLayoutIndex, false, false, false, 1), m_callback(std::move(callback)), m_fonts(fonts) {
    const float screenWidth = host.GetScreenWidth();
    const float screenHeight = host.GetScreenHeight();
    if (SpriteCache* cache = SpriteCache::GetInstance()) {
        m_picture = cache->GetSpriteDefault(kesto::String(kPictureFile));
    }
    // The screen type serves as the frame number; it must be set before PlaceToCover, which
    // measures that frame.
    m_pictureFrame = host.GetScreenType();
    if (m_picture != nullptr) {
        // The use count taken here is given back by Drop in the destructor. Without a picture the
        // position stays 0, 0 and the scale 1.
        m_picture->Grab();
        const CoverPlacement placement =
            PlaceToCover(*m_picture, m_pictureFrame, screenWidth, screenHeight, host.IsWideScreen());
        m_scale = placement.scale;
        m_x = placement.x;
        m_y = placement.y;
    }
    m_download = std::make_unique<SpritePlayer>(kesto::String(kDownloadFile), 0.0f, 0.0f);
    m_download->SetAnim(0, true);

    if (SpriteMgr* sprites = SpriteMgr::GetInstance()) {
        const bool large = screenWidth >= 2048.0f;
        for (const auto& row : kButtonSprites)
            sprites->LoadSprite(row.slot, kesto::String(large ? row.largeFile : row.file), kesto::String());
    }
    if (GUILayout* layout = GetLayout()) {
        const StringMgr* texts = StringMgr::GetInstance();
        const int current = texts != nullptr ? texts->GetLanguage() : 0;
        // The range check keeps an unexpected language from pressing an unrelated element;
        // language 3 presses element 29. Without a string manager language 0 is taken as current.
        if (current >= 0 && current < kLanguageCount)
            layout->SetButtonPressed(kFirstLanguageButton + current, true);
        for (int i = 0; i < kLanguageCount; ++i) layout->SetButtonVisible(kFirstLanguageButton + i, true);
    }
}

CLangSelectionGui::~CLangSelectionGui() {
    if (m_picture != nullptr) m_picture->Drop();
    m_callback = nullptr;
}

int CLangSelectionGui::GetDownloadElement(int language) {
    for (const auto& row : kDownloadElements) {
        if (row.language == language) return row.element;
    }
    return -1;
}

bool CLangSelectionGui::ShowsDownload(int language) const {
    // The table is asked first, so the font services are not queried for languages that have no
    // download element.
    return GetDownloadElement(language) >= 0 && !m_fonts.HasLanguage(language);
}

void CLangSelectionGui::ShowLanguageButtons() {
    if (GUILayout* layout = GetLayout()) {
        for (int i = 0; i < kLanguageCount; ++i) layout->SetButtonVisible(kFirstLanguageButton + i, true);
    }
}

void CLangSelectionGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // One player serves all the languages, so it is advanced once per frame however many copies
    // are drawn.
    m_download->Update(elapsedMs);
}

void CLangSelectionGui::RenderBackground() {
    if (m_picture == nullptr) return;
    // The sprite comes from the cache and may have other users, so the scale is set again before
    // each painting.
    m_picture->SetScale(m_scale);
    m_picture->PaintFrame(m_pictureFrame, m_x, m_y, 0);
}

void CLangSelectionGui::RenderOverlay() {
    GUILayout* found = GetLayout();
    if (found == nullptr) return;
    GUILayout& layout = *found;
    layout.DrawText(Text("STR_UI_LANGSELECTION"), kTitleText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    layout.DrawText(Text("STR_POP_MORE_LANGUAGES"), kMoreLanguagesText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    for (const auto& row : kDownloadElements) {
        // Tested every frame, so the animation disappears as soon as the fonts of its language are
        // installed.
        if (m_download->GetSprite() == nullptr || !ShowsDownload(row.language)) continue;
        const int e = row.element;
        float rect[4];
        layout.GetScreenRect(static_cast<float>(layout.GetWord(e, kLayoutWordX)),
                             static_cast<float>(layout.GetWord(e, kLayoutWordY)),
                             static_cast<float>(layout.GetWord(e, layout_word::kBoxWidth)),
                             static_cast<float>(layout.GetWord(e, layout_word::kBoxHeight)),
                             layout.GetElementAnchor(e), rect);
        // The layout gives x, y, width and height, while Rectf takes two corners: 10, 20, 30, 40
        // becomes 10, 20 to 40, 60.
        const kesto::core::Rectf target(rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]);
        m_download->FitToRect(target, layout.GetScale());
        m_download->Draw();
    }
    ShowLanguageButtons();
}

void CLangSelectionGui::OnButtonClicked(int element) {
    // Element 29 is passed on as language 3. An empty callback makes the click do nothing.
    if (IsLanguageButton(element) && m_callback) m_callback(element - kFirstLanguageButton);
}

}  // namespace game
