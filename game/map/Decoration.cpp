/*
 * Runs a decoration's sprite and, for the flower template, the whole sequence from tap to town
 * island. LoadSprite picks the starting state from the island kind, OnDefaultClick starts the
 * one-shot animation 1 and converts the island, and Update notices the end of that animation and
 * switches to the looped animation 2. The m_effectsCreated flag tells Update and Draw whether the
 * extra effect players exist, while m_purified hides the dwarves. Decorations with another
 * template skip these steps.
 */
#include "game/map/Decoration.h"

#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownFeatures.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/input/SoundMgr.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/WorldManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr const char* kFlowerFxSprite = "iso_map/flower_fx.bsprite";
constexpr const char* kClearedDwarfSprite = "ui/worker_dwarf.bsprite";
constexpr const char* kDwarfSprite = "population/worker_dwarf.bsprite";
constexpr const char* kFlowerSound = "sfx_explore_flower_power.mpc";
constexpr std::uint32_t kMusicFadeMs = 400;

std::unique_ptr<CMapElement> MakeDecoration(const CMapElementEntity& record, CGameMap* map,
                                            const SElementMakeContext& /*context*/) {
    return std::make_unique<CDecoration>(record, map);
}

std::unique_ptr<SpritePlayer> PlayerOf(const char* file) {
    return std::make_unique<SpritePlayer>(kesto::String(file), 0.0f, 0.0f);
}

}  // namespace

CDecoration::CDecoration(const CMapElementEntity& record, CGameMap* map) : CMapElement(record, map) {
    const CDecorationTemplateEntity* t = GetDecorationTemplate();
    drawPriority = t != nullptr ? t->GetDecorationByte1() : 0;
}

// Unloads while the players are still alive as members; the qualified name states that no further
// override is reached from a destructor.
CDecoration::~CDecoration() {
    CDecoration::UnloadSprite();
}

bool CDecoration::Register() {
    return CElementFactory::Register(MakeEntityTag("DECO"), &MakeDecoration);
}

const CDecorationTemplateEntity* CDecoration::GetDecorationTemplate() const {
    // Also null when the template is of another entity type, so callers test the result before
    // use.
    return dynamic_cast<const CDecorationTemplateEntity*>(GetTemplateEntity());
}

int CDecoration::GetIslandKind() const {
    const CHexaTileEntity* tile = GetMap() != nullptr ? GetMap()->GetIslandTile() : nullptr;
    // Only the low byte counts: a kind of 0x0203 gives 3. As the mask yields 0 to 255, -1 cannot
    // be mistaken for a real kind.
    return tile != nullptr ? (tile->GetKind() & 0xFF) : -1;
}

int CDecoration::GetElementAnimation() const {
    return GetSprite() != nullptr ? GetSprite()->GetAnim() : -1;
}

bool CDecoration::CanBeClicked() const {
    const CDecorationTemplateEntity* t = GetDecorationTemplate();
    if (t == nullptr || t->GetDecorationInt1() == 0) return false;
    return CMapElement::CanBeClicked();
}

std::uint32_t CDecoration::GetOccupancyFlags() const {
    const CDecorationTemplateEntity* t = GetDecorationTemplate();
    // A missing template becomes -1, which the range check below turns into no flags; class 1
    // gives 66, that is 64 + 2.
    const int occupancyClass = t != nullptr ? t->GetDecorationKind() : -1;
    if (occupancyClass < 0 || occupancyClass > 3) return 0;
    return kOccupancyByClass[occupancyClass];
}

void CDecoration::Purify() {
    // The flower's animation number is its progress, which Update reads; restarting 0 here would
    // cut the sequence short.
    if (IsFlower() || GetSprite() == nullptr) return;
    GetSprite()->SetAnim(0, true);
}

void CDecoration::MakeDwarves() {
    // Both dwarves are made together, so testing the first is enough, and repeated calls cost
    // nothing. The sprite file is chosen by the island kind at the time of making; dwarves already
    // there keep theirs.
    if (HasDwarves()) return;
    const char* file = GetIslandKind() == CWorldManager::kClearedIsland ? kClearedDwarfSprite : kDwarfSprite;
    const kesto::core::Vector2f at = GetPosition();
    for (int i = 0; i < 2; ++i) {
        m_dwarves[i] = PlayerOf(file);
        m_dwarves[i]->x = at.x;
        m_dwarves[i]->y = at.y;
        m_dwarves[i]->SetAnim(19 + i, true);
    }
}

void CDecoration::LoadSprite() {
    CMapElement::LoadSprite();
    if (!IsFlower()) return;
    // On a town island the flower is already in its final state: animation 2 loops, and neither
    // dwarves nor effect players are made.
    if (GetIslandKind() == CWorldManager::kTownIsland) {
        if (GetSprite() != nullptr) GetSprite()->SetAnim(2, true);
        m_purified = true;
        return;
    }
    MakeDwarves();
    if (GetSprite() != nullptr && GetSprite()->GetSprite() != nullptr) {
        // Built from the sprite the element already holds, yet with its own animation state, so it
        // can play another animation over the element.
        m_spriteCopy = std::make_unique<SpritePlayer>(GetSprite()->GetSprite(), 0.0f, 0.0f);
    }
    m_flowerFx = PlayerOf(kFlowerFxSprite);
    for (auto& player : m_players) player = PlayerOf(kFlowerFxSprite);
    m_effectsCreated = true;
    if (GetSprite() != nullptr) GetSprite()->SetAnim(0, true);
}

