#pragma once
// GS_Pets: the pet screen, a sub-state of the town state for one pet
// building's pet. It owns the pet's care model for the visit, the room view
// that draws the pet and the pet main window; while it is on top the town's
// HUD windows are off the window stack and the pet music plays. The pet building
// window's visit button pushes it (CPetScreen); Close pops it.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/PopupManager.h"
#include "game/petroom/PetRoomScreen.h"
#include "game/pets/PetData.h"
#include "game/states/InputGameState.h"

namespace game {

class CGui;
class CPetBuilding;
class CPetDialoguePopupGui;
class CPetMainGui;
class CPetRoomView;
class CPopupGui;
class INameFilter;
struct Session;

class GS_Pets : public InputGameState, public IPetRoomScreen, public IPetCareListener {
public:
    static constexpr const char* kMusic = "sfx_pets_music.mpc";
    // Name lengths in bytes: most languages, and Japanese, Korean, Chinese and Russian.
    static constexpr std::size_t kNameBytes = 20, kLongNameBytes = 36;
    // The pond's minigame giver and the pond's origin code for a toy won there.
    static constexpr int kPondGiver = 50315, kPondOrigin = 36193;
    static constexpr int kShopOrigin = 30507;
    // ShowNotEnoughMoney's kinds.
    static constexpr int kCoins = 0, kRubies = 1;

    // Trims the name (white space at the end, then at the start) and answers
    // the text key of its fault: too short, too long (`maxBytes`), a word the
    // filter lists; null for a good name.
    static const char* CheckName(std::string& name, std::size_t maxBytes, const INameFilter& filter);

    // townWindows: the town state's HUD windows (its player status bar, which
    // the pet screen's own counters replace, and its menu HUD), hidden while
    // the screen is on top.
    GS_Pets(Session& session, CPetBuilding& building, std::vector<CGui*> townWindows);
    ~GS_Pets() override;

    void ResumeState() override;
    void SuspendState() override;
    // A pond opened elsewhere ends the pet screen.
    void UpdateState() override;
    void RenderState() override;
    // Covered by the shops and the pond, it stays to come back.
    bool CanBeCancelled(bool /*force*/) override { return false; }

    // The room, its pet and the main window, made anew or let go.
    void CreateViews();
    void ReleaseViews();

    CPetData& GetPetData() override { return *m_petData; }
    void RefreshGauges() override;
    void SetTutorialStep(int step) override;
    void AdvanceTutorial() override;
    void Close() override;
    void RequestNaming() override { m_namingPending = true; }
    void CloseTutorialDialog() override;
    // A new level's actor.
    void ReloadModel() override;
    // The building's picture in town follows the pet's new level.
    void RefreshTownSprite() override;

    // The tutorial: a step's dialogues, arrows and moves (see PetTutorial.h).
    void ShowTutorialStep(int step);
    // A dialogue with OK (its OK moves one step on) or a hint; one hint at a time.
    void ShowTutorialDialog(const std::string& textKey, bool withOk);
    CPetDialoguePopupGui* GetHintDialog() const { return m_hintDialog; }

    // The name popup; the entered name is checked, then kept or asked again.
    void OpenNamingPopup(const std::string& proposedName);
    void OnNameEntered(const std::string& name);

    // The shops over the pet screen, which resumes when they end.
    void OpenPremiumShop(int amount);
    void OpenCoinShop(int amount);
    // Money short for a pet window: rubies the no-rubies offer leading to the
    // ruby shop, coins the exchange offer whose yes runs `onPay` (the ruby
    // shop when rubies are short too); other kinds show nothing.
    void ShowNotEnoughMoney(int kind, int amount, std::function<void()> onPay) override;
    // The pond over the suspended screen for a toy won there, when the pond
    // can open and its giver stands in the town; else nothing changes.
    void OpenPond(int itemId) override;
    // The pet data's new level: the screen steps aside for the level-up
    // state, pushed on the town over it, and comes back when it pops.
    void OnPetLevelUp();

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

    // Whether the photo entry is offered: the session's camera answer.
    bool HasCamera() const;
    // The shell's camera screen with the photo frame of the pet's level.
    void OpenCamera();

    bool IsActive() const { return m_active; }
    bool IsNamingOpen() const override { return m_namingOpen; }
    CPetRoomView* GetRoomView() const { return m_roomView.get(); }
    CPetMainGui* GetMainWindow() const { return m_mainWindow.get(); }
    CPetBuilding& GetBuilding() const { return m_building; }
    Session& GetScreenSession() const { return m_session; }
    // The town's options window over the pet screen.
    void ShowOptionsWindow();

private:
    class Stage;
    void OpenShop(int section, int amount);
    void ShowNameError(const char* textKey, const std::string& reopenWith);

    CPopupManager<CPopupGui> m_popups;
    Session& m_session;
    CPetBuilding& m_building;
    std::vector<CGui*> m_townWindows;
    std::unique_ptr<CPetData> m_petData;
    std::unique_ptr<CPetRoomView> m_roomView;
    std::unique_ptr<CPetMainGui> m_mainWindow;
    std::unique_ptr<Stage> m_stage;
    // On the window stack, which deletes it when it leaves.
    CPetDialoguePopupGui* m_hintDialog = nullptr;
    bool m_startTutorial = true;
    // The town windows that left the window stack at the resume.
    std::vector<CGui*> m_windowsTaken;
    bool m_active = false;
    bool m_namingPending = false;
    bool m_namingOpen = false;
    // Popup answers reach the screen only while it lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace game
