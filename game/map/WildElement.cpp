/*
 * Runs a map obstacle from tap to removal. A tap goes through OnDefaultClick to TakeHit, which
 * writes the new hit count to the record and starts the lightning; the hit that reaches the
 * template's steps also starts the fade. Update then advances the lightning and the fade and marks
 * the element for removal when both are done. Draw places the element between the two lightning
 * players that LoadSprite creates.
 */
#include "game/map/WildElement.h"

#include <algorithm>

#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "datarecords/entities/gen/CWildThingEntity.h"
#include "datarecords/entities/gen/CWildThingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/input/SoundMgr.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/WorldManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr const char* kLightningSprite = "spells/lightning.bsprite";

std::unique_ptr<CMapElement> MakeWildElement(const CMapElementEntity& record, CGameMap* map,
                                             const SElementMakeContext& /*context*/) {
    return std::make_unique<CWildElement>(record, map);
}

// A player without a sprite has no animation to wait for: missing art never
// holds the element's steps up.
bool AnimOver(const SpritePlayer* player) {
    return player == nullptr || player->GetSprite() == nullptr || player->IsAnimOver();
}

}  // namespace

CWildElement::CWildElement(const CMapElementEntity& record, CGameMap* map)
    : CMapElement(record, map),
      m_template(dynamic_cast<const CWildThingTemplateEntity*>(GetTemplateEntity())) {
    if (m_template != nullptr) drawPriority = m_template->GetByte2();
    // Starts from the hits already in the record, so an obstacle struck twice before needs only
    // the rest of its steps.
    m_taps = GetHitsTaken();
}

CWildElement::~CWildElement() {
    CWildElement::UnloadSprite();
}

bool CWildElement::Register() {
    return CElementFactory::Register(MakeEntityTag("WILD"), &MakeWildElement);
}

int CWildElement::GetHitsTaken() const {
    const auto* record = dynamic_cast<const CWildThingEntity*>(&GetEntity());
    return record != nullptr ? record->GetRemovalProgress() : 0;
}

int CWildElement::GetHitPoints() const {
    return m_template != nullptr ? m_template->GetRemovalSteps() : 0;
}

void CWildElement::OnDefaultClick(EEventScheduling /*stage*/) {
    // This limit looks at the taps counted here, not at the record. Once they reach the hit
    // points, further taps do nothing while the element fades.
    if (m_taps >= GetHitPoints()) return;
    TakeHit();
    ++m_taps;
}

void CWildElement::TakeHit() {
    // The record keeps the count as a signed 8-bit value, so it stops at 127; 128 would not fit
    // the cast below.
    const int hits = std::min(GetHitsTaken() + 1, 127);
    if (auto* record = dynamic_cast<CWildThingEntity*>(&GetEntityForEdit()))
        record->SetRemovalProgress(static_cast<std::int8_t>(hits));
    // m_removed lets the fade and the sound start once. A further hit during the fade replays the
    // lightning but does not set the countdown back.
    if (hits >= GetHitPoints() && !m_removed) {
        m_removed = true;
        m_fadeCountdown = kFadeMs;
        if (SoundMgr::HasInstance()) {
            SoundMgr::GetInstance()->PlaySound(kesto::String("sfx_explore_remove_object.mpc"),
                                               kesto::stream::StreamManager::GetMainGroup());
        }
    }
    if (m_lightningBack != nullptr) m_lightningBack->SetAnim(1, false);
    if (m_lightningFront != nullptr) m_lightningFront->SetAnim(0, false);
    m_lightningPlaying = true;
}

void CWildElement::Update(int elapsedMs) {
    CMapElement::Update(elapsedMs);
    if (m_lightningPlaying) {
        bool over = true;
        for (SpritePlayer* player : {m_lightningBack.get(), m_lightningFront.get()}) {
            if (player != nullptr) player->Update(elapsedMs);
            // A missing player or sprite counts as over, so the flag also clears after
            // UnloadSprite has dropped both players.
            over = over && AnimOver(player);
        }
        if (over) m_lightningPlaying = false;
    }
    if (!m_removed) return;
    m_fadeCountdown -= elapsedMs;
    SpritePlayer* sprite = GetSprite();
    if (m_fadeCountdown > 0) {
        // Replaces the top byte of the colour, its alpha, and keeps the lower three. With 500 ms
        // left, 500 * 255 / 1000 gives 127. Multiplying first matters: 500 / 1000 in integers
        // would be 0.
        if (sprite != nullptr)
            sprite->color = (sprite->color & 0x00FFFFFFu) |
                            (static_cast<std::uint32_t>(m_fadeCountdown * 255 / kFadeMs) << 24);
        return;
    }
    if (sprite != nullptr) sprite->color &= 0x00FFFFFFu;
    // The countdown may end before the lightning does. The element then stays on the map with
    // alpha 0 until a later Update finds the animation over.
    if (!m_lightningPlaying) MarkForRemoval();
}

void CWildElement::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    const bool lightning = layer == 2 && m_lightningPlaying;
    const kesto::core::Vector2f at = GetScreenPositionAt(originX, originY, zoom);
    if (lightning && m_lightningBack != nullptr) {
        m_lightningBack->x = at.x;
        m_lightningBack->y = at.y;
        m_lightningBack->Draw();
    }
    CMapElement::Draw(originX, originY, zoom, layer);
    if (lightning && m_lightningFront != nullptr) {
        m_lightningFront->x = at.x;
        m_lightningFront->y = at.y;
        m_lightningFront->Draw();
    }
}

void CWildElement::LoadSprite() {
    CMapElement::LoadSprite();
    m_lightningBack = std::make_unique<SpritePlayer>(kesto::String(kLightningSprite), 0.0f, 0.0f);
    m_lightningFront = std::make_unique<SpritePlayer>(kesto::String(kLightningSprite), 0.0f, 0.0f);
    CWorldManager* world = CWorldManager::GetInstance();
    const int island = GetMap() != nullptr ? GetMap()->GetIslandIndex() : 0;
    const bool town =
        world != nullptr && world->GetOrCreateTileEntity(island)->GetKind() == CWorldManager::kTownIsland;
    // Outside the town island the map template chooses the looping animation; in town the one set
    // by the base load stays.
    if (!town && GetSprite() != nullptr && GetMapTemplate() != nullptr)
        GetSprite()->SetAnim(GetMapTemplate()->GetMapAnimationNumber(), true);
    // An element whose hits were already complete when loaded gets no second fade: with the
    // countdown at 0, its next Update goes straight to removal.
    m_removed = GetHitsTaken() >= GetHitPoints();
    m_fadeCountdown = 0;
}

void CWildElement::UnloadSprite() {
    if (!IsLoaded()) return;
    m_lightningBack.reset();
    m_lightningFront.reset();
    CMapElement::UnloadSprite();
}

}  // namespace game
