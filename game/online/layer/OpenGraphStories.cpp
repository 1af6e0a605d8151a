/*
 * Builds the address of an Open Graph object page, with its type, locale and story values in the
 * query, and returns it with the action word. One table serves both indexes, which are checked
 * together before either is used, and the language tag and the story values pass through
 * PercentEncode.
 */
#include "game/online/layer/OpenGraphStories.h"

namespace game::sns {
namespace {

struct StoryKind {
    const char* action;
    const char* objectType;
    const char* page;
};

constexpr StoryKind kStories[] = {
    {"win", "trophy", "bm_og_trophy.php"},    {"trade", "collection", "bm_og_collection.php"},
    {"receive", "gift", "bm_og_gift.php"},    {"reach", "level", "bm_og_level.php"},
    {"complete", "quest", "bm_og_quest.php"},
};
constexpr int kStoryCount = static_cast<int>(sizeof kStories / sizeof kStories[0]);

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string PercentEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Without the unsigned cast a byte above 127 could be negative and index outside kHex; the
        // byte 0xC3 becomes "%C3" and a space "%20".
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool BuildOpenGraphObjectUrl(const std::string& base, int action, int object, const std::string& languageTag,
                             const StoryValues& values, OpenGraphStory& out) {
    if (base.empty() || action < 0 || action >= kStoryCount || object < 0 || object >= kStoryCount)
        return false;
    // The page and type come from the object's row and the verb from the action's, so action 0
    // with object 3 gives "win" and "level".
    const StoryKind& kind = kStories[object];
    std::string url = base + "/" + kind.page + "?object_type=" + kind.objectType +
                      "&ov_locale=" + PercentEncode(languageTag);
    for (const auto& [name, value] : values) url += "&" + PercentEncode(name) + "=" + PercentEncode(value);
    // A refusal leaves out untouched.
    if (url.size() > kMaxOpenGraphUrl) return false;
    out = {kStories[action].action, kind.objectType, std::move(url)};
    return true;
}

}  // namespace game::sns
