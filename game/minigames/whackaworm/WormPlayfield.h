#pragma once
// CWormPlayfield: the whole logic of one whack-a-worm round. A field of ten
// columns by five rows of ground cells, worms coming up out of holes and
// crawling along their row to the row's apple, the player tapping them. A
// round is the waves of the player's difficulty band (chosen by the rounds
// played so far); every random draw of the round is made when it starts
// (the round plan). Killed worms may drop coins, experience, energy and the
// magic whirl pick-up; the round's rewards gather in its bundle, counted in
// hundredths. The rounds played live in the record database
// "whackawormdata" of the user folder. The screen that shows the round owns
// the playfield, forwards frames (frame time in ms), drawing and taps to it
// and reads its state. Randomness comes from the game's shared generator.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/PopupGui.h"
#include "game/gui/PopupManager.h"
#include "game/minigames/whackaworm/Worm.h"
#include "game/minigames/whackaworm/WormTile.h"

class CWhackAPerformanceEntity;
class CWhackAWormEntity;
class CWormEnemyEntity;
class CWormLevelEntity;
class CWormTileEntity;
class CWormWaveEntity;

namespace game {

class IPurse;

class IWormAudio;
class IWormScreen;

// The town-map element that offered the round: its template id and its slot
// for the running round's minigame entity.
class IWormRoundHost {
public:
    virtual ~IWormRoundHost() = default;
    virtual int GetTemplateId() const = 0;
    virtual std::shared_ptr<CWhackAWormEntity>& MinigameEntitySlot() = 0;
};

// What a round is made with; the references outlive the playfield.
struct WormRoundSetup {
    IWormScreen& screen;
    IWormAudio& audio;
    // Sends one tracking event with its values in order.
    std::function<void(int, const std::vector<std::int64_t>&)> track = {};
    // Null when no element offered the round.
    IWormRoundHost* host = nullptr;
    // One ground cell on screen, and where the pick-ups fly to.
    WormCells cells = {};
    kesto::core::Rectf hud = {};
    // The record database file of the rounds played.
    std::string progressPath = {};
    // The purse whose saves write the rounds played, so a round counts on
    // disk with its credited rewards; null: the playfield writes them.
    IPurse* savedWith = nullptr;
    // Game time in seconds, and when the minigame started in it.
    std::function<std::int64_t()> gameTime = {};
    std::int64_t startTime = 0;
};

// The rewards of the round, in hundredths; the collection item won at its end (0: none).
struct WormRewardBundle {
    int coins = 0;
    int energy = 0;
    int xp = 0;
    int collectionItem = 0;
};

class CWormPlayfield : public CPopupManager<CPopupGui> {
public:
    enum State : int {
        kPlaying = 0,
        kPaused = 1,
        kWaveIntro = 2,
        kRoundOver = 3,
        kShowingResult = 4,
        kFinished = 5
    };
    static constexpr int kColumns = 10;
    static constexpr int kRows = 5;
    static constexpr int kBestCollection = 684;
    static constexpr int kResultEvent = 13908;

    // The playfield of a new round; null (logged) when the tables cannot make
    // one: no band or a band without waves, a wave asking for a kind no enemy
    // has, a wave with no reward carriers or one whose holes cannot hold its
    // worms.
    static std::unique_ptr<CWormPlayfield> Create(const WormRoundSetup& setup);
    ~CWormPlayfield();

    void Update(int dtMs);
    void Render();
    // A tap hits the first worm under it; without one, and when the magic
    // whirl is on (`canCloseHoles`), the first open hole under it closes.
    void HandleTap(kesto::core::Vector2f point, bool canCloseHoles);
    // Pausing twice and resuming once returns to the state before the pauses.
    void SetPaused(bool paused);
    void StopSounds();
    // A valid index acts on that worm of the wave, any other on all of them.
    void FreezeWorms(int index);
    void FinishFrozenWorms(int index);
    bool IsWormPastMiddle() const;
    void GetWaveTotals(std::vector<int>& out) const;
    // The round's result: 2 lost, 1 middling, 4 best.
    int GetResult() const { return m_result; }
    void ShowResultPopup();
    // The result popup's callback.
    void OnResultPopupClosed();
    // A pick-up of the kind (0 coins, 2 energy, 5 experience) arrived.
    void OnRewardCollected(int amount, int kind);

