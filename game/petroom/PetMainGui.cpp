#include "game/petroom/PetMainGui.h"

#include <cmath>
#include <cstdint>

#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/petroom/GS_Pets.h"
#include "game/petroom/PetFoodGui.h"
#include "game/petroom/PetRoomView.h"
#include "game/petroom/PetSceneObject.h"
#include "game/petroom/PetToyGui.h"
#include "game/pets/PetData.h"

namespace game {

namespace {

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

}  // namespace

CPetMainGui::CPetMainGui(GS_Pets& screen, CPetRoomView& room, bool tablet)
    : CGui(tablet ? kTabletLayout : kPhoneLayout, true, true, true, 2), m_screen(screen), m_room(room) {
    SetCoversScreen(true);
    // The pet screen takes it off the stack and back; it deletes it.
    SetOwnership(WindowOwnership::kOwner);
}

CPetMainGui::~CPetMainGui() {
    DropItemWindow(m_foodWindow);
    DropItemWindow(m_toyWindow);
}

CPetData& CPetMainGui::Pet() const {
    return m_screen.GetPetData();
}

void CPetMainGui::Show() {
    CGui::Show();
    // The menu starts closed.
    m_menuOpen = true;
    ToggleMenu();
    RefreshTimerState();
}

void CPetMainGui::ToggleMenu() {
    m_menuOpen = !m_menuOpen;
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->SetElementShown(kMenuPanel, m_menuOpen);
    layout->SetElementShown(kExitButton, m_menuOpen);
    layout->SetElementShown(kOptionsButton, m_menuOpen);
    // No camera here: the photo entry stays off.
    layout->SetElementShown(kPhotoButton, false);
    layout->SetElementEnabled(kPhotoButton, 0);
}

void CPetMainGui::RefreshTimerState() {
    const std::int64_t left = Pet().GetSleepLeftCached();
    const bool sleeping = left >= 1;
    if (sleeping) FormatDuration(static_cast<std::int32_t>(left), m_timerText, ":", false, true);
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    for (int element : kTimerFrames) layout->SetElementShown(element, sleeping);
}

void CPetMainGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_room.Update(elapsedMs);
    RefreshTimerState();
    UpdateBlink(m_foodBlinkMs, kFoodMarker, elapsedMs);
    UpdateBlink(m_playBlinkMs, kPlayMarker, elapsedMs);
}

void CPetMainGui::UpdateBlink(int& leftMs, int marker, int elapsedMs) {
    if (leftMs <= 0) return;
    leftMs -= elapsedMs;
    const bool shown = leftMs >= 0 && (leftMs / 100) % 2 == 1;
    if (leftMs < 0) leftMs = 0;
    if (GUILayout* layout = GetLayout()) layout->SetElementShown(marker, shown);
}

// ---------------------------------------------------------- item windows

void CPetMainGui::PushItemWindow(CGui* window, int tutorialStep) {
    if (!GUIStack::HasInstance() || GUIStack::GetInstance()->Contains(window)) return;
    GUIStack::GetInstance()->AddGui(window);
    if (Pet().IsTutorialPet() && m_screen.GetSession().townPlayer.GetPetTutorialStep() == tutorialStep)
        m_screen.AdvanceTutorial();
}

void CPetMainGui::DropItemWindow(CGui* window) {
    if (window == nullptr) return;
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(window)) {
        // The stack deletes it at its next update.
        window->Close();
        return;
    }
    delete window;
}

void CPetMainGui::OpenFoodWindow() {
    if (m_screen.IsNamingOpen() || m_toyWindow != nullptr) return;
    if (m_foodWindow == nullptr) m_foodWindow = new CPetFoodGui(m_screen, m_room, m_screen.GetSession());
    PushItemWindow(m_foodWindow, kFoodTutorialStep);
}

void CPetMainGui::OpenToyWindow() {
    if (m_screen.IsNamingOpen() || m_foodWindow != nullptr) return;
    if (m_toyWindow == nullptr) m_toyWindow = new CPetToyGui(m_screen, m_room, m_screen.GetSession());
    PushItemWindow(m_toyWindow, kToyTutorialStep);
}

