/*
 * Hands the quests one replaceable market through a file-level pointer that starts out null.
 */
#include "game/market/QuestMarket.h"

namespace game {

namespace {

NullQuestMarket g_nullMarket;
IQuestMarket* g_market = nullptr;

}  // namespace

IQuestMarket& GetQuestMarket() {
    return g_market != nullptr ? *g_market : g_nullMarket;
}

void SetQuestMarket(IQuestMarket* market) {
    g_market = market;
}

}  // namespace game
