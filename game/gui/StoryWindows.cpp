/*
 * Implements the two story windows and the stage that lets scripts reach the town. Both windows
 * follow one pattern: a button click only marks the window as closing, and Update then runs the
 * fade and does the follow-up work when the time is used up. For the script window that work is
 * the closed callback, which lets the waiting script action finish. For the popup it is storing
 * the tutorial step and either restarting the same window on the next page or handing over to the
 * tutorial.
 */
#include "game/gui/StoryWindows.h"

#include <algorithm>
#include <utility>

#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TownWindows.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/MapCamera.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

namespace w = layout_word;

constexpr int kFullAlpha = 255;
// The page after which the advisor takes over.
constexpr int kLastPage = -1;
// The advisor's pages count down from this step.
constexpr int kAdvisorPages = 8;

std::string Text(const std::string& key) {
    if (key.empty()) return std::string();
    return GetTextOrKey(key.c_str());
}

void PlayCloseSound(const char* sound) {
    // Without a sound manager the window closes silently.
    if (SoundMgr* mgr = SoundMgr::GetInstance())
        mgr->PlaySound(kesto::String(sound), kesto::stream::StreamManager::GetMainGroup());
}

}  // namespace

CScriptStoryGui::CScriptStoryGui(Session& session, std::string firstKey, std::string secondKey,
                                 std::function<void()> onClosed)
    : CGui(kLayout, true, true, true, kOrder),
      m_onClosed(std::move(onClosed)),
      m_firstKey(std::move(firstKey)),
      m_secondKey(std::move(secondKey)) {
    SetOwnership(WindowOwnership::kStack);
    const IGameHost& host = session.gameHost;
    // The tablet test comes first, so a tablet gets its own cover even when the host also reports
    // a wide screen.
    m_cover = host.GetScreenType() == kScreenTablet ? kTabletCover
              : host.IsWideScreen()                 ? kWideCover
                                                    : kPhoneCover;
    // Matches the full fade-in time still left, so the page is hidden from its first render until
    // Update lowers the cover.
    SetCoverAlpha(kFullAlpha);
    if (GUILayout* layout = GetLayout()) layout->SetAllZonesEnabled(1);
}

int CScriptStoryGui::GetCoverAlpha() const {
    const GUILayout* layout = GetLayout();
    return layout != nullptr ? layout->GetWord(m_cover, w::kColourAlpha) : 0;
}

void CScriptStoryGui::SetCoverAlpha(int alpha) {
    // The fades overshoot by part of an update, so the computed alpha can fall below 0 or rise
    // above 255; the clamp belongs here, where both fades pass.
    if (GUILayout* layout = GetLayout())
        layout->SetWord(m_cover, w::kColourAlpha, std::clamp(alpha, 0, kFullAlpha));
}

void CScriptStoryGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // With 10 ms left and an update of 16 ms the rest becomes -6, the alpha clamps to 0 and this
    // branch is not entered again. Halfway, 375 ms left gives 375 * 255 / 750 = 127.
    if (m_fadeInLeft >= 1) {
        m_fadeInLeft -= elapsedMs;
        SetCoverAlpha(m_fadeInLeft * kFullAlpha / kFadeMillis);
    }
    if (!m_closing) return;
    m_fadeOutLeft -= elapsedMs;
    m_opacity = std::max(0.0f, static_cast<float>(m_fadeOutLeft) / static_cast<float>(kFadeMillis));
    if (GUILayout* layout = GetLayout()) layout->SetAlpha(m_opacity);
    // The cover rises while the layout fades: after 250 ms the opacity is about 0.67 and the cover
    // alpha 250 * 255 / 750 = 85.
    SetCoverAlpha((kFadeMillis - m_fadeOutLeft) * kFullAlpha / kFadeMillis);
    if (m_fadeOutLeft < 0) {
        // Once: the window is closing and is not updated again.
        std::function<void()> onClosed = std::move(m_onClosed);
        // A moved-from function has no guaranteed state, so the member is emptied explicitly
        // before the callback runs from the local.
        m_onClosed = nullptr;
        if (onClosed) onClosed();
        Close();
    }
}

void CScriptStoryGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(Text(m_firstKey), kFirstText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    layout->DrawText(Text(m_secondKey), kSecondText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    // Drawn after the texts so that the cover hides them too.
    layout->RenderColourBox(m_cover);
}

void CScriptStoryGui::OnButtonClicked(int element) {
    if (element != kButton1 && element != kButton2) return;
    // A click during the fade-in is dropped, not remembered. Once closing, further clicks neither
    // restart the fade nor repeat the sound.
    if (m_fadeInLeft > 0 || m_closing) return;
    m_closing = true;
    if (GUILayout* layout = GetLayout()) {
        layout->SetElementEnabled(kButton1, 0);
        layout->SetElementEnabled(kButton2, 0);
    }
    PlayCloseSound(kCloseSound);
}

const char* CStoryPopupGui::BodyKeyOf(int page) {
    switch (page) {
        case -5:
            return "STR_STORY_01_02";
        case -4:
            return "STR_STORY_02_01";
        case -3:
            return "STR_STORY_03_01";
        default:
            return "";
    }
}

CStoryPopupGui::CStoryPopupGui(Session& session, int page)
    : CGui(kLayout, true, true, true, kOrder), m_session(session) {
    SetOwnership(WindowOwnership::kStack);
    SetPage(page);
}

// The constructor, Update and ShowStoryPopup all start a page here, so whatever a closing page
// changed has to be reset here. Calling it during a fade cancels that fade, and the step it would
// have stored is not set.
void CStoryPopupGui::SetPage(int page) {
    m_page = page;
    m_closing = false;
    m_elapsed = 0;
    m_fadeOutLeft = kFadeMillis;
    m_opacity = 1.0f;
    if (GUILayout* layout = GetLayout()) layout->SetAlpha(1.0f);
    // Every page can be closed, also those after page -3 turned the buttons off.
    SetButtonsEnabled(true);
    if (CGameMap* map = CGameMap::GetInstance()) map->ResetAllTimeStampsToNow();
    m_bodyKey = BodyKeyOf(page);
}

void CStoryPopupGui::SetButtonsEnabled(bool enabled) {
    if (GUILayout* layout = GetLayout()) {
        layout->SetElementEnabled(kButton1, enabled ? 1 : 0);
        layout->SetElementEnabled(kButton2, enabled ? 1 : 0);
    }
}

void CStoryPopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_elapsed += elapsedMs;
    if (!m_closing) return;
    m_fadeOutLeft -= elapsedMs;
    m_opacity = std::max(0.0f, static_cast<float>(m_fadeOutLeft) / static_cast<float>(kFadeMillis));
    if (GUILayout* layout = GetLayout()) layout->SetAlpha(m_opacity);
    if (m_fadeOutLeft >= 0) return;
    // Closing page -5 moves to page -4 and stores step -3; closing page -1 gives page 0 and step
    // 1, which ends the story.
    const int old = m_page;
    m_page = old + 1;
    m_session.townPlayer.SetTutorialStep(old + 2);
    if (m_page != 0) {
        SetPage(m_page);
        return;
    }
    // Makes a later Update return early, so the step is not advanced and the tutorial not started
    // a second time.
    m_closing = false;
    Close();
    // Read back from the player after the store above. A step of 1 leaves 8 - 1 = 7 as the second
    // argument.
    const int step = m_session.townPlayer.GetTutorialStep();
    m_session.townWindowFactory.ShowTutorial(step, kAdvisorPages - step);
}

void CStoryPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(Text(kTitleKey), kTitleText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    layout->DrawText(Text(m_bodyKey), kBodyText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    layout->DrawText(Text(kOkKey), kOkText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
}

void CStoryPopupGui::OnButtonClicked(int element) {
    if (element != kButton1 && element != kButton2) return;
    // Keeps a second click from replaying the sound while the page fades.
    if (m_closing) return;
    m_closing = true;
    if (m_page == -3) SetButtonsEnabled(false);
    PlayCloseSound(kCloseSound);
}

void ShowStoryPopup(GUIStack& stack, Session& session, int page) {
    // Checked before the search, so a page without body text leaves an open story window as it is.
    // Such pages are reached only by Update counting on from an earlier one.
    if (*CStoryPopupGui::BodyKeyOf(page) == '\0') return;
    if (auto* open = dynamic_cast<CStoryPopupGui*>(stack.FindGuiByLayout(CStoryPopupGui::kLayout))) {
        open->SetPage(page);
        return;
    }
    // The constructor sets stack ownership, so no pointer is kept here.
    stack.AddGui(new CStoryPopupGui(session, page));
}

float TownStoryStage::GetUIScale() const {
    return GUILayout::GetUIScale();
}

void TownStoryStage::SetCameraPosition(float x, float y) {
    const CGameMap* map = CGameMap::GetInstance();
    // Without a map or camera the call is dropped, and the script action still counts as done, so
    // the script goes on.
    if (map != nullptr && map->GetCamera() != nullptr) map->GetCamera()->SetPosition({x, y});
}

void TownStoryStage::SetCameraZoom(float zoom) {
    const CGameMap* map = CGameMap::GetInstance();
    if (map != nullptr && map->GetCamera() != nullptr) map->GetCamera()->SetZoom(zoom);
}

void TownStoryStage::OpenStoryWindow(const std::string& firstKey, const std::string& secondKey,
                                     std::function<void()> onClosed) {
    GUIStack::GetInstance()->AddGui(new CScriptStoryGui(m_session, firstKey, secondKey, std::move(onClosed)));
}

}  // namespace game
