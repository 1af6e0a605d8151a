#pragma once
// CPetMainGui: the window that frames the pet screen. It draws the room view
// behind its elements (pass 0) and the tutorial arrow over them (pass 1),
// shows the pet's level, name and sleep timer, turns drags over an idle pet
// into petting strokes and has the menu whose exit leaves the screen.
// Layout 50, 51 on tablet-shaped screens. The pet screen owns it.

#include <string>

#include "game/gui/Gui.h"

namespace game {

class CPetData;
class CPetFoodGui;
class CPetRoomView;
class CPetToyGui;
class GS_Pets;

class CPetMainGui : public CGui {
public:
    static constexpr int kPhoneLayout = 50, kTabletLayout = 51;
    static constexpr int kMenuButton = 52, kExitButton = 56, kOptionsButton = 53, kPhotoButton = 57;
    static constexpr int kMenuPanelPhoto = 28, kMenuPanel = 29;
    static constexpr int kMenuLabel = 78, kExitLabel = 80;
    static constexpr int kLevelText = 70, kNameText = 73, kTimerText = 74;
    static constexpr int kTimerFrames[2] = {23, 21};
    // A petting stroke per this many pixels dragged over the pet.
    static constexpr float kStrokePixels = 20.0f;

    // The care panel's food and toys buttons.
    static constexpr int kFoodButton = 54, kToysButton = 55;
    // The full markers of the food and play gauges, and how long they blink.
    static constexpr int kFoodMarker = 10, kPlayMarker = 14;
    static constexpr int kBlinkMs = 700;
    static constexpr int kFoodTutorialStep = 18, kToyTutorialStep = 28;

    CPetMainGui(GS_Pets& screen, CPetRoomView& room, bool tablet);
    // The item windows go with it.
    ~CPetMainGui() override;

    void Show() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;

    void ToggleMenu();
    bool IsMenuOpen() const { return m_menuOpen; }
    // The sleep timer's elements by the pet's cached sleep left.
    void RefreshTimerState();
    const std::string& GetTimerText() const { return m_timerText; }
    float GetDragDistance() const { return m_dragDistance; }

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
    // The gauge's full marker blinks for kBlinkMs.
    void BlinkFoodGauge() { m_foodBlinkMs = kBlinkMs; }
    void BlinkPlayGauge() { m_playBlinkMs = kBlinkMs; }
    int GetFoodBlinkMs() const { return m_foodBlinkMs; }
    int GetPlayBlinkMs() const { return m_playBlinkMs; }

private:
    CPetData& Pet() const;
    // The marker of a blinking gauge: shown in odd 100 ms steps of what is left.
    void UpdateBlink(int& leftMs, int marker, int elapsedMs);
    void PushItemWindow(CGui* window, int tutorialStep);
    void DropItemWindow(CGui* window);

    GS_Pets& m_screen;
    CPetRoomView& m_room;
    std::string m_timerText;
    float m_dragDistance = 0.0f;
    float m_lastDragX = 0.0f;
    float m_lastDragY = 0.0f;
    bool m_menuOpen = false;
    bool m_menuChanged = false;
    CPetFoodGui* m_foodWindow = nullptr;
    CPetToyGui* m_toyWindow = nullptr;
    int m_foodBlinkMs = 0;
    int m_playBlinkMs = 0;
};

}  // namespace game
