/*
 * Builds element bars through one replaceable maker function; while none is set, requests return
 * null.
 */
#include "game/map/ElementBar.h"

namespace game {

namespace {

ElementBarMaker g_barMaker = nullptr;

}  // namespace

void SetElementBarMaker(ElementBarMaker maker) {
    g_barMaker = maker;
}

std::unique_ptr<IElementBar> MakeElementBar(const SElementBarSpec& spec) {
    return g_barMaker != nullptr ? g_barMaker(spec) : nullptr;
}

}  // namespace game
