/*
 * Runs the minigame panel whose button opens and closes a menu window. The panel owns the menu for
 * its whole life, while the window stack only holds a pointer to it when open. Stack membership is
 * therefore the open state, and the menu has to leave the stack before it is freed.
 */
#include "game/gui/MenuPanelGui.h"

#include <cstdint>
#include <utility>

#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MinigameMenuGui.h"
#include "game/map/GameMap.h"

namespace game {

namespace {

// Shared by all panels and separate from the layout chosen in the constructor, so both need the
// same tablet flag.
int g_titleElement = 3;

GUIStack* Stack() {
    return GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
}

}  // namespace

void SetMenuPanelTitleElement(bool tablet) {
    g_titleElement = tablet ? 4 : 3;
}

int GetMenuPanelTitleElement() {
    return g_titleElement;
}

// The menu is built from m_callbacks, not from the parameter, which has been moved from by then.
CMenuPanelGui::CMenuPanelGui(Session& session, bool tablet, MinigamePanelCallbacks callbacks)
    : CGui(tablet ? kLayoutTablet : kLayoutPhone, false, false, false, kOrder),
      m_session(session),
      m_callbacks(std::move(callbacks)),
      m_menu(std::make_unique<CMinigameMenuGui>(
          session, m_callbacks.setPaused, m_callbacks.isPaused,
          MinigameMenuTown{m_callbacks.optionsWindow, m_callbacks.loadHomeMap})) {
    SetOwnership(WindowOwnership::kOwner);
}

// The stack would otherwise keep a pointer to the menu freed with m_menu. Stack() is null when the
// stack is already gone.
CMenuPanelGui::~CMenuPanelGui() {
    if (GUIStack* stack = Stack(); stack != nullptr && stack->Contains(m_menu.get()))
        stack->RemoveGui(m_menu.get());
}

void CMenuPanelGui::Toggle() {
    GUIStack* stack = Stack();
    if (stack == nullptr) return;
    if (stack->Contains(m_menu.get())) {
        stack->RemoveGui(m_menu.get());
    } else {
        stack->AddGui(m_menu.get());
    }
}

// A menu that asked to be hidden (its resume) counts as closed already.
bool CMenuPanelGui::IsSubWindowOpen() const {
    const GUIStack* stack = Stack();
    return stack != nullptr && stack->Contains(m_menu.get()) && !m_menu->IsHideRequested();
}

void CMenuPanelGui::OpenMenu() {
    if (!IsSubWindowOpen()) Toggle();
}

void CMenuPanelGui::ResumeMinigame() {
    m_menu->Resume();
}

void CMenuPanelGui::Track(int code) {
    m_session.popupServices.SendTrackingEvent(kButtonEvent, {code, GetTrackingLevelValue()});
}

// Like every window that handles keys, it takes every key release.
bool CMenuPanelGui::OnKeyRelease(int key) {
    if (key == kBackKey || key == kMenuKey) {
        Track(kOptionsCode);
        CGui* options = m_callbacks.optionsWindow ? m_callbacks.optionsWindow() : nullptr;
        GUIStack* stack = Stack();
        // The options window may already be open, and is not added twice. The key is tracked
        // either way.
        if (options != nullptr && stack != nullptr && !stack->Contains(options)) stack->AddGui(options);
    }
    return true;
}

void CMenuPanelGui::OnClose() {
    CGui::OnClose();
    // Closing the panel takes its menu along, so the menu can't stay on the stack alone.
    if (GUIStack* stack = Stack(); stack != nullptr && stack->Contains(m_menu.get()))
        stack->RemoveGui(m_menu.get());
}

void CMenuPanelGui::RenderOverlay() {
    if (GUILayout* layout = GetLayout())
        layout->DrawText(GetTextOrKey("STR_UI_MENU_MENU"), g_titleElement, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    const CGameMap* map = CGameMap::GetInstance();
    // Drawn last, so the shade covers the title too.
    if (map != nullptr && map->IsPaused()) DimScreen(kShade);
}

void CMenuPanelGui::OnButtonClicked(int element) {
    if (element != kMenuButton) return;
    Track(kMenuCode);
    Toggle();
}

}  // namespace game