void CDecoration::DeleteFlowerPlayers() {
    m_spriteCopy.reset();
    m_flowerFx.reset();
    for (auto& player : m_players) player.reset();
    for (auto& dwarf : m_dwarves) dwarf.reset();
    m_effectsCreated = false;
}

void CDecoration::UnloadSprite() {
    // Makes a second call harmless, as when the destructor follows an explicit unload. The used
    // and purified flags are left as they are.
    if (!IsLoaded()) return;
    CMapElement::UnloadSprite();
    DeleteFlowerPlayers();
}

void CDecoration::Update(int elapsedMs) {
    CMapElement::Update(elapsedMs);
    for (auto& dwarf : m_dwarves) {
        if (dwarf != nullptr) dwarf->Update(elapsedMs);
    }
    if (!IsFlower()) return;
    // Asked each frame because the island can become cleared while the flower is already loaded.
    if (!HasDwarves() && GetIslandKind() == CWorldManager::kClearedIsland) MakeDwarves();
    if (!m_effectsCreated) return;
    for (SpritePlayer* player :
         {m_spriteCopy.get(), m_flowerFx.get(), m_players[0].get(), m_players[1].get(), m_players[2].get()}) {
        if (player != nullptr) player->Update(elapsedMs);
    }
    SpritePlayer* sprite = GetSprite();
    // Passes only once the tap's animation 1 has run out. Switching to animation 2 below makes
    // this test fail from the next frame on, so the music stop, the sound and the follow-up
    // effects happen once per tap.
    if (sprite == nullptr || sprite->GetAnim() != 1 || !sprite->IsAnimOver()) return;
    if (SoundMgr::HasInstance()) {
        SoundMgr::GetInstance()->StopMusic(kMusicFadeMs);
        SoundMgr::GetInstance()->PlaySound(kesto::String(kFlowerSound),
                                           kesto::stream::StreamManager::GetMainGroup());
    }
    sprite->SetAnim(2, true);
    if (m_spriteCopy != nullptr) m_spriteCopy->SetAnim(3, false);
    if (m_players[0] != nullptr) m_players[0]->SetAnim(1, false);
}

void CDecoration::OnDefaultClick(EEventScheduling /*stage*/) {
    // Each flower object accepts one tap, and only on a cleared island; elsewhere the tap changes
    // nothing.
    if (!IsFlower() || m_used || GetIslandKind() != CWorldManager::kClearedIsland) return;
    // Played once, not looped: Update waits for its end to go on to animation 2.
    if (GetSprite() != nullptr) GetSprite()->SetAnim(1, false);
    if (m_players[1] != nullptr) m_players[1]->SetAnim(0, false);
    if (m_players[2] != nullptr) m_players[2]->SetAnim(2, true);
    if (m_flowerFx != nullptr) m_flowerFx->SetAnim(3, false);
    // Hides the dwarves from the next draw on, without deleting their players.
    m_purified = true;
    if (CGameMap* map = GetMap()) {
        // No waiting popup comes over the purification.
        map->GetSession().townFeatures.SetPendingPopupsEnabled(false);
        map->ConvertIslandToTown();
    }
    m_used = true;
    SetMarked(false);
}

void CDecoration::DrawPlayer(SpritePlayer* player, const kesto::core::Vector2f& s, float zoom) {
    // Animation -1 means nothing is playing, which keeps effects invisible until a tap or Update
    // starts them.
    if (player == nullptr || player->GetAnim() == -1) return;
    IIsoDrawBackend& backend =
        GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
    player->x = s.x;
    player->y = s.y;
    player->SetScale(zoom);
    backend.DrawSprite(*player);
}

void CDecoration::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    // One screen position serves the element and its players, so they stay aligned at every zoom.
    const kesto::core::Vector2f s = GetScreenPositionAt(originX, originY, zoom);
    if (layer == 0) {
        // The dwarves come first in the ground pass, so the second effect player and the element's
        // own drawing cover them.
        if (HasDwarves() && !m_purified) {
            IIsoDrawBackend& backend =
                GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
            for (auto& dwarf : m_dwarves) {
                dwarf->x = s.x;
                dwarf->y = s.y;
                dwarf->SetScale(zoom);
                backend.DrawSprite(*dwarf);
            }
        }
        if (m_effectsCreated) DrawPlayer(m_players[1].get(), s, zoom);
        CMapElement::Draw(originX, originY, zoom, layer);
        return;
    }
    if (layer == 2) {
        // The order of calls is the stacking: the flower effect and player 0 lie behind the
        // element, the sprite copy and player 2 in front of it.
        if (m_effectsCreated) {
            DrawPlayer(m_flowerFx.get(), s, zoom);
            DrawPlayer(m_players[0].get(), s, zoom);
        }
        CMapElement::Draw(originX, originY, zoom, layer);
        if (m_effectsCreated) {
            DrawPlayer(m_spriteCopy.get(), s, zoom);
            DrawPlayer(m_players[2].get(), s, zoom);
        }
        return;
    }
    CMapElement::Draw(originX, originY, zoom, layer);
}

}  // namespace game
