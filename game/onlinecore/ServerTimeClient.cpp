/*
 * Supplies a time client that is never up; its request returns 0 without writing the slot or
 * calling done, so check IsInitialized before waiting for an answer.
 */
#include "game/onlinecore/ServerTimeClient.h"

namespace game {

namespace {

class NoServerTime : public IServerTimeClient {
public:
    bool IsInitialized() const override { return false; }
    int RequestServerTime(std::atomic<int32_t>& /*slot*/, std::function<void()> /*done*/) override {
        return 0;
    }
};

}  // namespace

IServerTimeClient& NullServerTimeClient() {
    static NoServerTime client;
    return client;
}

}  // namespace game
