/*
 * Draws the minigames' pause menu and carries out its three buttons: resume, options and exit. The
 * base draws the captions, plays the sounds and opens the options window and the exit question.
 * The two menus differ in when they pause: CMinigameMenuGui2 calls Pause only from its buttons,
 * while CMinigameMenuGui also does so when shown and closed. The town's functions and the exit
 * callback may be empty, and each is tested before its call.
 */
#include "game/gui/MinigameMenuGui.h"

#include <utility>

#include "game/contracts/FontHost.h"
#include "game/contracts/FontText.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/features/MinigameMenuLayout.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/input/SoundMgr.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr const char* kOpenSound = "sfx_ui_open_window.mpc";
constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";
constexpr std::uint32_t kNoMask = 0xFFFFFFFFu;
// How much closer the characters of the pond caption stand in Korean.
constexpr float kKoreanPondSpacing = 2.0f;

// Gives an empty text, not the key, when there is no StringMgr.
std::string Text(const std::string& key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key.c_str())) : std::string();
}

int Language() {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetLanguage() : 0;
}

GUIStack* Stack() {
    return GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
}

}  // namespace

MinigameMenuBase::MinigameMenuBase(Session& session, std::string exitCaptionKey, PauseCallback pause,
                                   PausedQuery paused, MinigameMenuTown town)
    : CGui(GetMinigameMenuLayout().layout, false, false, false, kOrder),
      m_session(session),
      m_town(std::move(town)),
      m_popups(std::make_unique<CPopupManager<CPopupGui>>()),
      m_exitCaptionKey(exitCaptionKey.empty() ? std::string(kExitCaption) : std::move(exitCaptionKey)),
      m_pause(std::move(pause)),
      m_paused(std::move(paused)) {
    SetOwnership(WindowOwnership::kOwner);
}

// The question goes first: its callbacks reach into this menu.
MinigameMenuBase::~MinigameMenuBase() {
    // Done in the body, this comes before any member is destroyed, whatever their order of
    // declaration.
    m_popups.reset();
}

void MinigameMenuBase::Show() {
    CGui::Show();
    PlayUiSound(kOpenSound);
}

void MinigameMenuBase::OnClose() {
    CGui::OnClose();
    PlayUiSound(kCloseSound);
}

void MinigameMenuBase::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const MinigameMenuLayout& e = GetMinigameMenuLayout();
    layout->DrawText(Text("STR_UI_MENU_MENU"), e.title, 0.0f, 0.0f, false, kNoMask);
    layout->DrawText(Text("STR_UI_MENU_OPTIONS"), e.optionsCaption, 0.0f, 0.0f, false, kNoMask);
    layout->DrawText(Text("STR_UI_MINIGAMES_RESUME"), e.resumeCaption, 0.0f, 0.0f, false, kNoMask);
    // Korean's pond caption is too wide for its box on low-resolution screens.
    const bool narrowed =
        !m_session.fontHost.IsHighRes() && Language() == kKorean && m_exitCaptionKey == kPondCaption;
    IFontText& fonts = GUILayout::GetFonts();
    const std::string font = GUILayout::GetFontName(layout->GetWord(e.exitCaption, layout_word::kTextFont));
    // The font's spacing is shared, so the caption is drawn at, say, 1 instead of 3 and the 3 is
    // put back. Without that the spacing would shrink further on each frame.
    const float spacing = narrowed ? fonts.GetCharSpacing(font) : 0.0f;
    if (narrowed) fonts.SetCharSpacing(font, spacing - kKoreanPondSpacing);
    layout->DrawText(Text(m_exitCaptionKey), e.exitCaption, 0.0f, 0.0f, false, kNoMask);
    if (narrowed) fonts.SetCharSpacing(font, spacing);
}

void MinigameMenuBase::Track(int value) const {
    m_session.popupServices.SendTrackingEvent(kMenuEvent, {value, GetTrackingLevelValue()});
}

