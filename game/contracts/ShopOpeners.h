#pragma once
// The screens the shop window opens beside its own: the free-rubies offer of
// the ad layer and the frog-pond lottery of the lottery giver. The null form
// has neither: no free-rubies button, no lottery giver on the map, and an
// open that answers false.

namespace game {

class IShopOpeners {
public:
    virtual ~IShopOpeners() = default;
    // The ad layer shows its free-rubies button now.
    virtual bool IsFreeCashButtonVisible() const = 0;
    // Shows the free-rubies offer; false when none could be shown.
    virtual bool ShowFreeCash() = 0;
    // The lottery giver walks the town, and its game is cooling down.
    virtual bool IsLotteryGiverOnMap() const = 0;
    virtual bool IsLotteryCoolingDown() const = 0;
    // Opens the pond selection for the lottery giver over the town, tracked
    // at `location`; the shop hands its current tab's category. False when
    // no pond may open.
    virtual bool OpenPond(int category, int location) = 0;
};

// The null form.
IShopOpeners& NullShopOpeners();

}  // namespace game
