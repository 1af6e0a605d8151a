#include "game/map/MapZones.h"

#include <cstdint>

namespace game {

namespace {

int RoundDownToZone(int value) {
    const int r = value % kZoneTiles;
    return value - (r < 0 ? r + kZoneTiles : r);
}

}  // namespace

int ComposeZoneId(int column, int row, int islandValue) {
    const std::uint32_t id =
        (static_cast<std::uint32_t>(column) * 4096u + static_cast<std::uint32_t>(row)) * 256u + 0x20020000u +
        static_cast<std::uint32_t>(islandValue);
    return static_cast<int>(id);
}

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
