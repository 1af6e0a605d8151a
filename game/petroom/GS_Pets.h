#pragma once
// GS_Pets: the pet screen, a sub-state of the town state for one pet
// building's pet. It owns the pet's care model for the visit, the room view
// that draws the pet and the pet main window; while it is on top the town's
// HUD is off the window stack and the pet music plays. The pet building
// window's visit button pushes it (CPetScreen); Close pops it.

#include <functional>
#include <memory>

#include "game/petroom/PetRoomScreen.h"
#include "game/pets/PetData.h"
#include "game/states/InputGameState.h"

namespace game {

class CGui;
class CPetBuilding;
class CPetMainGui;
class CPetRoomView;
struct Session;

class GS_Pets : public InputGameState, public IPetRoomScreen, public IPetCareListener {
public:
    static constexpr const char* kMusic = "sfx_pets_music.mpc";
    static constexpr int kPondGiver = 50315, kPondOrigin = 36193;
    static constexpr int kRubyShop = 1025, kShopOrigin = 30507;

    // townHud: the town state's HUD window, hidden while the screen is on top.
    GS_Pets(Session& session, CPetBuilding& building, CGui* townHud);
    ~GS_Pets() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override {}
    void RenderState() override;

    // The room, its pet and the main window, made anew or let go.
    void CreateViews();
    void ReleaseViews();

    CPetData& GetPetData() override { return *m_petData; }
    void RefreshGauges() override;
    void SetTutorialStep(int step) override;
    void AdvanceTutorial() override;
    void Close() override;
    void RequestNaming() override { m_namingPending = true; }
    // The pet data's new level: the screen steps aside for the level-up
    // state, pushed on the town over it, and comes back when it pops.
    void OnPetLevelUp();
    // Covered by the shops and the pond, it stays to come back.
    bool CanBeCancelled(bool /*force*/) override { return false; }

    // The food and toy windows, through the main window.
    void HideFoodWindow() override;
    void OpenFoodWindow() override;
    void CreateFoodWindow() override;
    void HideToyWindow() override;
    void OpenToyWindow() override;
    void CreateToyWindow() override;
    void CloseItemWindow(const CGui* window) override;
    void ForgetFoodWindow() override;
    void ForgetToyWindow() override;
    void BlinkFoodGauge() override;
    void BlinkPlayGauge() override;

    // Money short for a pet window: kind 1 the no-rubies offer leading to the
    // ruby shop, kind 0 the exchange offer whose yes runs `onPay` (the ruby
    // shop when rubies are short too); other kinds show nothing.
    void ShowNotEnoughMoney(int kind, int amount, std::function<void()> onPay) override;
    // The ruby shop over the suspended screen, which comes back after it.
    void OpenPremiumShop(int amount);
    // The pond over the suspended screen for a toy won there, when the pond
    // can open and its giver stands in the town; else nothing changes.
    void OpenPond(int itemId) override;

    // Whether the photo entry is offered: the session's camera answer.
    bool HasCamera() const;
    bool IsActive() const { return m_active; }
    bool IsNamingOpen() const override { return m_namingOpen; }
    CPetRoomView* GetRoomView() const { return m_roomView.get(); }
    CPetMainGui* GetMainWindow() const { return m_mainWindow.get(); }
    CPetBuilding& GetBuilding() const { return m_building; }
    Session& GetSession() const { return m_session; }

private:
    Session& m_session;
    CPetBuilding& m_building;
    CGui* m_townHud;
    std::unique_ptr<CPetData> m_petData;
    std::unique_ptr<CPetRoomView> m_roomView;
    std::unique_ptr<CPetMainGui> m_mainWindow;
    bool m_active = false;
    // The town's HUD is off the stack because this screen took it off.
    bool m_hudTaken = false;
    bool m_namingPending = false;
    bool m_namingOpen = false;
    // Popup answers reach the screen only while it lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace game
