#pragma once
// The plain rows of the mine upgrade window (contracts/MineUpgradeRows.h)
// the game's session makes: each row is a coloured cell of layout 40 with
// the level's name and state, a progress bar of its deliveries and a price
// button (coins or rubies) on the level being worked toward. Colour boxes
// are not clipped, so a row draws only while its cell lies inside the list.

#include "game/contracts/MineUpgradeRows.h"

namespace game {

// Elements of the plain rows, after layout 40's own; each is placed for
// the list's first item and drawn at the row's offset.
struct PlainMineRowLayout {
    static constexpr int kRow = 40, kDoneRow = 41, kLockedRow = 42, kName = 43, kStatus = 44, kBarBack = 45,
                         kBarFill = 46, kCoinButton = 47, kRubyButton = 48, kButtonHeld = 49, kCaption = 50,
                         kPrice = 51, kButtonArea = 52;
    static constexpr int kClip = 36;
};

// The one plain maker.
IMineUpgradeRowMaker& PlainMineUpgradeRows();

}  // namespace game
