/*
 * Stores the replaceable loading-state factory and answers with a null one while none is set.
 */
#include "game/states/LoadingStates.h"

#include "game/states/GameState.h"

namespace game {

namespace {

class NullLoadingStateFactory : public ILoadingStateFactory {
public:
    GameState* MakeLoadingState(const LoadingRequest& request) override {
        // The request hands over the follow-up, so it would leak if it were not deleted here.
        delete request.followUp;
        return nullptr;
    }
};

NullLoadingStateFactory g_nullFactory;
ILoadingStateFactory* g_factory = nullptr;

}  // namespace

ILoadingStateFactory& GetLoadingStateFactory() {
    return g_factory != nullptr ? *g_factory : g_nullFactory;
}

void SetLoadingStateFactory(ILoadingStateFactory* factory) {
    g_factory = factory;
}

}  // namespace game
