#pragma once
// InputGameState: a state that receives map input (drags, map and element
// clicks, cancelled touches) from the map it sits on. Every input operation
// does nothing by default; it may be cancelled only when forced.

#include <cstdint>

#include "game/states/GameState.h"
#include "master_libs/Kesto/core/Vector.h"

namespace game {

// The map's element base and its avatars live in the game's namespace.
class CMapElement;
class CAvatar;

class InputGameState : public GameState {
public:
    using Position = kesto::core::TVector2D<float>;

    void SuspendState() override {}
    // Answers `force`.
    bool CanBeCancelled(bool force) override { return force; }

    virtual void OnDrag(Position /*world*/, Position /*screen*/) {}
    virtual void OnTouchInputCancel() {}
    virtual void OnMapClick(Position /*world*/, Position /*screen*/) {}
    virtual void OnElementPress(CMapElement* /*element*/) {}
    virtual void OnElementClick(CMapElement* /*element*/) {}
    virtual void OnAvatarClick(CAvatar* /*avatar*/) {}
    // True when the state took the press.
    virtual bool HandleTouchPress(std::int32_t /*touchId*/, Position /*pos*/) { return false; }
};

}  // namespace game
