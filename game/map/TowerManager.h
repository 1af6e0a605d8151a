#pragma once
// CTowerManager: the jewel tower templates and the towers placed on the map;
// made and deleted with the content managers. It holds references to the
// templates; the towers (the town's "JTTE" elements, which the town load
// collects) belong to the town map, which takes each off the list as it
// goes. The windows read the towers' levels
// through it (tower i is the i-th collected); an element of the list that is
// no CJewelTower counts as an unbuilt tower.

#include <memory>
#include <vector>

#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/core/Vector.h"

class CJewelTowerTemplateEntity;

namespace game {
class CMapElement;
class CJewelTower;
class SpritePlayer;
struct Session;
}  // namespace game

class CTowerManager : public Singleton<CTowerManager> {
public:
    // Drops both lists (and the template references).
    void Clear() {
        m_templates.clear();
        m_towers.clear();
    }
    void AddTemplate(std::shared_ptr<CJewelTowerTemplateEntity> tower) {
        m_templates.push_back(std::move(tower));
    }
    void AddTower(game::CMapElement* tower) { m_towers.push_back(tower); }
    // Takes `element` off the tower list (nothing when it is not there).
    void RemoveTower(const game::CMapElement* element);
    const std::vector<std::shared_ptr<CJewelTowerTemplateEntity>>& GetTemplates() const {
        return m_templates;
    }
    const std::vector<game::CMapElement*>& GetTowers() const { return m_towers; }

    // Tower `index` as a jewel tower; null outside the list or for another kind.
    game::CJewelTower* GetTower(int index) const;
    // The tower of element id `id`; null when the town holds none (the
    // continuation of a payment finds its tower again by it).
    game::CJewelTower* FindTower(int id) const;
    // Every tower's level at least `level` (also for no towers).
    bool AreAllTowersAtLeast(int level) const;
    bool IsTowerAtLeast(int index, int level) const;
    // The towers whose level is exactly 2.
    int CountTowersAtLevel2() const;
    // The tower's iso position; (0, 0) for no tower.
    kesto::core::Vector2f GetTowerPosition(int index) const;
    // A new looped player (the caller's) of the picture or icon of tower
    // `index`'s level `level` (levels 0 to 2), else of its template; null
    // without that tower.
    std::unique_ptr<game::SpritePlayer> CreateLevelPicture(int index, int level) const;
    std::unique_ptr<game::SpritePlayer> CreateLevelIcon(int index, int level) const;
    // After the land grew: in the player's own town, each tower whose site
    // has just become the player's raises its quest event and tracking
    // (through the town map's session).
    void ReportNewlyOnLand(game::Session& session);

private:
    std::vector<std::shared_ptr<CJewelTowerTemplateEntity>> m_templates;
    std::vector<game::CMapElement*> m_towers;
};
