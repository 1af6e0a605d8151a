/*
 * Shows the advisor's tutorial pages and hints in one layout and moves the player's tutorial step
 * on as pages fade. Show refills an open window or makes one, and Setup resets everything that
 * belongs to a page. From then on Update runs the talk timer, then the fade that a click started,
 * and finally calls Advance, which may ask the host for the next page and so come back into Setup
 * on this same window. Code after a call to Advance must therefore expect the members to describe
 * another page.
 */
#include "game/gui/TutorialPopupGui.h"

#include <algorithm>
#include <utility>

#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/StoryWindows.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/MapCamera.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

namespace w = layout_word;

constexpr int kFullAlpha = 255;
// Bit (step + 1) marks the pages that wait to be brought back: -1, 1, 3 to 6.
constexpr unsigned kReopenableSteps = 0xF5u;
constexpr std::uint32_t kDimColour = 0x70000000u;
constexpr int kCameraMillis = 1000;
constexpr int kTownGuideStep = 1;
constexpr int kWorldGuideStep = -1;
constexpr int kTimeStampStep = 0;
constexpr int kFinishedStep = 12;

std::string Text(const std::string& key) {
    return GetTextOrKey(key.c_str());
}

// Counts bytes, not characters, so a text with multi-byte characters keeps the advisor talking
// longer than its length on screen suggests.
int TalkMillis(const std::string& text) {
    return CTutorialPopupGui::kTalkMillisPerByte * static_cast<int>(text.size());
}

}  // namespace

// Steps without a page, such as 2, 9, 10 and 12, give null, and Show then opens nothing. Steps -2
// to 0 share one text.
const char* CTutorialPopupGui::TextKeyOf(int step) {
    switch (step) {
        case -5:
        case -4:
        case -3:
            return CStoryPopupGui::BodyKeyOf(step);
        case -2:
        case -1:
        case 0:
            return "STR_TUTFPP_000";
        case 1:
            return "STR_TUTFPP_020";
        case 3:
            return "STR_TUTFPP_021";
        case 4:
            return "STR_TUTFPP_022";
        case 5:
            return "STR_TUTFPP_025";
        case 6:
            return "STR_TUTFPP_026";
        case 7:
            return "STR_TUTFPP_023";
        case 8:
            return "STR_TUTFPP_004";
        case 11:
            return "STR_TUTFPP_024";
        default:
            return nullptr;
    }
}

void CTutorialPopupGui::Show(GUIStack& stack, Session& session, ITutorialPopupHost& host, int step,
                             std::function<void()> onDone, int pages) {
    const char* key = TextKeyOf(step);
    // The callback is dropped here without being run, so a caller must not wait for it at a step
    // that has no page.
    if (key == nullptr) return;
    const bool dimmed = step == kHintStep;
    // A window whose close was asked for goes at the stack's next update: the page needs another.
    auto* open = dynamic_cast<CTutorialPopupGui*>(stack.FindGuiByLayout(kLayout));
    if (open != nullptr && !open->IsCloseRequested()) {
        // A refill changes the dimming, but the blocking flags stay as the window's constructor
        // set them.
        open->Setup(dimmed, key, std::move(onDone), step, pages);
        return;
    }
    auto* window = new CTutorialPopupGui(session, host, dimmed);
    // Nothing here deletes the window: ownership goes to the stack, and is set before the stack
    // receives it.
    window->SetOwnership(WindowOwnership::kStack);
    window->Setup(dimmed, key, std::move(onDone), step, pages);
    stack.AddGui(window);
}

// Makes a new window each time instead of refilling an open page. The modal flag decides the
// blocking alone; the screen is dimmed in either case.
void CTutorialPopupGui::ShowHint(GUIStack& stack, Session& session, ITutorialPopupHost& host, bool modal,
                                 const std::string& textKey, std::function<void()> onDone) {
    auto* window = new CTutorialPopupGui(session, host, modal);
    window->SetOwnership(WindowOwnership::kStack);
    window->Setup(true, textKey, std::move(onDone), kHintStep, 0);
    stack.AddGui(window);
}

CTutorialPopupGui::CTutorialPopupGui(Session& session, ITutorialPopupHost& host, bool blocking)
    : CGui(kLayout, blocking, blocking, blocking, kOrder), m_session(session), m_host(host) {}