void MinigameMenuBase::AddOptionsWindow() const {
    CGui* options = m_town.optionsWindow ? m_town.optionsWindow() : nullptr;
    GUIStack* stack = Stack();
    // Pressing options again while the window is on the stack adds nothing.
    if (options != nullptr && stack != nullptr && !stack->Contains(options)) stack->AddGui(options);
}

void MinigameMenuBase::Ask(const std::string& questionKey, CPopupGui::Callback confirmed) {
    // The question belongs to m_popups and gets an order one above the menu's. It goes when the
    // menu does, so a callback may hold a pointer or reference into the menu.
    CPopupGui* popup = CPopupGui::ShowPopup(CPopupGui::kQuestion, questionKey, m_popups.get(), {},
                                            std::move(confirmed), false, false, kOrder + 1, std::string(),
                                            std::string(), 0, CPopupGui::kNoReward, 0);
    // Marks the text as a key, since callers pass names such as kExitQuestion instead of the
    // finished question.
    if (popup != nullptr) popup->SetTextIsKey(true);
}

CMinigameMenuGui2::CMinigameMenuGui2(Session& session, std::string exitCaptionKey,
                                     std::string exitQuestionKey, PauseCallback pause, PausedQuery paused,
                                     std::function<void()> exit, MinigameMenuTown town)
    : MinigameMenuBase(session, std::move(exitCaptionKey), std::move(pause), std::move(paused),
                       std::move(town)),
      m_exitQuestionKey(exitQuestionKey.empty() ? std::string(kExitQuestion) : std::move(exitQuestionKey)),
      m_exit(std::move(exit)) {}

void CMinigameMenuGui2::OnButtonClicked(int element) {
    const MinigameMenuLayout& e = GetMinigameMenuLayout();
    if (element == e.resumeButton) {
        // Resume only reports through Pause; this menu does not hide itself here.
        Pause(false, true);
    } else if (element == e.optionsButton) {
        Track(kOptionsValue);
        Pause(true, true);
        AddOptionsWindow();
    } else if (element == e.exitButton) {
        Track(kExitValue);
        Pause(true, true);
        // The exit itself waits for the confirmed answer; Pause has already been called by the
        // time the question appears.
        Ask(m_exitQuestionKey, [this] { OnExitConfirmed(); });
    }
}

void CMinigameMenuGui2::OnExitConfirmed() {
    if (m_exit) m_exit();
}

// The empty caption key makes the base fall back to kExitCaption.
CMinigameMenuGui::CMinigameMenuGui(Session& session, PauseCallback pause, PausedQuery paused,
                                   MinigameMenuTown town)
    : MinigameMenuBase(session, std::string(), std::move(pause), std::move(paused), std::move(town)) {}

void CMinigameMenuGui::Show() {
    MinigameMenuBase::Show();
    // Pausing is tied to the window: Show pauses and OnClose resumes, so closing the menu through
    // OnClose lets the minigame go on without the resume button.
    Pause(true, false);
}

void CMinigameMenuGui::OnClose() {
    MinigameMenuBase::OnClose();
    Pause(false, false);
}

void CMinigameMenuGui::OnButtonClicked(int element) {
    const MinigameMenuLayout& e = GetMinigameMenuLayout();
    if (element == e.resumeButton) {
        Pause(false, true);
        Hide();
    } else if (element == e.optionsButton) {
        Track(kOptionsValue);
        // No Pause call is needed here, as Show has already made it.
        AddOptionsWindow();
    } else if (element == e.exitButton) {
        Track(kExitValue);
        // The lambda's reference reaches m_town itself, not this local name, so it stays valid
        // after this method returns, for as long as the menu lives.
        MinigameMenuTown& town = m_town;
        Ask(kExitQuestion, [&town] {
            if (town.loadHomeMap) town.loadHomeMap();
        });
        Pause(true, false);
    }
}

}  // namespace game
