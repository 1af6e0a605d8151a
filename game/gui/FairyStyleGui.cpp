/*
 * Shows how many worker fairies are normal and how many blond, and turns one at a time from one
 * look to the other. The window keeps no counts of its own: a click changes the fairy manager, and
 * RenderOverlay asks the manager again on each draw and sets the buttons to match. Show places the
 * three sprites made in the constructor, Update advances them and a successful turn starts a star
 * effect. Touches are split by where they begin, inside the bubble or outside it, and the close
 * button, an outside tap and the back key all end in CloseWindow.
 */
#include "game/gui/FairyStyleGui.h"

#include <string>

#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/format/LayoutFile.h"
#include "game/input/SoundMgr.h"
#include "game/map/WorkerFairyManager.h"
#include "master_libs/Pellis/ASprite.h"

namespace game {

namespace {

constexpr const char* kOpenSound = "sfx_bubble_opens.mpc";
constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";
constexpr const char* kStars = "PS027 stars_small";

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string();
}

void PlaySound(const char* name) {
    if (SoundMgr* sounds = SoundMgr::GetInstance())
        sounds->PlaySound(kesto::String(name), kesto::String("main"));
}

// The player starts at position 0, 0 and gets its real place only when Show calls Fit.
std::unique_ptr<SpritePlayer> MakePlayer(const char* file, int animation) {
    auto player = std::make_unique<SpritePlayer>(kesto::String("main"), kesto::String(file), 0.0f, 0.0f);
    player->SetAnim(animation, true);
    return player;
}

// The element's layout rectangle on the screen.
void ElementRect(const GUILayout& layout, int element, float out[4]) {
    // The four results are left, top, width and height, not two corners; callers add width and
    // height to get the right and bottom edges.
    layout.GetScreenRect(layout.GetOffsetX() + static_cast<float>(layout.GetWord(element, kLayoutWordX)),
                         layout.GetOffsetY() + static_cast<float>(layout.GetWord(element, kLayoutWordY)),
                         static_cast<float>(layout.GetWord(element, layout_word::kBoxWidth)),
                         static_cast<float>(layout.GetWord(element, layout_word::kBoxHeight)),
                         layout.GetElementAnchor(element), out);
}

}  // namespace

CFairyStyleGui::CFairyStyleGui(Session& session, std::function<void()> onClose)
    : CGui(kLayout, true, false, false, 3),
      m_session(session),
      m_onClose(std::move(onClose)),
      m_portraits(MakePlayer("population/citizens/portraits.bsprite", 7)),
      m_blond(MakePlayer("population/worker_fairy_blond.bsprite", 0)),
      m_normal(MakePlayer("population/worker_fairy.bsprite", 0)) {}

CFairyStyleGui::~CFairyStyleGui() = default;

void CFairyStyleGui::Open() {
    // It answers through the session of the window stack it opens on.
    auto* window = new CFairyStyleGui(GUIStack::GetInstance()->GetSession(), nullptr);
    // Nobody else keeps it: it goes whenever it leaves the stack.
    window->SetOwnership(WindowOwnership::kStack);
    GUIStack::GetInstance()->AddGui(window);
}

// Places a sprite at the element's top left corner and full width. The height follows the shape of
// frame 0, whichever animation plays, so the sprite can reach below the element; DrawClipped then
// cuts it off there.
void CFairyStyleGui::Fit(SpritePlayer* player, int element) {
    const GUILayout* layout = GetLayout();
    if (player == nullptr || layout == nullptr || player->GetSprite() == nullptr) return;
    float r[4];
    ElementRect(*layout, element, r);
    // The element's width, and a height of the sprite's own proportions.
    const kesto::core::Rectf bounds = player->GetSprite()->GetFrameModuleBounds(0);
    const float w = bounds.max.x - bounds.min.x;
    const float h = bounds.max.y - bounds.min.y;
    // With an element 100 wide and a frame of 50 x 80, the height becomes 100 / (50 / 80) = 160. A
    // frame with no width or height would divide by zero, so the element's own height stays in
    // that case.
    if (w > 0.0f && h > 0.0f) r[3] = r[2] / (w / h);
    player->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), layout->GetScale());
}

void CFairyStyleGui::Show() {
    CGui::Show();
    PlaySound(kOpenSound);
    m_portraits->SetAnim(7, true);
    Fit(m_portraits.get(), kPortraitFrame);
    m_blond->SetAnim(0, true);
    Fit(m_blond.get(), kBlondFrame);
    m_normal->SetAnim(0, true);
    Fit(m_normal.get(), kNormalFrame);
}

void CFairyStyleGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_portraits->Update(elapsedMs);
    m_blond->Update(elapsedMs);
    m_normal->Update(elapsedMs);
}

// The clip has to be lifted again after the draw, in the layout and on the canvas, or whatever is
// drawn next would be cut to this element too.
void CFairyStyleGui::DrawClipped(SpritePlayer* player, int element) {
    GUILayout* layout = GetLayout();
    if (player == nullptr || layout == nullptr) return;
    layout->SetClipToElement(element);
    player->Draw();
    layout->ClearClipElement();
    if (GUIMgr* layouts = GUIMgr::GetInstance()) layouts->GetCanvas().ResetClip();
}

