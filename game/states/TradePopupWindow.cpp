/*
 * Keeps one process-wide maker function and builds trade popups through it, handing both callbacks
 * on by move and returning null while the maker is empty.
 */
#include "game/states/TradePopupWindow.h"

#include "game/gui/Gui.h"

namespace game {

namespace {

// Constructed on first use, so a maker can be registered even during static initialisation.
TradePopupMaker& Maker() {
    static TradePopupMaker maker;
    return maker;
}

}  // namespace

std::unique_ptr<CGui> MakeTradePopup(std::function<void()> first, std::function<void()> second,
                                     const TradePopupContent& content) {
    const TradePopupMaker& maker = Maker();
    return maker ? maker(std::move(first), std::move(second), content) : nullptr;
}

void SetTradePopupMaker(TradePopupMaker maker) {
    Maker() = std::move(maker);
}

}  // namespace game
