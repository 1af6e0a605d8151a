#pragma once
// The terrain's files: the tile map (".tlmap": the cell grid, each cell a
// terrain kind, a tile index and flip flags) and the tile masks (".bin": the
// terrain type of each of a tile's 5 x 5 town tiles), with their byte codec
// and the places of the diamond tiles in a kind's 1024 x 1024 atlas. Shared
// by the ground map and the content tool. Both files are little-endian with
// no header or version.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game {

constexpr int kTerrainKinds = 2;          // 0 grass, 1 sea
constexpr int kTerrainTilesPerKind = 28;  // tile indexes 0..27
constexpr int kTerrainMaskBytes = 25;     // byte u + 5 * v: local column u, row v
constexpr int kTerrainAtlasSide = 1024;

// The grid of a tile map: cell (x, y) at index x + width * y.
struct TileMapData {
    int width = 0;
    int height = 0;
    // Low byte the terrain kind, high byte the tile index within the kind.
    std::vector<std::uint16_t> cells;
    // Bit 0 the tile read transposed, bit 1 anti-transposed.
    std::vector<std::uint8_t> flips;
};

// Reads a tile map: false (with a message in `error`) when a size is not
// positive or the byte count is not exactly 4 + 3 * width * height. Kinds and
// tile indexes are left to the reader of the grid.
bool ReadTileMap(const std::uint8_t* data, std::size_t size, TileMapData& out, std::string& error);
// Appends the file's bytes; false (nothing appended) when a size is not
// positive, does not fit 16 bits, or the arrays do not hold width * height.
bool WriteTileMap(const TileMapData& map, std::vector<std::uint8_t>& out);

using TileMask = std::array<std::uint8_t, kTerrainMaskBytes>;

// Reads a mask file: a count N (at most 28), then N masks. A file of one byte
// or less holds no masks (true, `out` empty). False for a count above 28 or
// fewer bytes than the count needs.
bool ReadTileMasks(const std::uint8_t* data, std::size_t size, std::vector<TileMask>& out,
                   std::string& error);
// Appends the file's bytes; false (nothing appended) for more than 28 masks.
bool WriteTileMasks(const std::vector<TileMask>& masks, std::vector<std::uint8_t>& out);

// "map_tiles_grass.tga" or "map_tiles_sea.tga"; empty for another kind.
std::string TerrainTextureName(int kind);
// The texture name with its last three characters made "bin".
std::string TerrainMaskFileName(int kind);
// The kind's texture for today's seasons: the first season (in the order
// given) whose own texture "<kind's name>_<season>.tga" exists, else the
// kind's one texture. A season name other than lower-case letters and
// digits (the table may come from a content pack) names no texture.
std::string SeasonalTerrainTextureName(int kind, const std::vector<std::string>& seasons,
                                       const std::function<bool(const std::string&)>& exists);

// The four corners (top, right, bottom, left), in atlas pixels, of the
// diamond of `tile` (0..27), the same in every kind's atlas: 11 tiles to a
// pair of columns 160 pixels apart, odd columns 80 pixels lower.
std::array<float, 8> TerrainAtlasCorners(int tile);

}  // namespace game
