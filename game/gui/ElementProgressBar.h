#pragma once
// CElementProgressBar: the progress bar map elements show over themselves,
// a CProgressBar of the element's sprite file behind the map's bar
// interface; ElementProgressBars() makes them, as the session's element
// bar maker.

#include <memory>

#include "game/contracts/ElementBar.h"

namespace game {

class CProgressBar;

class CElementProgressBar : public IElementBar {
public:
    // Loaded, fading in; the middle is 100 pixels long, the fade 500 ms and
    // the easing period 100 ms.
    explicit CElementProgressBar(const SElementBarSpec& spec);
    ~CElementProgressBar() override;

    void SetFrames(int backgroundAnimation, int fillAnimation) override;
    void SetMaxValue(float maximum) override;
    void SetValue(float value) override;
    void SetTarget(float value) override;
    void ResetDisplayedValue() override;
    void StartFadeOut() override;
    void StopFadeOut() override;
    void Update(int elapsedMs) override;
    int GetAlpha() const override;
    void SetAlpha(int alpha) override;
    float GetWidth() const override;
    float GetHeight() const override;
    float GetX() const override;
    float GetY() const override;
    void Draw(float x, float y) override;

    CProgressBar& GetBar() { return *m_bar; }

private:
    std::unique_ptr<CProgressBar> m_bar;
};

// Makes CElementProgressBar bars; one maker for the run.
IElementBarMaker& ElementProgressBars();

}  // namespace game
