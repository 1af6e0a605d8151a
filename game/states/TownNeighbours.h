#pragma once
// The states' own answers to the town's neighbour contracts
// (contracts/TownNeighbours.h, contracts/BuyStateMaker.h): what a game's
// session holds until other states make them.

namespace game {

class IBuyStateMaker;
class ITownStateMakers;

// The idle tool (GS_DefaultToolState), the shop (GS_BuyElementState), the
// name entry (GS_EnterName), the inventory (GS_Inventory) and the
// connection to a friend's town (GS_Connection).
ITownStateMakers& TownOwnStateMakers();
// The town's GS_BuyElementState with no required amount.
IBuyStateMaker& OwnBuyStateMaker();

}  // namespace game
