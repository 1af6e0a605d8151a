/*
 * Turns a tap on the walking postman into one of his two callbacks, either directly or through a
 * question whose buttons come back to OnPopupAnswer. The question can stay open after he is gone,
 * so its buttons hold a weak handle instead of a pointer to him. The lookup beside him compares
 * portrait texts as numbers.
 */
#include "game/actors/PostMan.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "datarecords/entities/QuestTables.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/map/GameMap.h"
#include "game/map/TownInput.h"

namespace game {

namespace {

// "0x" and hexadecimal digits, else the shared decimal reading. (StringToInt
// skips the first digit after "0x", so "0x10" would read as 0 there.)
int ReadIdText(const std::string& text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        char* end = nullptr;
        // At least one character follows the prefix here; no hexadecimal digit there gives 0. The
        // cast through unsigned lets "0xFFFFFFFF" read as -1.
        const unsigned long value = std::strtoul(text.c_str() + 2, &end, 16);
        return end != text.c_str() + 2 ? static_cast<int>(static_cast<unsigned>(value)) : 0;
    }
    return StringToInt(text.c_str());
}

}  // namespace

std::shared_ptr<CQuestGiverEntity> FindQuestGiverByIdText(const TQuestGiverManager& givers, int number) {
    for (const auto& [id, giver] : givers.GetItems()) {
        if (giver != nullptr && ReadIdText(giver->GetPortraitAnimation()) == number) return giver;
    }
    return nullptr;
}

CWorkerPostMan::CWorkerPostMan(CGameMap& map, Callback onAccept, Callback onLater, bool actAtOnce)
    : CWorkerQuestGiver(map, 0, kSpriteFile, nullptr),
      m_onAccept(std::move(onAccept)),
      m_onLater(std::move(onLater)),
      m_actAtOnce(actAtOnce),
      m_self(std::make_shared<CWorkerPostMan*>(this)) {}

CWorkerPostMan::~CWorkerPostMan() {
    m_onAccept = nullptr;
    m_onLater = nullptr;
}

void CWorkerPostMan::OnPress() {
    if (m_actAtOnce) {
        // The maker may delete him in the callback: it runs from a copy, last.
        if (Callback accept = m_onAccept) accept();
        return;
    }
    ITownInput* town = GetMap().GetTownInput();
    if (town == nullptr) return;
    // m_self is the lasting strong reference and dies with him, so a late answer fails to lock and
    // does nothing.
    const std::weak_ptr<CWorkerPostMan*> self = m_self;
    const auto answer = [self](bool yes) {
        if (const std::shared_ptr<CWorkerPostMan*> postman = self.lock()) (*postman)->OnPopupAnswer(yes);
    };
    town->PushQuestion(
        GetTextOrKey(kTitleKey), GetTextOrKey(kTextKey), GetTextOrKey(kYesKey), GetTextOrKey(kLaterKey),
        [answer] { answer(true); }, [answer] { answer(false); });
}

void CWorkerPostMan::OnPopupAnswer(bool yes) {
    // Runs a local copy and touches no member afterwards, because the callback may destroy him.
    if (Callback callback = yes ? m_onAccept : m_onLater) callback();
}

}  // namespace game