void CPetMainGui::CreateFoodWindow() {
    DropItemWindow(m_foodWindow);
    m_foodWindow = new CPetFoodGui(m_screen, m_room, m_screen.GetSession());
    if (GUIStack::HasInstance()) GUIStack::GetInstance()->AddGui(m_foodWindow);
}

void CPetMainGui::CreateToyWindow() {
    DropItemWindow(m_toyWindow);
    m_toyWindow = new CPetToyGui(m_screen, m_room, m_screen.GetSession());
    if (GUIStack::HasInstance()) GUIStack::GetInstance()->AddGui(m_toyWindow);
}

void CPetMainGui::CloseFoodWindow() {
    DropItemWindow(m_foodWindow);
    m_foodWindow = nullptr;
}

void CPetMainGui::CloseToyWindow() {
    DropItemWindow(m_toyWindow);
    m_toyWindow = nullptr;
}

void CPetMainGui::HideFoodWindow() {
    if (m_foodWindow != nullptr && GUIStack::HasInstance()) GUIStack::GetInstance()->RemoveGui(m_foodWindow);
}

void CPetMainGui::HideToyWindow() {
    if (m_toyWindow != nullptr && GUIStack::HasInstance()) GUIStack::GetInstance()->RemoveGui(m_toyWindow);
}

void CPetMainGui::CloseItemWindow(const CGui* window) {
    if (window != nullptr && window == m_toyWindow) {
        CloseToyWindow();
    } else {
        CloseFoodWindow();
    }
}

void CPetMainGui::RenderBackground() {
    m_room.Render(0);
}

void CPetMainGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout != nullptr) {
        constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
        if (Pet().GetLevel() > 0) {
            layout->DrawText(std::to_string(Pet().GetLevel()), kLevelText, 0.0f, 0.0f, false, kWhite);
            layout->DrawText(Pet().GetPetName(), kNameText, 0.0f, 0.0f, false, kWhite);
        }
        layout->DrawText(Text("STR_UI_MENU_MENU"), kMenuLabel, 0.0f, 0.0f, false, kWhite);
        if (m_menuOpen)
            layout->DrawText(Text("STR_UI_MINIGAMES_EXIT"), kExitLabel, 0.0f, 0.0f, false, kWhite);
        if (Pet().GetSleepLeftCached() > 0)
            layout->DrawText(m_timerText, kTimerText, 0.0f, 0.0f, false, kWhite);
    }
    m_room.Render(1);
}

void CPetMainGui::OnButtonClicked(int element) {
    switch (element) {
        case kMenuButton:
            ToggleMenu();
            m_menuChanged = true;
            break;
        case kExitButton:
            m_screen.Close();
            ToggleMenu();
            m_menuChanged = true;
            break;
        case kFoodButton:
            if (Pet().IsTutorialPet() &&
                m_screen.GetSession().townPlayer.GetPetTutorialStep() < kFoodTutorialStep)
                break;
            OpenFoodWindow();
            break;
        case kToysButton:
            if (Pet().IsTutorialPet() &&
                m_screen.GetSession().townPlayer.GetPetTutorialStep() < kToyTutorialStep)
                break;
            OpenToyWindow();
            break;
        default:
            break;
    }
}

TouchReceiver* CPetMainGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    CGui::OnTouchPress(touch, pos);
    m_lastDragX = pos.x;
    m_lastDragY = pos.y;
    // The window takes every touch, a zone hit or not.
    return this;
}

void CPetMainGui::OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) {
    CGui::OnTouchDrag(touch, pos);
    CPetSceneObject& pet = m_room.GetSceneObject();
    if (!pet.HitTest(kesto::core::Vector2f(pos.x, pos.y)) || !pet.IsIdleAndAlone()) return;
    m_dragDistance += std::hypot(pos.x - m_lastDragX, pos.y - m_lastDragY);
    m_lastDragX = pos.x;
    m_lastDragY = pos.y;
    if (m_dragDistance > kStrokePixels) {
        pet.Pet();
        m_dragDistance = 0.0f;
    }
}

void CPetMainGui::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    m_menuChanged = false;
    CGui::OnTouchRelease(touch, pos);
    // An open menu that this release did not change closes.
    if (m_menuOpen && !m_menuChanged) ToggleMenu();
    RefreshTimerState();
    m_dragDistance = 0.0f;
}

}  // namespace game
