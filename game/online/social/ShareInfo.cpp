/*
 * Fills placeholders in a share's texts by exact, case-sensitive search and replacement in place.
 */
#include "game/online/social/ShareInfo.h"

namespace game::sns {

void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
    // An empty string is found at every position, so the loop below would never end.
    if (placeholder.empty()) return;
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

void ShareInfo::ReplacePlaceholder(const std::string& placeholder, const std::string& value) {
    for (std::string* text : {&message, &name, &description, &link}) ReplaceAll(*text, placeholder, value);
}

}  // namespace game::sns
