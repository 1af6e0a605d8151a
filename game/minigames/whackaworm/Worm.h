#pragma once
// CWorm: one worm of a whack-a-worm round, made from an enemy entry. It
// waits until the playfield lets it come up out of a hole, crawls along its
// row towards the row's apple and either dies under the player's taps (one
// hit point per tap) or reaches the end of the row and eats the apple; both
// outcomes go to the playfield's callbacks. The magic whirl can freeze it on
// the spot. One class per enemy kind (CWormKind0 to CWormKind3): kind 3 plays
// other animations. Main thread only.

#include <functional>
#include <memory>
#include <utility>

#include "game/core/graphics/SpritePlayer.h"
#include "master_libs/Kesto/core/Vector.h"

class CWormEnemyEntity;

namespace game {

class CProgressBar;
class IWormAudio;

// One ground cell on screen; the playfield's ten columns and five rows are
// laid out from it.
struct WormCells {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};

// The minigame's own sprites; its folder's files ship in the main data folder.
constexpr const char* kWormUiSprite = "ui/whack_worms_ui.bsprite";
constexpr const char* kWormHealthBarSprite = "ui/energy_bar.bsprite";
constexpr const char* kWormSoundPack = "Minigame2";

class CWorm {
public:
    enum State : int {
        kWaiting = 0,
        kEmerging = 1,
        kCrawling = 2,
        kDying = 4,
        kDead = 6,
        kFinished = 7,
        kFrozen = 8,
    };
    using Callback = std::function<void(CWorm&)>;

    // The worm class of the enemy's kind, waiting; null for another kind.
    // `cells` and `audio` outlive the worm.
    static std::unique_ptr<CWorm> Create(const CWormEnemyEntity& enemy, Callback killed,
                                         Callback reachedApple, const WormCells& cells, IWormAudio& audio);
    virtual ~CWorm();
    CWorm(const CWorm&) = delete;
    CWorm& operator=(const CWorm&) = delete;

    // One tap: a hit point less; none left kills.
    virtual void Hit();
    virtual void Kill();
    virtual void Update(int dtMs);
    virtual void Render();

    // In the states emerging and crawling: the point inside the frame's tap
    // rectangle (twice as large on a 2048-pixel screen) at the worm's place.
    // A hit keeps the point for the death effect.
    bool HitTest(kesto::core::Vector2f point);
    // Comes up at the hole in `column` (0 next to the apples) and `row`;
    // nothing for a worm that is done.
    void Emerge(int column, int row);
    void Freeze();
    void Finish();
    void StartEating();
    void CenterDeathEffect();

    bool IsDone() const;
    bool IsDeathEffectOver() const { return m_deathEffect.IsAnimOver(); }
    bool HasEatenApple() const { return m_ateApple; }
    int GetRow() const { return m_row; }
    void AddHitPoints(int points) { m_hitPoints += points; }
    int GetHitPoints() const { return m_hitPoints; }
    int GetState() const { return m_state; }
    int GetKind() const { return m_kind; }
    float GetFrontEdge() const { return m_frontEdge; }
    float GetScale() const { return m_scale; }
    const SpritePlayer& GetSprite() const { return m_sprite; }
    const SpritePlayer& GetDeathEffect() const { return m_deathEffect; }
    const CProgressBar& GetHealthBar() const { return *m_healthBar; }
    const CWormEnemyEntity& GetEnemy() const { return m_enemy; }

    bool carriesReward = false;
    bool opensNewHole = false;

protected:
    CWorm(const CWormEnemyEntity& enemy, int kind, Callback killed, Callback reachedApple,
          const WormCells& cells, IWormAudio& audio);

private:
    void UpdateHealthBar(int dtMs);
    int CrawlAnimation() const { return m_kind == 3 ? 2 : 0; }
    int EmergeAnimation() const { return m_kind == 3 ? 3 : 1; }

    int m_hitPoints;
    float m_frontEdge = 0.0f;
    int m_frozenFrame = 1;
    SpritePlayer m_sprite;
    const CWormEnemyEntity& m_enemy;
    int m_kind;
    int m_row = 0;
    Callback m_killed;
    Callback m_reachedApple;
    int m_state = kWaiting;
    const WormCells& m_cells;
    float m_rowEnd;
    bool m_ateApple = false;
    SpritePlayer m_deathEffect;
    kesto::core::Vector2f m_tapPoint;
    std::unique_ptr<CProgressBar> m_healthBar;
    float m_scale = 1.0f;
    IWormAudio& m_audio;
};

// The four kinds add nothing of their own.
template <int Kind>
class CWormKind : public CWorm {
public:
    CWormKind(const CWormEnemyEntity& enemy, Callback killed, Callback reachedApple, const WormCells& cells,
              IWormAudio& audio)
        : CWorm(enemy, Kind, std::move(killed), std::move(reachedApple), cells, audio) {}
    void Hit() override { CWorm::Hit(); }
    void Kill() override { CWorm::Kill(); }
    void Update(int dtMs) override { CWorm::Update(dtMs); }
    void Render() override { CWorm::Render(); }
};
using CWormKind0 = CWormKind<0>;
using CWormKind1 = CWormKind<1>;
using CWormKind2 = CWormKind<2>;
using CWormKind3 = CWormKind<3>;

}  // namespace game
