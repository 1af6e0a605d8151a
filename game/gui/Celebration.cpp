/*
 * Runs the moving parts of a celebration: sprites that drift in and fade up, and a sound that
 * holds the music. Place puts a butterfly at a random spot, both at construction and whenever
 * Update finds its animation over, and Draw only applies the alpha Update has built up. The
 * fanfare needs Update called regularly, because that is where the end of the sound is noticed.
 */
#include "game/gui/Celebration.h"

#include <algorithm>

#include "datarecords/entities/GameRandom.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/PopupGui.h"
#include "game/input/SoundMgr.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

constexpr float kMargin = 120.0f;
constexpr int kMaxHeadStartMs = 1659;
constexpr int kStartAlpha = 20;
constexpr float kMusicPauseFade = 0.4f;
constexpr float kMusicResumeFade = 0.6f;

// From the smaller to the larger bound by the low 16 bits of one draw.
float RandomBetween(float a, float b) {
    // Sorting the bounds lets callers pass them in either order, as a narrow screen does in Place.
    // With bounds 120 and 1000, low bits of 32768 give 120 + 880 * 0.5 = 560.
    const float low = std::min(a, b);
    const float high = std::max(a, b);
    return low + (high - low) * static_cast<float>(RandomDraw() % 65536u) / 65536.0f;
}

}  // namespace

std::string WithLevelNumber(std::string text, int level) {
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(level));
    return text;
}

CelebrationButterflies::CelebrationButterflies(float screenWidth, float screenHeight)
    : m_width(screenWidth), m_height(screenHeight) {
    if (SpriteCache* cache = SpriteCache::GetInstance())
        m_sprite = cache->GetSpriteDefault(kesto::String(kSprite));
    // This reference is matched by the Drop in the destructor.
    if (m_sprite != nullptr) m_sprite->Grab();
    for (int i = 0; i < kCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        m_players[at] = std::make_unique<SpritePlayer>(m_sprite, 0.0f, 0.0f);
        Place(i);
        m_players[at]->Update(static_cast<int>((RandomDraw() / 4) % kMaxHeadStartMs) + 1);
        m_alpha[at] = static_cast<std::uint8_t>((RandomDraw() / 4) % kStartAlpha);
    }
}

CelebrationButterflies::~CelebrationButterflies() {
    // The players use the sprite, so they go before its reference is dropped.
    for (auto& player : m_players) player.reset();
    if (m_sprite != nullptr) m_sprite->Drop();
}

void CelebrationButterflies::Place(int i) {
    SpritePlayer& butterfly = *m_players[static_cast<std::size_t>(i)];
    // Even indices play animation 0 and odd ones animation 1, without looping, so that IsAnimOver
    // can become true.
    butterfly.SetAnim(i % 2, false);
    butterfly.x = RandomBetween(m_width - kMargin, kMargin);
    butterfly.y = RandomBetween(m_height / 2.0f - 50.0f, m_height / 2.0f - 20.0f);
}

void CelebrationButterflies::Update(int elapsedMs) {
    for (int i = 0; i < kCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (m_players[at]->IsAnimOver()) {
            Place(i);
            m_alpha[at] = 0;
        }
        m_players[at]->Update(elapsedMs);
        // The rise is capped so the byte can't wrap: at alpha 250, 16 ms adds only 5. Negative
        // time adds nothing.
        const int rise = std::min(std::max(elapsedMs, 0), 255 - m_alpha[at]);
        m_alpha[at] = static_cast<std::uint8_t>(m_alpha[at] + rise);
    }
}

void CelebrationButterflies::Draw() {
    for (std::size_t i = 0; i < m_players.size(); ++i) {
        m_players[i]->color = (static_cast<std::uint32_t>(m_alpha[i]) << 24) | 0xFFFFFFu;
        m_players[i]->Draw();
    }
}

void CelebrationFanfare::Start(const char* sound) {
    m_sound = PlayUiSound(sound);
    if (SoundMgr* sounds = SoundMgr::GetInstance()) sounds->PauseGroups(kMusicMask, kMusicPauseFade);
    m_musicPaused = true;
}

void CelebrationFanfare::Update() {
    if (!m_musicPaused) return;
    const SoundMgr* sounds = SoundMgr::GetInstance();
    if (sounds == nullptr || !sounds->IsSoundPlaying(m_sound)) ResumeMusic();
}

void CelebrationFanfare::ResumeMusic() {
    if (!m_musicPaused) return;
    // Cleared first, so each Start is followed by one resume at most, whether Update or the
    // destructor gets here.
    m_musicPaused = false;
    if (SoundMgr* sounds = SoundMgr::GetInstance()) sounds->ResumeGroups(kMusicMask, kMusicResumeFade);
}

}  // namespace game
