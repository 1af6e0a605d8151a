/*
 * Holds the one registered player query object behind a global pointer and answers with a constant
 * null form while none is set, so callers always get a reference.
 */
#include "game/player/PlayerQueries.h"

namespace game {

namespace {

class NullPlayerQueries : public IPlayerQueries {
public:
    bool HasPlayer() const override { return false; }
    std::int16_t GetTutorialStep() const override { return 0; }
};

const NullPlayerQueries g_nullPlayer;
const IPlayerQueries* g_player = nullptr;

}  // namespace

const IPlayerQueries& GetPlayerQueries() {
    return g_player != nullptr ? *g_player : g_nullPlayer;
}

// The pointer is kept, not copied from, so `queries` must outlive its registration.
void SetPlayerQueries(const IPlayerQueries* queries) {
    g_player = queries;
}

}  // namespace game
