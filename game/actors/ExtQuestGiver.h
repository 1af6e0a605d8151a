#pragma once
// CWorkerExtQuestGiver: the walking figure that offers a downloaded quest in
// the own town. It is a quest giver in the look of the quest's giver
// template whose bubble (marker 2) shows the quest's downloaded picture;
// it walks, appears and fades its bubble with the zoom as every quest giver.
// It names its quest by id and asks the downloaded-quest manager about it,
// so a quest that went leaves nothing dangling. While the quest is not
// accepted a tap on it opens the offer; an accepted quest's giver keeps
// walking without a bubble. Main thread only.

#include <memory>
#include <string>

#include "game/actors/QuestGiver.h"

class CExternalQuestEntity;

namespace game {

class IPortraitSprites;
class SpritePlayer;

// A downloaded quest's picture: the file of the plain name `iconFile` in the
// downloaded quests' cache folder, made a sprite by `portraits`; else frame
// 74 of "productionicons".
std::unique_ptr<SpritePlayer> LoadDownloadedQuestIcon(const std::string& iconFile,
                                                      IPortraitSprites& portraits);

class CWorkerExtQuestGiver : public CWorkerQuestGiver {
public:
    static constexpr int kFallbackFrame = 74;
    static constexpr const char* kFallbackSprite = "productionicons.bsprite";

    // `portraits` makes the downloaded pictures; it must outlive the giver.
    CWorkerExtQuestGiver(CGameMap& map, const CExternalQuestEntity& quest, IPortraitSprites& portraits);
    // Makes the quest's giver and adds it to the map.
    static CWorkerExtQuestGiver* Create(CGameMap& map, const CExternalQuestEntity& quest,
                                        IPortraitSprites& portraits);

    // The quest again (updated: its picture loaded anew), or null: the giver
    // lets go of its quest.
    void SetQuest(const CExternalQuestEntity* quest);
    // It never carries a template quest.
    void SetQuest(int) override {}
    // The offer of a quest not accepted yet, else the quest's details.
    void OpenQuest();

    using CWorkerQuestGiver::AmIAssignedToQuest;
    bool AmIAssignedToQuest(int) const override { return false; }
    bool AmIAssignedToQuest(const std::string& questId) const override;
    void OnPress() override;
    void Dismiss() override;

    const std::string& GetQuestKey() const { return m_questId; }
    bool HasQuest() const { return !m_questId.empty(); }
    // Held and not accepted.
    bool IsOffering() const override;

private:
    IPortraitSprites& m_portraits;
    std::string m_questId;
};

}  // namespace game
