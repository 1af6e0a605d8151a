/*
 * Snaps tile coordinates to zone origins and unpacks zone ids into rectangles.
 */
#include "game/map/MapZones.h"

namespace game {

namespace {

int RoundDownToZone(int value) {
    // The remainder takes the sign of the value: for -1 it is -1, which becomes 19, and -1 - 19
    // gives -20.
    const int r = value % kZoneTiles;
    return value - (r < 0 ? r + kZoneTiles : r);
}

}  // namespace

void GetZoneOrigin(int column, int row, int& originColumn, int& originRow) {
    originColumn = RoundDownToZone(column);
    originRow = RoundDownToZone(row);
}

ZoneRect GetZoneRect(int id) {
    ZoneRect rect;
    rect.left = RoundDownToZone((id >> 20) - 512);
    rect.top = RoundDownToZone(((id >> 8) & 0xFFF) - 512);
    rect.right = rect.left + kZoneTiles;
    rect.bottom = rect.top + kZoneTiles;
    return rect;
}

}  // namespace game
