#pragma once
// The readers of other players' cloud records, which are outside input:
// "townInfo" (one JSON object: "kn", the town name's bytes in Base64, and
// "lvl", the level) and "townData" (one "OSSG" entity record in Base64).
// Names are cleaned (control characters dropped, cut at 64 bytes) and
// passed through the name filter; levels clamped to 1..the level count.
// A town is refused whole (the target untouched) when its text is not
// Base64, decodes to more than kMaxTownDataBytes, is not one "OSSG" record,
// holds more than kMaxTownEntries elements or expansions, or its town
// record is larger than the town map.

#include <cstddef>
#include <cstdint>
#include <string>

class COSPSaveGameEntity;

namespace game {
class INameFilter;
}

namespace game::sns {

struct FriendTownLimits {
    static constexpr std::size_t kMaxTownDataBytes = 4u << 20;
    static constexpr std::size_t kMaxTownEntries = 10000;
    const INameFilter* nameFilter = nullptr;  // null: names are only cleaned
    int maxLevel = 1;                         // the level table's last level
};

struct FriendInfo {
    std::string name;
    int level = 0;
};

// A name from outside as the game shows it.
std::string SafeFriendName(const std::string& name, const FriendTownLimits& limits);
// 1..maxLevel (at least 1).
int ClampFriendLevel(std::int64_t level, const FriendTownLimits& limits);

// "townInfo": false when the text is not a JSON object. A missing "kn"
// gives "", a missing "lvl" 0; "kn" is read up to its first zero byte.
bool ReadTownInfo(const std::string& text, const FriendTownLimits& limits, FriendInfo& info);

// "townData" into `target`, replaced whole only when the record is
// accepted; `why` says what refused it.
bool ReadTownData(const std::string& text, const FriendTownLimits& limits, COSPSaveGameEntity& target,
                  std::string* why = nullptr);

}  // namespace game::sns
