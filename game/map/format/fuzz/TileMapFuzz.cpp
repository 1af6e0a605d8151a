// libFuzzer target of the tile-map and tile mask readers: any bytes either
// fail to read (leaving nothing) or give a grid whose arrays fill it and which
// writes back to the same bytes, and masks that write back to the bytes read.
// Built only with LARK_FUZZ (clang); see scripts/fuzz.sh.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/map/format/TileMapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::string error;
    game::TileMapData map;
    if (game::ReadTileMap(data, size, map, error)) {
        const std::size_t cells = static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height);
        if (map.cells.size() != cells || map.flips.size() != cells) std::abort();
        std::vector<uint8_t> bytes;
        if (!game::WriteTileMap(map, bytes) || bytes != std::vector<uint8_t>(data, data + size)) std::abort();
    } else if (!map.cells.empty() || error.empty()) {
        std::abort();
    }
    std::vector<game::TileMask> masks;
    if (game::ReadTileMasks(data, size, masks, error)) {
        if (size > 1 && masks.size() != data[0]) std::abort();
        std::vector<uint8_t> bytes;
        if (!game::WriteTileMasks(masks, bytes)) std::abort();
        if (size > 1 && bytes != std::vector<uint8_t>(data, data + bytes.size())) std::abort();
    } else if (!masks.empty()) {
        std::abort();
    }
    return 0;
}
