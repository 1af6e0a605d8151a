#pragma once
// CWhackAWormCompleteGui: the popup over everything once a whack-a-worm round
// is over. It names the result with a text and a portrait, lists what the
// round earned (coins, experience, energy and a collection item: at most four
// lines, centred), plays the level-up jingle while the music waits, lets six
// butterflies flutter over a full-screen backdrop (the reward backdrop frame) and offers one button,
// which closes it and ends the round's state. Leaving the window stack
// credits the rewards to the player, once: the state's suspension takes the
// popup off the stack too, and a later close must not pay again. Amounts are
// in hundredths and credited as amount / 100. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/gui/Gui.h"
#include "game/minigames/whackaworm/WormPlayfield.h"

namespace game {

struct Session;
class SpritePlayer;

// One reward line: the icon's animation of the jumping icons (-1: the
// collection item's own icon) and its text (empty for the item).
struct WormRewardLine {
    int animation = -1;
    std::string text;
};

// The lines of `bundle` in order coins, experience, energy, item; energy of
// 2 to 99 hundredths is raised to one whole energy in `bundle` first.
std::vector<WormRewardLine> WormRewardLines(WormRewardBundle& bundle);
// How far right every line moves so that `lines` of the four sit centred,
// in spacings of one line to the next.
float WormRewardRowShift(int lines);

class CWhackAWormCompleteGui : public CGui {
public:
    static constexpr int kLayout = 43;
    static constexpr int kOrder = 5;
    static constexpr int kButton = 13;

    // `closed` ends the round's state (deferred); the bundle is copied.
    CWhackAWormCompleteGui(Session& session, const WormRewardBundle& bundle, std::string resultTextKey,
                           int result, std::function<void()> closed);
    ~CWhackAWormCompleteGui() override;

    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // Called when the rewards are credited, inside the purse's save of them.
    void SetOnCredited(std::function<void()> credited) { m_onCredited = std::move(credited); }
    const std::vector<WormRewardLine>& GetLines() const { return m_lines; }
    const WormRewardBundle& GetBundle() const { return m_bundle; }
    bool IsCredited() const { return m_credited; }
    bool IsJinglePlaying() const { return m_jingle; }

private:
    struct Butterfly;
    void PlaceButterfly(Butterfly& butterfly, int index);
    void Credit();

    Session& m_session;
    WormRewardBundle m_bundle;
    std::string m_resultTextKey;
    std::function<void()> m_closed;
    std::function<void()> m_onCredited;
    std::vector<WormRewardLine> m_lines;
    std::vector<std::unique_ptr<SpritePlayer>> m_icons;
    std::unique_ptr<SpritePlayer> m_portrait;
    std::vector<std::unique_ptr<Butterfly>> m_butterflies;
    float m_rowOffset = 0.0f;
    bool m_credited = false;
    bool m_jingle = false;
    int m_jingleSound = -1;
};

}  // namespace game
