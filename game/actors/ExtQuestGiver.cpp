/*
 * Puts a walking figure on the town map for a downloaded quest and turns a tap on its bubble into
 * opening that quest's screen. Construction picks the figure's look and loads the bubble picture;
 * after that the giver keeps only the quest's key, and whether the quest is accepted is looked up
 * by that key on demand. An empty key means that no quest is held, so clearing it is how the giver
 * lets go.
 */
#include "game/actors/ExtQuestGiver.h"

#include <utility>

#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/types/CExternalQuestEntity.h"
#include "game/contracts/ExternalQuestScreens.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/quests/ExternalQuestManager.h"

namespace game {

namespace {

// The walk sprite of the quest's giver template; a random look without one.
std::string GiverSprite(const CExternalQuestEntity& quest) {
    const TQuestGiverManager* givers = TQuestGiverManager::GetInstance();
    const auto giver = givers != nullptr ? givers->GetItemById(quest.GetWorkerQuestGiverId()) : nullptr;
    // A missing table, an unknown giver id and an empty sprite name all end in the random look.
    if (giver == nullptr || giver->GetFigureSprite().empty()) return CWorkerCitizen::RandomSpriteFile();
    return ToBinarySpritePath(giver->GetFigureSprite());
}

}  // namespace

std::unique_ptr<SpritePlayer> LoadDownloadedQuestIcon(const std::string& iconFile,
                                                      IPortraitSprites& portraits) {
    // Downloaded names open inside the cache folder only.
    if (auto picture = LoadSpriteFromFile(CExternalQuestManager::CacheFolder(), iconFile, portraits))
        return picture;
    // Reached when the cache yields no picture, so callers get a sprite player either way.
    auto icon =
        std::make_unique<SpritePlayer>(kesto::String(CWorkerExtQuestGiver::kFallbackSprite), 0.0f, 0.0f);
    icon->SetFrame(CWorkerExtQuestGiver::kFallbackFrame);
    return icon;
}

// The base class is built before m_portraits is set, so the icon must be loaded through the
// parameter, not the member.
CWorkerExtQuestGiver::CWorkerExtQuestGiver(CGameMap& map, const CExternalQuestEntity& quest,
                                           IPortraitSprites& portraits)
    : CWorkerQuestGiver(map, -1, GiverSprite(quest), LoadDownloadedQuestIcon(quest.GetIconFile(), portraits)),
      m_portraits(portraits),
      m_questId(quest.GetQuestKey()) {}

CWorkerExtQuestGiver* CWorkerExtQuestGiver::Create(CGameMap& map, const CExternalQuestEntity& quest,
                                                   IPortraitSprites& portraits) {
    // The map takes ownership; the returned pointer is only for reaching the giver while the map
    // keeps it.
    return static_cast<CWorkerExtQuestGiver*>(
        map.AddWorker(std::make_unique<CWorkerExtQuestGiver>(map, quest, portraits)));
}

void CWorkerExtQuestGiver::SetQuest(const CExternalQuestEntity* quest) {
    // Dropped before the null test, so a giver that loses its quest also loses its picture.
    SetIcon(nullptr);
    if (quest == nullptr) {
        m_questId.clear();
        return;
    }
    m_questId = quest->GetQuestKey();
    SetIcon(LoadDownloadedQuestIcon(quest->GetIconFile(), m_portraits));
}

bool CWorkerExtQuestGiver::AmIAssignedToQuest(const std::string& questId) const {
    // Without the HasQuest test, an empty id would match a giver that holds no quest.
    return HasQuest() && m_questId == questId;
}

bool CWorkerExtQuestGiver::IsOffering() const {
    // A giver without a quest counts as offering one not accepted.
    const CExternalQuestManager* quests = CExternalQuestManager::GetInstance();
    return !HasQuest() || quests == nullptr || !quests->IsQuestAccepted(m_questId);
}

void CWorkerExtQuestGiver::Dismiss() {
    m_questId.clear();
    m_gone = true;
}

void CWorkerExtQuestGiver::OnPress() {
    const CIsoRenderer* iso = GetRenderer();
    // A bubble faded below kMinTapAlpha by the zoom takes no tap; without a renderer the zoom
    // counts as 1.
    if (MarkerAlpha(iso != nullptr ? iso->GetZoom() : 1.0f) < kMinTapAlpha || !IsOffering() || IsCovered())
        return;
    OnLostFocus();
    OpenQuest();
}

void CWorkerExtQuestGiver::OpenQuest() {
    if (HasQuest()) GetSession().externalQuestScreens.OpenQuest(m_questId);
}

}  // namespace game
