#pragma once
// The states' own answers to the town's neighbour contracts
// (contracts/TownNeighbours.h, contracts/BuyStateMaker.h): what a game's
// session holds until other states make them.

namespace game {

class IBuyStateMaker;
class ITownStateMakers;

// The idle tool (GS_DefaultToolState), the shop (GS_BuyElementState) and
// the name entry (GS_EnterName); the inventory and the connection make
// nothing yet.
ITownStateMakers& TownOwnStateMakers();
// The town's GS_BuyElementState with no required amount.
IBuyStateMaker& OwnBuyStateMaker();

}  // namespace game
