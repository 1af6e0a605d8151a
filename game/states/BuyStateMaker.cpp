#include "game/states/BuyStateMaker.h"

namespace game {

namespace {
NullBuyStateMaker g_nullMaker;
IBuyStateMaker* g_maker = nullptr;
}  // namespace

IBuyStateMaker& GetBuyStateMaker() {
    return g_maker != nullptr ? *g_maker : g_nullMaker;
}

void SetBuyStateMaker(IBuyStateMaker* maker) {
    g_maker = maker;
}

}  // namespace game