// Uses the layout unchecked, so callers must have made sure there is one, as RenderOverlay does.
void CFairyStyleGui::ShowElement(int element, bool shown) {
    GetLayout()->SetElementShown(element, shown);
}

void CFairyStyleGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // The order of the draws sets what covers what: the portrait goes before the background
    // sprite, and the stars go before the two fairies.
    DrawClipped(m_portraits.get(), kPortraitFrame);
    layout->RenderSpriteElement(kBackground, 0.0f, 0.0f, 0xFFFFFFFFu);
    if (m_star != nullptr) m_star->Render();
    DrawClipped(m_blond.get(), kBlondFrame);
    DrawClipped(m_normal.get(), kNormalFrame);
    // Asking on each draw is what makes the numbers and buttons follow a click without any further
    // call. Without a manager both counts are 0, so both buttons are disabled.
    const CWorkerFairyManager* fairies = CWorkerFairyManager::GetInstance();
    const int normal = fairies != nullptr ? fairies->GetNormalFairyCount() : 0;
    const int blond = fairies != nullptr ? fairies->GetBlondFairyCount() : 0;
    const auto text = [layout](const std::string& value, int element) {
        layout->DrawText(value, element, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    };
    text(Text("STR_FAIRY_STYLE_TITLE"), kTitle);
    text(Text("STR_FAIRY_STYTLE_DESC"), kDescription);
    text(FormatNumber(normal), kNormalCount);
    text(FormatNumber(blond), kBlondCount);
    // A button shows only while there is a fairy for it to turn.
    ShowElement(kToNormalLook, blond != 0);
    // With 3 normal and 0 blond fairies, the look and arrow for turning one normal are hidden, its
    // button is disabled and its greyed picture shows, while the other button stays usable.
    ShowElement(kToNormalArrow, blond != 0);
    layout->SetElementEnabled(kToNormalButton, blond != 0 ? 1 : 0);
    ShowElement(kToNormalDisabled, blond == 0);
    ShowElement(kToBlondLook, normal != 0);
    ShowElement(kToBlondArrow, normal != 0);
    layout->SetElementEnabled(kToBlondButton, normal != 0 ? 1 : 0);
    ShowElement(kToBlondDisabled, normal == 0);
}

void CFairyStyleGui::StartStars(int element) {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    std::unique_ptr<IScreenParticleSystem> stars = m_session.screenParticleFactory.Create(kStars);
    // Leaving here keeps any earlier effect in m_star, which is replaced only once a new one has
    // been made and started.
    if (stars == nullptr) return;
    float r[4];
    ElementRect(*layout, element, r);
    // The effect is centred on the element: a left edge of 40 and a width of 60 put it at x = 70.
    stars->SetPosition(r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f);
    stars->Play();
    m_star = std::move(stars);
}

void CFairyStyleGui::OnButtonClicked(int element) {
    CWorkerFairyManager* fairies = CWorkerFairyManager::GetInstance();
    if (element == kToBlondButton) {
        // The stars start only when the manager reports that a fairy was turned, and over the look
        // it has turned into.
        if (fairies != nullptr && fairies->AddBlondFairies(1)) StartStars(kBlondFrame);
    } else if (element == kToNormalButton) {
        if (fairies != nullptr && fairies->RemoveBlondFairies(1)) StartStars(kNormalFrame);
    } else if (element == kCloseButton) {
        CloseWindow(true);
    }
}

// The callback runs after Close and is read from this window, so Close must not destroy the window
// at once.
void CFairyStyleGui::CloseWindow(bool sound) {
    if (sound) PlaySound(kCloseSound);
    Close();
    if (m_onClose) m_onClose();
}

// Decides by the bubble's rectangle, edges included, what the whole touch means. The base class
// hears only of presses inside; an outside press is just remembered, and the window still takes
// the touch so that the release comes back here.
TouchReceiver* CFairyStyleGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr) return nullptr;
    float r[4];
    ElementRect(*layout, kBubble, r);
    if (pos.x >= r[0] && pos.x <= r[0] + r[2] && pos.y >= r[1] && pos.y <= r[1] + r[3]) {
        m_pressedOutside = false;
        CGui::OnTouchPress(touch, pos);
        return this;
    }
    m_pressedOutside = true;
    return this;
}

// Drags are swallowed and not passed to the base class, so a touch that began outside still closes
// the window if the finger moves into the bubble before lifting.
void CFairyStyleGui::OnTouchDrag(int /*touch*/, kesto::core::TVector2D<float> /*pos*/) {}

void CFairyStyleGui::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    if (!m_pressedOutside) {
        CGui::OnTouchRelease(touch, pos);
        return;
    }
    // Cleared before closing, so that a later release is not taken for the end of this outside
    // tap.
    m_pressedOutside = false;
    CloseWindow(true);
}

bool CFairyStyleGui::OnKeyRelease(int key) {
    // Other keys are reported as not handled, unlike the back key, which closes without the sound.
    if (key != kBackKey) return false;
    CloseWindow(false);
    return true;
}

}  // namespace game
