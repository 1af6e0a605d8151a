#pragma once
// CJewelTower ("JTTE"): a building with a fixed site that every jewel tower
// template keeps on the town map. It starts unbuilt (level -1) and is
// raised level by level through its upgrade window: levels 0 and 1 cost
// coins, later ones rubies; each level takes its build duration on the game
// clock (construction sprite, sparks, a progress bar), then gives its
// energy by a tap once its collect period has passed since the last
// collect. It works only while its site lies on the player's land. Its
// level and last collect time live in its saved record.
//
// The level templates' attributes: JTUT Int1 coin price, Int2 ruby price,
// Int3 energy per collect, Int4 build duration (seconds), UpgradeDuration
// collect period (seconds), TextId name key, TrackingItemId tracking value;
// Sprite the level's look, Sprite2 the construction, String6 the sparks'
// sprite name (in the construction's file folder), Sprite3 the picture,
// Sprite4 the icon. The tower template: TowerInt2 column, TowerInt1 row,
// TowerIntList1 the level ids, TextId the name key, TrackingItemId and
// TrackingItemType its tracking values, Sprite its picture, MapSprite its icon.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/map/MapElement.h"

class CJewelTowerEntity;
class CJewelTowerTemplateEntity;
class CJewelTowerUpgradeTemplateEntity;

namespace game {

class CJewelTower : public CMapElement {
public:
    static constexpr int kEnergyIcon = 2;
    static constexpr int kStatusEnergy = 30;
    static constexpr int kCoolDownMs = 300;
    static constexpr int kSparkAnimations[4] = {11, 10, 8, 9};
    static constexpr int kCoinUpgradeEvent = 13062;
    static constexpr int kRubyUpgradeEvent = 13063;
    static constexpr int kOnLandEvent = 49948;
    static constexpr int kOnLandQuest = 29;
    static constexpr int kLastLevelQuest = 30;

    // A sprite reference of a template: file path, resource folder, animation.
    struct SSpriteRef {
        std::string file;
        std::string folder;
        int animation = 0;
    };

    // The site (column and row) comes from the template; the land flag is
    // read at once.
    CJewelTower(const CMapElementEntity& record, CGameMap* map);
    ~CJewelTower() override;

    // Registers the tower's maker with the element factory ("JTTE").
    static bool Register();

    void OnDefaultClick(EEventScheduling stage) override;
    // Not while the move tool is active.
    bool CanBeClicked() const override;
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    void Update(int elapsedMs) override;
    void LoadSprite() override;
    // The tower's own flag: set at construction and by CheckNewlyOnLand
    // only, so a land refresh never takes the report of a newly owned site.
    bool UpdateLandFlag() override;
    // Whether the tower works: its site was on the player's land when it was
    // made or when the land last grew under it.
    bool IsOnLand() const { return m_onLand; }

    int GetLevel() const;
    // One below the level while a level is being built or cooling down.
    int GetShownLevel() const;
    int GetLevelCount() const { return static_cast<int>(m_levels.size()); }
    const CJewelTowerTemplateEntity* GetTemplate() const { return m_template.get(); }
    bool IsMaxLevel() const;
    // Sets the land flag when the site has become the player's; true then.
    bool CheckNewlyOnLand();
    // The level's collect period past since the last collect, energy to
    // give, on land and not building.
    bool IsReadyToCollect() const;
    bool IsBuilding() const { return m_building; }
    int GetCoolDown() const { return m_coolDown; }
    // Game seconds; the record keeps their low 32 bits.
    std::int64_t GetLastCollectTime() const;
    std::int64_t GetBuildStart() const { return m_buildStart; }

    // The level's name key; the tower's for a level outside the list.
    std::string GetLevelName(int level) const;
    // 0 for a level outside the list.
    int GetCoinPrice(int level) const;
    int GetRubyPrice(int level) const;
    // Levels 0 and 1 (as an unsigned value below 2; -1 is none).
    static bool IsCoinLevel(int level) { return static_cast<std::uint32_t>(level) < 2u; }
    // The level's picture and icon for the windows; the tower template's
    // for a level outside the list.
    SSpriteRef GetLevelPicture(int level) const;
    SSpriteRef GetLevelIcon(int level) const;

    // The next level, paid as its kind says; ignored while building, during
    // the cool-down and at the last level. Coins missing: the window goes
    // and the offer of the missing coins comes, which completes the upgrade
    // of this tower (found again by its id) when accepted. Rubies missing:
    // the window goes and the no-rubies popup comes.
    void TryUpgrade();
    void PayCoinsAndUpgrade(int price, int level);
    void Upgrade();

    const std::vector<std::shared_ptr<CJewelTowerUpgradeTemplateEntity>>& GetLevels() const {
        return m_levels;
    }
    int GetSparkCount() const { return static_cast<int>(m_sparks.size()); }

private:
    // The saved record as a tower's; null for a record of another kind.
    CJewelTowerEntity* Record();
    const CJewelTowerEntity* Record() const;
    const CJewelTowerUpgradeTemplateEntity* Level(int level) const;
    // The element's sprite becomes the level's look.
    void ShowLevelSprite(int level);
    void StartLevelBuild(int level);
    void FinishBuild();
    int TemplateTracking(int which) const;
    // The template's site lies on the player's land now.
    bool IsSiteOnGround() const;

    std::shared_ptr<const CJewelTowerTemplateEntity> m_template;
    std::vector<std::shared_ptr<CJewelTowerUpgradeTemplateEntity>> m_levels;
    std::vector<std::unique_ptr<SpritePlayer>> m_sparks;
    bool m_building = false;
    std::int64_t m_buildStart = 0;
    int m_coolDown = 0;
    bool m_onLand = true;
};

}  // namespace game
