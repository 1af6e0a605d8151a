/*
 * Runs a prize preview as a five-phase loop driven by one countdown. Each Update takes the elapsed
 * time off the timer, lets the current phase act, and on its end loads the next phase's time and
 * steps on, wrapping from shrinking to waiting. The phases set only the scale; the prize rectangle
 * is derived from it afterwards, for every phase alike. NextPrize swaps the icon while the scale
 * is 0, so the change is not seen.
 */
#include "game/minigames/lottery/PrizePresentation.h"

#include <algorithm>
#include <utility>

#include "game/actors/ParticleManager2D.h"
#include "game/actors/ParticleSystem2D.h"
#include "game/minigames/lottery/FrogScene.h"
#include "game/minigames/lottery/PondSounds.h"
#include "game/minigames/lottery/PrizeLevelScene.h"
#include "game/minigames/scene/MultiSpriteAnimatedObject.h"

namespace game {
namespace Lottery {

namespace {

struct Window {
    int minLevel;
    float minValue;
    int maxLevel;
    float maxValue;
};

// By pond kind: free, silver, golden.
constexpr Window kWindows[3] = {{1, 0.0f, 2, 1e10f}, {3, 0.0f, 4, 2.8f}, {4, 2.8f, 5, 1e10f}};
constexpr const char* kSounds[3] = {"sfx_map_prize_presentation_free.mpc",
                                    "sfx_map_prize_presentation_silver.mpc",
                                    "sfx_map_prize_presentation_gold.mpc"};
constexpr float kMaxPrizeScale = 10.0f;

// Guards the indexing of the three-entry tables above; another kind gets no sound and no pick.
bool KnownPond(int pondKind) {
    return pondKind >= kFreePond && pondKind <= kGoldenPond;
}

}  // namespace

int PrizePresentation::FirstDelay(int pondKind) {
    return KnownPond(pondKind) ? 500 * pondKind : 0;
}

PrizePresentation::PrizePresentation(const kesto::core::Rectf& rect, float layoutScale, int pondKind,
                                     std::string particleName, int preferredPrizeId, IPondSounds& sounds)
    : m_sounds(sounds),
      m_rect(rect),
      m_layoutScale(layoutScale),
      m_timer(FirstDelay(pondKind)),
      m_splash(MakeEffect(1)),
      m_preferredId(preferredPrizeId),
      m_pondKind(pondKind),
      m_particleName(std::move(particleName)),
      m_prizeRect(rect) {
    m_splash->SetPosition({rect.min.x + rect.GetWidth() / 2.0f, rect.max.y});
    m_splash->SetScale(layoutScale * 2.0f);
    // Makes m_reward non-null from the start, since Update and Draw use it without a test. This
    // first pick is replaced when the wait ends.
    NextPrize();
}

PrizePresentation::~PrizePresentation() = default;

void PrizePresentation::NextPrize() {
    if (KnownPond(m_pondKind)) {
        const Window& w = kWindows[m_pondKind];
        m_prize =
            PickPrizeInValueRange(m_pondKind, w.minLevel, w.minValue, w.maxLevel, w.maxValue, m_preferredId);
    }
    // For an unknown pond m_prize keeps its default, type kNoPrize, and the reward object is made
    // all the same but shows nothing.
    m_reward = std::make_unique<RewardObject>(m_prize.entity, m_prize.amount, m_prize.type);
    m_reward->PlayAnimation(0, true);
}

void PrizePresentation::Burst() {
    if (m_particleName.empty() || !ParticleManager2D::HasInstance()) return;
    // The previous burst goes with its successor.
    m_particles = ParticleManager2D::GetInstance()->CreateParticleSystem(m_particleName);
    if (m_particles == nullptr) return;
    m_particles->SetPosition(m_rect.min.x + m_rect.GetWidth() / 2.0f,
                             m_rect.min.y + m_rect.GetHeight() / 2.0f);
    m_particles->SetZoom(m_layoutScale);
    m_particles->Play();
}

void PrizePresentation::Update(int ms) {
    // Time beyond the end of a phase is dropped: a timer of 100 with a step of 130 gives 0, and
    // the next phase starts with its full length.
    const int remaining = std::max(m_timer - ms, 0);
    m_timer = remaining;
    const bool over = remaining == 0;
    bool advance = false;
    switch (m_phase) {
        case kWaiting:
            if (over) {
                m_splash->PlayAnimation(0, false);
                if (KnownPond(m_pondKind)) m_sounds.Play(kSounds[m_pondKind], false);
                NextPrize();
                advance = true;
            }
            break;
        case kSplash: {
            // Read before the splash is updated, so the phase ends on the Update after the one
            // that finishes the animation. The timer is already 0 here, so the animation alone
            // decides the length.
            const bool finished = over && m_splash->IsAnimationFinished();
            m_splash->Update(ms);
            if (finished) {
                Burst();
                m_timer = kGrow;
                advance = true;
            }
            break;
        }
        case kGrowing:
            // With 100 of 400 ms remaining the scale is 300 / 400 = 0.75.
            m_scale = static_cast<float>(kGrow - remaining) / kGrow;
            if (over) {
                m_timer = kHold;
                m_scale = 1.0f;
                advance = true;
            }
            break;
        case kHolding:
            if (over) {
                m_timer = kShrink;
                advance = true;
            }
            break;
        case kShrinking:
            // The preferred prize leads only the first round: the constructor and the first wait
            // have used it, and later picks are left to chance.
            m_preferredId = -1;
            // Falls from 1 to 0: 50 of 200 ms remaining give 0.25. At the end it is exactly 0, so
            // the prize stays hidden through the wait and the splash.
            m_scale = static_cast<float>(remaining) / kShrink;
            if (over) {
                m_timer = kPause;
                Burst();
                advance = true;
            }
            break;
        default:
            break;
    }
    if (advance) m_phase = (m_phase + 1) % 5;
    const float w = m_rect.GetWidth() * m_scale;
    const float h = m_rect.GetHeight() * m_scale;
    const float cx = m_rect.min.x + m_rect.GetWidth() / 2.0f;
    const float cy = m_rect.min.y + m_rect.GetHeight() / 2.0f;
    // Grows and shrinks about the element's centre, whatever the scale.
    m_prizeRect = kesto::core::Rectf(cx - w / 2.0f, cy - h / 2.0f, cx + w / 2.0f, cy + h / 2.0f);
    m_reward->FitToRect(m_prizeRect, m_layoutScale * kMaxPrizeScale);
}

void PrizePresentation::Draw() {
    if (!m_splash->IsAnimationFinished()) DrawAdditive(*m_splash);
    if (m_scale > 0.01f) m_reward->Draw();
    if (m_particles != nullptr) {
        ParticleManager2D::FlushScreenDrawing();
        m_particles->Render();
        ParticleManager2D::FlushScreenDrawing();
    }
}

}  // namespace Lottery
}  // namespace game
