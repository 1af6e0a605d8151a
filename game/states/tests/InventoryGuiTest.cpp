// The inventory window's list rows by tab and cell count: the avatars' and
// spells' minimum of two cells, the items grid's three rows, the trophies'
// and spells' extra row, the gifts' empty list.

#include <gtest/gtest.h>

#include "game/states/InventoryGui.h"

namespace {

using game::CInventoryGui;

TEST(InventoryGuiRows, EachTabCountsItsRowsFromItsCells) {
    struct Case {
        int tab;
        int cells;
        int rows;
    };
    const Case cases[] = {
        {CInventoryGui::kAvatars, 0, 1}, {CInventoryGui::kAvatars, 7, 2},  {CInventoryGui::kItems, 0, 3},
        {CInventoryGui::kItems, 9, 3},   {CInventoryGui::kItems, 10, 4},   {CInventoryGui::kSpells, 0, 2},
        {CInventoryGui::kSpells, 5, 4},  {CInventoryGui::kTrophies, 0, 3}, {CInventoryGui::kTrophies, 4, 5},
        {CInventoryGui::kGifts, 0, 0},   {CInventoryGui::kGifts, 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInventoryGui::RowsOf(c.tab, c.cells), c.rows)
            << "tab " << c.tab << ", " << c.cells << " cells";
}

}  // namespace
