/*
 * Builds the icon of a won prize and runs the close-up that zooms towards it. The constructor
 * loads the three stage sprites, ShowPrize sets the icon, StartZoom creates the sparkles and
 * AnimateZoom only stores the zoom's range and time. Update then turns the time left into one zoom
 * factor, from which the background, the prize box and the stars are all placed, so they stay
 * aligned. Reward and sparkles are null until their calls are made, hence the null tests in Update
 * and Draw.
 */
#include "game/minigames/lottery/PrizeLevelScene.h"

#include <cstdlib>
#include <string>

#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/actors/ParticleManager2D.h"
#include "game/actors/ParticleSystem2D.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/minigames/lottery/FrogScene.h"
#include "game/minigames/lottery/PondSounds.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {
namespace Lottery {

namespace {

// The jumping icon of a currency prize, -1 for the others.
int JumpingIcon(int prizeType) {
    switch (prizeType) {
        case 5:
            return 5;
        case 6:
            return 2;
        case 7:
            return 26;
        case 9:
            return 11;
        default:
            return -1;
    }
}

}  // namespace

RewardObject::RewardObject(const CTemplateEntity* entity, int, int prizeType) {
    kesto::Pellis::Sprite* sprite = nullptr;
    int animation = 0;
    const int icon = JumpingIcon(prizeType);
    // The currency icon is tried first, so an entity passed along with types 5, 6, 7 or 9 is
    // ignored.
    if (icon != -1) {
        sprite = SpriteCache::GetInstance()->GetSpriteDefault(kesto::String(kJumpingIcons));
        animation = icon;
    } else if (entity != nullptr && ((prizeType >= 1 && prizeType <= 4) || prizeType == 8)) {
        kesto::String file(ToBinarySpritePath(entity->GetSprite()).c_str());
        sprite =
            SpriteCache::GetInstance()->GetSprite(file, kesto::String(entity->GetSpriteFolder().c_str()));
        // A map template's icon animation is plain decimal.
        animation = entity->IsMapTemplate() ? std::atoi(entity->GetAnimation().c_str())
                                            : ParseEntityIdString(*entity);
    }
    // Without an icon the one animation shows no sprite: nothing draws.
    AddAnimation(AddSprite(sprite), animation);
    CreateSpritePlayer();
}

PrizeLevelScene::PrizeLevelScene(float boxWidth, float boxHeight, int pondKind, bool wideScreen,
                                 IPondSounds& sounds)
    : m_sounds(sounds),
      m_wide(wideScreen),
      m_boxWidth(boxWidth),
      m_boxHeight(boxHeight),
      m_golden(pondKind == 2) {
    if (m_golden && ParticleManager2D::HasInstance())
        m_stars = ParticleManager2D::GetInstance()->CreateParticleSystem(kStarsTemplate);
    static constexpr const char* kStages[] = {"minigames/level1.bsprite", "minigames/level2.bsprite",
                                              "minigames/level3.bsprite"};
    MultiSpriteAnimatedObject& background = GetBackground();
    // A stage whose sprite is null is still added, so animation i stays stage i: 0 cheap, 1
    // medium, 2 big.
    for (std::size_t i = 0; i < 3; ++i) {
        m_stageSprites[i] = SpriteCache::GetInstance()->GetSpriteDefault(kesto::String(kStages[i]));
        // The scene holds its own reference to each stage sprite; the destructor's Drop is the
        // counterpart, under the same null test.
        if (m_stageSprites[i] != nullptr) m_stageSprites[i]->Grab();
        background.AddAnimation(background.AddSprite(m_stageSprites[i]), 0);
    }
    background.CreateSpritePlayer();
}

PrizeLevelScene::~PrizeLevelScene() {
    m_reward.reset();
    m_stars.reset();
    m_sparkleLoop.reset();
    m_sparkleBurst.reset();
    for (kesto::Pellis::Sprite* sprite : m_stageSprites)
        if (sprite != nullptr) sprite->Drop();
}

void PrizeLevelScene::ShowPrize(const CTemplateEntity* entity, int amount, int prizeType, int) {
    // The old object is destroyed before the new one is built. The new one has no place on the
    // screen until the next Update fits it.
    m_reward.reset();
    m_reward = std::make_unique<RewardObject>(entity, amount, prizeType);
}

void PrizeLevelScene::StartZoom() {
    if (m_golden && m_stars != nullptr) m_stars->Play();
    const float scale = (m_wide ? FrogScene::kWideEffectScale : FrogScene::kEffectScale) * GetUIScale();
    m_sparkleLoop = MakeEffect(5);
    m_sparkleLoop->PlayAnimation(0, true);
    m_sparkleLoop->SetScale(scale);
    m_sparkleBurst = MakeEffect(4);
    m_sparkleBurst->PlayAnimation(0, false);
    m_sparkleBurst->SetScale(scale);
}

void PrizeLevelScene::AnimateZoom(float from, float to, int durationMs) {
    m_zoomFrom = from;
    m_zoomTo = to;
    // The new zoom shows from the next Update on. A duration of 0 leaves no time, so that Update
    // goes straight to `to`.
    m_zoomTimeLeft = m_zoomDuration = durationMs;
    m_sounds.Play(kZoomSound, false);
}

void PrizeLevelScene::Update(int ms) {
    SpriteScene::Update(ms);
    m_zoomTimeLeft -= ms;
    float z = m_zoomTo;
    // Clamping to 0 ends IsZooming, which a negative rest would keep true. It also keeps a zero
    // duration away from the division below.
    if (m_zoomTimeLeft < 1) {
        m_zoomTimeLeft = 0;
    } else {
        // Linear in the time left: from 1 to 3 over 1000 ms, with 750 ms left, gives 3 + (1 - 3) *
        // 0.75 = 1.5.
        z = m_zoomTo +
            (m_zoomFrom - m_zoomTo) * static_cast<float>(m_zoomTimeLeft) / static_cast<float>(m_zoomDuration);
    }
    m_zoom = z * GetUIScale();

    float width = 1.0f, height = 1.0f;
    ParticleManager2D::GetViewportSize(width, height);
    const float m = m_zoom;
    MultiSpriteAnimatedObject& background = GetBackground();
    const kesto::core::Vector2f marker = background.GetMarkerPos(0);
    // The marker's offset grows with the zoom, so it is taken off the centre: width 1000, marker x
    // 100 and zoom 2 give 500 - 200 = 300, and 300 + 2 * 100 is the centre again.
    background.SetPosition({width / 2.0f - m * marker.x, height / 2.0f - m * marker.y});
    const float left = width / 2.0f - m_boxWidth * m / 2.0f;
    // The box's lower edge lies 20 zoomed units below the centre. With height 600, box height 100
    // and zoom 2, the top is 40 + 300 - 200 = 140 and the bottom 340.
    const float top = 20.0f * m + height / 2.0f - m * m_boxHeight;
    const kesto::core::Rectf prize(left, top, left + m_boxWidth * m, top + m * m_boxHeight);
    if (m_reward != nullptr) m_reward->FitToRect(prize, kMaxPrizeScale);
    background.SetScale(m);
    if (m_golden && m_stars != nullptr) {
        m_stars->SetPosition((prize.min.x + prize.max.x) / 2.0f, (prize.min.y + prize.max.y) / 2.0f);
        m_stars->SetZoom(m);
    }
    if (m_sparkleLoop != nullptr) m_sparkleLoop->Update(ms);
    if (m_sparkleBurst != nullptr) m_sparkleBurst->Update(ms);
}

void PrizeLevelScene::Draw() {
    SpriteScene::Draw();
    // Layers from back to front: the stage, the looping sparkle, the prize, the single burst, the
    // stars.
    if (m_sparkleLoop != nullptr) DrawAdditive(*m_sparkleLoop);
    if (m_reward != nullptr) m_reward->Draw();
    if (m_sparkleBurst != nullptr) DrawAdditive(*m_sparkleBurst);
    if (m_golden && m_stars != nullptr) {
        ParticleManager2D::FlushScreenDrawing();
        m_stars->Render();
        ParticleManager2D::FlushScreenDrawing();
    }
}

}  // namespace Lottery
}  // namespace game
