#pragma once
// CBusyOverlayGui: the modal overlay over a wait for an online operation
// (layout 77): the screen dimmed, the busy animation of "ui/sending_gift"
// (animation 0; in mode 1 the gift layer, animation 1, under it) at the
// top-left corner of element 1, and the message in text element 2. It has
// no buttons and, being modal and blocking the background, swallows every
// touch. GS_BusyOverlay holds one as a state; a window may also put one on
// the window stack itself while it waits.

#include <memory>
#include <string>

#include "game/gui/Gui.h"

namespace game {

class SpritePlayer;

class CBusyOverlayGui : public CGui {
public:
    static constexpr int kLayoutIndex = 77;
    static constexpr int kOrder = 8;
    static constexpr int kAnchorElement = 1;
    static constexpr int kTextElement = 2;
    static constexpr int kGiftMode = 1;
    static constexpr std::uint32_t kDimColour = 0x70000000u;
    static constexpr const char* kSpriteFile = "ui/sending_gift.bsprite";

    // `text` is the message, copied; mode 1 adds the gift layer.
    CBusyOverlayGui(std::string text, int mode);
    ~CBusyOverlayGui() override;

    // Nothing: the fade goes on from where it was.
    void Show() override {}
    // The fade, then the gift layer and the animation.
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;

    int GetMode() const { return m_mode; }
    const std::string& GetText() const { return m_text; }
    const SpritePlayer* GetGiftLayer() const { return m_gift.get(); }
    const SpritePlayer& GetAnimation() const { return *m_animation; }

private:
    int m_mode;
    std::string m_text;
    std::unique_ptr<SpritePlayer> m_gift;  // mode 1 only
    std::unique_ptr<SpritePlayer> m_animation;
};

}  // namespace game
