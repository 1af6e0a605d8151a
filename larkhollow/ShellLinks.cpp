#include "larkhollow/ShellLinks.h"

#include "game/application/Game.h"
#include "game/states/GotoLink.h"
#include "master_libs/Kesto/System.h"

namespace game {

void ShellLinks::OnLink(const std::string& utf8) {
    auto* running = dynamic_cast<Game*>(kesto::System::GetApplication());
    if (running == nullptr) return;
    if (m_adLinks && m_adLinks(utf8)) return;
    HandleGotoLink(running->GetSession(), utf8.c_str());
}

}  // namespace game
