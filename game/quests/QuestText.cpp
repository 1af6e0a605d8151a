/*
 * Looks up quest texts by key and puts a quest name into a format. The name is appended without
 * being scanned, so a '%' inside it stays as written.
 */
#include "game/quests/QuestText.h"

#include "game/core/framework/StringMgr.h"

namespace game {
namespace quests {

std::string LocalizedText(const std::string& key) {
    const StringMgr* strings = StringMgr::GetInstance();
    if (strings == nullptr) return key;
    return strings->GetString(kesto::String(key.c_str()));
}

std::string FormatWithName(const std::string& format, const std::string& name) {
    std::string out;
    bool named = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            // A later "%s" is copied as text: "%s: %s 5%%" with "Meadow" gives "Meadow: %s 5%".
            if (format[i + 1] == 's' && !named) {
                out += name;
                named = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

}  // namespace quests
}  // namespace game
