/*
 * Lets callers query the tutorial's target through one shared pointer, with a null object behind
 * it.
 */
#include "game/player/TutorialTarget.h"

namespace game {

namespace {

class NullTutorialTarget : public ITutorialTarget {
public:
    bool HasQuestManager() const override { return false; }
    int GetTutorialLayout() const override { return -1; }
    int GetTutorialElement() const override { return 0; }
};

// Object and pointer are const, so callers can ask but not change the target.
const NullTutorialTarget g_nullTarget;
const ITutorialTarget* g_target = nullptr;

}  // namespace

const ITutorialTarget& GetTutorialTarget() {
    return g_target != nullptr ? *g_target : g_nullTarget;
}

void SetTutorialTarget(const ITutorialTarget* target) {
    g_target = target;
}

}  // namespace game
