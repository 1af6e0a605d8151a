/*
 * Turns a pair of story indexes and a list of values into an action name, an object type and a
 * page address. One table serves both indexes, and the address is built completely before its
 * length is judged.
 */
#include "game/online/social/OpenGraphStories.h"

#include "webtools/Codecs.h"

namespace game::sns {
namespace {

struct StoryKind {
    const char* action;
    const char* objectType;
    const char* page;
};

// The position is the index callers pass, so reordering rows changes which story is published.
constexpr StoryKind kStories[] = {
    {"win", "trophy", "bm_og_trophy.php"},    {"trade", "collection", "bm_og_collection.php"},
    {"receive", "gift", "bm_og_gift.php"},    {"reach", "level", "bm_og_level.php"},
    {"complete", "quest", "bm_og_quest.php"},
};
constexpr int kStoryCount = static_cast<int>(sizeof kStories / sizeof kStories[0]);

// The web tools' URL encoding: every byte but letters, digits and "-._~" as "%XX".
std::string PercentEncode(const std::string& text) {
    std::string out;
    ovwebtools::UrlEncode(text, out);
    return out;
}

}  // namespace

bool BuildOpenGraphObjectUrl(const std::string& base, int action, int object, const std::string& languageTag,
                             const StoryValues& values, OpenGraphStory& out) {
    // The two indexes are checked separately and need not match: action 2 with object 3 gives
    // "receive" and "level".
    if (base.empty() || action < 0 || action >= kStoryCount || object < 0 || object >= kStoryCount)
        return false;
    const StoryKind& kind = kStories[object];
    std::string url = base + "/" + kind.page + "?object_type=" + kind.objectType +
                      "&ov_locale=" + PercentEncode(languageTag);
    // Names are encoded too, so "&" or "=" inside one cannot split the query.
    for (const auto& [name, value] : values) url += "&" + PercentEncode(name) + "=" + PercentEncode(value);
    // An address of 2047 bytes passes and 2048 is refused; `out` is written after this check, so a
    // refusal leaves it as it was.
    if (url.size() > kMaxOpenGraphUrl) return false;
    out = {kStories[action].action, kind.objectType, std::move(url)};
    return true;
}

}  // namespace game::sns
