/*
 * Carries out what buildings and map elements ask of the game by passing each request to the
 * table, window, state or map service that handles it. Work that needs a table, the town state or
 * the sound manager looks it up at the moment of the call and gives up quietly when it is absent.
 * Windows that belong to the town are pushed as sub-states on the town state found through the
 * host's state machine, while others open over the element's own session. Both classes read spells
 * through one shared helper, and minigame templates are built on first request and kept for the
 * life of the actions object.
 */
#include "game/application/BuildingServices.h"

#include <memory>
#include <string>
#include <utility>

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/gen/CCommunityBuildingTemplateEntity.h"
#include "datarecords/entities/types/CSpellEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/application/TableManagers.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/gui/ElementInfoGui.h"
#include "game/gui/FairyStyleGui.h"
#include "game/gui/PopupGui.h"
#include "game/input/SoundMgr.h"
#include "game/map/Bakery.h"
#include "game/map/GameMap.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/MineralSource.h"
#include "game/map/Plant.h"
#include "game/minigames/whackaworm/MinigameLauncher.h"
#include "game/petroom/PetFoodCreationGui.h"
#include "game/states/DialogueStates.h"
#include "game/states/GS_MineralUpgradeState.h"
#include "game/states/GS_PlantMarketState.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownServices.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr int kMineScrollMs = 500;

// The spell table's kind, target template type and worker kind of the spell.
bool ReadSpell(int spellId, SSpellInfo& out) {
    // A missing table and an unknown id both give false, and out is then left as the caller passed
    // it.
    const TSpellTemplateManager* spells = TSpellTemplateManager::GetInstance();
    const std::shared_ptr<CSpellEntity> spell = spells != nullptr ? spells->GetItemById(spellId) : nullptr;
    if (spell == nullptr) return false;
    out.kind = spell->GetKind();
    out.targetType = spell->GetTargetType();
    out.workerKind = spell->GetWorkerKind();
    return true;
}

}  // namespace

std::int64_t GameBuildingActions::Now() const {
    return m_clock.GetGameTime();
}

bool GameBuildingActions::FindSpell(int spellId, SSpellInfo& out) const {
    return ReadSpell(spellId, out);
}

void GameBuildingActions::ShowPopup(const char* textKey) {
    CPopupGui* popup =
        CPopupGui::ShowPopup(CPopupGui::kMessage, textKey, nullptr, nullptr, nullptr, false, false, 5,
                             std::string(), std::string(), 0, CPopupGui::kNoReward, 0);
    if (popup != nullptr) popup->SetTextIsKey(true);
}

void GameBuildingActions::OpenElementInfo(CMapElement& element) {
    element.ShowInfoWindow();
}

void GameBuildingActions::OpenPlantMarket(CMapElement& plot) {
    // Without a town state in the state machine there is nothing to push onto, so the request is
    // dropped.
    GS_Shire* town = FindTownState(m_host.GetStateMachine());
    if (town == nullptr) return;
    town->PushSubState(new GS_PlantMarketState(town->GetSession(), dynamic_cast<CPlant*>(&plot)), true, 0,
                       false);
}

void GameBuildingActions::OpenMineUpgrade(CMapElement& element) {
    auto* mine = dynamic_cast<CMineralSource*>(&element);
    GS_Shire* town = FindTownState(m_host.GetStateMachine());
    // Both checks come before the scroll, so the camera does not move when no window can follow.
    if (mine == nullptr || town == nullptr) return;
    // The scroll is optional: a mine without a map, or a map without a camera, still gets its
    // upgrade window.
    if (CGameMap* map = mine->GetMap(); map != nullptr && map->GetCamera() != nullptr)
        map->GetCamera()->ScrollTo(mine->GetPosition(), kMineScrollMs);
    town->PushSubState(new GS_MineralUpgradeState(town->GetSession(), *mine), true, 0, false);
}

bool GameBuildingActions::CastSpellFx(CMapElement& plot, int spellId, std::function<void(bool, int)> done) {
    const TSpellTemplateManager* spells = TSpellTemplateManager::GetInstance();
    const std::shared_ptr<CSpellEntity> spell = spells != nullptr ? spells->GetItemById(spellId) : nullptr;
    // On this early false, done is never called, so a caller must not wait for it.
    if (spell == nullptr) return false;
    const auto [column, row] = plot.GetColumnAndRow();
    // Kept only as an address to compare with the map's elements when the effect lands. It is
    // never dereferenced there, because the plot may have been destroyed by then.
    CMapElement* target = &plot;
    // The spell's item is what the landing reports (0 for a spell no item casts).
    const CInventoryItemsTemplateManager* items = CInventoryItemsTemplateManager::GetInstance();
    const CInventoryItemsTemplateManager::Item item =
        items != nullptr ? items->FindSpellItem(spellId) : nullptr;
    const int itemId = item != nullptr ? item->GetId() : 0;
    // The plot may leave the map while the effect flies: it lands on nothing then.
    auto landed = [target, itemId, done = std::move(done)] {
        // The map is looked up again at landing instead of being captured, so an effect that
        // outlasts its map finds null or another map's elements.
        const CGameMap* map = CGameMap::GetInstance();
        if (map == nullptr || !done) return;
        for (const auto& element : map->GetElements()) {
            if (element.get() != target) continue;
            done(true, itemId);
            // Leaves at once, so the loop does not go on over an element list that done may have
            // changed.
            return;
        }
    };
    return plot.GetSession().mapEffects.CastSpellFx(*spell, column, row, std::move(landed));
}

