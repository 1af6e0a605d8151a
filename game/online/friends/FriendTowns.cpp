/*
 * Decodes the cloud texts of other players' towns and bounds each value before the caller sees it.
 * Both readers take the same path: check the form of the text, size a buffer from it, decode, then
 * pass the name through SafeFriendName and the level through ClampFriendLevel. ReadTownInfo fills
 * a small struct from JSON, while ReadTownData builds a whole entity locally and hands it over as
 * its last step. No state is kept between calls: the limits and the name filter come with each
 * one.
 */
#include "game/online/friends/FriendTowns.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/NameFilter.h"
#include "game/map/GameMap.h"
#include "webtools/Codecs.h"
#include "webtools/JsonParse.h"

namespace game::sns {

namespace {

bool IsBase64Character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Standard Base64 with "=" fill only: anything else is no town we wrote.
bool IsStrictBase64(const std::string& text) {
    // Padded Base64 comes in groups of four characters, so a text of 5 fails here before its
    // characters are looked at.
    if (text.empty() || text.size() % 4 != 0) return false;
    std::size_t end = text.size();
    // At most two fill signs are taken off: "QQ==" leaves "QQ" to check, while "A===" leaves "A="
    // and fails on the remaining sign.
    for (int fill = 0; fill < 2 && end > 0 && text[end - 1] == '='; ++fill) --end;
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), IsBase64Character);
}

bool Refuse(std::string* why, const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
}

}  // namespace

std::string SafeFriendName(const std::string& name, const FriendTownLimits& limits) {
    const std::string clean = CGameMap::CleanName(name);
    if (limits.nameFilter == nullptr) return clean;
    // The filter answers "" when no listed word occurs.
    const std::string filtered = limits.nameFilter->CheckText(clean);
    // The filter's answer is a new text, so it is cleaned again to hold to the same length and
    // character rules.
    return filtered.empty() ? clean : CGameMap::CleanName(filtered);
}

int ClampFriendLevel(std::int64_t level, const FriendTownLimits& limits) {
    // The inner max keeps the upper bound from falling below 1, which std::clamp does not allow.
    // Clamping happens in 64 bits before the cast: with 100 levels, 4294967301 gives 100, where an
    // early cast to 32 bits would give 5.
    return static_cast<int>(std::clamp<std::int64_t>(level, 1, std::max(1, limits.maxLevel)));
}

bool ReadTownInfo(const std::string& text, const FriendTownLimits& limits, FriendInfo& info) {
    Json::Value root;
    if (!ovwebtools::ReadJson(text, root, {64}) || !root.isObject()) return false;
    std::string name;
    const Json::Value& kn = root["kn"];
    if (kn.isString()) {
        const std::string encoded = kn.asString();
        // Never more than a name's worth is decoded.
        std::vector<char> bytes(std::min<std::size_t>(ovwebtools::Base64DecodedSize(encoded, 1), 4096) + 1,
                                0);
        // The decoder is told one byte less than the buffer holds, so the last byte stays zero and
        // the assign below finds an end.
        ovwebtools::Base64Decode(encoded, bytes.data(), bytes.size() - 1, 1);
        name.assign(bytes.data());
    }
    const Json::Value& lvl = root["lvl"];
    info.name = SafeFriendName(name, limits);
    // A whole number too large for int64 counts as INT32_MAX and so ends at the last level; a
    // fraction is bounded first, as casting a double outside the integer range is undefined.
    if (lvl.isIntegral())
        info.level =
            ClampFriendLevel(lvl.isInt64() ? lvl.asInt64() : static_cast<std::int64_t>(INT32_MAX), limits);
    else if (lvl.isDouble())
        info.level =
            ClampFriendLevel(static_cast<std::int64_t>(std::clamp(lvl.asDouble(), -1e9, 1e9)), limits);
    else
        info.level = 0;
    return true;
}

bool ReadTownData(const std::string& text, const FriendTownLimits& limits, COSPSaveGameEntity& target,
                  std::string* why) {
    if (!IsStrictBase64(text)) return Refuse(why, "not Base64");
    const std::size_t size = ovwebtools::Base64DecodedSize(text, 0);
    // Checked before the buffer is allocated, so an oversized text costs no further memory.
    if (size > FriendTownLimits::kMaxTownDataBytes) return Refuse(why, "larger than 4 MiB");
    std::vector<std::uint8_t> bytes(size + 1, 0);
    if (ovwebtools::Base64Decode(text, bytes.data(), size, 0) != size) return Refuse(why, "not Base64");
    CRecordBufferInput input(bytes.data(), static_cast<int>(size));
    // Read into a local, because the checks below can still refuse a record that parsed well.
    COSPSaveGameEntity read;
    if (!CEntityRWRegistry::GetInstance().Read(input, read, 0)) return Refuse(why, "not a town record");
    if (read.m_mapElements.size() > FriendTownLimits::kMaxTownEntries ||
        read.m_landExpansions.size() > FriendTownLimits::kMaxTownEntries)
        return Refuse(why, "too many elements or expansions");
    // A record without a town entity passes; the kind and size checks apply only when there is
    // one.
    if (read.m_entity1 != nullptr) {
        const auto* town = dynamic_cast<const CMapStateEntity*>(read.m_entity1.get());
        if (town == nullptr) return Refuse(why, "its town record is of another kind");
        if (town->GetMapWidth() < 0 || town->GetMapWidth() > CGameMap::kTownSize ||
            town->GetMapHeight() < 0 || town->GetMapHeight() > CGameMap::kTownSize)
            return Refuse(why, "larger than the town map");
    }
    read.SetString1(SafeFriendName(read.GetString1(), limits));
    read.SetInt1(ClampFriendLevel(read.GetInt1(), limits));
    target = std::move(read);
    return true;
}

}  // namespace game::sns
