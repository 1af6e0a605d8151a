#pragma once
// The quest texts: a text key in the current language, and a text table's
// format with the quest name put in. Text tables come with content packs,
// so a format is never handed to printf: only "%s" and "%%" are read.

#include <string>

namespace game {
namespace quests {

// The text of `key`; the key itself when there is no text table.
std::string LocalizedText(const std::string& key);
// `format` with its first "%s" replaced by `name` and every "%%" by "%";
// any other '%' stays as it is.
std::string FormatWithName(const std::string& format, const std::string& name);

}  // namespace quests
}  // namespace game
