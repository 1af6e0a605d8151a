/*
 * Hands out one shared object that drops each explanation it is given, so nothing is queued for a
 * later call.
 */
#include "game/contracts/ItemExplanation.h"

namespace game {

namespace {

class NoExplanations : public IItemExplanations {
public:
    void Show(const ItemExplanation& /*explanation*/) override {}
};

}  // namespace

IItemExplanations& NullItemExplanations() {
    static NoExplanations explanations;
    return explanations;
}

}  // namespace game
