/*
 * Reshapes paths and names, deletes record databases and loads picture files as sprites. The
 * overloads taking a folder and a downloaded name check the name first, then join the two and hand
 * over to the single-path form.
 */
#include "game/core/graphics/GameFiles.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/core/graphics/SpriteMgr.h"

namespace game {

namespace {

std::string Join(const std::string& folder, const std::string& name) {
    // An empty folder adds no slash, since a leading one would make the path absolute.
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

std::string ToBinarySpritePath(const std::string& path) {
    for (const char* marker : {"sprites/", "fonts/"}) {
        const std::size_t at = path.find(marker);
        if (at == std::string::npos) continue;
        std::string rest = path.substr(at + std::char_traits<char>::length(marker));
        // Guards the subtraction below, which would wrap round for a shorter rest.
        if (rest.size() < 6) return path;
        // The six characters are replaced unchecked: "ui/icons.sprite" loses "sprite" and gains
        // "bsprite", keeping the dot.
        rest.replace(rest.size() - 6, 6, "bsprite");
        return rest;
    }
    return path;
}

std::string GetFileNameFromPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetGameMapName(int n) {
    return "gamemap" + std::to_string(n);
}

int StringToInt(const char* text) {
    return SpriteMgr::ParseNumber(text);
}

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void DeleteRecordDBFile(const std::string& path) {
    tamsa::RecordDB database(path);
    database.Remove();
}

bool DeleteRecordDBFile(const std::string& folder, const std::string& downloadedName) {
    // Tested before joining, so a name such as "../save" never becomes part of a path.
    if (!IsPlainFileName(downloadedName)) return false;
    DeleteRecordDBFile(Join(folder, downloadedName));
    return true;
}

std::unique_ptr<SpritePlayer> LoadSpriteFromFile(const std::string& path, IPortraitSprites& portraits) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    // The extra parentheses stop this from being read as a function declaration. The buffer dies
    // on return, so the player must not keep a pointer into it.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    return portraits.CreatePortraitSprite(bytes.data(), bytes.size(), path);
}

std::unique_ptr<SpritePlayer> LoadSpriteFromFile(const std::string& folder, const std::string& downloadedName,
                                                 IPortraitSprites& portraits) {
    if (!IsPlainFileName(downloadedName)) return nullptr;
    return LoadSpriteFromFile(Join(folder, downloadedName), portraits);
}

}  // namespace game
