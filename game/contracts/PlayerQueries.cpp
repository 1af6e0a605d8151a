/*
 * One shared const object answers for a missing player; the explored-zone queries are not
 * overridden, so the interface's own defaults answer them.
 */
#include "game/contracts/PlayerQueries.h"

namespace game {

namespace {

class NoPlayer : public IPlayerQueries {
public:
    bool HasPlayer() const override { return false; }
    std::int16_t GetTutorialStep() const override { return 0; }
};

}  // namespace

const IPlayerQueries& NullPlayerQueries() {
    static const NoPlayer player;
    return player;
}

}  // namespace game
