#pragma once
// CFairyStyleGui: the fairy style window a fashion house opens (layout 12):
// the town's normal and blond fairies counted side by side, a button that
// turns one blond fairy normal and one that turns a normal fairy blond (each
// greyed out when there is none to turn; a turn saves the share at once and
// sparkles over the fairy), closed by its close button, a tap outside its
// bubble or the back key. It reads and changes only the fairy manager.
// Main thread only.

#include <functional>
#include <memory>

#include "game/gui/Gui.h"

namespace game {

class IScreenParticleSystem;
class SpritePlayer;
struct Session;

class CFairyStyleGui : public CGui {
public:
    static constexpr int kLayout = 12;
    static constexpr int kBackground = 5, kToNormalLook = 7, kToNormalArrow = 8, kToNormalDisabled = 9,
                         kToBlondLook = 10, kToBlondArrow = 11, kToBlondDisabled = 12, kTitle = 15,
                         kDescription = 16, kNormalCount = 17, kBlondCount = 18, kPortraitFrame = 19,
                         kNormalFrame = 20, kBlondFrame = 21, kBubble = 22, kCloseButton = 23,
                         kToNormalButton = 24, kToBlondButton = 25;
    static constexpr int kBackKey = 4;

    // `onClose` (may be empty) runs whenever the window closes itself.
    // Its stars come from `session`, which outlives it.
    CFairyStyleGui(Session& session, std::function<void()> onClose);
    ~CFairyStyleGui() override;

    // Opens one on the window stack, with the stack's session and no close
    // callback (a fashion house's tap, through the session's element screens).
    static void Open();

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    bool OnKeyRelease(int key) override;
    void Show() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    bool IsPressedOutside() const { return m_pressedOutside; }
    bool HasStarEffect() const { return m_star != nullptr; }

private:
    void CloseWindow(bool sound);
    void ShowElement(int element, bool shown);
    void StartStars(int element);
    void DrawClipped(SpritePlayer* player, int element);
    void Fit(SpritePlayer* player, int element);

    Session& m_session;
    std::function<void()> m_onClose;
    std::unique_ptr<SpritePlayer> m_portraits;
    std::unique_ptr<SpritePlayer> m_blond;
    std::unique_ptr<SpritePlayer> m_normal;
    std::unique_ptr<IScreenParticleSystem> m_star;
    bool m_pressedOutside = false;
};

}  // namespace game
