/*
 * Provides the shared, const answer for no quest manager: layout -1 and element 0, which the
 * interface reads as no element.
 */
#include "game/contracts/TutorialTarget.h"

namespace game {

namespace {

class NoTarget : public ITutorialTarget {
public:
    bool HasQuestManager() const override { return false; }
    int GetTutorialLayout() const override { return -1; }
    int GetTutorialElement() const override { return 0; }
};

}  // namespace

const ITutorialTarget& NullTutorialTarget() {
    static const NoTarget target;
    return target;
}

}  // namespace game
