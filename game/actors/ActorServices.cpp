/*
 * Adapts the actors' particle, effect-list and worker code to the abstract contracts that other
 * parts of the game call. Five file-local objects implement those contracts, and the functions at
 * the end hand out references to them. A factory call goes to the current ParticleManager2D, and
 * the system it gets back is wrapped in a small handle that owns it and forwards calls. The
 * manager and the current effect list are looked up afresh on each call; while one is absent,
 * creation yields null and updating, rendering or hiding does nothing.
 */
#include "game/actors/ActorServices.h"

#include <functional>
#include <utility>

#include "game/actors/FxList.h"
#include "game/actors/MinigameGiver.h"
#include "game/actors/ParticleManager2D.h"
#include "game/actors/ParticleSystem2D.h"
#include "game/actors/PostMan.h"
#include "game/actors/Residents.h"
#include "game/contracts/HomeWorkers.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/MapParticles.h"
#include "game/contracts/ScreenParticles.h"
#include "game/contracts/TownActors.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "game/map/Worker.h"

namespace game {

namespace {

class ScreenParticleFactory : public IScreenParticleFactory {
public:
    std::unique_ptr<IScreenParticleSystem> Create(const std::string& templateName) override;
};

class MapParticleFactory : public IMapParticleFactory {
public:
    std::unique_ptr<IMapParticleSystem> Create(unsigned templateId) override;
};

// Calls of the contract that are not overridden here keep the answers inherited from NoTownActors.
class TownEffects : public NoTownActors {
public:
    // The gift postman asks first; the reward postman hands it out at a tap.
    CWorker* MakePostman(CGameMap& map, int kind, std::function<void()> onAccept) override {
        // Any other kind yields null, and its onAccept is dropped here without being called.
        if (kind != kGiftPostman && kind != kRewardPostman) return nullptr;
        // The last argument tells the kinds apart: false for the gift postman, true for the reward
        // postman. No copy of the raw pointer is kept here.
        return new CWorkerPostMan(map, std::move(onAccept), nullptr, kind == kRewardPostman);
    }
    void SpawnMinigameGivers(CGameMap& map) override { CWorkerMinigameGiver::SpawnOnMap(map); }
    void HideEffects() override;
    void UpdateScreenParticles(int elapsedMs) override;
    void RenderScreenParticles(int layer) override;
};

// The factory builds this handle only around a non-null system, so the methods use m_system
// unchecked; a new place that creates one must keep that rule.
class ScreenSystem : public IScreenParticleSystem {
public:
    explicit ScreenSystem(std::unique_ptr<ParticleSystem2D> system) : m_system(std::move(system)) {}
    void Play() override { m_system->Play(); }
    void StopEmitting() override {
        // The wrapped object may have no inner system, so this is the one call that needs a test
        // of its own.
        if (ps::ParticleSystem* system = m_system->GetSystem()) system->Stop(false);
    }
    void StopNow() override { m_system->StopNow(); }
    void SetPosition(float x, float y) override { m_system->SetPosition(x, y); }
    void SetTransformFlag(int flag) override { m_system->SetTransformFlag(flag != 0); }
    void Render() override { m_system->Render(); }

private:
    std::unique_ptr<ParticleSystem2D> m_system;
};

// Follows the same rule as ScreenSystem: m_system is non-null and lives exactly as long as this
// handle.
class MapSystem : public IMapParticleSystem {
public:
    explicit MapSystem(std::unique_ptr<ParticleSystem2D> system) : m_system(std::move(system)) {}
    void Play() override { m_system->Play(); }

private:
    std::unique_ptr<ParticleSystem2D> m_system;
};

ScreenParticleFactory g_screenFactory;
MapParticleFactory g_mapFactory;
TownEffects g_townEffects;

class EffectLists : public IMapEffectsMaker {
public:
    std::unique_ptr<IMapEffects> Make(CIsoRenderer* renderer) override {
        return std::make_unique<CFxList>(renderer);
    }
};

EffectLists g_effectLists;

class HomeResidents : public IHomeWorkers {
public:
    CWorker* CreateHomeWorker(int workerType, const CMapElement& home) override {
        CGameMap* map = home.GetMap();
        // release() gives up ownership, so the caller must take charge of the worker. A home
        // without a map yields null.
        return map != nullptr ? CreateForHome(*map, home, workerType).release() : nullptr;
    }
};

HomeResidents g_homeResidents;

std::unique_ptr<IScreenParticleSystem> ScreenParticleFactory::Create(const std::string& templateName) {
    ParticleManager2D* manager = ParticleManager2D::GetInstance();
    std::unique_ptr<ParticleSystem2D> system =
        manager != nullptr ? manager->CreateParticleSystem(templateName) : nullptr;
    // A missing manager and a failed creation both end here, so callers have a single null case to
    // handle.
    if (system == nullptr) return nullptr;
    return std::make_unique<ScreenSystem>(std::move(system));
}

std::unique_ptr<IMapParticleSystem> MapParticleFactory::Create(unsigned templateId) {
    ParticleManager2D* manager = ParticleManager2D::GetInstance();
    std::unique_ptr<ParticleSystem2D> system =
        manager != nullptr ? manager->CreateParticleSystemByIndex(templateId) : nullptr;
    if (system == nullptr) return nullptr;
    return std::make_unique<MapSystem>(std::move(system));
}

void TownEffects::HideEffects() {
    if (CFxList* list = CFxList::GetCurrent()) list->HideAll();
}

// The elapsed time is ignored because the manager's Update takes no argument.
void TownEffects::UpdateScreenParticles(int /*elapsedMs*/) {
    if (ParticleManager2D* manager = ParticleManager2D::GetInstance()) manager->Update();
}

void TownEffects::RenderScreenParticles(int layer) {
    if (ParticleManager2D* manager = ParticleManager2D::GetInstance()) manager->RenderLayer(layer);
}

}  // namespace

IScreenParticleFactory& ActorScreenParticles() {
    return g_screenFactory;
}

IMapParticleFactory& ActorMapParticles() {
    return g_mapFactory;
}

ITownActors& ActorTownActors() {
    return g_townEffects;
}

IMapEffectsMaker& ActorMapEffectLists() {
    return g_effectLists;
}

IHomeWorkers& ActorHomeWorkers() {
    return g_homeResidents;
}

}  // namespace game
