/*
 * Gives the session stable handles to three managers that come and go. Each wrapper holds no data
 * and no pointer: every call asks for the manager again and forwards to it or to a shared null
 * form. A handle taken before a manager exists therefore starts working once it appears, and never
 * points at a deleted one. The three functions at the end hand out the wrappers by reference.
 */
#include "game/application/CurrentManagers.h"

#include <string>
#include <vector>

#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/MarketEntries.h"
#include "game/map/GameMap.h"
#include "game/market/Market.h"
#include "game/rewards/FlyingIconManager.h"

namespace game {

namespace {

// Every override goes through Icons(), so a new method of the interface must do the same; a
// pointer kept here would go stale when the manager is made anew.
class FlyingIconsNow final : public IFlyingIconManager {
public:
    void AddIcons(int amount, int kind, const kesto::core::Vector2f& start, bool progressCounter,
                  bool tracking) override {
        Icons().AddIcons(amount, kind, start, progressCounter, tracking);
    }
    void AddItemIcon(const kesto::core::Vector2f& start, int itemTemplateId, int count, bool flag) override {
        Icons().AddItemIcon(start, itemTemplateId, count, flag);
    }
    void Update(int elapsedMs) override { Icons().Update(elapsedMs); }
    void Draw() override { Icons().Draw(); }
    void DrawOverlayParticles() override { Icons().DrawOverlayParticles(); }
    void ClearIcons() override { Icons().ClearIcons(); }
    void SetHidden(bool hidden) override { Icons().SetHidden(hidden); }
    void AddParticle(kesto::Pellis::ASprite* sprite, int animation, float x, float y) override {
        Icons().AddParticle(sprite, animation, x, y);
    }

private:
    // Looked up on each call, so two calls in a row may reach different objects, for example the
    // null form first and the real manager after a loading.
    static IFlyingIconManager& Icons() {
        CFlyingIconManager* icons = CFlyingIconManager::GetInstance();
        return icons != nullptr ? static_cast<IFlyingIconManager&>(*icons) : NullFlyingIcons();
    }
};

class MapEffectsNow final : public IMapEffects {
public:
    void SpawnParticleFx(const char* name, int column, int row) override {
        Effects().SpawnParticleFx(name, column, row);
    }
    void ShowCollectFx(int kind, int amount, int column, int row, float offsetX, float offsetY) override {
        Effects().ShowCollectFx(kind, amount, column, row, offsetX, offsetY);
    }
    void ShowCollectLabel(int labelFrame, int amount, const std::string& text, float mapX,
                          float mapY) override {
        Effects().ShowCollectLabel(labelFrame, amount, text, mapX, mapY);
    }
    void CreateFx(int kind, int column, int row, float offsetX, float offsetY) override {
        Effects().CreateFx(kind, column, row, offsetX, offsetY);
    }
    void Update(int elapsedMs) override { Effects().Update(elapsedMs); }

private:
    // Two things can be absent here: the map itself, or the effects it made. Either one leads to
    // the null form, so callers need no check of their own.
    static IMapEffects& Effects() {
        const CGameMap* map = CGameMap::GetInstance();
        IMapEffects* own = map != nullptr ? map->GetOwnEffects() : nullptr;
        return own != nullptr ? *own : NullMapEffects();
    }
};

class MarketEntriesNow final : public IMarketEntries {
public:
    void RemoveConditionalEntries() override { Market().RemoveConditionalEntries(); }
    bool IsTemplateOnSale(int templateId) const override { return Market().IsTemplateOnSale(templateId); }
    void CollectUnlockedTemplatesOfSubcategory(int subcategory, std::vector<int>& out) const override {
        Market().CollectUnlockedTemplatesOfSubcategory(subcategory, out);
    }

private:
    // Static, so the const queries and the non-const removal share the same lookup.
    static IMarketEntries& Market() {
        CMarket* market = CMarket::GetInstance();
        return market != nullptr ? static_cast<IMarketEntries&>(*market) : NullMarketEntries();
    }
};

}  // namespace

IFlyingIconManager& CurrentFlyingIcons() {
    // Built on the first call and kept until the program ends, so the returned reference may be
    // stored; every call returns the same object.
    static FlyingIconsNow icons;
    return icons;
}

IMapEffects& CurrentMapEffects() {
    static MapEffectsNow effects;
    return effects;
}

IMarketEntries& CurrentMarketEntries() {
    static MarketEntriesNow entries;
    return entries;
}

}  // namespace game
