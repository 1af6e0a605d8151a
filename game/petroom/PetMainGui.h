#pragma once
// CPetMainGui: the window that frames the pet screen. It draws the room view
// behind its elements (pass 0) and the tutorial arrow over them (pass 1),
// shows the pet's level, name, need gauges, experience, sleep timer with its
// ruby skip, the coin and ruby counters, a menu (exit, options) and the care
// panel, turns drags over an idle pet into petting strokes, opens the info
// popup from the gauges, opens and keeps the food and toy windows and nudges
// the pet tutorial back when a tap does not follow it. Layout 50, 51 on
// tablet-shaped screens. The pet screen owns it.

#include <memory>
#include <string>

#include "game/gui/Gui.h"
#include "game/pets/PetData.h"
#include "master_libs/Kesto/core/Rect.h"

namespace game {

class CPetFoodGui;
class CPetRoomView;
class CPetToyGui;
class GS_Pets;
class GUILayout;
class PetHudPopupGui;
class SpritePlayer;

// A need gauge's full-marker: shown while the need is full, or blinking.
class PetProgressBar {
public:
    static constexpr int kBlinkMillis = 700;

    PetProgressBar(CPetData& pet, CPetData::Stat stat, int marker)
        : m_pet(pet), m_stat(stat), m_marker(marker) {}
    void Blink() {
        m_blinking = true;
        m_blinkLeft = kBlinkMillis;
    }
    // Shows or hides the marker (on `layout` when there is one); answers which.
    bool Update(GUILayout* layout, int elapsedMs);
    bool IsBlinking() const { return m_blinking; }

private:
    CPetData& m_pet;
    CPetData::Stat m_stat;
    int m_marker;
    bool m_blinking = false;
    int m_blinkLeft = 0;
};

class CPetMainGui : public CGui {
public:
    static constexpr int kPhoneLayout = 50, kTabletLayout = 51;
    // The sprite slot of the pets' interface art (pets/pets_ui).
    static constexpr int kSpriteSlot = 33;
    static constexpr int kMenuButton = 52, kExitButton = 56, kOptionsButton = 53, kPhotoButton = 57;
    static constexpr int kMenuPanelPhoto = 28, kMenuPanel = 29;
    static constexpr int kMenuLabel = 78, kOptionsLabel = 79, kExitLabel = 80, kPhotoLabel = 83;
    static constexpr int kLevelText = 70, kNameText = 73, kTimerText = 74;
    static constexpr int kTimerFrames[2] = {23, 21};
    static constexpr int kPettingFull = 2, kFoodFull = 10, kPlayFull = 14;
    static constexpr int kPetGaugeFrames[6] = {8, 12, 11, 15, 0, 3};
    static constexpr int kEggGaugeFrames[3] = {4, 7, 5};
    static constexpr int kExperienceArea = 16, kLevelBadgeSecond = 20;
    static constexpr int kSkipDecoration[2] = {24, 27};
    static constexpr int kSkipPriceText = 76, kSkipQuestionText = 75;
    static constexpr int kLevelUpTexts[2] = {71, 72};
    static constexpr int kCareButton = 51, kCareShown = 43;
    static constexpr int kCarePanel = 36, kFoodButton = 54, kToyButton = 55;
    static constexpr int kFoodLabel = 82, kToyLabel = 81;
    static constexpr int kPortrait = 63, kRenameZone = 65;
    static constexpr int kExperienceZone = 58, kAwakeZone = 61;
    static constexpr int kCoinShop = 68, kRubyShop = 69, kCoinText = 84, kRubyText = 85;
    static constexpr int kPettingFill = 86, kEggFill = 87, kFoodFill = 88, kPlayFill = 89,
                         kExperienceFill = 90;
    static constexpr int kFills[5] = {kPettingFill, kEggFill, kFoodFill, kPlayFill, kExperienceFill};
    // A petting stroke per this many pixels dragged over the pet.
    static constexpr float kStrokePixels = 20.0f;
    static constexpr int kSkipEvent = 36183, kSkipEventKind = 37490;
    static constexpr int kPhotoEvent = 13042, kPhotoEventKind = 36210;
    // The tutorial steps from which the food and toys buttons answer.
    static constexpr int kFoodTutorialStep = 18, kToyTutorialStep = 28;

    CPetMainGui(GS_Pets& screen, CPetRoomView& room, bool tablet);
    // The item windows go with it.
    ~CPetMainGui() override;

    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;

