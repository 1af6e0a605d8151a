#include "larkhollow/ShellTexts.h"

#include "game/core/framework/StringMgr.h"

namespace app {

std::string GameTexts::GetString(const char* key) {
    if (key == nullptr || !StringMgr::HasInstance()) return {};
    return StringMgr::GetInstance()->GetString(kesto::String(key));
}

int GameTexts::GetLanguageIndex() {
    return StringMgr::HasInstance() ? StringMgr::GetInstance()->GetLanguage() : 0;
}

}  // namespace app
