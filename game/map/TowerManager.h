#pragma once
// CTowerManager: the jewel tower templates and the towers placed on the map;
// made and deleted with the content managers. It holds references to the
// templates; the towers (the town's "JTTE" elements, which the town load
// collects) belong to the town map.

#include <memory>
#include <vector>

#include "master_libs/Kesto/core/Singleton.h"

class CJewelTowerTemplateEntity;

namespace game {
class CMapElement;
}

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
    const std::vector<std::shared_ptr<CJewelTowerTemplateEntity>>& GetTemplates() const {
        return m_templates;
    }
    const std::vector<game::CMapElement*>& GetTowers() const { return m_towers; }

private:
    std::vector<std::shared_ptr<CJewelTowerTemplateEntity>> m_templates;
    std::vector<game::CMapElement*> m_towers;
};
