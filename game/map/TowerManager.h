#pragma once
// CTowerManager: the jewel tower templates and the towers placed on the map;
// made and deleted with the content managers. It holds references to the
// templates; the towers belong to the town map.

#include <memory>
#include <vector>

#include "master_libs/Kesto/core/Singleton.h"

class CJewelTower;
class CJewelTowerTemplateEntity;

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
    void AddTower(CJewelTower* tower) { m_towers.push_back(tower); }
    const std::vector<std::shared_ptr<CJewelTowerTemplateEntity>>& GetTemplates() const {
        return m_templates;
    }
    const std::vector<CJewelTower*>& GetTowers() const { return m_towers; }

private:
    std::vector<std::shared_ptr<CJewelTowerTemplateEntity>> m_templates;
    std::vector<CJewelTower*> m_towers;
};
