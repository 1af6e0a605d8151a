/*
 * Supplies a bubble maker that is itself a valid object but yields no bubble.
 */
#include "game/contracts/ShareBubble.h"

namespace game {

namespace {

class NoBubbles : public IShareBubbleMaker {
public:
    std::unique_ptr<IShareBubble> Make(std::function<void()> /*afterShare*/, int /*kind*/,
                                       int /*shareValue*/) override {
        // Callers must test the result before placing it; `afterShare` is dropped without being
        // run.
        return nullptr;
    }
};

}  // namespace

IShareBubbleMaker& NullShareBubbleMaker() {
    static NoBubbles bubbles;
    return bubbles;
}

}  // namespace game
