#pragma once
// Open-graph stories: the action and the object of each story (0 "win" a
// "trophy", 1 "trade" a "collection", 2 "receive" a "gift", 3 "reach" a
// "level", 4 "complete" a "quest") and the address of the object's page on
// the game portal: base, page, "?object_type=" type, "&ov_locale=" language
// tag, then "&name=value" per value, each value percent-encoded.

#include <cstddef>
#include <string>

#include "game/onlinecore/SocialNetworks.h"

namespace game::sns {

// The portal's folder of the object pages, after the portal's address.
constexpr const char* kOpenGraphPath = "/ios/1242/public/fb_og";
// The longest object address that is published.
constexpr std::size_t kMaxOpenGraphUrl = 2047;

struct OpenGraphStory {
    std::string action;
    std::string objectType;
    std::string objectUrl;
};

// The story of action `action` on object `object` (0 to 4); false for
// another index, an empty base, or an address longer than kMaxOpenGraphUrl
// (never cut: a cut address names another page).
bool BuildOpenGraphObjectUrl(const std::string& base, int action, int object, const std::string& languageTag,
                             const StoryValues& values, OpenGraphStory& out);

}  // namespace game::sns
