/*
 * Supplies a shared maker that returns a null pointer for any spec, so elements must cope without
 * a bar.
 */
#include "game/contracts/ElementBar.h"

namespace game {

namespace {

class NoBars : public IElementBarMaker {
public:
    std::unique_ptr<IElementBar> Make(const SElementBarSpec& /*spec*/) override { return nullptr; }
};

}  // namespace

IElementBarMaker& NullElementBarMaker() {
    static NoBars bars;
    return bars;
}

}  // namespace game
