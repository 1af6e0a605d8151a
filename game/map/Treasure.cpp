/*
 * Runs a reward chest as a small state machine kept in its saved record. SetState is the single
 * way from one state to the next: it writes the record, restarts the phase clock and picks the
 * animation. Update then moves the chest on, waiting for the animation while landing and opening,
 * and for the clock while opened and fading. A tap or Purify starts the opening, and the rewards
 * are given as the opening ends.
 */
#include "game/map/Treasure.h"

#include "datarecords/entities/gen/CTreasureEntity.h"
#include "datarecords/entities/gen/CTreasureTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/input/SoundMgr.h"
#include "game/map/ElementFactory.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

std::unique_ptr<CMapElement> MakeTreasure(const CMapElementEntity& record, CGameMap* map,
                                          const SElementMakeContext& /*context*/) {
    return std::make_unique<CTreasure>(record, map);
}

void PlayMapSound(const char* name) {
    if (!SoundMgr::HasInstance()) return;
    SoundMgr::GetInstance()->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
}

// Replaces the top byte and keeps the colour: alpha 192 on 0xFFBFBFBF gives 0xC0BFBFBF. Alpha must
// lie in 0 to 255, as higher bits are shifted out.
void SetAlpha(SpritePlayer* sprite, int alpha) {
    if (sprite == nullptr) return;
    sprite->color = (sprite->color & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
}

// A player without a sprite has no animation to wait for: missing art never
// holds the element's steps up.
bool AnimOver(const SpritePlayer* player) {
    return player == nullptr || player->GetSprite() == nullptr || player->IsAnimOver();
}

}  // namespace

CTreasure::CTreasure(const CMapElementEntity& record, CGameMap* map) : CMapElement(record, map) {}

bool CTreasure::Register() {
    return CElementFactory::Register(MakeEntityTag("TREA"), &MakeTreasure);
}

CTreasureEntity& CTreasure::Record() {
    return static_cast<CTreasureEntity&>(GetEntityForEdit());
}

// A record of another type reads as a closed chest.
int CTreasure::GetState() const {
    const auto* record = dynamic_cast<const CTreasureEntity*>(&GetEntity());
    return record != nullptr ? record->GetState() : static_cast<int>(kClosed);
}

void CTreasure::SetState(int state) {
    if (auto* record = dynamic_cast<CTreasureEntity*>(&GetEntityForEdit()))
        record->SetState(static_cast<std::int8_t>(state));
    // Each state measures its own time from zero. Update relies on this for the opened and fading
    // periods.
    m_phaseTime = 0;
    ApplyAnimation();
}

// Opened and fading share animation 2. The two states whose animation end Update waits for pass
// false, the others true.
void CTreasure::ApplyAnimation() {
    SpritePlayer* sprite = GetSprite();
    if (sprite == nullptr) return;
    switch (GetState()) {
        case kClosed:
            sprite->SetAnim(0, true);
            break;
        case kLanding:
            sprite->SetAnim(3, false);
            break;
        case kOpening:
            sprite->SetAnim(1, false);
            break;
        default:
            sprite->SetAnim(2, true);
            break;
    }
}

void CTreasure::OnFirstCreation() {
    CMapElement::OnFirstCreation();
    SetState(kLanding);
    PlayMapSound("sfx_explore_treasurechest_land.mpc");
}

// The stage is ignored: the first call leaves kClosed, so later stages of the same click do
// nothing. A landing chest cannot be tapped open.
void CTreasure::OnDefaultClick(EEventScheduling /*stage*/) {
    if (m_opened || GetState() != kClosed) return;
    SetState(kOpening);
    PlayMapSound("sfx_treasure_chest_opens.mpc");
    m_opened = true;
}

void CTreasure::Purify() {
    const int state = GetState();
    if (state == kClosed || state == kLanding) SetState(kOpening);
}

// At most one state change happens per call, and time left over from a long step is dropped by
// SetState.
void CTreasure::Update(int elapsedMs) {
    CMapElement::Update(elapsedMs);
    m_phaseTime += elapsedMs;
    const bool animOver = AnimOver(GetSprite());
    switch (GetState()) {
        case kLanding:
            if (animOver) SetState(kClosed);
            break;
        case kOpening:
            if (animOver) {
                // Leaving kOpening right after this is what keeps the rewards from being given
                // again on the next update.
                GiveRewards();
                SetState(kOpened);
            }
            break;
        case kOpened:
            if (m_phaseTime > kOpenedMs) SetState(kFading);
            break;
        case kFading:
            if (m_phaseTime < kFadeMs) {
                // After 250 ms the product 63750 / 1000 gives 63, so alpha is 192.
                SetAlpha(GetSprite(), 255 - m_phaseTime * 255 / kFadeMs);
            } else {
                SetAlpha(GetSprite(), 0);
                MarkForRemoval();
            }
            break;
        default:
            break;
    }
}

// Without a treasure template nothing is given, yet the chest still opens and fades.
void CTreasure::GiveRewards() {
    const auto* t = dynamic_cast<const CTreasureTemplateEntity*>(GetTemplateEntity());
    if (t == nullptr) return;
    IFlyingIconManager& icons = GetSession().flyingIcons;
    const kesto::core::Vector2f& at = GetPosition();
    icons.AddIcons(t->GetCollectXp(), IFlyingIconManager::kExperience, at, false, true);
    icons.AddIcons(t->GetCoinReward(), IFlyingIconManager::kCoins, at, false, true);
    icons.AddIcons(t->GetManaReward(), IFlyingIconManager::kMana, at, false, true);
    icons.AddIcons(t->GetEnergyReward(), IFlyingIconManager::kEnergy, at, false, true);
}

void CTreasure::LoadSprite() {
    CMapElement::LoadSprite();
    // A freshly loaded sprite knows nothing of the saved state, so the matching animation is
    // started again here.
    ApplyAnimation();
}

}  // namespace game
