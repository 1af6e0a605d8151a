/*
 * Owns the running map effects and keeps the renderer's draw list in step with them. The spawning
 * methods build an effect and hand it to Add, which registers it for drawing and stores it; Update
 * then advances it until it reports itself finished and takes it out of both places. The renderer
 * is given bare pointers, so an effect has to be withdrawn from it before it is destroyed. A null
 * renderer is allowed: effects then run without being registered.
 */
#include "game/actors/FxList.h"

#include <memory>
#include <utility>

#include "game/actors/BirdFx.h"
#include "game/actors/CollectFx.h"
#include "game/actors/FxObject.h"
#include "game/actors/ParticleFx.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"

namespace game {

CFxList::CFxList(CIsoRenderer* renderer) : m_renderer(renderer) {}

CFxList::~CFxList() {
    // The renderer outlives the list: it must not keep pointers to deleted effects.
    for (const std::unique_ptr<CFxObject>& effect : m_effects) {
        if (m_renderer != nullptr) m_renderer->RemoveObject(effect.get());
    }
    m_effects.clear();
}

CFxList* CFxList::GetCurrent() {
    const CGameMap* map = CGameMap::GetInstance();
    // The cast gives null when the map's effects object is absent or is not a CFxList, so callers
    // must test the result.
    return map != nullptr ? dynamic_cast<CFxList*>(map->GetOwnEffects()) : nullptr;
}

CFxObject* CFxList::CreateFx(int kind, int column, int row, const float offset[2]) {
    // A null offset means no shift from the tile.
    const float ox = offset != nullptr ? offset[0] : 0.0f;
    const float oy = offset != nullptr ? offset[1] : 0.0f;
    switch (kind) {
        case kProductionIconFx:
            return Add(std::make_unique<CFxObject>(m_renderer, column, row, ox, oy,
                                                   CFxObject::kProductionIcons,
                                                   CFxObject::kProductionIconAnim, false));
        case kBirdRightFx:
            return Add(std::make_unique<CBirdFx>(m_renderer, column, row, ox, oy, CBirdFx::kFlyRight));
        case kBirdLeftFx:
            return Add(std::make_unique<CBirdFx>(m_renderer, column, row, ox, oy, CBirdFx::kFlyLeft));
        default:
            return nullptr;
    }
}

CFxObject* CFxList::Add(std::unique_ptr<CFxObject> effect) {
    if (effect == nullptr) return nullptr;
    // Taken before the move below, which leaves the parameter empty.
    CFxObject* raw = effect.get();
    if (m_renderer != nullptr) m_renderer->AddObject(raw);
    m_effects.push_back(std::move(effect));
    return raw;
}

void CFxList::Update(int elapsedMs) {
    // Indexes, not iterators: OnFinished may append to the list.
    for (std::size_t i = 0; i < m_effects.size();) {
        CFxObject* effect = m_effects[i].get();
        effect->Update(elapsedMs);
        if (!effect->IsFinished()) {
            ++i;
            continue;
        }
        // Runs while the effect is still in the list. An append here may move the vector's
        // storage, but the effect itself stays where it is on the heap, so the pointer remains
        // valid.
        effect->OnFinished();
        std::unique_ptr<CFxObject> gone = std::move(m_effects[i]);
        // The next effect slides into slot i, so i is not advanced: with A, B, C and B finished at
        // 1, C is looked at next, again at 1.
        m_effects.erase(m_effects.begin() + static_cast<std::ptrdiff_t>(i));
        // The local owner keeps the effect alive until the renderer has let go of its pointer.
        if (m_renderer != nullptr) m_renderer->RemoveObject(gone.get());
    }
}

void CFxList::ShowAll() {
    for (std::size_t i = 0; i < m_effects.size(); ++i) m_effects[i]->SetVisible(true);
}

void CFxList::HideAll() {
    for (std::size_t i = 0; i < m_effects.size(); ++i) m_effects[i]->SetVisible(false);
}

void CFxList::SetHidden(bool hidden) {
    if (hidden)
        HideAll();
    else
        ShowAll();
}

void CFxList::SpawnParticleFx(const char* name, int column, int row) {
    if (name == nullptr) return;
    Add(std::make_unique<CParticleFx>(m_renderer, column, row, std::string(name)));
}

void CFxList::ShowCollectFx(int kind, int amount, int column, int row, float offsetX, float offsetY) {
    Add(std::make_unique<CCollectFx>(kind, amount, m_renderer, column, row, offsetX, offsetY, std::string()));
}

void CFxList::ShowCollectLabel(int labelFrame, int amount, const std::string& text, float mapX, float mapY) {
    Add(std::make_unique<CCollectFx>(labelFrame, amount, m_renderer, mapX, mapY, text));
}

bool CFxList::CastSpellFx(const CSpellEntity& spell, int column, int row, std::function<void()> landed) {
    // The effect's callback takes a bool that is ignored here, and an empty `landed` is allowed.
    // If the list is destroyed first, `landed` is not called, because only Update triggers
    // OnFinished.
    auto done = [landed = std::move(landed)](bool) {
        if (landed) landed();
    };
    return Add(std::make_unique<CSpellFx>(m_renderer, column, row, 0.0f, 0.0f, std::move(done), spell)) !=
           nullptr;
}

void CFxList::CreateFx(int kind, int column, int row, float offsetX, float offsetY) {
    const float offset[2] = {offsetX, offsetY};
    CreateFx(kind, column, row, offset);
}

}  // namespace game
