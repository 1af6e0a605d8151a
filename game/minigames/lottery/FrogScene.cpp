/*
 * Builds and runs the pond picture for one lottery round. The constructor lays out the background,
 * bases, pads, frogs and first insect; Update then moves frogs and pads from their bases, matches
 * the insect with a frog and starts the prize effects. ChooseFrog opens the ending: the other two
 * frogs jump off, OnOtherFrogLeft counts them out and on the second sends the chosen frog to its
 * prize, and Update starts the effects once the kiss animation is over. m_frogBases ties these
 * steps together, because Update rewrites the frogs' positions from it on each call.
 */
#include "game/minigames/lottery/FrogScene.h"

#include <cmath>

#include "datarecords/entities/GameRandom.h"
#include "game/actors/ParticleManager2D.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/minigames/lottery/Frog.h"
#include "game/minigames/lottery/PondSounds.h"
#include "master_libs/Pellis/ASprite.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {
namespace Lottery {

namespace {

constexpr const char* kAmbientLoops[] = {"sfx_amb_free_pond.mpc", "sfx_amb_silver_pond.mpc",
                                         "sfx_amb_golden_pond.mpc"};

// The pause before the next insect in milliseconds: one second plus a random part with bounds 0
// and 2001, so a draw of 500 gives 1500.
int NextInsectTimer() {
    return 1000 + RandomRange(0, 2001);
}

// Takes a reference that the scene's destructor gives back with Drop. A null sprite passes
// through, which is why the destructor tests before dropping.
kesto::Pellis::Sprite* Grabbed(const char* name) {
    kesto::Pellis::Sprite* sprite = SpriteCache::GetInstance()->GetSpriteDefault(kesto::String(name));
    if (sprite != nullptr) sprite->Grab();
    return sprite;
}

}  // namespace

// Starts no animation: the object stays idle until Update enqueues one, after the chosen frog's
// kiss.
std::unique_ptr<MultiSpriteAnimatedObject> MakeEffect(int first, int second) {
    auto effect = std::make_unique<MultiSpriteAnimatedObject>();
    const int sprite = effect->AddSprite(
        SpriteCache::GetInstance()->GetSpriteDefault(kesto::String("minigames/fx.bsprite")));
    effect->AddAnimation(sprite, first);
    if (second != -1) effect->AddAnimation(sprite, second);
    effect->CreateSpritePlayer();
    effect->SetPosition({0.0f, 0.0f});
    return effect;
}

void DrawAdditive(MultiSpriteAnimatedObject& object) {
    // The option is global to the sprite painter, so without the restore whatever is drawn next
    // would be additive too.
    const int previous = kesto::Pellis::ASprite::GetGlobalOption();
    kesto::Pellis::ASprite::SetGlobalOption(1);
    object.Draw();
    kesto::Pellis::ASprite::SetGlobalOption(previous);
}

FrogScene::FrogScene(int pondKind, bool wideScreen, IPondSounds& sounds)
    : m_sounds(sounds), m_wide(wideScreen), m_pondKind(pondKind) {
    const float s = GetUIScale();
    float width = 1.0f, height = 1.0f;
    ParticleManager2D::GetViewportSize(width, height);

    // 1. The pond.
    m_sceneSprite = Grabbed("minigames/frogs_scene.bsprite");
    MultiSpriteAnimatedObject& background = GetBackground();
    const int backgroundSprite = background.AddSprite(m_sceneSprite);
    for (int a = 0; a < 3; ++a) background.AddAnimation(backgroundSprite, a);
    background.CreateSpritePlayer();
    background.SetScale(m_wide ? s * kWideBackground : s);

    // 2. Where the frogs sit.
    const float step = 315.0f * s;
    // The middle frog sits at half the truncated width and the others one step to each side: width
    // 1024 at scale 1 gives x = 197, 512 and 827, with y = 530.
    const kesto::core::Vector2f first(static_cast<float>(static_cast<int>(width) / 2) - step, 530.0f * s);
    for (std::size_t i = 0; i < 3; ++i) {
        // Frogs and pads start on the same points but keep separate copies, because
        // SwapChosenToMiddle exchanges frog bases while the pads stay put.
        m_frogBases[i] = m_padBases[i] = first + kesto::core::Vector2f(step * static_cast<float>(i), 0.0f);
        // A random phase of up to about one full turn, so the three pads do not bob in step.
        m_bobPhases[i] = static_cast<float>(RandomRange(0, 65536)) * 6.28f / 65536.0f;
    }

    // 3. The lily pads.
    for (std::size_t i = 0; i < 3; ++i) {
        auto pad = std::make_unique<MultiSpriteAnimatedObject>();
        // The scene sprite's animations 0 to 2 belong to the background and 3 to 5 to the pads. A
        // pad gets just one of them, which is therefore its own animation 0.
        pad->AddAnimation(pad->AddSprite(m_sceneSprite), 3 + static_cast<int>(i));
        pad->CreateSpritePlayer();
        pad->PlayAnimation(0, true);
        pad->SetPosition(m_padBases[i]);
        pad->SetScale(s);
        m_pads[i] = std::move(pad);
    }

    // 4, 5. The frogs.
    kesto::Pellis::Sprite* frogSprite = Grabbed("minigames/frog_anim.bsprite");
    m_frogSprites.push_back(frogSprite);
    float mouthX = 0.0f, mouthY = 0.0f;
    // The offset stays (0, 0) when the sprite or its marker is not there. It and the catch radius
    // are set before the frogs are built, since the frogs receive this scene and can ask it for
    // both.
    if (frogSprite != nullptr && frogSprite->GetFrameMarkerPos(85, 0, mouthX, mouthY))
        m_mouthOffset = kesto::core::Vector2f(mouthX, mouthY);
    m_catchRadius = static_cast<int>(s * 60.0f);
    for (std::size_t i = 0; i < 3; ++i)
        m_frogs[i] = std::make_unique<Frog>(m_frogSprites, m_frogBases[i], s, *this);

    // 6. The first insect.
    m_area = MakeFlightArea(s, 0.0f, 0.0f, width, height);
    // m_area has to be filled first: the insect copies it and picks its entry point from it.
    NewInsect();

    // 7, 8. The pond's own sound.
    m_sounds.StopAll(0.0f);
    if (pondKind >= 0 && pondKind < 3) m_sounds.Play(kAmbientLoops[pondKind], true);
}

FrogScene::~FrogScene() {
    // The frogs refer to this scene and draw with the shared sprites, so the objects go first and
    // the sprite references are dropped last.
    for (auto& frog : m_frogs) frog.reset();
    for (auto& pad : m_pads) pad.reset();
    m_insect.reset();
    m_prizeEffect.reset();
    m_fullScreenEffect.reset();
    for (kesto::Pellis::Sprite* sprite : m_frogSprites)
        if (sprite != nullptr) sprite->Drop();
    if (m_sceneSprite != nullptr) m_sceneSprite->Drop();
}

// The timer drawn here is for the insect after this one; it runs down only while the pond has no
// insect.
void FrogScene::NewInsect() {
    m_insect = std::make_unique<Insect>(RandomRange(0, 3), m_area, m_sounds);
    m_insect->SetScale(GetUIScale());
    m_insectTimer = NextInsectTimer();
}

// The wide factor 4.4375 is 4 times kWideBackground, so effects grow with the wide background.
float FrogScene::EffectScale() const {
    return (m_wide ? kWideEffectScale : kEffectScale) * GetUIScale();
}

void FrogScene::Update(int ms) {
    SpriteScene::Update(ms);
    m_elapsed += ms;
    const float s = GetUIScale();
    for (std::size_t i = 0; i < 3; ++i) {
        // A swing of 2 scaled units at 0.002 radians per millisecond, about 3.1 seconds a cycle.
        // Frog and pad of a slot use the same value, which keeps the frog seated on its pad.
        const float bob = 2.0f * s * std::sin(m_bobPhases[i] + static_cast<float>(m_elapsed) * 0.002f);
        m_frogs[i]->SetPosition({m_frogBases[i].x, m_frogBases[i].y - bob});
        m_frogs[i]->Update(ms);
        m_pads[i]->SetPosition({m_padBases[i].x, m_padBases[i].y - bob});
        m_pads[i]->Update(ms);
    }

    if (m_insect != nullptr) {
        m_insect->Update(ms);
        if (m_insect->GetState() == Insect::kEaten) {
            m_insect.reset();
        } else if (m_insect->GetState() == Insect::kFlyingAround) {
            // The lowest slot that can catch the insect gets it. FlyToFrog changes the insect's
            // state, so later updates skip this search and no second frog claims it.
            for (auto& frog : m_frogs) {
                if (!frog->CanCatch(*m_insect)) continue;
                m_insect->FlyToFrog(*frog);
                break;
            }
        }
    } else {
        m_insectTimer -= ms;
        if (m_insectTimer <= 0) NewInsect();
    }

    // ChooseFrog must have run, as it sets m_chosen and makes both effects. The flag is set even
    // for a level outside 1 to 5, so this block runs once per choice.
    if (!m_prizeEffectsStarted && m_chosen != nullptr && m_chosen->IsKissAnimFinished()) {
        if (m_prizeLevel >= 1 && m_prizeLevel <= 5 && m_prizeEffect != nullptr) {
            // Level 5 plays an extra burst at the frog first and then animation 1; levels 1 to 4
            // go straight to animation 1 at the origin.
            if (m_prizeLevel == 5) {
                m_prizeEffect->EnqueueAnimation(0, false);
                m_prizeEffect->EnqueueAnimation(1, false);
                m_prizeEffect->SetPosition(m_chosen->GetPosition());
            } else {
                m_prizeEffect->EnqueueAnimation(1, false);
                m_prizeEffect->SetPosition({0.0f, 0.0f});
            }
            m_prizeEffect->SetScale(EffectScale());
            if (m_fullScreenEffect != nullptr) m_fullScreenEffect->EnqueueAnimation(0, false);
        }
        m_prizeEffectsStarted = true;
    }
    if (m_prizeEffect != nullptr) {
        m_prizeEffect->Update(ms);
        // For level 5 the effect moves from the frog to the origin when its second animation takes
        // over.
        if (m_prizeEffect->GetCurrentAnimation() == 1) {
            m_prizeEffect->SetPosition({0.0f, 0.0f});
            m_prizeEffect->SetScale(EffectScale());
        }
    }
    if (m_fullScreenEffect != nullptr) m_fullScreenEffect->Update(ms);
}

void FrogScene::Draw() {
    SpriteScene::Draw();
    // Back to front: the full-screen effect glows behind the frogs, the prize effect over
    // everything else.
    for (auto& pad : m_pads) pad->Draw();
    if (m_fullScreenEffect != nullptr) DrawAdditive(*m_fullScreenEffect);
    for (auto& frog : m_frogs) frog->Draw();
    if (m_insect != nullptr) m_insect->Draw();
    if (m_prizeEffect != nullptr) DrawAdditive(*m_prizeEffect);
}

void FrogScene::ResetFrogs() {
    for (auto& frog : m_frogs) frog->StartIdle();
}

// Slots are tested in order, so the lower slot wins where hit areas overlap. The scene keeps
// ownership of the frog returned.
Frog* FrogScene::FindFrogAt(const kesto::core::Vector2f& point) const {
    for (const auto& frog : m_frogs)
        if (frog->HitTest(point)) return frog.get();
    return nullptr;
}

void FrogScene::ChooseFrog(Frog* frog) {
    m_chosen = frog;
    float width = 1.0f, height = 1.0f;
    ParticleManager2D::GetViewportSize(width, height);
    const float x0 = m_frogBases[0].x;
    const float x1 = m_frogBases[1].x;
    const float y1 = m_frogBases[1].y;
    // Both exits lie beyond the screen edges. With width 1024 and bases at 197 and 512, the left
    // one is x = -827 and the right one 1654.
    const kesto::core::Vector2f exitLeft(x0 - 2.0f * x1, y1);
    const kesto::core::Vector2f exitRight(width + 2.0f * (x1 - x0), y1);
    Frog* left = m_frogs[0].get();
    Frog* middle = m_frogs[1].get();
    Frog* right = m_frogs[2].get();
    if (frog == left) {
        middle->JumpAway(exitLeft);
        right->JumpAway(exitRight);
    } else if (frog == middle) {
        left->JumpAway(exitLeft);
        right->JumpAway(exitRight);
    } else if (frog == right) {
        left->JumpAway(exitLeft);
        middle->JumpAway(exitRight);
    }
    if (frog != nullptr) frog->OnChosen();

    // Fresh effects for each choice; clearing the flag lets Update start them. With a null frog
    // they are made but do not start.
    m_prizeEffect = MakeEffect(1, 3);
    m_fullScreenEffect = MakeEffect(2);
    m_fullScreenEffect->SetScale(EffectScale());
    m_prizeEffectsStarted = false;
}

// Waits for the second departure, so the chosen frog does not jump to the middle while another may
// still be there. A frog already in the middle shows its prize on the spot.
void FrogScene::OnOtherFrogLeft() {
    ++m_frogsLeft;
    if (m_frogsLeft < 2 || m_chosen == nullptr) return;
    if (m_chosen == m_frogs[1].get())
        m_chosen->ShowPrize();
    else
        m_chosen->JumpToCenterAndShowPrize(m_frogBases[1]);
}

// Exchanges places, not slots: m_frogs keeps its order while positions and bases change. With
// bases 197 and 512, a chosen left frog moves by +315 and the middle one by -315. Without the base
// swap the next Update would put the chosen frog back at its side. A second call would exchange
// the bases again.
void FrogScene::SwapChosenToMiddle() {
    if (m_chosen == nullptr || m_chosen == m_frogs[1].get()) return;
    const std::size_t k = m_chosen == m_frogs[0].get() ? 0 : 2;
    if (m_chosen != m_frogs[k].get()) return;
    const kesto::core::Vector2f toMiddle = m_frogBases[1] - m_frogBases[k];
    m_chosen->SetPosition(m_chosen->GetPosition() + toMiddle);
    m_frogs[1]->SetPosition(m_frogs[1]->GetPosition() - toMiddle);
    std::swap(m_frogBases[k], m_frogBases[1]);
}

// The other sounds are stopped first so that the jingle is not stopped with them. A level outside
// 1 to 5 only silences the pond.
void FrogScene::PlayPrizeJingle() {
    m_sounds.StopAll(0.5f);
    m_sounds.StopMusic(300);
    const char* jingle = nullptr;
    if (m_prizeLevel == 5)
        jingle = "sfx_jingle_big_prize.mpc";
    else if (m_prizeLevel == 3 || m_prizeLevel == 4)
        jingle = "sfx_jingle_medium_prize.mpc";
    else if (m_prizeLevel == 1 || m_prizeLevel == 2)
        jingle = "sfx_jingle_cheap_prize.mpc";
    if (jingle != nullptr) m_sounds.Play(jingle, false);
}

}  // namespace Lottery
}  // namespace game
