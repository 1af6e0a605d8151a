#pragma once
// CItemInfoBubbleGui: the small bubble that explains a reward item tapped in
// a reward ribbon: a title, a description and a button text in layout 88. At
// most one is open: showing a bubble closes the one before. It closes itself
// 5001 ms after the last touch on it ends, on a press outside it (which still
// reaches what lies under the finger), on its button and on the back key
// (which still reaches the windows below). Its caller adds it to the window
// stack, which deletes it once closed. Main thread only.

#include <string>

#include "game/gui/Gui.h"

class CTemplateEntity;

namespace game {

class GUILayout;

class CItemInfoBubbleGui : public CGui {
public:
    static constexpr int kLayout = 88;
    static constexpr int kOrder = 5;
    static constexpr int kOpenMillis = 5001;
    // Layout elements.
    static constexpr int kDescription = 4, kTitle = 5, kButtonText = 6, kButton = 7, kBody = 8;

    // Placed at (0, y) whatever x the caller gives.
    CItemInfoBubbleGui(kesto::core::Vector2f position, std::string title, std::string description,
                       std::string buttonText);
    // Stops being the current bubble.
    ~CItemInfoBubbleGui() override;

    // The open bubble, or null.
    static CItemInfoBubbleGui* GetCurrent();

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;
    // Key 4 closes the bubble; never consumed.
    bool OnKeyRelease(int key) override;
    // Closes the bubble shown before; the base's Show is not run.
    void Show() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    int GetOpenTime() const { return m_openTime; }
    bool IsTouched() const { return m_touched; }

private:
    void CloseBubble();
    bool IsInsideBody(kesto::core::TVector2D<float> pos) const;

    float m_x = 0.0f;
    float m_y = 0.0f;
    std::string m_title;
    std::string m_description;
    std::string m_buttonText;
    int m_openTime = 0;
    bool m_touched = false;
};

// The bubble of a list row's reward item, added to the window stack: the
// item's name and description and "STR_BUT_OK", at the height of the middle
// of the row layout's element 54 for a row at `rowY`; `x` is the reward
// sprite's.
CItemInfoBubbleGui* OpenRewardItemBubble(const GUILayout& layout, float x, float rowY,
                                         const CTemplateEntity& item);

}  // namespace game