// Runs for a new window and for a refill, so each field of the previous page must be set again
// here, above all the fade timer and the flag that lets the callback run once.
void CTutorialPopupGui::Setup(bool dimmed, const std::string& textKey, std::function<void()> onDone, int step,
                              int pages) {
    if (CGameMap::HasInstance()) m_host.HighlightMenuItem(step == 1 || step == 2 ? 0 : -1);
    GUILayout* layout = GetLayout();
    m_textKey = textKey;
    m_pages = pages;
    m_onDone = std::move(onDone);
    m_doneRun = false;
    m_step = step;
    m_dimmed = dimmed;
    // The range check keeps the shift count within 0 to 7; a step of -5 would otherwise shift by a
    // negative count. Step 3 tests bit 4 of 0xF5, which is set, so the page can be reopened; step
    // 0 tests bit 1, which is clear.
    m_reopenable =
        step != kHintStep && step + 1 >= 0 && step + 1 <= 7 && ((kReopenableSteps >> (step + 1)) & 1u);
    // A negative timer means that no fade runs; 0 means that the page has faded out.
    m_closeTimer = -1;
    m_talkTime = TalkMillis(m_textKey);
    m_alpha = kFullAlpha;
    if (layout != nullptr) {
        // A page that can be brought back has no OK button and is put away by touching the page.
        layout->SetButtonVisible(kOkZone, !m_reopenable);
        layout->SetButtonVisible(kPageZone, true);
        layout->SetElementShown(kAdvisorMark, false);
        layout->SetElementShown(kAdvisorTalking, true);
        Place();
    }
    MoveCamera();
}

// Needs a layout, which Setup checks. Moves the whole page by the screen position of one anchor
// element, chosen by the kind of screen.
void CTutorialPopupGui::Place() {
    GUILayout& layout = *GetLayout();
    // A refilled window was moved before, and without this reset the offsets would add up with
    // each page.
    for (int e = 0; e < layout.GetElementCount(); ++e) layout.ResetElementPosition(e);
    const bool tablet = m_session.gameHost.GetScreenType() == kScreenTablet;
    const int anchor = tablet ? kTabletAnchor : kPhoneAnchor;
    float x = static_cast<float>(layout.GetWord(anchor, kLayoutWordX));
    float y = static_cast<float>(layout.GetWord(anchor, kLayoutWordY));
    layout.GetScreenPosition(x, y, layout.GetElementAnchor(anchor), x, y);
    // The position is in screen pixels and the offset in layout units: 300 pixels at scale 2 move
    // the elements by 150. A scale of 0 or less counts as 1 and so avoids a division by zero.
    const float scale = layout.GetScale() > 0.0f ? layout.GetScale() : 1.0f;
    layout.OffsetAllElements(x / scale, y / scale);
    // The anchor is already part of the offset, so the elements' own anchors are cleared lest it
    // count twice. The touch zones are rebuilt last, from the final positions.
    layout.SetAllElementsAnchor(0);
    layout.RebuildTouchZones();
}

// Despite its name, this also resets the map's time stamps at step 0, where no camera moves. A
// missing camera or map is passed over.
void CTutorialPopupGui::MoveCamera() {
    if (m_step == kWorldGuideStep) {
        if (CMapCamera* camera = m_host.GetWorldCamera()) {
            camera->ScrollTo(kesto::core::Vector2f(250.0f, 0.0f), kCameraMillis);
            camera->ZoomTo(camera->GetMaxZoom(), kCameraMillis);
        }
    } else if (m_step == kTownGuideStep) {
        CGameMap* map = CGameMap::GetInstance();
        if (CMapCamera* camera = map != nullptr ? map->GetCamera() : nullptr) {
            camera->ScrollTo(kesto::core::Vector2f(270.0f, 255.0f), kCameraMillis);
            // Halfway between the limits: 0.5 and 1.5 would give 1.0.
            camera->ZoomTo((camera->GetMinZoom() + camera->GetMaxZoom()) / 2.0f, kCameraMillis);
        }
    } else if (m_step == kTimeStampStep) {
        if (CGameMap* map = CGameMap::GetInstance()) map->ResetAllTimeStampsToNow();
    }
}

// With pages left, counts one off and steps on: 2 pages at step 4 become 1 page at step 5, and the
// host is asked for the next page. With 0 pages just the step rises. Negative steps stay as they
// are.
void CTutorialPopupGui::Advance(bool close) {
    if (IsCloseRequested()) return;
    ITownPlayer& player = m_session.townPlayer;
    if (m_pages >= 1) {
        --m_pages;
        if (m_step >= 0) ++m_step;
        // The player's step is raised here but not lowered, so an old page cannot set the tutorial
        // back.
        if (m_step > player.GetTutorialStep()) player.SetTutorialStep(m_step);
        // Refills this window with the next page.
        if (player.GetTutorialStep() == m_step && CGameMap::HasInstance())
            m_host.ShowTutorialForCurrentLevel();
    } else if (m_pages == 0 && m_step >= 0) {
        ++m_step;
        if (m_step > player.GetTutorialStep()) player.SetTutorialStep(m_step);
    }
    if (close) Close();
}