const CTemplateEntity* GameBuildingActions::FindMinigame(int minigameId) const {
    // The cache lets callers hold a raw pointer: each template sits in its own allocation and
    // entries are never erased here, so the pointer stays good as long as this object lives. A
    // second request for the same id returns the same pointer.
    auto found = m_minigames.find(minigameId);
    if (found != m_minigames.end()) return found->second.get();
    const CMinigameManager* table = CMinigameManager::GetInstance();
    const std::shared_ptr<CMiniGameTemplateEntity> minigame =
        table != nullptr ? table->GetItemById(minigameId) : nullptr;
    // A miss is not cached, so an id asked for before the table is loaded can still be found by a
    // later call.
    if (minigame == nullptr) return nullptr;
    auto entity = std::make_unique<CTemplateEntity>();
    entity->SetId(minigame->GetId());
    entity->SetTextId(minigame->GetString1());
    entity->SetSprite(minigame->GetSprite());
    entity->SetAnimation(minigame->GetAnimation());
    entity->SetSpriteFolder(minigame->GetSpriteFolder());
    // emplace returns an iterator and a flag; first->second is the stored owner, from which the
    // plain pointer is handed out.
    return m_minigames.emplace(minigameId, std::move(entity)).first->second.get();
}

void GameBuildingActions::PlaySound(const char* name) {
    if (SoundMgr* sounds = SoundMgr::GetInstance())
        sounds->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
}

void GameBuildingActions::RandomDrops(CMapElement& element, bool collectibleForced, bool itemForced) {
    // The two drops are tried independently, each with its own forced flag, and the outcome of one
    // does not affect the other.
    element.TryDropCollectible(collectibleForced);
    element.TryDropInventoryItem(itemForced);
}

void GameElementScreens::ShowInfoWindow(CMapElement& element) {
    CElementInfoGUI::ShowFor(element.GetSession(), element);
}

bool GameBuildingActions::OpenMinigame(CMapElement& host) {
    // The element's cooldown start and minutes go into the same launcher arguments that
    // OpenMinigameLauncher fills with production start and minutes.
    const CMapElement::MinigameLaunch launch = host.GetMinigameLaunch();
    return GS_StartMinigame::Open(host.GetSession(), host.GetTemplateEntity(), host, launch.cooldownStart,
                                  launch.cooldownMinutes, launch.minigameId);
}

bool GameElementScreens::CanOpenMinigameLauncher() const {
    return GS_StartMinigame::CanOpen();
}

void GameElementScreens::OpenMinigameLauncher(const CTemplateEntity* buildingTemplate, CMapElement& element,
                                              double productionStart, int productionMinutes, int minigameId,
                                              int) {
    GS_StartMinigame::Open(element.GetSession(), buildingTemplate, element, productionStart,
                           productionMinutes, minigameId);
}

void GameElementScreens::PushInauguration(const CTemplateEntity* buildingTemplate, const std::string& text,
                                          int, std::function<void()> confirm, std::function<void()> decline) {
    // A template of any other type, or null, reaches Push as a null community building, since the
    // pointer form of dynamic_cast does not throw.
    GS_CommunityInauguration::Push(m_host,
                                   dynamic_cast<const CCommunityBuildingTemplateEntity*>(buildingTemplate),
                                   text, false, std::move(confirm), std::move(decline));
}

void GameElementScreens::OpenPetFoodWindow(CBakery& bakery, int mode) {
    // Only mode 1 sets the last argument; every other value opens the window with it off.
    CPetFoodCreationGui::Open(bakery.GetSession(), bakery, nullptr, mode == 1);
}

void GameElementScreens::OpenFairyStyleWindow() {
    CFairyStyleGui::Open();
}

bool GameElementScreens::FindSpell(int spellId, int& kind, int& targetType) const {
    SSpellInfo spell;
    // Reads into a local first, so kind and targetType keep their old values when the spell is not
    // found.
    if (!ReadSpell(spellId, spell)) return false;
    kind = spell.kind;
    targetType = spell.targetType;
    return true;
}

}  // namespace game
