#pragma once
// CGui: the base of every window. A window is a touch receiver bound to one
// layout of GUIMgr: it fades in over 150 ms once shown, turns presses on the
// layout's touch zones into button clicks (click sound, pressed look,
// tutorial gate), draws its layout between two overridable steps and rings
// the element the tutorial points at with a sparkle. GUIStack shows, updates,
// draws and removes it; `Close` hands the window to the stack, which deletes
// it at its next update; `Hide` leaves it to its owner. An owner that deletes
// a window it still has on the stack takes it off first (the destructor does
// so too). Main thread only.

#include <cstdint>
#include <memory>

#include "game/input/TouchReceiver.h"

namespace kesto {
namespace Pellis {
class ASprite;
}
}  // namespace kesto

class CCollectionItemEntity;
class CInventoryItemEntity;

namespace game {

class CTutorialParticle;
class GUILayout;

// Reward icons that fly over one window, updated and drawn with it.
class IGuiFlyingIcons {
public:
    virtual ~IGuiFlyingIcons() = default;
    virtual void Update(int elapsedMs) = 0;
    virtual void Render() = 0;
};

// Who deletes a window: the stack after its Close (the default; other
// removals leave it to its owner), its owner alone (Close then only takes it
// off the stack), or the stack whenever it leaves the stack (windows that
// factories hand over and nobody else keeps).
enum class WindowOwnership { kClosedByStack, kOwner, kStack };

class CGui : public TouchReceiver {
public:
    static constexpr int kFadeMillis = 150;
    static constexpr const char* kClickSound = "sfx_ui_button_click.mpc";

    // The layout of GUIMgr at `layoutIndex` (none for an index outside the
    // table: such a window must not be added or drawn), its alpha set to 0
    // and its buttons back to their normal look.
    CGui(int layoutIndex, bool modal, bool opaque, bool blocksBackground, int order);
    // Releases the sparkle; a window still on the window stack leaves it
    // (without OnClose) and its touches are dropped.
    ~CGui() override;

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;

    // Called by GUIStack::AddGui: the fade starts again from 0 and the
    // tutorial highlight is made when the tutorial points into this window.
    virtual void Show();
    // Once, when the fade-in ends.
    virtual void OnOpened() {}
    // When the window leaves the stack: the touches it holds are dropped.
    virtual void OnClose();
    virtual void Update(int elapsedMs);
    virtual void RenderBackground() {}
    virtual void RenderOverlay() {}
    // A released button of the layout (its element index).
    virtual void OnButtonClicked(int /*element*/) {}
    // A released button of a layout nested in the window's: that layout's
    // index in GUIMgr and the button's element index there.
    virtual void OnNestedButtonClicked(int /*layoutIndex*/, int /*element*/) {}
    // Reward icons flying over the window; nothing in the base.
    virtual void ConvertRewardToFlyingIcons(int /*kind*/, int /*amount*/, kesto::core::Vector2f /*pos*/) {}
    virtual void CreateFlyingIconForCollectible(kesto::core::Vector2f /*pos*/,
                                                const CCollectionItemEntity* /*item*/) {}
    virtual void CreateFlyingIconForInventoryItem(kesto::core::Vector2f /*pos*/,
                                                  const CInventoryItemEntity* /*item*/) {}

    // Background sprite, background, layout, overlay, flying icons, highlight.
    void Render();

    // Deleted by the stack at its next update (OnClose first).
    void Close() { m_closeRequested = true; }
    // Taken off the stack at its next update (OnClose); the owner keeps it.
    void Hide() { m_hideRequested = true; }
    // Clears the close, hide and fade state, as a window added again needs
    // whether or not its Show reaches the base's.
    void ResetShowState();

