#pragma once
// The game's text manager as the shell reads it: the texts of the current
// language and the language's index. Before the game loaded its texts the
// shell gets empty texts, as for an unknown key.

#include "app/ShellServices.h"

namespace app {

class GameTexts : public TextSource {
public:
    std::string GetString(const char* key) override;
    int GetLanguageIndex() override;
};

}  // namespace app
