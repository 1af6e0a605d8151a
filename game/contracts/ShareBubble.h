#pragma once
// The social-network selection bubble that popups with a share button open:
// a window of the social subsystem, placed beside an element, and its maker.
// The session holds the maker; the null form makes no bubble, so the share
// buttons show nothing until the social subsystem answers it.

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace game {

class CGui;

class IShareBubble {
public:
    virtual ~IShareBubble() = default;
    // The bubble's window, owned by the bubble.
    virtual CGui* GetWindow() = 0;
    // Beside element `element` of layout `layoutIndex`.
    virtual void PlaceAtElement(int layoutIndex, int element) = 0;
    // Shares these texts (message, title, description, link, picture URL)
    // with `value` instead of a share message of the text tables.
    virtual void SetShareContent(const std::array<std::string, 5>& texts, int value) = 0;
};

class IShareBubbleMaker {
public:
    virtual ~IShareBubbleMaker() = default;
    // A bubble: `afterShare` runs after a share (empty: nothing), with the
    // bubble's kind and share value; null when none can be made.
    virtual std::unique_ptr<IShareBubble> Make(std::function<void()> afterShare, int kind,
                                               int shareValue) = 0;
};

// The null form.
IShareBubbleMaker& NullShareBubbleMaker();

}  // namespace game
