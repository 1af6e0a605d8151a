#pragma once
// Path, name and number helpers for data files, deleting record-database
// files and loading a downloaded picture as a sprite. Names that come from
// downloaded data go through the forms that take a folder and a name, which
// refuse anything but a plain file name.

#include <memory>
#include <string>

namespace game {

class IPortraitSprites;
class SpritePlayer;

// "sprites/ui/icons.sprite" -> "ui/icons.bsprite": the part after "sprites/"
// (else after "fonts/") with its last six characters made "bsprite"; any
// other path, or one too short to end in "sprite", unchanged.
std::string ToBinarySpritePath(const std::string& path);
// The part after the last '/'; the whole path when there is none.
std::string GetFileNameFromPath(const std::string& path);
// "gamemap" followed by n ("gamemap1").
std::string GetGameMapName(int n);
// As SpriteMgr::ParseNumber.
int StringToInt(const char* text);
// True for a name without a folder part: not empty, no '/', '\\' or NUL, and
// not "." or "..".
bool IsPlainFileName(const std::string& name);

// Deletes the record database file at `path` (a user-folder path the game
// made itself); a missing file is ignored.
void DeleteRecordDBFile(const std::string& path);
// The same for a name from downloaded data inside `folder`; false, deleting
// nothing, for a name that is not a plain file name.
bool DeleteRecordDBFile(const std::string& folder, const std::string& downloadedName);

// The picture file at `path` as a player `portraits` makes; null when the
// file does not open or no player is made.
std::unique_ptr<SpritePlayer> LoadSpriteFromFile(const std::string& path, IPortraitSprites& portraits);
// The same for a name from downloaded data inside `folder`; null for a name
// that is not a plain file name.
std::unique_ptr<SpritePlayer> LoadSpriteFromFile(const std::string& folder, const std::string& downloadedName,
                                                 IPortraitSprites& portraits);

}  // namespace game
