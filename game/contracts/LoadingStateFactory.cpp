/*
 * Hands out one shared factory that makes no state. With its null answer, a request's followUp
 * still belongs to the caller.
 */
#include "game/contracts/LoadingStateFactory.h"

namespace game {

namespace {

class NoLoadingStateFactory : public ILoadingStateFactory {
public:
    GameState* MakeLoadingState(const LoadingRequest&) override { return nullptr; }
};

}  // namespace

ILoadingStateFactory& NullLoadingStateFactory() {
    static NoLoadingStateFactory factory;
    return factory;
}

}  // namespace game
