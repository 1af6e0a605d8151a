#pragma once
// CWorkerPostMan: the walker who brings news into the own town, a quest
// giver carrying the gift bubble but no quest. Made to ask first, a tap
// asks the player through the town state whether to take what he brings
// (yes runs the accept callback, later the later one, and he walks on);
// made to act at once, a tap runs the accept callback straight away. What
// an answer does is his maker's.
//
// FindQuestGiverByIdText: the quest-giver template whose portrait number
// text reads as the number ("0x" hexadecimal, else decimal), first in id
// order.

#include <functional>
#include <memory>

#include "game/actors/QuestGiver.h"

class CQuestGiverEntity;
class TQuestGiverManager;

namespace game {

std::shared_ptr<CQuestGiverEntity> FindQuestGiverByIdText(const TQuestGiverManager& givers, int number);

class CWorkerPostMan : public CWorkerQuestGiver {
public:
    using Callback = std::function<void()>;

    static constexpr const char* kSpriteFile = "population/citizens/citizen_elf_boy_walk.bsprite";
    static constexpr const char* kTitleKey = "STR_POPUP_POSTMAN_TITLE";
    static constexpr const char* kTextKey = "STR_POPUP_POSTMAN_TEXT";
    static constexpr const char* kYesKey = "STR_POPUP_POSTMAN_YES";
    static constexpr const char* kLaterKey = "STR_POPUP_POSTMAN_LATER";

    CWorkerPostMan(CGameMap& map, Callback onAccept, Callback onLater, bool actAtOnce);
    ~CWorkerPostMan() override;

    using CWorkerQuestGiver::AmIAssignedToQuest;
    // No quest counts him as its giver.
    bool AmIAssignedToQuest(int /*questId*/) const override { return false; }
    void OnPress() override;
    // Yes runs the accept callback, no the later one (an empty one is skipped).
    // The maker may take him off the map in the callback.
    void OnPopupAnswer(bool yes);

    bool ActsAtOnce() const { return m_actAtOnce; }

private:
    Callback m_onAccept;
    Callback m_onLater;
    bool m_actAtOnce;
    // The question's answers reach him only while he lives.
    std::shared_ptr<CWorkerPostMan*> m_self;
};

}  // namespace game
