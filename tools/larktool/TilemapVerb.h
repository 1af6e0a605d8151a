#pragma once
// larktool's "tilemap" verb: the terrain's tile map (".tlmap") and tile mask
// files (".bin") to and from readable JSON descriptions, and placeholder
// terrain atlases.
//
// A tile map lists its cells row by row (row y, then x from left to right);
// each cell is "g" (grass) or "s" (sea), its tile index, and "/" with its
// flip flags when they are not 0 (1 transposed, 2 anti-transposed):
//
// {"width": 3, "height": 2,
//  "rows": ["g0 g0 s0",
//           "g12/1 s27/3 g0"]}
//
// A mask file lists up to 28 masks; each is five rows (v) of five terrain
// types (u), written as a text of digits or an array of numbers:
//
// {"masks": [["00000", "00000", "00100", "00000", "00000"],
//            [[1, 1, 1, 1, 1], ...]]}
//
// "build" writes a mask file for a description with "masks", else a tile
// map; "dump" reads a ".bin" file as masks, any other as a tile map.
//
// "atlas" draws the 28 diamond tiles of one kind, each labelled with its
// kind and index, where the ground map reads them in its 1024 x 1024 atlas:
//
// {"label": "grass", "colour": "#5a9a3c", "format": "rgba4444"}

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/map/format/TileMapFile.h"

namespace larktool {

int RunTilemap(const std::vector<std::string>& args);
extern const char* const kTilemapUsage;

// False with a one-line message in `error` naming the member at fault.
bool TileMapFromJson(const Json::Value& json, game::TileMapData& map, std::string& error);
// False (with a message) for a kind other than grass or sea, or a tile index
// of 28 or more: the descriptions name only what the ground map reads.
bool TileMapToJson(const game::TileMapData& map, Json::Value& json, std::string& error);
bool TileMasksFromJson(const Json::Value& json, std::vector<game::TileMask>& masks, std::string& error);
Json::Value TileMasksToJson(const std::vector<game::TileMask>& masks);
// The file bytes of either description; false with a message in `error`.
bool BuildTilemapBytes(const Json::Value& json, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace larktool
