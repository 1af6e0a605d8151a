/*
 * Converts tile maps and tile masks between bytes and vectors, and works out the terrain's texture
 * names and atlas positions. Both readers empty the output first, fill a local object and move it
 * out once it is complete, so a failed read leaves nothing half filled. Both writers make their
 * checks before they create the ByteWriter, so a refused write leaves the caller's buffer as it
 * was. The mask name and the seasonal name are built from TerrainTextureName, so a change to a
 * base name reaches them too.
 */
#include "game/map/format/TileMapFile.h"

#include <algorithm>
#include <cstdint>

#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"

namespace game {

bool ReadTileMap(const std::uint8_t* data, std::size_t size, TileMapData& out, std::string& error) {
    out = TileMapData();
    kesto::stream::ByteReader reader(data, size);
    std::int16_t width = 0;
    std::int16_t height = 0;
    if (!reader.I16(width) || !reader.I16(height)) {
        error = "shorter than its 4-byte size word";
        return false;
    }
    if (width <= 0 || height <= 0) {
        error = "a size is not positive";
        return false;
    }
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The exact match comes before the resize, so a short input that claims 32767 x 32767 cells
    // fails here instead of allocating them. A 3 x 2 map must have 4 + 3 * 6 = 22 bytes.
    if (size != 4 + 3 * cells) {
        error = std::to_string(size) + " bytes; a grid of " + std::to_string(width) + " x " +
                std::to_string(height) + " cells takes " + std::to_string(4 + 3 * cells);
        return false;
    }
    TileMapData map;
    map.width = width;
    map.height = height;
    map.cells.resize(cells);
    // The results of U16 need no test: the size check has already proved that two bytes per cell
    // are there.
    for (std::uint16_t& word : map.cells) reader.U16(word);
    if (!reader.Array(map.flips, cells)) {
        error = "ends early";
        return false;
    }
    out = std::move(map);
    return true;
}

bool WriteTileMap(const TileMapData& map, std::vector<std::uint8_t>& out) {
    // The fields are int but the file holds signed 16-bit sizes; without the upper bound a width
    // of 32768 would be written as a negative number.
    if (map.width <= 0 || map.height <= 0 || map.width > INT16_MAX || map.height > INT16_MAX) return false;
    const std::size_t cells = static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height);
    if (map.cells.size() != cells || map.flips.size() != cells) return false;
    kesto::stream::ByteWriter writer(out);
    writer.I16(static_cast<std::int16_t>(map.width));
    writer.I16(static_cast<std::int16_t>(map.height));
    for (std::uint16_t word : map.cells) writer.U16(word);
    writer.Bytes(map.flips.data(), map.flips.size());
    return true;
}

bool ReadTileMasks(const std::uint8_t* data, std::size_t size, std::vector<TileMask>& out,
                   std::string& error) {
    out.clear();
    if (size <= 1) return true;
    kesto::stream::ByteReader reader(data, size);
    const int count = reader.U8();
    if (count > kTerrainTilesPerKind) {
        error = std::to_string(count) + " masks; at most " + std::to_string(kTerrainTilesPerKind);
        return false;
    }
    std::vector<TileMask> masks;
    // Bytes after the last mask are ignored: a count of 2 in a 60-byte file reads the first 51.
    if (!reader.Array(masks, static_cast<std::size_t>(count))) {
        error = "shorter than its " + std::to_string(count) + " masks";
        return false;
    }
    out = std::move(masks);
    return true;
}

bool WriteTileMasks(const std::vector<TileMask>& masks, std::vector<std::uint8_t>& out) {
    if (masks.size() > static_cast<std::size_t>(kTerrainTilesPerKind)) return false;
    kesto::stream::ByteWriter writer(out);
    writer.U8(static_cast<std::uint8_t>(masks.size()));
    for (const TileMask& mask : masks) writer.Bytes(mask.data(), mask.size());
    return true;
}

std::string TerrainTextureName(int kind) {
    switch (kind) {
        case 0:
            return "map_tiles_grass.tga";
        case 1:
            return "map_tiles_sea.tga";
        default:
            return std::string();
    }
}

std::string TerrainMaskFileName(int kind) {
    std::string name = TerrainTextureName(kind);
    // An unknown kind gives an empty name, which must skip the replace because size() - 3 would
    // wrap around.
    if (name.size() >= 3) name.replace(name.size() - 3, 3, "bin");
    return name;
}

std::string SeasonalTerrainTextureName(int kind, const std::vector<std::string>& seasons,
                                       const std::function<bool(const std::string&)>& exists) {
    const std::string base = TerrainTextureName(kind);
    if (base.empty()) return base;
    for (const std::string& season : seasons) {
        const bool plain =
            !season.empty() && season.size() <= 32 && std::all_of(season.begin(), season.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            });
        if (!plain) continue;
        // Dropping the four characters of ".tga" turns "map_tiles_grass.tga" and "winter" into
        // "map_tiles_grass_winter.tga".
        const std::string name = base.substr(0, base.size() - 4) + "_" + season + ".tga";
        if (exists && exists(name)) return name;
    }
    return base;
}

std::array<float, 8> TerrainAtlasCorners(int tile) {
    // A pair of columns holds 6 tiles in the even column and 5 in the odd one, where a sixth would
    // end at 1037.5, below the atlas edge. Tile 6 has pair 0 and m 6, so column 1, row 0 and a top
    // corner at (319, 82.5).
    const int pair = tile / 11;
    const int m = tile % 11;
    const int column = m < 6 ? 2 * pair : 2 * pair + 1;
    const int row = m < 6 ? m : m - 6;
    const float u = static_cast<float>((column + 1) * 160 - 1);
    const float v = static_cast<float>(row * 160) + 2.5f + (column % 2 == 1 ? 80.0f : 0.0f);
    return {u, v, u + 154.5f, v + 77.5f, u, v + 155.0f, u - 154.5f, v + 77.5f};
}

}  // namespace game
