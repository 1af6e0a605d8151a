#pragma once
// What the windows ask of the quest manager: the window and element the
// tutorial points at. The quest manager registers itself once it exists; the
// null form points at nothing.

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

// The registered quest manager, or the null form.
const ITutorialTarget& GetTutorialTarget();
// `target` (not owned) answers from now on; null restores the null form.
void SetTutorialTarget(const ITutorialTarget* target);

}  // namespace game