    void ToggleMenu();
    bool IsMenuOpen() const { return m_menuOpen; }
    // The fills by the pet's counters and experience.
    void RefreshGauges();
    // The sleep timer, the skip button, the care button and the gauge
    // groups by the pet's cached sleep left.
    void RefreshTimerState();
    const std::string& GetTimerText() const { return m_timerText; }
    float GetDragDistance() const { return m_dragDistance; }
    void BlinkFoodGauge() { m_foodBar.Blink(); }
    void BlinkPlayGauge() { m_playBar.Blink(); }
    // A hatched pet's menu may offer the photo entry.
    void OnPetHatched();

    void ToggleCarePanel();
    void OpenCarePanel();
    void CloseCarePanel();
    bool IsCarePanelOpen() const { return m_careOpen; }
    bool IsSkipPanelOpen() const { return m_skipOpen; }
    PetHudPopupGui& GetInfoPopup() const { return *m_infoPopup; }

    // Screen rectangles of the buttons the tutorial points at.
    kesto::core::Rectf GetSkipButtonRect() const { return ElementRect(m_skipButton); }
    kesto::core::Rectf GetSkipConfirmRect() const { return ElementRect(m_skipConfirm); }
    kesto::core::Rectf GetCareButtonRect() const { return ElementRect(kCareButton); }
    kesto::core::Rectf GetFoodButtonRect() const { return ElementRect(kFoodButton); }
    kesto::core::Rectf GetToyButtonRect() const { return ElementRect(kToyButton); }
    int GetSkipButton() const { return m_skipButton; }
    int GetSkipConfirm() const { return m_skipConfirm; }
    int GetFillWidth(int element) const;

    // The food and toy windows: made on first use and kept while hidden; one
    // at a time, none while the naming popup is open. Open pushes the one
    // there is, Create a new one.
    void OpenFoodWindow();
    void OpenToyWindow();
    void CreateFoodWindow();
    void CreateToyWindow();
    // Closed for good: the stack deletes one on it, this window one off it.
    void CloseFoodWindow();
    void CloseToyWindow();
    // Off the stack, kept.
    void HideFoodWindow();
    void HideToyWindow();
    // The window closed itself.
    void ForgetFoodWindow() { m_foodWindow = nullptr; }
    void ForgetToyWindow() { m_toyWindow = nullptr; }
    // The toy window when given it, else the food window.
    void CloseItemWindow(const CGui* window);
    CPetFoodGui* GetFoodWindow() const { return m_foodWindow; }
    CPetToyGui* GetToyWindow() const { return m_toyWindow; }

private:
    CPetData& Pet() const;
    kesto::core::Rectf ElementRect(int element) const;
    void SetFillWidth(int element, float ratio);
    void SetLevelBadgeVisible(bool shown);
    void SetPetGaugesVisible(bool shown);
    void SetEggGaugeVisible(bool shown);
    void SetCareButtonVisible(bool shown);
    void SetSkipConfirmVisible(bool shown);
    void ShowInfoPopup();
    void OnSkipConfirmed();
    int TutorialStep() const;
    void PushItemWindow(CGui* window, int tutorialStep);
    void DropItemWindow(CGui* window);
    static bool OnStack(const CGui* window);
    // The avatar of the pet's level, made again when the level changes.
    SpritePlayer* Avatar();

    GS_Pets& m_screen;
    CPetRoomView& m_room;
    std::unique_ptr<PetHudPopupGui> m_infoPopup;
    std::unique_ptr<SpritePlayer> m_avatar;
    int m_avatarLevel = -1;
    PetProgressBar m_pettingBar;
    PetProgressBar m_foodBar;
    PetProgressBar m_playBar;
    int m_loadedWidths[5] = {0, 0, 0, 0, 0};
    int m_levelBadge;
    int m_skipButton;
    int m_skipConfirm;
    int m_petZone;
    int m_eggZone;
    int m_menuPanel = kMenuPanel;
    std::string m_timerText;
    float m_dragDistance = 0.0f;
    float m_lastDragX = 0.0f;
    float m_lastDragY = 0.0f;
    bool m_menuOpen = false;
    bool m_careOpen = false;
    bool m_skipOpen = false;
    bool m_wishPress = false;
    CPetFoodGui* m_foodWindow = nullptr;
    CPetToyGui* m_toyWindow = nullptr;
};

}  // namespace game
