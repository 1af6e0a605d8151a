#pragma once
// The social-network selection bubble that popups with a share button open:
// a window of the social subsystem, placed beside an element. The social
// subsystem registers its maker; until then no bubble is made and the share
// buttons show nothing.

#include <functional>
#include <memory>

namespace game {

class CGui;

class IShareBubble {
public:
    virtual ~IShareBubble() = default;
    // The bubble's window, owned by the bubble.
    virtual CGui* GetWindow() = 0;
    // Beside element `element` of layout `layoutIndex`.
    virtual void PlaceAtElement(int layoutIndex, int element) = 0;
};

// Makes a bubble: `afterShare` runs after a share (empty: nothing), with the
// bubble's kind and share value.
using ShareBubbleMaker =
    std::function<std::unique_ptr<IShareBubble>(std::function<void()> afterShare, int kind, int shareValue)>;

// A bubble of the registered maker, or null without one.
std::unique_ptr<IShareBubble> MakeShareBubble(std::function<void()> afterShare, int kind, int shareValue);
// `maker` makes the bubbles from now on; empty: none are made.
void SetShareBubbleMaker(ShareBubbleMaker maker);

}  // namespace game
