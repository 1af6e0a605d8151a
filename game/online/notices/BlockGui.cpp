/*
 * Puts one blocking warning window up and takes it down again, reusing the same object between
 * showings. Show(bool) picks the variant and hands the window to the GUI stack, RenderOverlay
 * reads that choice at each draw, and the OK button and the back key both end in Close. m_shown
 * and membership of the stack can differ, so opening and removing the window ask the stack as
 * well.
 */
#include "game/online/notices/BlockGui.h"

#include "game/contracts/AdBanner.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/input/SoundMgr.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game::sns {

namespace {

// Reachable until the process ends: the total variant stays up that long.
CBlockGui* s_instance = nullptr;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

void Play(const char* sound) {
    if (SoundMgr* sounds = SoundMgr::GetInstance())
        sounds->PlaySound(kesto::String(sound), kesto::stream::StreamManager::GetMainGroup());
}

}  // namespace

CBlockGui& CBlockGui::GetInstance() {
    if (s_instance == nullptr) s_instance = new CBlockGui();
    return *s_instance;
}

// References taken from GetInstance before this call dangle afterwards.
void CBlockGui::DestroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

CBlockGui::CBlockGui() : CGui(kLayout, true, true, true, kOrder) {
    SetOwnership(WindowOwnership::kOwner);
}

CBlockGui::~CBlockGui() {
    GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
    if (stack != nullptr && stack->Contains(this)) stack->RemoveGui(this);
}

void CBlockGui::Show(bool total) {
    GUIStack* stack = GUIStack::GetInstance();
    // A stack cleared by a map change took it off without a close: shown again then.
    if ((m_shown && stack->Contains(this)) || GetLayout() == nullptr) return;
    // The variant and the reset show state are in place before AddGui, so the stack never receives
    // a window still set up for its last showing.
    m_total = total;
    m_shown = true;
    ResetShowState();
    stack->AddGui(this);
}

void CBlockGui::Close() {
    if (!m_shown) return;
    // Cleared before the stack is touched, so a Close that comes in during the removal returns at
    // once.
    m_shown = false;
    GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
    if (stack != nullptr && stack->Contains(this)) stack->RemoveGui(this);
}

void CBlockGui::Show() {
    Play(kOpenSound);
    if (GUILayout* layout = GetLayout()) layout->RoundPosition(kX, kY);
    CGui::Show();
}

void CBlockGui::OnClose() {
    CGui::OnClose();
    Play(kCloseSound);
}

void CBlockGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (!GUIStack::HasInstance()) return;
    IAdBanner& banner = GUIStack::GetInstance()->GetSession().adBanner;
    // Checked at every update and not just on opening, so a banner that appears later is hidden
    // too.
    if (banner.IsBannerShown()) banner.HideBanner();
}

void CBlockGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const std::uint32_t white = ApplyFade(kWhite);
    layout->DrawText(GetTextOrKey("STR_BLOCK_WARNING"), kTitle, 0.0f, 0.0f, false, white);
    // Set at each draw because one object serves both variants: a total showing after a social one
    // must lose its button, and the reverse must get it back.
    layout->SetButtonVisible(kOk, !m_total);
    layout->SetElementEnabled(kOk, m_total ? 0 : 1);
    if (!m_total) layout->DrawText(GetTextOrKey("STR_BUT_OK"), kButtonLabel, 0.0f, 0.0f, false, white);
    layout->DrawWrappedText(GetTextOrKey(m_total ? "STR_BLOCK_TOTAL" : "STR_BLOCK_SOCIAL"), kMessage, 0.0f,
                            0.0f);
}

void CBlockGui::OnButtonClicked(int element) {
    if (element == kOk) Close();
}

// Back closes the total variant too, although that one has no button. Every key is reported as
// handled.
bool CBlockGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) Close();
    return true;
}

TouchReceiver* CBlockGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    if (TouchReceiver* taken = CGui::OnTouchPress(touch, pos)) return taken;
    // Nothing under the warning takes a touch.
    return this;
}

}  // namespace game::sns
