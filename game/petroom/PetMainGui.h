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
class CPetRoomView;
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

    CPetMainGui(GS_Pets& screen, CPetRoomView& room, bool tablet);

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

private:
    CPetData& Pet() const;

    GS_Pets& m_screen;
    CPetRoomView& m_room;
    std::string m_timerText;
    float m_dragDistance = 0.0f;
    float m_lastDragX = 0.0f;
    float m_lastDragY = 0.0f;
    bool m_menuOpen = false;
    bool m_menuChanged = false;
};

}  // namespace game