    // The zone's element, in the layout it belongs to (the window's or a nested one).
    void SetZonePressed(int zone, bool pressed);
    // The zone is enabled (word 9 exactly 1) and holds the point, bounds
    // included; false without a layout.
    bool IsInsideZone(kesto::core::TVector2D<float> pos, int zone) const;
    // `argb` with its alpha multiplied by the fade.
    std::uint32_t ApplyFade(std::uint32_t argb) const;
    // Covers the whole layout screen with `argb`, faded with the window.
    void DimScreen(std::uint32_t argb) const;
    // The same with a colour per corner: top left, top right, bottom right, bottom left.
    void ShadeScreen(const std::uint32_t (&argb)[4]) const;
    void ClearTutorialHighlight() { m_highlightOn = false; }
    WindowOwnership GetOwnership() const { return m_ownership; }
    void SetOwnership(WindowOwnership ownership) { m_ownership = ownership; }

    GUILayout* GetLayout() const { return m_layout; }
    int GetLayoutIndex() const { return m_layoutIndex; }
    int GetOrder() const { return m_order; }
    bool IsModal() const { return m_modal; }
    bool IsOpaque() const { return m_opaque; }
    bool BlocksBackground() const { return m_blocksBackground; }
    bool CoversScreen() const { return m_coversScreen; }
    bool IsOpened() const { return m_opened; }
    bool IsCloseRequested() const { return m_closeRequested; }
    bool IsHideRequested() const { return m_hideRequested; }
    float GetFadeAlpha() const { return m_fadeAlpha; }
    int GetPressedZone() const { return m_pressedZone; }
    bool IsHighlightOn() const { return m_highlightOn; }
    CTutorialParticle* GetTutorialSparkle() const { return m_sparkle.get(); }
    bool IsLayoutDrawn() const { return m_layoutDrawn; }
    void SetLayoutDrawn(bool drawn) { m_layoutDrawn = drawn; }

protected:
    // The window draws and answers through another layout of GUIMgr from now
    // on, its buttons back to their normal look (none for an index outside
    // the table).
    void BindLayout(int layoutIndex);
    // The fade-in as if `ms` of it had passed (kFadeMillis - 1: shown at once
    // from the next update on).
    void SetFadeTime(int ms) { m_fadeTime = ms; }
    // The sprite frame drawn behind everything (null: none; not owned).
    void SetBackgroundSprite(kesto::Pellis::ASprite* sprite, int frame, float scale, float x, float y);
    void SetCoversScreen(bool covers) { m_coversScreen = covers; }
    void SetFlyingIcons(std::unique_ptr<IGuiFlyingIcons> icons);
    // A highlight the window places itself (centre and half size in screen
    // pixels); `newSparkle` replaces the sparkle by a new one.
    void SetTutorialHighlightFlag(bool on, bool newSparkle);
    void SetTutorialHighlightRect(float centreX, float centreY, float halfWidth, float halfHeight);

private:
    void MakeTutorialHighlight();
    void ReleasePressedZone();

    GUILayout* m_layout = nullptr;  // GUIMgr's
    std::unique_ptr<IGuiFlyingIcons> m_flyingIcons;
    float m_highlightX = 0.0f;
    float m_highlightY = 0.0f;
    float m_highlightRadiusX = 0.0f;
    float m_highlightRadiusY = 0.0f;
    bool m_highlightOn = false;
    int m_pressedZone = -1;
    std::shared_ptr<CTutorialParticle> m_sparkle;
    int m_order = 0;
    int m_layoutIndex = 0;
    bool m_layoutDrawn = true;
    bool m_modal = false;
    bool m_opaque = false;
    bool m_blocksBackground = false;
    kesto::Pellis::ASprite* m_backgroundSprite = nullptr;
    int m_backgroundFrame = 0;
    float m_backgroundScale = 1.0f;
    float m_backgroundX = 0.0f;
    float m_backgroundY = 0.0f;
    bool m_opened = false;
    bool m_closeRequested = false;
    bool m_hideRequested = false;
    bool m_coversScreen = false;
    float m_fadeAlpha = 0.0f;
    int m_fadeTime = 0;
    WindowOwnership m_ownership = WindowOwnership::kClosedByStack;
};

}  // namespace game
