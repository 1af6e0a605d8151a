/*
 * Two states that apply a tool to the map element the player clicks: one casts a spell, the other
 * sows a seed on an empty plot. Both put the tool's window on the GUI stack when resumed and take
 * it off when suspended or destroyed. Cancelling in the window leaves the state through a pop. A
 * refused click changes nothing and leaves the state open for another try, while a successful one
 * plays a sound, acts on the element and leaves.
 */
#include "game/states/MapTools.h"

#include <string>
#include <utility>

#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/PlacementWindows.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PopupManager.h"
#include "game/input/SoundMgr.h"
#include "game/map/MapElement.h"
#include "game/map/Plant.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownServices.h"
#include "master_libs/Kesto/core/Rect.h"

namespace game {

namespace {

constexpr std::uint32_t kPlotCode = MakeEntityTag("PLAN");
constexpr int kPopupOrder = 5;

void Play(const char* sound) {
    if (SoundMgr* sounds = SoundMgr::GetInstance())
        sounds->PlaySound(kesto::String(sound), kesto::String(), false, 1.0f, 0, 0, -1);
}

// The cancel callbacks given here capture the state itself, so the window must not outlive the
// state that owns it.
std::unique_ptr<IMapToolWindow> MakeTool(Session& session, std::function<void()> onCancel) {
    return session.placementWindowFactory.MakeMapTool(session.gameHost.GetScreenType() == kScreenTablet,
                                                      std::move(onCancel));
}

// The overlay on the stack and the player status in front of it.
void ShowTool(Session& session, IMapToolWindow& tool) {
    CGui* window = tool.GetWindow();
    // Checked first so that resuming twice does not put the same window on the stack twice.
    if (window != nullptr && !GUIStack::GetInstance()->Contains(window))
        GUIStack::GetInstance()->AddGui(window);
    if (GS_Shire* town = FindTownState(session.gameHost.GetStateMachine())) town->BringPlayerStatusToFront();
}

void HideTool(IMapToolWindow* tool) {
    CGui* window = tool != nullptr ? tool->GetWindow() : nullptr;
    // Accepts a null tool, a stack that no longer exists and a window already taken off, so
    // destructors can call it after SuspendState has run.
    if (window != nullptr && GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(window))
        GUIStack::GetInstance()->RemoveGui(window);
}

}  // namespace

GS_CastSpellState::GS_CastSpellState(Session& session, int spellId, Callback onCast)
    : m_onCast(std::move(onCast)), m_spellId(spellId) {
    m_toolGui = MakeTool(session, [this] { PopState(true); });
    m_toolGui->SetHintText(spellId == kBuildSpell ? kHintBuild : kHint);
}

GS_CastSpellState::~GS_CastSpellState() {
    m_onCast = nullptr;
    // The stack holds a plain pointer to the window, so it must be taken off before m_toolGui is
    // destroyed.
    HideTool(m_toolGui.get());
}

void GS_CastSpellState::ResumeState() {
    ShowTool(GetSession(), *m_toolGui);
}

void GS_CastSpellState::SuspendState() {
    HideTool(m_toolGui.get());
}

void GS_CastSpellState::OnElementClick(CMapElement* element) {
    // An element that cannot take this spell is ignored without a message.
    if (element == nullptr || !element->CanReceiveSpell(m_spellId)) return;
    Play(kSound);
    element->ReceiveSpell(m_spellId);
    PopState(true);
    if (m_onCast) m_onCast();
}

GS_SeedState::GS_SeedState(Session& session, const CTemplateEntity& seed, Callback onFinished)
    : m_popups(std::make_unique<CPopupManager<CPopupGui>>()),
      m_seed(seed),
      m_onFinished(std::move(onFinished)),
      m_uiScale(GUILayout::GetUIScale()) {
    m_toolGui = MakeTool(session, [this] { Finish(); });
    m_toolGui->SetHintText(kHint);
    // A seed without a sprite gets no icon, which is why later uses of m_icon test for null.
    if (!seed.GetSprite().empty()) {
        m_icon = std::make_unique<SpritePlayer>(kesto::String(seed.GetSpriteFolder().c_str()),
                                                kesto::String(ToBinarySpritePath(seed.GetSprite()).c_str()),
                                                0.0f, 0.0f);
        m_icon->SetAnim(ParseEntityIdString(seed), true);
    }
}

GS_SeedState::~GS_SeedState() {
    // The window leaves the stack before m_toolGui is reset below; the other way round, the stack
    // would keep a dangling pointer.
    HideTool(m_toolGui.get());
    m_icon.reset();
    m_toolGui.reset();
    m_onFinished = nullptr;
    m_popups.reset();
}

// Places the icon inside the tool window's icon element. If the icon, the window, its layout or
// that element is missing, the icon stays where it was.
void GS_SeedState::FitIcon() {
    CGui* window = m_toolGui->GetWindow();
    const GUILayout* layout = window != nullptr ? window->GetLayout() : nullptr;
    float rect[4] = {};
    if (m_icon == nullptr || layout == nullptr || !layout->GetElementRect(PlacementLayouts::kToolIcon, rect))
        return;
    kesto::core::Rectf target;
    target.min = {rect[0], rect[1]};
    // The layout gives width and height, so they are added to the origin to get the far corner.
    target.max = {rect[0] + rect[2], rect[1] + rect[3]};
    m_icon->FitToRect(target, m_uiScale);
}

void GS_SeedState::ResumeState() {
    ShowTool(GetSession(), *m_toolGui);
    FitIcon();
}

void GS_SeedState::SuspendState() {
    HideTool(m_toolGui.get());
}

void GS_SeedState::UpdateState() {
    if (m_icon != nullptr) m_icon->Update(FrameStepMillis());
}

void GS_SeedState::RenderState() {
    if (m_icon != nullptr) m_icon->Draw();
}

void GS_SeedState::ShowPopup(const char* key) {
    CPopupGui::ShowPopup(CPopupGui::kMessage, GetTextOrKey(key), m_popups.get(), {}, {}, false, false,
                         kPopupOrder, "", "", 0, CPopupGui::kNoReward, 0);
}

void GS_SeedState::OnElementClick(CMapElement* element) {
    if (element == nullptr) return;
    // The type code is compared before the cast. An element that fails either test gets the same
    // "not a plot" message.
    auto* plot = element->GetTypeCode() == kPlotCode ? dynamic_cast<CPlant*>(element) : nullptr;
    if (plot == nullptr) {
        ShowPopup(kNotAPlot);
        return;
    }
    // Judged by the state the plot shows; anything but empty is refused with its own message.
    if (plot->GetShownState() != CPlant::kEmpty) {
        ShowPopup(kNotEmpty);
        return;
    }
    Play(kSound);
    plot->StartSeeding(m_seed.GetId());
    // Must be set before Finish, which calls the callback for a planted seed alone; a cancel
    // without planting goes through Finish silently.
    m_planted = true;
    Finish();
}

void GS_SeedState::Finish() {
    if (m_onFinished && m_planted) {
        // Once: a second cancel or tap before the pop calls nothing more.
        Callback done = std::move(m_onFinished);
        // A moved-from std::function has an unspecified value, so it is cleared explicitly for the
        // test above to fail next time.
        m_onFinished = nullptr;
        done();
    }
    // Reached with or without planting, so cancelling also closes the state.
    PopState(true);
}

}  // namespace game
