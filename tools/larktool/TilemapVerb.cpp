/*
 * Converts terrain tile maps and tile masks between JSON and their binary files, and has terrain
 * atlases drawn from a description. The JSON side is parsed and checked here, while the byte
 * layouts belong to the game's own read and write functions. Both directions of the tile map share
 * one cell order, x + width * y, and one packing of kind and tile into a word. BuildTilemapBytes
 * picks masks or map by the members of the description, whereas a dump picks by the file's
 * extension. RunTilemap returns 0 on success, 1 after a reported failure and 2 for arguments it
 * does not recognise.
 */
#include "tools/larktool/TilemapVerb.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tools/larktool/JsonFile.h"
#include "tools/larktool/PlayArt.h"
#include "tools/larktool/SpriteArt.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

namespace {

// The bound holds for width and height alike, so a map has at most 4096 * 4096 = 16777216 cells
// and its cell index fits an int.
constexpr int kMaxSide = 4096;

// "g12/1" -> kind 0, tile 12, flips 1.
bool ParseCell(const std::string& token, std::uint16_t& word, std::uint8_t& flips) {
    if (token.size() < 2 || (token[0] != 'g' && token[0] != 's')) return false;
    const int kind = token[0] == 'g' ? 0 : 1;
    const std::size_t slash = token.find('/');
    // For "g12/1" the slash is at 3, so two characters from position 1 give "12". Without a slash
    // the rest of the token is the tile.
    const std::string tile = token.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    // A missing slash means no flips, but "g12/" leaves an empty flip text, which `number`
    // refuses.
    const std::string flip = slash == std::string::npos ? "0" : token.substr(slash + 1);
    const auto number = [](const std::string& text, int limit, int& out) {
        // Allowing one or two digits and nothing else keeps signs and blanks out and means that
        // std::stoi cannot throw. "07" is read as 7, while "007" is refused.
        if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::stoi(text);
        return out < limit;
    };
    int t = 0;
    int f = 0;
    if (!number(tile, game::kTerrainTilesPerKind, t) || !number(flip, 4, f)) return false;
    // The kind sits in the low byte and the tile in the high byte: "g12" gives 0x0C00 and "s27"
    // gives 0x1B01. TileMapToJson takes the word apart the same way.
    word = static_cast<std::uint16_t>(kind | (t << 8));
    flips = static_cast<std::uint8_t>(f);
    return true;
}

// `out` must have room for five values. Digits in a text cover 0 to 9, and the array form is there
// for values up to 255. A bad number late in an array leaves the earlier ones already written.
bool ParseMaskRow(const Json::Value& v, std::uint8_t* out) {
    if (v.isString()) {
        const std::string text = v.asString();
        if (text.size() != 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
        for (int u = 0; u < 5; ++u)
            out[u] = static_cast<std::uint8_t>(text[static_cast<std::size_t>(u)] - '0');
        return true;
    }
    if (!v.isArray() || v.size() != 5) return false;
    for (Json::ArrayIndex u = 0; u < 5; ++u) {
        if (!IntIn(v[u], 0, 255)) return false;
        out[u] = static_cast<std::uint8_t>(v[u].asInt());
    }
    return true;
}

}  // namespace

bool TileMapFromJson(const Json::Value& json, game::TileMapData& map, std::string& error) {
    // Cells are appended further down, so the map has to start empty or those of an earlier read
    // would stay in front.
    map = game::TileMapData();
    if (!CheckMembers(json, "", {"width", "height", "rows"}, error)) return false;
    int width = 0;
    int height = 0;
    // The sizes are read before the rows because the number of rows and the cells in each row are
    // compared with them.
    if (!ReadInt(json, "width", 1, kMaxSide, width, "", error, true) ||
        !ReadInt(json, "height", 1, kMaxSide, height, "", error, true)) {
        return false;
    }
    const Json::Value& rows = json["rows"];
    if (!rows.isArray() || rows.size() != static_cast<Json::ArrayIndex>(height))
        return Fail(error, "rows", "expected an array of " + std::to_string(height) + " rows");
    map.width = width;
    map.height = height;
    for (Json::ArrayIndex y = 0; y < rows.size(); ++y) {
        const std::string path = "rows[" + std::to_string(y) + "]";
        if (!rows[y].isString()) return Fail(error, path, "expected a text of cells");
        std::istringstream cells(rows[y].asString());
        std::string token;
        int x = 0;
        // Extraction splits at any run of white space, so a description may pad its cells into
        // columns. A row of blanks gives no cells and fails the width test.
        while (cells >> token) {
            std::uint16_t word = 0;
            std::uint8_t flips = 0;
            if (!ParseCell(token, word, flips)) {
                return Fail(
                    error, path,
                    "cell " + std::to_string(x) + " \"" + token +
                        "\": expected g or s, a tile index below 28 and optionally / and flips below 4");
            }
            // Appending row after row puts cell (x, y) at x + width * y, the index TileMapToJson
            // uses. This holds because each row must have exactly `width` cells. Word and flips
            // are pushed together so that both vectors keep the same index.
            map.cells.push_back(word);
            map.flips.push_back(flips);
            ++x;
        }
        // The test comes after the row has been appended, so on false the map may hold part of the
        // grid and is not to be used.
        if (x != width) {
            return Fail(error, path, std::to_string(x) + " cells; expected " + std::to_string(width));
        }
    }
    return true;
}

bool TileMapToJson(const game::TileMapData& map, Json::Value& json, std::string& error) {
    json = Json::Value(Json::objectValue);
    json["width"] = map.width;
    json["height"] = map.height;
    json["rows"] = Json::Value(Json::arrayValue);
    for (int y = 0; y < map.height; ++y) {
        std::string row;
        for (int x = 0; x < map.width; ++x) {
            // Nothing here checks the vector sizes: `cells` and `flips` must each hold width *
            // height entries.
            const std::size_t i = static_cast<std::size_t>(x + map.width * y);
            const int kind = map.cells[i] & 0xFF;
            const int tile = map.cells[i] >> 8;
            // These are the limits ParseCell sets, so a map that can be dumped gives cells that
            // can be built again.
            if (kind >= game::kTerrainKinds || tile >= game::kTerrainTilesPerKind || map.flips[i] > 3) {
                error = "cell (" + std::to_string(x) + ", " + std::to_string(y) + "): kind " +
                        std::to_string(kind) + ", tile " + std::to_string(tile) + ", flips " +
                        std::to_string(map.flips[i]) + " is not a grass or sea tile";
                return false;
            }
            if (x > 0) row += ' ';
            // to_string makes this a text concatenation, not a sum of character codes. Kind 1,
            // tile 27 and flips 3 give "s27/3", and flips of 0 are left out.
            row += (kind == 0 ? 'g' : 's') + std::to_string(tile);
            if (map.flips[i] != 0) row += "/" + std::to_string(map.flips[i]);
        }
        json["rows"].append(row);
    }
    return true;
}

bool TileMasksFromJson(const Json::Value& json, std::vector<game::TileMask>& masks, std::string& error) {
    masks.clear();
    if (!CheckMembers(json, "", {"masks"}, error)) return false;
    const Json::Value& list = json["masks"];
    if (!list.isArray()) return Fail(error, "masks", "expected an array");
    // Fewer masks are accepted, even none.
    if (list.size() > static_cast<Json::ArrayIndex>(game::kTerrainTilesPerKind))
        return Fail(error, "masks", std::to_string(list.size()) + " masks; at most 28");
    for (Json::ArrayIndex t = 0; t < list.size(); ++t) {
        const std::string path = "masks[" + std::to_string(t) + "]";
        const Json::Value& rows = list[t];
        if (!rows.isArray() || rows.size() != 5) return Fail(error, path, "expected five rows");
        game::TileMask mask{};
        for (Json::ArrayIndex v = 0; v < 5; ++v) {
            // Row v starts at 5 * v, so row 2 fills mask[10] to mask[14]. TileMasksToJson reads
            // the same order as u + 5 * v.
            if (!ParseMaskRow(rows[v], &mask[5 * v])) {
                return Fail(error, path + "[" + std::to_string(v) + "]",
                            "expected five digits or an array of five numbers from 0 to 255");
            }
        }
        masks.push_back(mask);
    }
    return true;
}

Json::Value TileMasksToJson(const std::vector<game::TileMask>& masks) {
    Json::Value json(Json::objectValue);
    json["masks"] = Json::Value(Json::arrayValue);
    for (const game::TileMask& mask : masks) {
        Json::Value rows(Json::arrayValue);
        for (int v = 0; v < 5; ++v) {
            bool digits = true;
            for (int u = 0; u < 5; ++u) digits = digits && mask[static_cast<std::size_t>(u + 5 * v)] <= 9;
            // The form is chosen row by row, so one mask may mix both. The values 0, 0, 1, 0, 0
            // become "00100", but with a 12 among them the digits would be ambiguous and the row
            // becomes an array. ParseMaskRow accepts either.
            if (digits) {
                std::string text;
                for (int u = 0; u < 5; ++u)
                    text += static_cast<char>('0' + mask[static_cast<std::size_t>(u + 5 * v)]);
                rows.append(text);
            } else {
                Json::Value row(Json::arrayValue);
                for (int u = 0; u < 5; ++u) row.append(mask[static_cast<std::size_t>(u + 5 * v)]);
                rows.append(row);
            }
        }
        json["masks"].append(rows);
    }
    return json;
}

bool BuildTilemapBytes(const Json::Value& json, std::vector<std::uint8_t>& bytes, std::string& error) {
    bytes.clear();
    // The presence of "masks" decides, whatever its value, so a malformed list is reported as a
    // mask error. The object test comes first because isMember may not be called on a text, number
    // or array.
    if (json.isObject() && json.isMember("masks")) {
        std::vector<game::TileMask> masks;
        return TileMasksFromJson(json, masks, error) && game::WriteTileMasks(masks, bytes);
    }
    game::TileMapData map;
    if (!TileMapFromJson(json, map, error)) return false;
    if (!game::WriteTileMap(map, bytes)) {
        error = "the grid does not fit the format";
        return false;
    }
    return true;
}

int RunTilemap(const std::vector<std::string>& args) {
    std::string error;
    // Five arguments are accepted in this one form, so "build" with "--art" ends at the usage
    // text.
    const bool withArt = args.size() == 5 && args[0] == "atlas" && args[3] == "--art";
    if ((args.size() == 3 && (args[0] == "build" || args[0] == "atlas")) || withArt) {
        Json::Value spec;
        std::vector<std::uint8_t> bytes;
        const std::string folder = std::filesystem::path(args[1]).parent_path().string();
        PlayArt art;
        // Loaded before the description is read, so that a failure is reported against the art
        // path and not the description's.
        if (withArt && !art.Load(args[4], error)) {
            std::fprintf(stderr, "larktool tilemap atlas: %s: %s\n", args[4].c_str(), OneLine(error).c_str());
            return 1;
        }
        // For "maps/grass.json" the folder is "maps" and the name "grass".
        const std::string name = std::filesystem::path(args[1]).stem().string();
        // The description must have been read before either branch uses it. Both branches fill
        // `bytes`, so they share the error report and the file writing below.
        const bool built = ReadJsonFile(args[1], spec, error) &&
                           (args[0] == "build" ? BuildTilemapBytes(spec, bytes, error)
                                               : DrawTerrainAtlas(spec, folder, bytes, error,
                                                                  withArt ? &art : nullptr, name));
        if (!built) {
            std::fprintf(stderr, "larktool tilemap %s: %s: %s\n", args[0].c_str(), args[1].c_str(),
                         OneLine(error).c_str());
            return 1;
        }
        if (!WriteFileBytes(args[2], bytes.data(), bytes.size())) {
            std::fprintf(stderr, "larktool tilemap: cannot write %s\n", args[2].c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        if (!ReadFileBytes(args[1], bytes)) {
            std::fprintf(stderr, "larktool tilemap dump: cannot read %s\n", args[1].c_str());
            return 1;
        }
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        Json::Value json;
        bool read = false;
        // The extension alone decides, not the contents, and its case counts: "a.bin" is read as
        // masks, "a.BIN" as a tile map.
        if (std::filesystem::path(args[1]).extension() == ".bin") {
            std::vector<game::TileMask> masks;
            read = game::ReadTileMasks(data, bytes.size(), masks, error);
            if (read) json = TileMasksToJson(masks);
        } else {
            game::TileMapData map;
            // A map that reads well can still fail here, when it holds a cell the description
            // cannot name.
            read = game::ReadTileMap(data, bytes.size(), map, error) && TileMapToJson(map, json, error);
        }
        if (!read) {
            std::fprintf(stderr, "larktool tilemap dump: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        std::fputs(WriteJson(json).c_str(), stdout);
        return 0;
    }
    std::fprintf(stderr, "usage: larktool tilemap\n%s\n", kTilemapUsage);
    return 2;
}

}  // namespace larktool
