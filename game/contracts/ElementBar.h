#pragma once
// The progress bar a map element shows over itself while it builds, produces
// or runs a timed tap, and its maker. The session holds the maker (the
// game's: the window library's bar, gui/ElementProgressBar.h); the null form
// makes none, so elements show no bar.

#include <memory>
#include <string>

namespace game {

class IElementBar {
public:
    virtual ~IElementBar() = default;
    // The background and fill animations (each the first of three pieces).
    virtual void SetFrames(int backgroundAnimation, int fillAnimation) = 0;
    virtual void SetMaxValue(float maximum) = 0;
    // The shown value jumps to `value` / eases toward it.
    virtual void SetValue(float value) = 0;
    virtual void SetTarget(float value) = 0;
    virtual void ResetDisplayedValue() = 0;
    virtual void StartFadeOut() = 0;
    virtual void StopFadeOut() = 0;
    virtual void Update(int elapsedMs) = 0;
    // 0 (invisible) to 255.
    virtual int GetAlpha() const = 0;
    // Shows the bar at `alpha` at once; a bar without its own alpha ignores it.
    virtual void SetAlpha(int /*alpha*/) {}
    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;
    // Where it was last drawn.
    virtual float GetX() const = 0;
    virtual float GetY() const = 0;
    // Paints the bar with its top-left corner at (x, y) on screen.
    virtual void Draw(float x, float y) = 0;
};

struct SElementBarSpec {
    std::string file;  // sprite file of the main group
    int backgroundAnimation = 0;
    int fillAnimation = 0;
    float maximum = 100.0f;
};

class IElementBarMaker {
public:
    virtual ~IElementBarMaker() = default;
    // A loaded bar fading in; null when it cannot be made.
    virtual std::unique_ptr<IElementBar> Make(const SElementBarSpec& spec) = 0;
};

// The null form.
IElementBarMaker& NullElementBarMaker();

}  // namespace game
