/*
 * Provides a shared notice whose done state stays false, so clearing it has nothing to do.
 */
#include "game/contracts/TrophyNotice.h"

namespace game {

namespace {

class NoTrophyNotice : public ITrophyNotice {
public:
    bool IsDone() const override { return false; }
    void ClearDone() override {}
};

}  // namespace

ITrophyNotice& NullTrophyNotice() {
    static NoTrophyNotice notice;
    return notice;
}

}  // namespace game
