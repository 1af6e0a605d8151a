#pragma once
// FrogScene: what the player sees while playing the frog-pond lottery: the
// pond background, three frogs on bobbing lily pads, one insect at a time
// that the idle frogs try to catch, and, once a frog is picked, the other
// two jumping away, the picked one moving to the middle, the prize jingle
// and the prize effects. The lottery's play state makes it with the pond
// kind, sets the chosen frog's prize level and the scene's, forwards the
// player's touch to FindFrogAt and ChooseFrog, updates and draws it every
// frame and deletes it. Effect sprites draw with the sprite painter's
// additive option. Main thread only.

#include <array>
#include <memory>
#include <vector>

#include "game/minigames/lottery/Insect.h"
#include "game/minigames/scene/SpriteScene.h"
#include "master_libs/Kesto/core/Vector.h"

namespace game {
namespace Lottery {

class Frog;
class IPondSounds;

class FrogScene : public SpriteScene {
public:
    static constexpr float kWideBackground = 1.109375f;
    static constexpr float kEffectScale = 4.0f;
    static constexpr float kWideEffectScale = 4.4375f;

    // Pond kind 0 free, 1 silver, 2 golden (its ambient loop; others none).
    // `wideScreen`: the game's screen has an aspect of at least 1.6.
    FrogScene(int pondKind, bool wideScreen, IPondSounds& sounds);
    ~FrogScene() override;

    void Update(int ms) override;
    void Draw() override;

    // Every frog gets a new idle.
    void ResetFrogs();
    // The first frog, left to right, whose hit test holds; null for none.
    Frog* FindFrogAt(const kesto::core::Vector2f& point) const;
    // The other two jump off the pond; the chosen one poses.
    void ChooseFrog(Frog* frog);
    void SetPrizeLevel(int level) { m_prizeLevel = level; }

    // From the frogs.
    void PlayPrizeJingle();
    void OnOtherFrogLeft();
    void SwapChosenToMiddle();

    Frog* GetFrog(int slot) const { return m_frogs[static_cast<std::size_t>(slot)].get(); }
    Frog* GetChosenFrog() const { return m_chosen; }
    MultiSpriteAnimatedObject* GetPad(int slot) const { return m_pads[static_cast<std::size_t>(slot)].get(); }
    Insect* GetInsect() const { return m_insect.get(); }
    int GetInsectTimer() const { return m_insectTimer; }
    const kesto::core::Vector2f& GetFrogBase(int slot) const {
        return m_frogBases[static_cast<std::size_t>(slot)];
    }
    const kesto::core::Vector2f& GetPadBase(int slot) const {
        return m_padBases[static_cast<std::size_t>(slot)];
    }
    float GetBobPhase(int slot) const { return m_bobPhases[static_cast<std::size_t>(slot)]; }
    int GetElapsed() const { return m_elapsed; }
    int GetFrogsLeft() const { return m_frogsLeft; }
    bool ArePrizeEffectsStarted() const { return m_prizeEffectsStarted; }
    MultiSpriteAnimatedObject* GetPrizeEffect() const { return m_prizeEffect.get(); }
    MultiSpriteAnimatedObject* GetFullScreenEffect() const { return m_fullScreenEffect.get(); }
    const FlightArea& GetFlightArea() const { return m_area; }
    IPondSounds& GetSounds() const { return m_sounds; }
    // The frogs' shared mouth offset (unscaled) and catch radius.
    const kesto::core::Vector2f& GetMouthOffset() const { return m_mouthOffset; }
    int GetCatchRadius() const { return m_catchRadius; }

private:
    void NewInsect();
    float EffectScale() const;

    IPondSounds& m_sounds;
    bool m_wide;
    std::vector<kesto::Pellis::Sprite*> m_frogSprites;
    std::array<std::unique_ptr<Frog>, 3> m_frogs;
    Frog* m_chosen = nullptr;
    std::array<std::unique_ptr<MultiSpriteAnimatedObject>, 3> m_pads;
    std::unique_ptr<Insect> m_insect;
    int m_insectTimer = 0;
    kesto::Pellis::Sprite* m_sceneSprite = nullptr;
    std::array<kesto::core::Vector2f, 3> m_frogBases;
    std::array<kesto::core::Vector2f, 3> m_padBases;
    std::array<float, 3> m_bobPhases{};
    int m_elapsed = 0;
    bool m_prizeEffectsStarted = false;
    int m_frogsLeft = 0;
    int m_pondKind;
    int m_prizeLevel = 1;
    std::unique_ptr<MultiSpriteAnimatedObject> m_fullScreenEffect;
    std::unique_ptr<MultiSpriteAnimatedObject> m_prizeEffect;
    FlightArea m_area;
    kesto::core::Vector2f m_mouthOffset{0.0f, 0.0f};
    int m_catchRadius = 0;
};

// The effects sprite's animations as a new object: sprite animations
// `first` (and `second` when not -1) as object animations 0 (and 1), with
// its player, on (0, 0).
std::unique_ptr<MultiSpriteAnimatedObject> MakeEffect(int first, int second = -1);
// Draws the object with the sprite painter's additive option, restoring it.
void DrawAdditive(MultiSpriteAnimatedObject& object);

}  // namespace Lottery
}  // namespace game
