#pragma once
// CProgressBar: the game's sprite progress bar. Six animated pieces of one
// sprite file make it: an empty background bar (left cap, middle, right cap;
// the background animation and the two after it) and a fill bar (the same
// from the fill animation), the middle pieces stretched along the bar. The
// shown value eases toward the target (half the distance every animation
// period); mark sprites can sit at given values and an end marker at the
// fill's end; the whole bar can fade out. Its sprites exist only between Load
// and Unload. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/core/framework/Loadable.h"

namespace game {

class SpritePlayer;

class CProgressBar : public CLoadable {
public:
    // Type 4 draws the fill's right cap only once the bar is (nearly) full;
    // the owners choose the others, which draw it always.
    enum TProgressBarType : int {
        kTypePlain = 0,
        kTypeCapWhenFull = 4,
    };

    struct Options {
        std::string file;
        int backgroundAnimation = -1;  // -1: no background
        int fillAnimation = 0;
        float length = 100.0f;  // of the middle part, before scaling
        float maximum = 100.0f;
        int fadeTimeMs = 500;
        int animationPeriodMs = 100;
        int type = kTypePlain;
        std::vector<int> marks;  // values along the bar, with a mark frame
        int markFrame = -1;      // -1: no marks
        int endMarkerFrame = -1;
        int direction = 1;  // -1 grows toward the left
        bool useLayoutScale = false;
        std::string folder;  // empty: the stream manager's main group
    };

    // Not loaded, invisible (alpha 0, fading). A maximum of 0 or less makes
    // a bar that is always drawn full.
    explicit CProgressBar(const Options& options);
    ~CProgressBar() override;

    bool IsLoaded() const override { return m_loaded; }
    // Makes the pieces from the sprite cache and measures them.
    void Load() override;
    void Unload() override;

    // Rounded to whole pixels.
    void SetPosition(float x, float y);
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    // With an animation period below 1 the shown value jumps there.
    void SetTarget(float value);
    void SetValue(float value);
    void SetMaxValue(float value) { m_maximum = value; }
    void ResetDisplayedValue() { m_displayed = 0.0f; }
    void SetFrames(int backgroundAnimation, int fillAnimation, bool measure);
    float GetWidth() const { return m_length + m_leftCapWidth + m_rightCapWidth; }
    void StopFadeOut();
    void StartFadeOut();

    void Update(int elapsedMs);
    // Nothing while invisible or not loaded.
    void Render();

    float GetDisplayedValue() const { return m_displayed; }
    float GetTarget() const { return m_target; }
    int GetAlpha() const { return m_alpha; }
    // Shows the bar at `alpha` (0 to 255) at once; a running fade goes on from it.
    void SetAlpha(int alpha);
    float GetLength() const { return m_length; }
    float GetScale() const { return m_scale; }
    float GetLeftCapWidth() const { return m_leftCapWidth; }
    float GetRightCapWidth() const { return m_rightCapWidth; }
    float GetBarHeight() const { return m_barHeight; }

protected:
    enum Piece { kBackLeft, kBackMiddle, kBackRight, kFillLeft, kFillMiddle, kFillRight, kPieceCount };
    // Draws one placed piece; tests record instead.
    virtual void PaintPiece(SpritePlayer& piece);
    SpritePlayer* GetPiece(int piece) const { return m_pieces[piece].get(); }

private:
    void StartPieces();
    void Measure();
    void Place(SpritePlayer& piece, float x, float scaleX);
    void SetAllColours(std::uint32_t argb);

    float m_x = 0.0f;
    float m_y = 0.0f;
    bool m_hasBackground = false;
    std::unique_ptr<SpritePlayer> m_pieces[kPieceCount];
    std::string m_file;
    std::string m_folder;
    bool m_loaded = false;
    int m_backgroundAnimation = -1;
    int m_fillAnimation = 0;
    float m_length = 0.0f;
    float m_leftCapWidth = 0.0f;
    float m_rightCapWidth = 0.0f;
    float m_barHeight = 0.0f;
    float m_fillStretch = 1.0f;
    float m_backgroundStretch = 1.0f;
    float m_target = 0.0f;
    float m_maximum = 0.0f;
    float m_displayed = 0.0f;
    int m_alpha = 0;
    int m_fadeTime = 0;
    int m_fadeTotal = 0;
    bool m_fading = true;
    int m_animationPeriod = 0;
    int m_type = kTypePlain;
    float m_scale = 1.0f;
    std::vector<int> m_marks;
    std::vector<std::unique_ptr<SpritePlayer>> m_markPlayers;
    std::unique_ptr<SpritePlayer> m_endMarker;
    int m_markFrame = -1;
    int m_endMarkerFrame = -1;
    int m_direction = 1;
};

}  // namespace game
