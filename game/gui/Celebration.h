#pragma once
// What the celebration popups share: six butterflies fluttering over the
// middle of the screen, and a fanfare that holds the music until it ends.
// Random values come from the game's shared generator. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kesto::Pellis {
class Sprite;
}

namespace game {

class SpritePlayer;

// A celebration body text with the level in place of its first "%d". The
// text comes from the text tables, so it is never used as a format: any
// other conversion in it stays as written.
std::string WithLevelNumber(std::string text, int level);

class CelebrationButterflies {
public:
    static constexpr int kCount = 6;
    static constexpr const char* kSprite = "ui/butterfly.bsprite";

    // Holds one reference of the butterfly sprite while it lives; each
    // butterfly starts at a random place, a random time into its animation
    // and a faint random alpha (below 20).
    CelebrationButterflies(float screenWidth, float screenHeight);
    ~CelebrationButterflies();
    CelebrationButterflies(const CelebrationButterflies&) = delete;
    CelebrationButterflies& operator=(const CelebrationButterflies&) = delete;

    // A butterfly whose animation ended starts again elsewhere, invisible;
    // each fades in by one alpha step a millisecond.
    void Update(int elapsedMs);
    // In white, each with its alpha.
    void Draw();

    const SpritePlayer& Get(int i) const { return *m_players[static_cast<std::size_t>(i)]; }
    std::uint8_t GetAlpha(int i) const { return m_alpha[static_cast<std::size_t>(i)]; }

private:
    void Place(int i);

    float m_width;
    float m_height;
    kesto::Pellis::Sprite* m_sprite = nullptr;  // the sprite cache's
    std::array<std::unique_ptr<SpritePlayer>, kCount> m_players;
    std::array<std::uint8_t, kCount> m_alpha{};
};

// The fanfare of a celebration: Start plays the sound and pauses the music
// group (0.4 s fade); the music resumes (0.6 s fade-in) once the sound is no
// longer playing (Update), or when the hold goes.
class CelebrationFanfare {
public:
    static constexpr std::uint32_t kMusicMask = 1;

    CelebrationFanfare() = default;
    ~CelebrationFanfare() { ResumeMusic(); }
    CelebrationFanfare(const CelebrationFanfare&) = delete;
    CelebrationFanfare& operator=(const CelebrationFanfare&) = delete;

    void Start(const char* sound);
    void Update();
    bool IsMusicPaused() const { return m_musicPaused; }
    int GetSoundId() const { return m_sound; }

private:
    void ResumeMusic();

    bool m_musicPaused = false;
    int m_sound = -1;
};

}  // namespace game
