#pragma once
// CWScrollBar: the thumb of a scroll bar beside a list, three sprite pieces
// of layout sprite elements (a start cap, a middle piece stretched to the
// thumb's length and an end cap) moved along a track element by a position
// from 0 to 1. With auto-hide the bar fades out once the position has not
// changed for 3 seconds and fades in when it changes again. Belongs to its
// window, which sets the position from its list. Main thread only.

#include "game/core/framework/Easing.h"

namespace game {

class GUILayout;

class CWScrollBar {
public:
    // Idle time after which an auto-hiding bar fades out, and its fade times.
    static constexpr int kHideAfterMs = 3000;
    static constexpr int kFadeMs = 500;
    static constexpr int kFirstFadeInMs = 10000;

    // The pieces are the sprite elements `startCap`, `middle` and `endCap` of
    // layout `layoutIndex` (none outside GUIMgr's table: nothing is drawn);
    // the track is element `track`.
    CWScrollBar(bool horizontal, int layoutIndex, int startCap, int middle, int endCap, int track,
                float thumbLength, bool autoHide);

    // At least the pieces' own length at the layout's scale.
    void SetThumbLength(float length);
    void SetPosition(float position);
    // Advances the idle time and the fade by the frame's real elapsed time.
    void Update();
    void Render();

    float GetThumbLength() const { return m_thumbLength; }
    float GetMiddleStretch() const { return m_middleStretch; }
    float GetPosition() const { return m_position; }
    int GetIdleTime() const { return m_idleTime; }
    // 1 without auto-hide.
    float GetAlpha() const;

private:
    struct Piece {
        int element = 0;
        int slot = 0;
        int frame = 0;
    };
    // The piece's frame length along the bar's axis (unscaled).
    float AxisLength(const Piece& piece) const;
    // The layout's scale, halved for "2048" art.
    float PieceScale() const;

    bool m_horizontal = false;
    GUILayout* m_layout = nullptr;  // GUIMgr's
    float m_thumbLength = 0.0f;
    int m_track = 0;
    float m_position = 0.0f;
    int m_idleTime = 0;
    bool m_autoHide = false;
    Piece m_start;
    Piece m_end;
    Piece m_middle;
    float m_middleStretch = 1.0f;
    float m_endCapLength = 0.0f;
    CosineFade m_fade;
};

}  // namespace game
