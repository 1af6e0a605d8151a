/*
 * Answers questions about the listed towers by index or element id, makes sprite players for their
 * levels and reports towers newly on the player's land. Most lookups go through GetTower, which
 * turns a bad index or another kind of element into null, and LevelOf turns that null into level
 * -1. The list holds plain pointers it does not own, so an element must be taken off with
 * RemoveTower before it is gone.
 */
#include "game/map/TowerManager.h"

#include <algorithm>

#include "datarecords/entities/gen/CJewelTowerTemplateEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/JewelTower.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace {

int LevelOf(const game::CJewelTower* tower) {
    // With -1 a missing tower fails a test for level 0 or more.
    return tower != nullptr ? tower->GetLevel() : -1;
}

std::unique_ptr<game::SpritePlayer> MakePlayer(const game::CJewelTower::SSpriteRef& ref) {
    const kesto::String group =
        ref.folder.empty() ? kesto::stream::StreamManager::GetMainGroup() : kesto::String(ref.folder.c_str());
    auto player = std::make_unique<game::SpritePlayer>(
        group, kesto::String(game::ToBinarySpritePath(ref.file).c_str()), 0.0f, 0.0f);
    player->SetAnim(ref.animation, true);
    return player;
}

// Levels 0 to 2 as an unsigned compare: -1 reads the template's.
int PictureLevel(int level) {
    // As unsigned, -1 becomes 4294967295, so it gives -1 just as 3 does, while 0, 1 and 2 pass
    // unchanged.
    return static_cast<unsigned>(level) < 3u ? level : -1;
}

}  // namespace

void CTowerManager::RemoveTower(const game::CMapElement* element) {
    // Pointers are compared without touching the element, and duplicates go as well. Towers behind
    // it move down, so an index kept from before may name another tower.
    m_towers.erase(std::remove(m_towers.begin(), m_towers.end(), element), m_towers.end());
}

game::CJewelTower* CTowerManager::GetTower(int index) const {
    if (index < 0 || index >= static_cast<int>(m_towers.size())) return nullptr;
    return dynamic_cast<game::CJewelTower*>(m_towers[static_cast<std::size_t>(index)]);
}

game::CJewelTower* CTowerManager::FindTower(int id) const {
    for (game::CMapElement* element : m_towers) {
        auto* tower = dynamic_cast<game::CJewelTower*>(element);
        if (tower != nullptr && tower->GetEntity().GetElementId() == id) return tower;
    }
    return nullptr;
}

bool CTowerManager::AreAllTowersAtLeast(int level) const {
    for (std::size_t i = 0; i < m_towers.size(); ++i) {
        if (LevelOf(GetTower(static_cast<int>(i))) < level) return false;
    }
    return true;
}

bool CTowerManager::IsTowerAtLeast(int index, int level) const {
    return LevelOf(GetTower(index)) >= level;
}

int CTowerManager::CountTowersAtLevel2() const {
    int count = 0;
    for (std::size_t i = 0; i < m_towers.size(); ++i) {
        if (LevelOf(GetTower(static_cast<int>(i))) == 2) ++count;
    }
    return count;
}

kesto::core::Vector2f CTowerManager::GetTowerPosition(int index) const {
    if (index < 0 || index >= static_cast<int>(m_towers.size())) return {0.0f, 0.0f};
    // There is no cast here, so an element that is no jewel tower still gives its position,
    // although GetTower returns null for it.
    return m_towers[static_cast<std::size_t>(index)]->GetPosition();
}

std::unique_ptr<game::SpritePlayer> CTowerManager::CreateLevelPicture(int index, int level) const {
    const game::CJewelTower* tower = GetTower(index);
    if (tower == nullptr) return nullptr;
    return MakePlayer(tower->GetLevelPicture(PictureLevel(level)));
}

std::unique_ptr<game::SpritePlayer> CTowerManager::CreateLevelIcon(int index, int level) const {
    const game::CJewelTower* tower = GetTower(index);
    if (tower == nullptr) return nullptr;
    return MakePlayer(tower->GetLevelIcon(PictureLevel(level)));
}

void CTowerManager::ReportNewlyOnLand(game::Session& session) {
    // Leaves before CheckNewlyOnLand is called on any tower, so a visit raises neither event.
    if (session.mapQueries.GetVisitMode() != 0) return;
    for (std::size_t i = 0; i < m_towers.size(); ++i) {
        game::CJewelTower* tower = GetTower(static_cast<int>(i));
        if (tower == nullptr || !tower->CheckNewlyOnLand()) continue;
        // The quest event goes through the tower's own session, while the visit mode and the
        // tracking use the one passed in.
        tower->GetSession().questEvents.NotifyEvent(game::CJewelTower::kOnLandQuest, tower->GetTemplateId(),
                                                    1);
        const CJewelTowerTemplateEntity* t = tower->GetTemplate();
        session.mapHost.TrackEventValues(game::CJewelTower::kOnLandEvent,
                                         {t != nullptr ? t->GetTrackingItemId() : 0});
    }
}