    int GetState() const { return m_state; }
    int GetRoundsPlayed() const { return m_roundsPlayed; }
    // The round's rewards were credited: from now on its count is saved (in
    // the purse's save they are in, or at once without one).
    void CommitRound();
    int GetRoundsSaved() const { return m_roundsSaved; }
    const std::string& GetMessageKey() const { return m_messageKey; }
    const std::string& GetResultTextKey() const { return m_resultTextKey; }
    int GetWaveIntroCountdown() const { return m_waveIntroCountdown; }
    int GetWaveIndex() const { return m_waveIndex; }
    int GetApplesBitten() const { return m_applesBitten; }
    // Each row's apple stage, 0 (whole) to 3.
    const std::array<int, kRows>& GetAppleStages() const { return m_appleStages; }
    const WormRewardBundle& GetBundle() const { return m_bundle; }
    const CWormLevelEntity& GetLevel() const { return *m_level; }
    const std::vector<CWorm*>& GetWorms() const { return m_worms; }
    const std::vector<CWormTile*>& GetOpenHoles() const { return m_openHoles; }
    const CWormTile& GetTile(int column, int row) const { return *m_tiles[column][row]; }
    float GetProgress() const { return m_progress; }
    float GetProgressStep() const { return m_progressStep; }
    int GetFirstHoleColumn() const { return m_firstHoleColumn; }
    int GetMagicWhirlsDropped() const { return m_magicWhirlsDropped; }
    // The magic whirl's chance in percent after `roundsPlayed` rounds.
    static float WhirlChance(int roundsPlayed);

    // The round plan, one entry per wave.
    struct WavePlan {
        int holes = 0;
        int worms = 0;
        int coinsPerDrop = 0;
        int xpPerDrop = 0;
        int energyPerDrop = 0;
        int carriers = 0;
        int unused = 0;
    };
    const std::vector<WavePlan>& GetPlan() const { return m_plan; }

private:
    explicit CWormPlayfield(const WormRoundSetup& setup);
    bool Build();
    void LoadProgress();
    void SaveProgress();
    void PrepareRound();
    void StartWave(int index);
    void PlaceWorm(CWorm& worm);
    void OpenNewHole(CWorm& worm);
    void ReuseHole(CWorm& worm);
    void OnTileClosed(CWormTile& tile);
    void OnWormKilled(CWorm& worm);
    void OnWormReachedApple(CWorm& worm);
    bool AreAllWormsDone() const;
    void EndWave();
    void DropRewards(CWorm& worm);
    void DrawCollectionItem(int rating);
    void UpdateMinigameEntity();
    void RemoveMinigameEntity();
    void AddProgress();
    void KeepSound(int& handle, bool wanted, const char* name);
    std::shared_ptr<CWhackAPerformanceEntity> Performance(int rating) const;

    WormRoundSetup m_setup;
    std::vector<std::unique_ptr<CWormTileEntity>> m_tileRecords;
    std::vector<std::unique_ptr<CWorm>> m_ownedWorms;
    std::vector<CWorm*> m_worms;
    std::vector<std::shared_ptr<CWormWaveEntity>> m_waves;
    std::vector<CWormTile*> m_freeTiles;
    std::vector<CWormTile*> m_openHoles;
    int m_waveIndex = 0;
    std::shared_ptr<CWormLevelEntity> m_level;
    std::shared_ptr<CWormWaveEntity> m_wave;
    std::unique_ptr<CWormTile> m_tiles[kColumns][kRows];
    int m_spawnInterval = 0;
    std::vector<WavePlan> m_plan;
    int m_holesOpened = 0;
    int m_spawnTimer = 0;
    int m_wormsReleased = 0;
    int m_rewardsDropped = 0;
    int m_magicWhirlsDropped = 0;
    int m_maxMagicWhirlDrops = 1;
    int m_roundsPlayed = 0;
    // The rounds whose rewards were credited: what is saved.
    int m_roundsSaved = 0;
    float m_progress = 0.0f;
    float m_progressStep = 1.0f;
    std::shared_ptr<CWhackAPerformanceEntity> m_performance;
    std::string m_messageKey;
    std::string m_resultTextKey;
    int m_waveIntroCountdown = 0;
    int m_applesBitten = 0;
    int m_result = 0;
    std::vector<int> m_wormTotals;
    bool m_allHolesClosed = false;
    int m_state = kPlaying;
    int m_savedState = kPlaying;
    WormRewardBundle m_bundle;
    int m_loopSound = -1;
    int m_speedSound1 = -1;
    int m_speedSound3 = -1;
    int m_speedSound2 = -1;
    int m_firstHoleColumn = 0;
    std::array<int, kRows> m_appleStages{};
    std::shared_ptr<CWhackAWormEntity> m_ownEntity;
};

// A 31-bit draw of the shared generator, and a percent roll (0-99) from one.
int WormDraw();
int WormPercentRoll();

}  // namespace game
