#pragma once
// What the town map tells the town state attached to it and asks of it: the
// map input (element press and click, map click, drag, cancelled input),
// closing the town's menu bar after a press, whether the current state shows
// a popup (collections wait then) and whether the town's ambience may start.
// Workers and flying icons under a finger are told through IMapTouchable.
// A won exploration is kept by the town state, which then offers the way home;
// a walker's question is asked through it.
// The town state attaches itself; without one nothing is told.

#include <functional>
#include <string>

#include "master_libs/Kesto/core/Vector.h"

namespace game {

class CMapElement;

class ITownInput {
public:
    virtual ~ITownInput() = default;
    virtual void OnElementPress(CMapElement* element) = 0;
    virtual void OnElementClick(CMapElement* element) = 0;
    virtual void OnMapClick(const kesto::core::Vector2f& world, const kesto::core::Vector2f& screen) = 0;
    virtual void OnDrag(const kesto::core::Vector2f& world, const kesto::core::Vector2f& screen) = 0;
    virtual void OnTouchInputCancel() = 0;
    virtual void CloseMenu() = 0;
    // The current state's popup flag.
    virtual bool IsPopupShown() const { return false; }
    // False while the map input is active or the options window is open.
    virtual bool CanStartAmbience() const { return true; }
    // The exploration of the island was won: no resume question for an
    // interrupted minigame from now on.
    virtual void SetExplorationWon() {}
    // A popup state with `text` over the town, keeping `number`, whose OK
    // loads the player's own town.
    virtual void PushHomePopup(const std::string& /*text*/, int /*number*/) {}
    // A question popup state over the town with a title, a text and two
    // answers; `onYes` or `onLater` runs on the answer. False when none was
    // pushed.
    virtual bool PushQuestion(const std::string& /*title*/, const std::string& /*text*/,
                              const std::string& /*yesCaption*/, const std::string& /*laterCaption*/,
                              std::function<void()> /*onYes*/, std::function<void()> /*onLater*/) {
        return false;
    }
};

// A worker or flying icon on the map as a finger reaches it.
class IMapTouchable {
public:
    virtual ~IMapTouchable() = default;
    // A worker pressed, released over it, and the finger gone.
    virtual void OnTouch() {}
    virtual void OnPress() {}
    virtual void OnLostFocus() {}
    // A flying icon pressed: it flies off at once.
    virtual void CollectNow() {}
};

}  // namespace game