void CTutorialPopupGui::RunDoneOnce() {
    // Once per page: a faded page keeps stepping the tutorial every frame.
    if (m_doneRun) return;
    // Set before the call, so a callback that leads back here does not run a second time.
    m_doneRun = true;
    if (m_onDone) m_onDone();
}

void CTutorialPopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    GUILayout* layout = GetLayout();
    // Talking comes before fading: the fade timer stands still until the talk time has run out.
    if (m_talkTime >= 1) {
        m_talkTime -= elapsedMs;
        const bool talking = m_talkTime >= 1;
        if (!talking) m_talkTime = 0;
        if (layout != nullptr) {
            layout->SetElementShown(kAdvisorHidden, false);
            layout->SetElementShown(kAdvisorDone, !talking);
            layout->SetElementShown(kAdvisorTalking, talking);
        }
        m_alpha = kFullAlpha;
    } else if (m_closeTimer < 0) {
        m_alpha = kFullAlpha;
    } else {
        m_closeTimer = std::max(0, m_closeTimer - elapsedMs);
        if (m_closeTimer == 0) {
            m_alpha = 0;
            if (!m_reopenable) {
                // The callback of the page that faded, even when the next page refills the window.
                const bool doneRun = std::exchange(m_doneRun, true);
                // Taken before Advance, because a refill through Setup replaces m_onDone and
                // clears m_doneRun for the new page.
                std::function<void()> done = doneRun ? nullptr : m_onDone;
                // A faded story page or hint is invisible: it must not stay to dim or block.
                Advance(m_step == kFinishedStep || m_step < 0);
                if (done) done();
            }
        } else {
            // Fades in proportion to the time left, in whole numbers: half the time left gives
            // about 127 of 255.
            m_alpha =
                m_closeTimer >= kFadeOutMillis ? kFullAlpha : m_closeTimer * kFullAlpha / kFadeOutMillis;
        }
    }
    if (layout != nullptr) {
        layout->UpdateAnimations(elapsedMs);
        for (int e : {kPageArt0, kPageArt1, kPageArt2}) layout->SetWord(e, w::kSpriteAlpha, m_alpha);
        for (int e : {kPageText, kOkCaption}) layout->SetWord(e, w::kTextAlpha, m_alpha);
    }
    // The player's step has moved on without this page, for example to 4 while the page is at 3,
    // so the page is closed and its callback run if it has not been.
    if (m_step >= 0 && m_step != m_session.townPlayer.GetTutorialStep()) {
        Advance(true);
        RunDoneOnce();
    }
}

void CTutorialPopupGui::RenderBackground() {
    if (m_dimmed) DimScreen(kDimColour);
}

void CTutorialPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(Text(m_textKey), kPageText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    if (layout->IsElementEnabled(kOkZone))
        layout->DrawText(Text("STR_BUT_OK"), kOkCaption, 0.0f, 0.0f, false, 0xFFFFFFFFu);
}

void CTutorialPopupGui::StartFade() {
    // A second touch during the fade must not start it again. The timer also stays at 0 on a faded
    // page that can be reopened, so that page ignores this call.
    if (m_closeTimer >= 0) return;
    m_closeTimer = kFadeOutMillis;
    // Cuts the talk short: the next update of at least 1 ms ends it and shows the silent advisor,
    // and the fade counts from the update after that.
    m_talkTime = 1;
    if (GUILayout* layout = GetLayout()) layout->SetButtonVisible(kPageZone, false);
}

void CTutorialPopupGui::OnButtonClicked(int element) {
    m_host.CloseMenu();
    switch (element) {
        case kOkZone:
            if (SoundMgr* sound = SoundMgr::GetInstance())
                sound->PlaySound(kesto::String(kCloseSound), kesto::stream::StreamManager::GetMainGroup());
            StartFade();
            break;
        case kPageZone:
            StartFade();
            break;
        case kAdvisorZone:
            // On a page that cannot be reopened the advisor works like the page itself. On the
            // others it brings back a page that is fading or gone, and does nothing while the page
            // is fully shown.
            if (!m_reopenable) {
                StartFade();
            } else if (m_closeTimer >= 0) {
                // Cancels the fade; the next Update then takes the talking branch, which sets full
                // alpha again.
                m_closeTimer = -1;
                m_talkTime = TalkMillis(Text(m_textKey));
                if (GUILayout* layout = GetLayout()) layout->SetButtonVisible(kPageZone, true);
            }
            break;
        default:
            break;
    }
}

}  // namespace game
