/*
 * Keeps one registered maker for the whole program and passes each bubble request on to it,
 * returning null while none is set.
 */
#include "game/gui/ShareBubble.h"

namespace game {

namespace {

ShareBubbleMaker& Maker() {
    // Built on first use, so a maker can be registered even during static initialisation.
    static ShareBubbleMaker maker;
    return maker;
}

}  // namespace

std::unique_ptr<IShareBubble> MakeShareBubble(std::function<void()> afterShare, int kind, int shareValue) {
    const ShareBubbleMaker& maker = Maker();
    return maker ? maker(std::move(afterShare), kind, shareValue) : nullptr;
}

void SetShareBubbleMaker(ShareBubbleMaker maker) {
    Maker() = std::move(maker);
}

}  // namespace game
