/*
 * Runs a portrait window from construction to its answer. The constructor settles the portrait,
 * voice and share bubble, Show sets the buttons and plays the sounds, and the type decides which
 * zones and captions are used. OK, cancel, the back key and a completed share all end in Close
 * followed by the matching stored callback, if one was given. The share bubble can sit on the
 * window stack by itself, so closing and destruction both take it off.
 */
#include "game/gui/PortraitPopupGui.h"

#include "game/contracts/Session.h"
#include "game/contracts/ShareBubble.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUIAnimatedSprite.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/PopupGui.h"
#include "game/input/SoundMgr.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr std::uint32_t kDimColour = 0x70000000u;

void PlayUiSound(const std::string& name) {
    if (SoundMgr* sound = SoundMgr::GetInstance()) {
        sound->PlaySound(kesto::String(name.c_str()), kesto::stream::StreamManager::GetMainGroup());
    }
}

}  // namespace

CPortraitPopupGui::CPortraitPopupGui(const Session& session, int type, Callback ok, Callback cancel,
                                     std::string title, std::string text, std::string firstCaption,
                                     std::string secondCaption)
    : CGui(kLayout, true, true, true, kOrder),
      m_ok(std::move(ok)),
      m_cancel(std::move(cancel)),
      m_portrait(std::make_unique<GUIAnimatedSprite>(kLayout, kPortrait, kPortrait, "", 0, 0)),
      m_title(std::move(title)),
      m_text(std::move(text)),
      m_firstCaption(std::move(firstCaption)),
      m_secondCaption(std::move(secondCaption)),
      m_type(type),
      m_shareBubble(session.shareBubbleMaker.Make([this] { OnShared(); }, 0, 0)) {
    // Looked up by the animation the portrait sprite ended up with, so the sprite must exist
    // first; a portrait without a voice gets the default.
    if (!session.questGiverVoices.FindVoiceByPortrait(m_portrait->GetAnimation(), m_voice))
        m_voice = kDefaultVoice;
}

// Runs before the members go, so the stack keeps no pointer to the deleted bubble, even when
// OnClose never ran.
CPortraitPopupGui::~CPortraitPopupGui() {
    TakeShareBubbleOff();
}

void CPortraitPopupGui::Show() {
    // The buttons follow the type from the first touch on, drawn or not.
    SetUpButtons();
    PlayUiSound(kOpenSound);
    PlayUiSound(m_voice);
}

void CPortraitPopupGui::TakeShareBubbleOff() {
    game::TakeShareBubbleOff(m_shareBubble.get());
}

void CPortraitPopupGui::OnClose() {
    CGui::OnClose();
    TakeShareBubbleOff();
}

void CPortraitPopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_portrait->Update(elapsedMs);
}

void CPortraitPopupGui::RenderBackground() {
    DimScreen(kDimColour);
}

void CPortraitPopupGui::SetUpButtons() {
    GUILayout* layout = GetLayout();
    // The type indexes kShown below, so values outside 0 to 2 must stop here.
    if (layout == nullptr || m_type < kOkCancel || m_type > kOkOnly) return;
    // Per type: the share, OK, cancel and single OK zones shown and enabled.
    static constexpr int kZones[4] = {kShareZone, kOkZone, kCancelZone, kSingleOkZone};
    // One row per type, columns in kZones order: type 1 reads true, false, true, false, which
    // leaves share and cancel.
    static constexpr bool kShown[3][4] = {
        {false, true, true, false}, {true, false, true, false}, {false, false, false, true}};
    for (int i = 0; i < 4; ++i) {
        layout->SetButtonVisible(kZones[i], kShown[m_type][i]);
        layout->SetElementEnabled(kZones[i], kShown[m_type][i] ? 1 : 0);
    }
}

void CPortraitPopupGui::RenderOverlay() {
    SetUpButtons();
    m_portrait->Render();
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const auto draw = [layout](const std::string& text, int element) {
        layout->DrawText(text, element, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    };
    draw(m_text, kText);
    draw(m_title, kTitle);
    if (m_type == kOkOnly) {
        draw(m_firstCaption, kSingleCaption);
    } else {
        draw(m_secondCaption, kSecondCaption);
        draw(m_firstCaption, kFirstCaption);
    }
}

void CPortraitPopupGui::OnButtonClicked(int element) {
    switch (element) {
        case kOkZone:
        case kSingleOkZone:
            // Close comes before the callback, so a window the callback opens finds this one
            // already told to close.
            Close();
            if (m_ok) m_ok();
            break;
        case kShareZone:
            // Only toggles the bubble; the popup stays open until OnShared or cancel.
            ToggleShareBubble(m_shareBubble.get(), kLayout, kShareZone);
            break;
        case kCancelZone:
            PlayUiSound("sfx_ui_close_window.mpc");
            Close();
            if (m_cancel) m_cancel();
            break;
        default:
            break;
    }
}

bool CPortraitPopupGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) {
        // Type 2 has no cancel zone, so the back key counts as its OK.
        if (m_type == kOkOnly) OnButtonClicked(kSingleOkZone);
        if (m_type == kOkCancel || m_type == kShareCancel) OnButtonClicked(kCancelZone);
    }
    return true;
}

// The share bubble's callback. Type 1 has its OK zones disabled, so m_ok is reached through here.
void CPortraitPopupGui::OnShared() {
    Close();
    if (m_ok) m_ok();
}

}  // namespace game
