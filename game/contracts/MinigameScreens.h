#pragma once
// The minigame screens the town's minigame givers and the pond house open:
// the frog pond's selection for a giver. The session holds the game's
// answer; the null form can open nothing and opens nothing.

namespace game {

class CWorker;

class IMinigameScreens {
public:
    virtual ~IMinigameScreens() = default;
    // False while a pond selection is open (and while none can be opened).
    virtual bool CanOpenPond() const = 0;
    // The pond selection for `giver` (the pond's minigame giver), with the
    // prize to prefer (-1 none), the tracking location it was opened from
    // and the pond kind to highlight (-1 none).
    virtual void OpenPond(CWorker& giver, int preferredPrizeId, int trackingLocation,
                          int highlightedPond) = 0;
    // A pond selection is open.
    virtual bool IsPondOpen() const { return false; }
    // The same as OpenPond over the town's current sub-state, which cannot be
    // cancelled and stays to come back when the pond ends (the pet screen);
    // nothing by default.
    virtual void OpenPondOver(CWorker& /*giver*/, int /*preferredPrizeId*/, int /*trackingLocation*/) {}
    // OpenPond from the shop's tab of `returnCategory`: closing the
    // selection opens the shop on that tab again.
    virtual void OpenPondFromShop(CWorker& giver, int trackingLocation, int /*returnCategory*/) {
        OpenPond(giver, -1, trackingLocation, -1);
    }
};

// The null form.
IMinigameScreens& NullMinigameScreens();

}  // namespace game
