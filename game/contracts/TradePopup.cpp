/*
 * Supplies a popup maker that makes nothing: `window` keeps what the caller had in it, and both
 * callbacks are dropped uncalled.
 */
#include "game/contracts/TradePopup.h"

namespace game {

namespace {

class NoTradePopups : public ITradePopupMaker {
public:
    void Make(std::function<void()> /*first*/, std::function<void()> /*second*/,
              const TradePopupContent& /*content*/, std::unique_ptr<CGui>& /*window*/) override {}
};

}  // namespace

ITradePopupMaker& NullTradePopupMaker() {
    static NoTradePopups popups;
    return popups;
}

}  // namespace game
