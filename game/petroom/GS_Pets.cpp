#include "game/petroom/GS_Pets.h"

#include "game/contracts/MapHost.h"
#include "game/contracts/MinigameScreens.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/input/SoundMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/PopupGui.h"
#include "game/map/GameMap.h"
#include "game/map/PetBuilding.h"
#include "game/petroom/GS_PetLevelUpState.h"
#include "game/petroom/PetItemListGui.h"
#include "game/petroom/PetMainGui.h"
#include "game/petroom/PetRoomView.h"
#include "game/petroom/PetSceneObject.h"
#include "game/pets/PetKeeper.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GameMapState.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// Tablet-shaped screens (aspect below 1.4) take the main window's tablet layout.
bool IsTabletScreen() {
    const LayoutScreen& screen = LayoutScreen::Current();
    return screen.height > 0.0f && screen.width / screen.height < 1.4f;
}

void StopAllSound() {
    if (!SoundMgr::HasInstance()) return;
    SoundMgr* sound = SoundMgr::GetInstance();
    sound->StopMusic(0);
    sound->StopSounds(0.0f);
}

}  // namespace

GS_Pets::GS_Pets(Session& session, CPetBuilding& building, CGui* townHud)
    : m_session(session), m_building(building), m_townHud(townHud) {
    m_petData = std::make_unique<CPetData>(building.GetPetEntityForEdit(), building.GetTables(),
                                           CPetData::Services{ProfilePetKeeper(), session.clock, *this,
                                                              session.questEvents, session.petReminders});
    CreateViews();
}

GS_Pets::~GS_Pets() {
    *m_alive = false;
    ReleaseViews();
}

void GS_Pets::CreateViews() {
    m_petData->SetLevelUpListener([this] { OnPetLevelUp(); });
    m_roomView = std::make_unique<CPetRoomView>(*this, m_session);
    m_mainWindow = std::make_unique<CPetMainGui>(*this, *m_roomView, IsTabletScreen());
}

void GS_Pets::ReleaseViews() {
    // The stack holds no window of ours once they go.
    if (m_mainWindow != nullptr && GUIStack::HasInstance())
        GUIStack::GetInstance()->RemoveGui(m_mainWindow.get());
    m_mainWindow.reset();
    m_roomView.reset();
    if (m_petData != nullptr) m_petData->SetLevelUpListener(nullptr);
}

void GS_Pets::ResumeState() {
    if (GUIStack::HasInstance()) {
        GUIStack* stack = GUIStack::GetInstance();
        if (m_mainWindow != nullptr && !stack->Contains(m_mainWindow.get()))
            stack->AddGui(m_mainWindow.get());
        if (m_townHud != nullptr && stack->Contains(m_townHud)) {
            stack->RemoveGui(m_townHud);
            m_hudTaken = true;
        }
    }
    m_active = true;
    if (m_roomView != nullptr) m_roomView->GetSceneObject().SetSoundsEnabled(true);
    StopAllSound();
    if (SoundMgr::HasInstance()) {
        SoundMgr::GetInstance()->PlayMusic(kesto::String(kMusic),
                                           kesto::stream::StreamManager::GetMainGroup(), 1, 0, 1);
    }
}

void GS_Pets::SuspendState() {
    m_active = false;
    if (GUIStack::HasInstance()) {
        GUIStack* stack = GUIStack::GetInstance();
        if (m_mainWindow != nullptr && stack->Contains(m_mainWindow.get()))
            stack->RemoveGui(m_mainWindow.get());
        // Given back once: a suspend after the town took its HUD away (the
        // town's end suspends its sub-states after its windows are gone)
        // leaves it alone.
        if (m_hudTaken && !stack->Contains(m_townHud)) stack->AddGui(m_townHud);
        m_hudTaken = false;
    }
    StopAllSound();
    // The town starts its ambience again when it takes input back.
    if (CGameMap* map = CGameMap::GetInstance()) map->ClearAmbience();
}

// The main window draws the room in its passes.
void GS_Pets::RenderState() {}

void GS_Pets::RefreshGauges() {}

void GS_Pets::SetTutorialStep(int step) {
    if (step <= 41) m_session.townPlayer.SetPetTutorialStep(step);
    m_session.mapHost.SaveGame();
}

void GS_Pets::AdvanceTutorial() {
    SetTutorialStep(m_session.townPlayer.GetPetTutorialStep() + 1);
}

void GS_Pets::OnPetLevelUp() {
    SuspendState();
    if (auto* current = dynamic_cast<GameMapState*>(CurrentStateOf(m_session.gameHost)))
        current->PushSubState(new GS_PetLevelUpState(*m_petData), true, 0, true);
    if (m_roomView != nullptr) m_roomView->GetSceneObject().SetSoundsEnabled(false);
}

bool GS_Pets::HasCamera() const {
    return m_session.petCamera.HasCamera();
}

void GS_Pets::Close() {
    PopState(true);
}

void GS_Pets::HideFoodWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->HideFoodWindow();
}

void GS_Pets::OpenFoodWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->OpenFoodWindow();
}

void GS_Pets::CreateFoodWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->CreateFoodWindow();
}

void GS_Pets::HideToyWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->HideToyWindow();
}

void GS_Pets::OpenToyWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->OpenToyWindow();
}

void GS_Pets::CreateToyWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->CreateToyWindow();
}

void GS_Pets::CloseItemWindow(const CGui* window) {
    if (m_mainWindow != nullptr) m_mainWindow->CloseItemWindow(window);
}

void GS_Pets::ForgetFoodWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->ForgetFoodWindow();
}

void GS_Pets::ForgetToyWindow() {
    if (m_mainWindow != nullptr) m_mainWindow->ForgetToyWindow();
}

void GS_Pets::BlinkFoodGauge() {
    if (m_mainWindow != nullptr) m_mainWindow->BlinkFoodGauge();
}

void GS_Pets::BlinkPlayGauge() {
    if (m_mainWindow != nullptr) m_mainWindow->BlinkPlayGauge();
}

void GS_Pets::ShowNotEnoughMoney(int kind, int amount, std::function<void()> onPay) {
    auto shop = [alive = std::weak_ptr<bool>(m_alive), this](int rubies) {
        if (!alive.expired()) OpenPremiumShop(rubies);
    };
    if (kind == 1) {
        CPopupGui::ShowNoMoneyPopup(
            m_session, 1, [shop, amount] { shop(amount); }, nullptr, true, amount, false);
    } else if (kind == 0) {
        CPopupGui::ShowInsufficientCoinsPopup(m_session, std::move(onPay), nullptr, true, amount, false,
                                              shop);
    }
}

void GS_Pets::OpenPremiumShop(int amount) {
    auto* town = dynamic_cast<GameMapState*>(CurrentStateOf(m_session.gameHost));
    if (town == nullptr) return;
    SuspendState();
    town->PushSubState(new GS_BuyElementState(0, kRubyShop, 1, kShopOrigin, amount, false), true, 0, true);
}

void GS_Pets::OpenPond(int itemId) {
    CGameMap* map = CGameMap::HasInstance() ? CGameMap::GetInstance() : nullptr;
    CWorker* giver = map != nullptr ? map->FindMinigameWorker(kPondGiver) : nullptr;
    // Checked first: a screen suspended for a pond that never opens would stay so.
    if (giver == nullptr || !m_session.minigameScreens.CanOpenPond()) return;
    SuspendState();
    m_session.minigameScreens.OpenPondOver(*giver, itemId, kPondOrigin);
}

}  // namespace game
