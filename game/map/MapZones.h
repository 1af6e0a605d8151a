#pragma once
// The square exploration zones of 20 x 20 tiles and their ids: the origin of
// the zone holding a tile, and the rectangle an id names (the id holds the
// origin's column and row, each plus 512, in bits 31..20 and 19..8).

namespace game {

constexpr int kZoneTiles = 20;

struct ZoneRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Each coordinate rounded down to a multiple of 20 (-1 gives -20).
void GetZoneOrigin(int column, int row, int& originColumn, int& originRow);
// The zone's corner tiles: origin and origin + 20 in both directions.
ZoneRect GetZoneRect(int id);

}  // namespace game
