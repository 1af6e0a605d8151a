#pragma once
// What the windows ask of the quest manager: the window and element the
// tutorial points at. The session holds the quest manager's answer; the null
// form points at nothing.

namespace game {

class ITutorialTarget {
public:
    virtual ~ITutorialTarget() = default;
    // Whether the quest manager exists.
    virtual bool HasQuestManager() const = 0;
    // The layout index of the window the tutorial points at.
    virtual int GetTutorialLayout() const = 0;
    // The element index in that layout; 0 or less: none.
    virtual int GetTutorialElement() const = 0;
};

// The null form.
const ITutorialTarget& NullTutorialTarget();

}  // namespace game
