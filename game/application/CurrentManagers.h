#pragma once
// The session's answers for the managers a loading or a data reload makes
// anew (the market, the flying icons, the town map's effects): each is one
// object for the whole run, so the
// session can hold it, that forwards every call to the manager while it
// exists and answers as the null form while it does not.

namespace game {

class IFlyingIconManager;
class IMapEffects;
class IMarketEntries;

// The reward icons (CFlyingIconManager).
IFlyingIconManager& CurrentFlyingIcons();
// The effect list the town map shown now made (CGameMap::GetOwnEffects).
IMapEffects& CurrentMapEffects();
// The market's entries on sale (CMarket).
IMarketEntries& CurrentMarketEntries();

}  // namespace game
