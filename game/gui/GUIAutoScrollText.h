#pragma once
// GUIAutoScrollText: a one-line text in a text-box element of a layout. A
// text wider than its box slides back and forth, pausing at each end, so all
// of it can be read (item names, player names, titles). It starts paused and
// then moves toward negative offsets. Belongs to its window, which updates
// and draws it. Main thread only.

#include <string>

namespace game {

class GUILayout;

class GUIAutoScrollText {
public:
    // What the windows create them with.
    static constexpr float kDefaultSpeed = 30.0f;
    static constexpr float kDefaultPause = 1.0f;

    // The text box `element` of layout `layoutIndex` (none outside GUIMgr's
    // table: nothing is measured or drawn) stops wrapping and shrinking, and
    // aligns left when `leftAlign` is 1. `speed` in pixels per second,
    // `pause` in seconds.
    GUIAutoScrollText(int layoutIndex, int element, float speed, float pause, int leftAlign);

    // Stores and measures the text; offset, direction and pause are kept.
    void SetText(const std::string& text);
    // The text width in the element's font and size.
    void Measure();
    void Update(int elapsedMs);
    // Draws the text moved by (dx, dy) and the offset, clipped to the box
    // (and to the layout's clip element); the layout's clip is restored.
    void Render(float dx, float dy);

    const std::string& GetText() const { return m_text; }
    float GetOffset() const { return m_offset; }
    float GetTextWidth() const { return m_textWidth; }
    float GetBoxWidth() const { return m_boxWidth; }
    bool IsMovingBack() const { return m_movingBack; }
    bool IsPaused() const { return m_paused; }

private:
    GUILayout* m_layout = nullptr;  // GUIMgr's
    int m_element = 0;
    float m_boxWidth = 0.0f;
    float m_speed = 0.0f;
    float m_pause = 0.0f;
    std::string m_text;
    float m_offset = 0.0f;
    float m_textWidth = 0.0f;
    bool m_movingBack = true;
    bool m_paused = true;
    float m_pauseTime = 0.0f;
};

}  // namespace game
