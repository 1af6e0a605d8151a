#pragma once
// The reward icons that fly from the map to the HUD, as the map elements
// start them: each icon credits its share of the amount (or its item) to
// the player when it arrives. The session holds the icon manager's answer;
// the null form starts no icon and credits nothing.

#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace Pellis {
class ASprite;
}
}  // namespace kesto

namespace game {

class IFlyingIconManager {
public:
    // Icon kinds.
    static constexpr int kCoins = 0;
    static constexpr int kRubies = 1;
    static constexpr int kEnergy = 2;
    static constexpr int kMana = 4;
    static constexpr int kExperience = 5;
    static constexpr int kItem = 6;
    static constexpr int kElement = 7;

    virtual ~IFlyingIconManager() = default;
    // Icons for `amount` of `kind` from the iso position `start`;
    // `progressCounter` has the icon carry the tutorial's progress counter.
    virtual void AddIcons(int amount, int kind, const kesto::core::Vector2f& start, bool progressCounter,
                          bool tracking) = 0;
    // One icon for `count` of the item template; the player gets the item
    // when it arrives. Nothing by default.
    virtual void AddItemIcon(const kesto::core::Vector2f& /*start*/, int /*itemTemplateId*/, int /*count*/,
                             bool /*flag*/) {}
    // Moves the icons on; once per town frame.
    virtual void Update(int /*elapsedMs*/) {}
    // Paints the icons in flight, over the town's objects; once per town frame.
    virtual void Draw() {}
    // Paints what flies to the windows, over them; once per frame after the windows.
    virtual void DrawOverlayParticles() {}
    // Drops the icons still waiting (their rewards are credited); the game's
    // pause, a loading and a trip call it.
    virtual void ClearIcons() {}
    // Windows covering the map hide what flies over it while they are open.
    virtual void SetHidden(bool /*hidden*/) {}
    // A copy of a collected icon flying from the screen point to the counters.
    virtual void AddParticle(kesto::Pellis::ASprite* /*sprite*/, int /*animation*/, float /*x*/,
                             float /*y*/) {}
};

// The null form.
IFlyingIconManager& NullFlyingIcons();

}  // namespace game
