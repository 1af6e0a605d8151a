/*
 * Shows two town popups, one offering a reload and one announcing new content with a button to the
 * shop, and decides when each is due. The pending marks live in the host and the session flags;
 * ShowPendingTownPopups clears a mark as it acts on it, then hands the window to the GUI stack.
 * Each window reports its main button through a callback given at construction, and its later
 * button just closes it.
 */
#include "game/application/ContentPopupsGui.h"

#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/GameSessionFlags.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/map/GameMap.h"
#include "game/onlinecore/DLCPopupManager.h"
#include "game/player/Player.h"

namespace game {

namespace {

// Takes ownership of the window: the stack receives it, or it is deleted here when no stack
// exists. Callers must not touch the pointer afterwards.
void AddWindow(CGui* window) {
    if (GUIStack::HasInstance()) {
        GUIStack::GetInstance()->AddGui(window);
    } else {
        delete window;
    }
}

}  // namespace

CLimitedRestartPopupGui::CLimitedRestartPopupGui(std::function<void()> requestReload)
    : CGui(kLayoutIndex, true, true, true, kOrder), m_requestReload(std::move(requestReload)) {
    SetOwnership(WindowOwnership::kStack);
}

void CLimitedRestartPopupGui::Show() {
    CGui::Show();
    if (GUILayout* layout = GetLayout()) {
        layout->SetButtonVisible(kAcceptZone, true);
        layout->SetButtonVisible(kLaterZone, true);
        layout->SetButtonVisible(kHiddenZone, false);
    }
}

void CLimitedRestartPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(GetTextOrKey("STR_UI_LIMITED_RESTART"), kText, 0.0f, 0.0f, false,
                     ApplyFade(layout->GetElementColour(kText)));
    layout->DrawText(GetTextOrKey("STR_UI_QUEST_ACCEPT"), kAcceptText, 0.0f, 0.0f, false,
                     ApplyFade(layout->GetElementColour(kAcceptText)));
    layout->DrawText(GetTextOrKey("STR_POP_RATE_GAME_LATER"), kLaterText, 0.0f, 0.0f, false,
                     ApplyFade(layout->GetElementColour(kLaterText)));
}

void CLimitedRestartPopupGui::OnButtonClicked(int element) {
    if (element != kAcceptZone && element != kLaterZone) return;
    // A tap arriving once closing was requested is ignored, so a quick second tap cannot run the
    // callback again.
    if (IsCloseRequested()) return;
    Close();
    if (element == kAcceptZone && m_requestReload) m_requestReload();
}

CNewContentPopupGui::CNewContentPopupGui(const std::string& spriteFolder, const std::string& spriteFile,
                                         const kesto::String& titleKey, const kesto::String& textKey,
                                         std::function<void()> openShop)
    : CGui(kLayoutIndex, true, true, true, kOrder),
      m_picture(std::make_unique<SpritePlayer>(kesto::String(spriteFolder),
                                               kesto::String(ToBinarySpritePath(spriteFile)), 0.0f, 0.0f)),
      m_titleKey(titleKey),
      m_textKey(textKey),
      m_openShop(std::move(openShop)) {
    SetOwnership(WindowOwnership::kStack);
}

// Defined here, where SpritePlayer is a complete type, as destroying the picture requires.
CNewContentPopupGui::~CNewContentPopupGui() = default;

void CNewContentPopupGui::Show() {
    CGui::Show();
    GUILayout* layout = GetLayout();
    float r[4];
    // The layout gives x, y, width and height, while Rectf takes two corners: 100, 50, 200, 80
    // becomes 100, 50, 300, 130.
    if (m_picture != nullptr && layout != nullptr && layout->GetElementRect(kPictureFrame, r))
        m_picture->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), layout->GetScale());
}

void CNewContentPopupGui::OnClose() {
    CGui::OnClose();
    // The picture goes as soon as the window closes, though Update and RenderOverlay may still be
    // called; hence their null checks.
    m_picture.reset();
}

void CNewContentPopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (m_picture != nullptr) m_picture->Update(elapsedMs);
}

void CNewContentPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // Drawn before the texts, so that they appear on top where they overlap.
    if (m_picture != nullptr) m_picture->Draw();
    const StringMgr* strings = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    const auto text = [strings](const kesto::String& key) {
        // Without a string manager the key itself is shown.
        return strings != nullptr ? strings->GetString(key) : std::string(key.c_str());
    };
    layout->DrawText(text(m_titleKey), kTitle, 0.0f, 0.0f, false,
                     ApplyFade(layout->GetElementColour(kTitle)));
    layout->DrawText(text(m_textKey), kMessage, 0.0f, 0.0f, false,
                     ApplyFade(layout->GetElementColour(kMessage)));
    layout->DrawText(GetTextOrKey("STR_BUT_HELP_QUEST"), kShopText, 0.0f, 0.0f, false,
                     ApplyFade(layout->GetElementColour(kShopText)));
    layout->DrawText(GetTextOrKey("STR_POP_RATE_GAME_LATER"), kLaterText, 0.0f, 0.0f, false,
                     ApplyFade(layout->GetElementColour(kLaterText)));
}

void CNewContentPopupGui::OnButtonClicked(int element) {
    if (element != kShopZone && element != kLaterZone) return;
    if (IsCloseRequested()) return;
    Close();
    // An empty callback is allowed; the button then only closes the window.
    if (element == kShopZone && m_openShop) m_openShop();
}

void GameContentPopups::ShowPendingTownPopups() {
    GameSessionFlags* flags = m_host.flags;
    const CPlayer* player = CPlayer::GetInstance();
    const CGameMap* map = CGameMap::GetInstance();
    // Returning here or at the two checks below leaves both marks set, so a later call can still
    // show the popups.
    if (flags == nullptr || player == nullptr || map == nullptr || flags->IsReloadRequested()) return;
    if (player->GetTutorialStep() < kMinTutorialStep || player->GetLevel() < kMinLevel) return;
    const int visit = map->GetVisitMode();
    if (visit != 0 && visit != 1) return;
    if (m_host.restartPending != nullptr && *m_host.restartPending) {
        *m_host.restartPending = false;
        // The callback keeps the flags pointer, so the session flags must outlive the window.
        AddWindow(new CLimitedRestartPopupGui([flags] { flags->RequestReload(); }));
    }
    if (!flags->IsNewContentPending()) return;
    // Cleared before the remaining checks, so the mark is used up even when no popup is selected
    // or there are no new items. Both windows can be added in one call, the restart one first.
    flags->SetNewContentPending(false);
    CDLCPopupManager* popups = CDLCPopupManager::GetInstance();
    // The selection must succeed before the folder, picture and text keys are read from the
    // manager below.
    if (popups == nullptr || !popups->SelectPopup()) return;
    // An unset hasNewItems counts as having none.
    if (!m_host.hasNewItems || !m_host.hasNewItems()) return;
    AddWindow(new CNewContentPopupGui(popups->GetSelectedFolder(), popups->GetSelectedPicturePath(),
                                      popups->GetSelectedTitleKey(), popups->GetSelectedMessageKey(),
                                      m_host.openNewItemsShop));
}

}  // namespace game
