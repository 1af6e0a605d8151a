/*
 * Carries a window from its fade-in to its button clicks. Show resets the state, Update raises the
 * fade until OnOpened is called, and Render paints from the background sprite up to the tutorial
 * highlight. A press on a touch zone is remembered in m_pressedZone, a drag can move it to another
 * zone, and a release inside the zone becomes a click if the tutorial lets it through. The layout
 * belongs to GUIMgr and may be null, so code that uses it checks first. Session services are
 * reached through GUIStack.
 */
#include "game/gui/Gui.h"

#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/TutorialTarget.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/TutorialGates.h"
#include "game/gui/TutorialParticle.h"
#include "game/input/SoundMgr.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/ASprite.h"

namespace game {

namespace w = layout_word;

CGui::CGui(int layoutIndex, bool modal, bool opaque, bool blocksBackground, int order)
    : TouchReceiver(false),
      m_order(order),
      m_layoutIndex(layoutIndex),
      m_modal(modal),
      m_opaque(opaque),
      m_blocksBackground(blocksBackground) {
    // Without a manager the layout stays null. With one, the layout is reset because it is the
    // manager's and may carry the alpha and pressed buttons of earlier use.
    if (GUIMgr* mgr = GUIMgr::GetInstance()) m_layout = mgr->GetLayout(layoutIndex);
    if (m_layout == nullptr) return;
    m_layout->SetAlpha(0.0f);
    m_layout->ResetPressedButtons();
    m_layout->ForgetFittedPictures();
}

// Unlike the constructor, this leaves the alpha of the new layout alone; Update writes it only
// while the fade is still running.
void CGui::BindLayout(int layoutIndex) {
    m_layoutIndex = layoutIndex;
    GUIMgr* mgr = GUIMgr::GetInstance();
    m_layout = mgr != nullptr ? mgr->GetLayout(layoutIndex) : nullptr;
    if (m_layout == nullptr) return;
    m_layout->ResetPressedButtons();
    m_layout->ForgetFittedPictures();
}

CGui::~CGui() {
    // The stack never keeps a deleted window, whoever deletes it.
    if (GUIStack::HasInstance()) GUIStack::GetInstance()->Forget(this);
}

void CGui::ResetShowState() {
    m_closeRequested = false;
    m_hideRequested = false;
    m_opened = false;
    m_fadeAlpha = 0.0f;
    m_fadeTime = 0;
    if (m_layout != nullptr) m_layout->SetAlpha(0.0f);
}

void CGui::Show() {
    ResetShowState();
    MakeTutorialHighlight();
}

void CGui::MakeTutorialHighlight() {
    const ITutorialTarget& target = GUIStack::GetInstance()->GetSession().tutorialTarget;
    // Element 0 stands for no target, so without a quest manager the highlight goes off below. The
    // target must name this window's own layout index; a layout nested in it does not match here.
    const int element = target.HasQuestManager() ? target.GetTutorialElement() : 0;
    if (m_layout == nullptr || target.GetTutorialLayout() != m_layoutIndex || element <= 0) {
        // An earlier sparkle is kept, but not drawn.
        m_highlightOn = false;
        return;
    }
    const int type = m_layout->GetType(element);
    const bool sized =
        type == kLayoutTextBox || type == kLayoutBox || IsFilledBox(type) || type == kLayoutTouchZone;
    // The size words are read only for the element types listed above; any other type gets a zero
    // size, and its highlight radii come from whatever rectangle GetScreenRect makes of that.
    const float width = sized ? static_cast<float>(m_layout->GetWord(element, w::kZoneWidth)) : 0.0f;
    const float height = sized ? static_cast<float>(m_layout->GetWord(element, w::kZoneHeight)) : 0.0f;
    float r[4];
    m_layout->GetScreenRect(
        m_layout->GetOffsetX() + static_cast<float>(m_layout->GetWord(element, kLayoutWordX)),
        m_layout->GetOffsetY() + static_cast<float>(m_layout->GetWord(element, kLayoutWordY)), width, height,
        m_layout->GetWord(element, w::kZoneAnchor), r);
    // The rectangle is left, top, width, height: 100, 40, 60, 20 gives the centre 130, 50 and the
    // radii 30 and 10.
    m_highlightX = r[0] + r[2] / 2.0f;
    m_highlightY = r[1] + r[3] / 2.0f;
    m_highlightRadiusX = r[2] / 2.0f;
    m_highlightRadiusY = r[3] / 2.0f;
    // The highlighted window is on the window stack: its session's particles.
    m_sparkle =
        std::make_shared<CTutorialParticle>(GUIStack::GetInstance()->GetSession().screenParticleFactory);
    m_sparkle->SetActive(true);
    m_highlightOn = true;
}

void CGui::SetTutorialHighlightFlag(bool on, bool newSparkle) {
    m_highlightOn = on;
    // The flag is set even when no sparkle can be made: the particle factory comes from the
    // stack's session, so without a stack the earlier sparkle, if there is one, stays.
    if (!newSparkle || !GUIStack::HasInstance()) return;
    m_sparkle =
        std::make_shared<CTutorialParticle>(GUIStack::GetInstance()->GetSession().screenParticleFactory);
    m_sparkle->SetActive(true);
}

void CGui::SetTutorialHighlightRect(float centreX, float centreY, float halfWidth, float halfHeight) {
    m_highlightX = centreX;
    m_highlightY = centreY;
    m_highlightRadiusX = halfWidth;
    m_highlightRadiusY = halfHeight;
}

void CGui::OnClose() {
    if (GUIStack::HasInstance()) GUIStack::GetInstance()->UnregisterTouches(this);
}

void CGui::Update(int elapsedMs) {
    if (!m_opened) {
        m_fadeTime += elapsedMs;
        // With 16 ms frames the ninth update reaches 144 ms and a fade of 0.96; the tenth reaches
        // 160 ms, sets it to exactly 1 and opens the window.
        if (m_fadeTime < kFadeMillis) {
            m_fadeAlpha = static_cast<float>(m_fadeTime) / static_cast<float>(kFadeMillis);
        } else {
            m_fadeAlpha = 1.0f;
            // Set before the call, so OnOpened sees an opened window and is not called again until
            // the show state is reset. The alpha is written after it, so a layout bound inside
            // OnOpened gets the full alpha too.
            m_opened = true;
            OnOpened();
        }
        if (m_layout != nullptr) m_layout->SetAlpha(m_fadeAlpha);
    }
    if (m_layout != nullptr) m_layout->UpdateAnimations(elapsedMs);
    if (m_flyingIcons != nullptr) m_flyingIcons->Update(elapsedMs);
    if (m_sparkle != nullptr) m_sparkle->Update(elapsedMs);
}

void CGui::Render() {
    if (m_backgroundSprite != nullptr) {
        // The sprite is not the window's own, so its colour is put back after the faded paint;
        // otherwise the fade would show wherever else the sprite is drawn.
        const kesto::video::Color saved = m_backgroundSprite->color;
        m_backgroundSprite->SetScale(m_backgroundScale);
        m_backgroundSprite->color = kesto::video::Color(ApplyFade(0xFFFFFFFFu));
        m_backgroundSprite->PaintFrame(m_backgroundFrame, m_backgroundX, m_backgroundY, 0);
        m_backgroundSprite->color = saved;
    }
    RenderBackground();
    if (m_layoutDrawn && m_layout != nullptr) m_layout->Render();
    RenderOverlay();
    if (m_flyingIcons != nullptr) m_flyingIcons->Render();
    if (m_highlightOn) {
        const std::uint64_t animationMs =
            GUIStack::HasInstance() ? GUIStack::GetInstance()->GetSession().gameHost.GetAnimationMillis() : 0;
        PaintTimedSpriteAnim(animationMs, m_highlightX, m_highlightY, 0, 255, 1.0f);
        if (m_sparkle != nullptr) {
            m_sparkle->Render(m_highlightX, m_highlightY, m_highlightRadiusX, m_highlightRadiusY);
        }
    }
}

void CGui::SetBackgroundSprite(kesto::Pellis::ASprite* sprite, int frame, float scale, float x, float y) {
    m_backgroundSprite = sprite;
    m_backgroundFrame = frame;
    m_backgroundScale = scale;
    m_backgroundX = x;
    m_backgroundY = y;
}

void CGui::SetFlyingIcons(std::unique_ptr<IGuiFlyingIcons> icons) {
    m_flyingIcons = std::move(icons);
}

void CGui::DimScreen(std::uint32_t argb) const {
    GUIMgr* mgr = GUIMgr::GetInstance();
    if (mgr == nullptr) return;
    const LayoutScreen& screen = LayoutScreen::Current();
    const kesto::core::Vector2f corners[4] = {
        {0.0f, 0.0f}, {screen.width, 0.0f}, {screen.width, screen.height}, {0.0f, screen.height}};
    mgr->GetCanvas().DrawColourQuad(corners, ApplyFade(argb));
}

void CGui::ShadeScreen(const std::uint32_t (&argb)[4]) const {
    GUIMgr* mgr = GUIMgr::GetInstance();
    if (mgr == nullptr) return;
    const LayoutScreen& screen = LayoutScreen::Current();
    const kesto::core::Vector2f corners[4] = {
        {0.0f, 0.0f}, {screen.width, 0.0f}, {screen.width, screen.height}, {0.0f, screen.height}};
    const std::uint32_t faded[4] = {ApplyFade(argb[0]), ApplyFade(argb[1]), ApplyFade(argb[2]),
                                    ApplyFade(argb[3])};
    mgr->GetCanvas().DrawShadedQuad(corners, faded);
}

std::uint32_t CGui::ApplyFade(std::uint32_t argb) const {
    // The fade does not exceed 1, so the product fits in eight bits; the fraction is cut off. At a
    // fade of 0.5, 0x80102030 becomes 0x40102030: alpha 128 drops to 64 and the colour bits stay.
    const auto alpha = static_cast<std::uint32_t>(static_cast<float>(argb >> 24) * m_fadeAlpha);
    return (argb & 0x00FFFFFFu) | (alpha << 24);
}

void CGui::SetZonePressed(int zone, bool pressed) {
    // Zones are numbered through the window's layout, but the pressed look is kept by the layout
    // that holds the element, under that layout's own element index.
    GUILayout* owner = m_layout != nullptr ? m_layout->GetZoneLayout(zone) : nullptr;
    if (owner != nullptr) owner->SetButtonPressed(m_layout->GetZoneElementIndex(zone), pressed);
}

bool CGui::IsInsideZone(kesto::core::TVector2D<float> pos, int zone) const {
    return m_layout != nullptr && m_layout->HitTestZone(zone, pos.x, pos.y);
}

void CGui::ReleasePressedZone() {
    if (m_pressedZone >= 0) SetZonePressed(m_pressedZone, false);
    m_pressedZone = -1;
}

TouchReceiver* CGui::OnTouchPress(int, kesto::core::TVector2D<float> pos) {
    // One pressed zone is kept per window, whichever touch made it, so a second finger's press
    // first releases the zone of the first. Where zones overlap, the lowest index wins. Returning
    // null lets the stack ask the next window down.
    ReleasePressedZone();
    if (m_layout == nullptr) return nullptr;
    for (int zone = 0; zone < m_layout->GetZoneCount(); ++zone) {
        if (!IsInsideZone(pos, zone)) continue;
        m_pressedZone = zone;
        if (!m_layout->IsZoneSilent(zone)) {
            if (SoundMgr* sound = SoundMgr::GetInstance()) {
                sound->PlaySound(kesto::String(kClickSound), kesto::stream::StreamManager::GetMainGroup());
            }
        }
        SetZonePressed(zone, true);
        return this;
    }
    return nullptr;
}

void CGui::OnTouchDrag(int, kesto::core::TVector2D<float> pos) {
    if (m_layout == nullptr) return;
    for (int zone = 0; zone < m_layout->GetZoneCount(); ++zone) {
        if (!IsInsideZone(pos, zone)) continue;
        // Sliding from zone 2 to zone 5 gives 2 its normal look and makes 5 the pressed one. Off
        // every zone, 5 stays remembered but looks normal, and it looks pressed again if the
        // finger returns.
        if (m_pressedZone >= 0 && m_pressedZone != zone) SetZonePressed(m_pressedZone, false);
        m_pressedZone = zone;
        break;
    }
    if (m_pressedZone >= 0) SetZonePressed(m_pressedZone, IsInsideZone(pos, m_pressedZone));
}

void CGui::OnTouchRelease(int, kesto::core::TVector2D<float> pos) {
    if (m_pressedZone < 0) return;
    const int zone = m_pressedZone;
    SetZonePressed(zone, false);
    // Cleared before the click is handled, so a handler finds no zone pressed. A release outside
    // the zone ends here without a click.
    m_pressedZone = -1;
    if (!IsInsideZone(pos, zone)) return;
    const int element = m_layout->GetZoneElementIndex(zone);
    // A nested layout's element index means an element of that layout, and
    // the tutorial knows it by that layout's index.
    const GUILayout* owner = m_layout->GetZoneLayout(zone);
    const bool nested = owner != m_layout;
    GUIMgr* layouts = GUIMgr::GetInstance();
    const int layoutIndex = !nested              ? m_layoutIndex
                            : layouts != nullptr ? layouts->FindLayoutIndex(owner)
                                                 : -1;
    // A nested layout that cannot be matched to an index gives -1, and its click is dropped, since
    // neither the tutorial nor the handler could identify it.
    if (layoutIndex < 0) return;
    // The click came through the window stack: the maps of its session.
    if (IsTutorialRunning() &&
        !IsTutorialClickAllowed(GUIStack::GetInstance()->GetSession(), (layoutIndex << 16) | element))
        return;
    if (nested) {
        OnNestedButtonClicked(layoutIndex, element);
    } else {
        OnButtonClicked(element);
    }
}

void CGui::OnTouchCancel(int) {
    ReleasePressedZone();
}

}  // namespace game
