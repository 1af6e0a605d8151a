/*
 * Runs a round of waves. Build draws the round's random amounts and checks the tables before any
 * worm is made, so a round that cannot be played is refused at the start. Update releases the
 * waiting worms one by one into new or reused holes and moves them; kills and reached apples come
 * back as callbacks, and EndWave starts the next wave or settles the result. EndWave empties only
 * the list of pointers, not the owned worms, so a worm whose callback ended the wave still exists
 * when the call returns to it.
 */
#include "game/minigames/whackaworm/WormPlayfield.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/WormLevelManager.h"
#include "datarecords/entities/gen/CWhackAWormEntity.h"
#include "datarecords/entities/gen/CWormTileEntity.h"
#include "game/contracts/Purse.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/minigames/whackaworm/WormScreen.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game {

namespace {

constexpr int kKinds = 4;
constexpr int kWaveIntroMs = 1500;
constexpr int kResultPopupOrder = 5;

// A percentage of the wave's worms. The four need not add up to 100, because StartWave fills the
// rest with kind 0.
int ShareOf(const CWormWaveEntity& wave, int kind) {
    switch (kind) {
        case 0:
            return wave.GetPercent1();
        case 1:
            return wave.GetPercent2();
        case 2:
            return wave.GetPercent3();
        default:
            return wave.GetPercent4();
    }
}

void Refuse(const char* why, int id) {
    kesto::LogFormat(kesto::LogLevel::kWarning, "whack-a-worm: no round: %s (%d)", why, id);
}

template <class T>
void Shuffle(std::vector<T>& items) {
    // Swaps item i with one of the items 0 to i, itself included, which gives every order the same
    // chance. The upper bound of RandomRange is exclusive, hence the + 1.
    for (std::size_t i = 1; i < items.size(); ++i) {
        std::swap(items[i], items[static_cast<std::size_t>(RandomRange(0, static_cast<int>(i) + 1))]);
    }
}

}  // namespace

int WormDraw() {
    std::uint32_t draw = 0;
    do {
        // Keeps 31 bits and draws again on the top value, so the result lies between 0 and
        // 2147483646.
        draw = kesto::core::RandomWord() & 0x7FFFFFFFu;
    } while (draw == 0x7FFFFFFFu);
    return static_cast<int>(draw);
}

int WormPercentRoll() {
    // Gives 0 to 99 without using the two lowest bits: a draw of 1234 becomes 308 and then 8.
    return (WormDraw() >> 2) % 100;
}

std::unique_ptr<CWormPlayfield> CWormPlayfield::Create(const WormRoundSetup& setup) {
    std::unique_ptr<CWormPlayfield> field(new CWormPlayfield(setup));
    // A refused playfield is destroyed right here, so the destructor has to cope with one that has
    // no worms or tiles yet.
    if (!field->Build()) return nullptr;
    return field;
}

CWormPlayfield::CWormPlayfield(const WormRoundSetup& setup) : m_setup(setup) {
    if (m_setup.savedWith == nullptr) return;
    // The callback holds this object, so the destructor must take the part out again before the
    // playfield is gone.
    m_setup.savedWith->AddSavedPart(this, [this](std::vector<kesto::stream::FileContent>& files) {
        kesto::stream::FileContent file{m_setup.progressPath, {}};
        // Writes m_roundsSaved and not m_roundsPlayed, which EndWave raises before the rewards are
        // credited. If encoding fails, no file is added and the caller gets false.
        if (!save::EncodeWhackAWormData(m_roundsSaved, file.bytes)) return false;
        files.push_back(std::move(file));
        return true;
    });
}

CWormPlayfield::~CWormPlayfield() {
    if (m_setup.savedWith != nullptr) m_setup.savedWith->RemoveSavedPart(this);
    StopSounds();
    // The screen holds a plain pointer to a worm that goes away with this playfield.
    if (m_setup.screen.GetFirstWorm() != nullptr) m_setup.screen.SetFirstWorm(nullptr);
}

bool CWormPlayfield::Build() {
    // Has to come first, as the number of rounds played selects the level.
    LoadProgress();
    if (CWormLevelEntityTemplateManager::HasInstance()) {
        m_level = CWormLevelEntityTemplateManager::GetInstance()->SelectLevel(m_roundsPlayed);
    }
    if (m_level == nullptr || m_level->m_waveIds.empty()) {
        Refuse("no band of waves for the rounds played", m_roundsPlayed);
        return false;
    }
    for (int id : m_level->m_waveIds) {
        auto wave = TWormWaveTemplateManager::HasInstance()
                        ? TWormWaveTemplateManager::GetInstance()->GetItemById(id)
                        : nullptr;
        if (wave == nullptr) {
            Refuse("a wave of the band is missing", id);
            return false;
        }
        // PrepareRound divides by the number of carriers, so a range that allows 0 is refused.
        // Taking the smaller end also catches bounds entered the wrong way round.
        if (std::min(wave->GetRange8Low(), wave->GetRange8High()) < 1) {
            Refuse("a wave without reward carriers", id);
            return false;
        }
        m_waves.push_back(std::move(wave));
    }
    m_wave = m_waves[0];
    // Fills m_plan, which the checks below and StartWave read.
    PrepareRound();
    // The round's first worm has to open a hole, since ReuseHole has none to offer yet.
    if (m_plan[0].holes < 1) {
        Refuse("the first wave opens no hole", m_wave->GetId());
        return false;
    }
    // Every worm a wave asks for must find an enemy entry.
    std::vector<CWormEnemyEntityTemplateManager::Enemy> enemies[kKinds];
    if (CWormEnemyEntityTemplateManager::HasInstance()) {
        for (int kind = 0; kind < kKinds; ++kind) {
            CWormEnemyEntityTemplateManager::GetInstance()->GetEnemiesOfKind(enemies[kind], kind);
        }
    }
    for (std::size_t w = 0; w < m_waves.size(); ++w) {
        const int worms = m_plan[w].worms;
        int made = 0;
        for (int kind = 0; kind < kKinds; ++kind) {
            // The same rounding as in StartWave, which picks from the candidates without checking
            // for an empty list. The two must stay alike.
            const int count = worms * ShareOf(*m_waves[w], kind) / 100;
            if (count > 0 && enemies[kind].empty()) {
                Refuse("a wave asks for a kind without enemies", m_waves[w]->GetId());
                return false;
            }
            made += std::max(count, 0);
        }
        // Rounding down can leave worms over, and these become kind 0. Seven worms at 50, 30, 20
        // and 0 percent make 3 + 2 + 1 + 0 = 6, so one more of kind 0 is needed.
        if (made < worms && enemies[0].empty()) {
            Refuse("a wave asks for a kind without enemies", m_waves[w]->GetId());
            return false;
        }
    }
    StartWave(0);
    // Holes open only in this column or further from the apples. With 4 the columns 4 to 9 are
    // free, 30 tiles in five rows.
    m_firstHoleColumn = RandomRange(m_wave->GetRange4Low(), m_wave->GetRange4High());
    if (m_firstHoleColumn >= kColumns) {
        Refuse("the first hole column leaves no cell", m_firstHoleColumn);
        return false;
    }
    const int hostId = m_setup.host != nullptr ? m_setup.host->GetTemplateId() : 0;
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            m_tiles[column][row] =
                std::make_unique<CWormTile>(column, row, m_setup.cells, hostId, m_tileRecords,
                                            [this](CWormTile& tile) { OnTileClosed(tile); });
            // Tiles nearer the apples are made as well, because Render draws the whole grid, but
            // they do not become holes.
            if (column >= m_firstHoleColumn) m_freeTiles.push_back(m_tiles[column][row].get());
        }
    }
    Shuffle(m_freeTiles);
    return true;
}

void CWormPlayfield::PrepareRound() {
    // The amounts come from the first wave's ranges, so m_wave must still point at it. Each wave
    // shares the full amount among its own carriers.
    const int coins = RandomRange(m_wave->GetRange2Low(), m_wave->GetRange2High());
    const int xp = RandomRange(m_wave->GetRange1Low(), m_wave->GetRange1High());
    const int energy = RandomRange(m_wave->GetRange3Low(), m_wave->GetRange3High());
    int total = 0;
    for (const auto& wave : m_waves) {
        WavePlan plan;
        plan.carriers = RandomRange(wave->GetRange8Low(), wave->GetRange8High());
        plan.unused = RandomRange(wave->GetRange9Low(), wave->GetRange9High());
        // In hundredths, so that a share can be a fraction: 50 coins over 4 carriers give 1250 per
        // drop, which is 12.5 coins.
        plan.coinsPerDrop = coins * 100 / plan.carriers;
        plan.xpPerDrop = xp * 100 / plan.carriers;
        plan.energyPerDrop = energy * 100 / plan.carriers;
        plan.holes = RandomRange(wave->GetRange6Low(), wave->GetRange6High());
        plan.worms = RandomRange(wave->GetRange7Low(), wave->GetRange7High());
        total += plan.worms;
        // Running totals: waves of 5, 8 and 10 worms store 5, 13 and 23.
        m_wormTotals.push_back(total);
        m_plan.push_back(plan);
    }
    m_setup.audio.StopMusic(200);
    m_setup.audio.PlayMusic("m_mini_game_worm.mpc", kWormSoundPack, true);
}

// Expects m_wave to point at the wave `index` already and m_worms to be empty, as the list is
// filled up to the wave's number of worms.
void CWormPlayfield::StartWave(int index) {
    m_holesOpened = 0;
    m_rewardsDropped = 0;
    m_spawnInterval = RandomRange(m_wave->GetRange5Low(), m_wave->GetRange5High());
    m_wormsReleased = 0;
    const WavePlan& plan = m_plan[static_cast<std::size_t>(index)];
    const int worms = plan.worms;
    auto make = [this](int kind) {
        std::vector<CWormEnemyEntityTemplateManager::Enemy> candidates;
        CWormEnemyEntityTemplateManager::GetInstance()->GetEnemiesOfKind(candidates, kind);
        const auto& enemy =
            candidates[static_cast<std::size_t>(RandomRange(0, static_cast<int>(candidates.size())))];
        auto worm = CWorm::Create(
            *enemy, [this](CWorm& w) { OnWormKilled(w); }, [this](CWorm& w) { OnWormReachedApple(w); },
            m_setup.cells, m_setup.audio);
        if (worm == nullptr) return;
        // m_worms is the current wave in order of release; m_ownedWorms keeps the worms alive
        // after that list is cleared.
        m_worms.push_back(worm.get());
        m_ownedWorms.push_back(std::move(worm));
    };
    for (int kind = 0; kind < kKinds; ++kind) {
        const int count = worms * ShareOf(*m_wave, kind) / 100;
        for (int i = 0; i < count; ++i) make(kind);
    }
    while (static_cast<int>(m_worms.size()) < worms) make(0);
    // The marks go by position, so one worm may both carry a reward and open a hole: with 3
    // carriers and 5 holes, positions 0 to 2 do both. In the first wave position 0 opens none,
    // since the worm that comes out first after the shuffle is marked instead.
    for (std::size_t i = 0; i < m_worms.size(); ++i) {
        const int position = static_cast<int>(i);
        m_worms[i]->carriesReward = position < plan.carriers;
        m_worms[i]->opensNewHole = position < plan.holes && !(index == 0 && position == 0);
    }
    Shuffle(m_worms);

    auto count = [this](int wave) {
        return static_cast<float>(m_plan[static_cast<std::size_t>(wave)].worms);
    };
    if (index == 0) {
        // No hole is open at the start of the round, so the first worm released must open one.
        if (!m_worms.empty()) m_worms[0]->opensNewHole = true;
        m_setup.screen.SetProgress(3.0f * count(0), true);
        m_setup.screen.SetProgress(0.0f, false);
        m_progress = 0.0f;
    } else if (index == 1) {
        // This wave fills the second third of the bar. With 4 and 8 worms the full value is 18 and
        // the start 6; eight steps of 0.75 lead to 12.
        m_progress = (count(0) + count(1)) / 2.0f;
        m_progressStep = count(1) > 0.0f ? m_progress / count(1) : 0.0f;
        m_setup.screen.SetProgress(1.5f * (count(0) + count(1)), true);
        m_setup.screen.SetProgress(m_progress, false);
    } else if (index == 2) {
        const float total = count(0) + count(1) + count(2);
        // The last third: with 4, 8 and 12 worms the total is 24 and the start 16, and twelve
        // steps of two thirds reach the end. Waves after this one leave the bar as it is.
        m_progress = 2.0f * total / 3.0f;
        m_progressStep = count(2) > 0.0f ? (total - m_progress) / count(2) : 0.0f;
        m_setup.screen.SetProgress(total, true);
        m_setup.screen.SetProgress(m_progress, false);
    }
}

void CWormPlayfield::Update(int dtMs) {
    switch (m_state) {
        case kPlaying:
            break;
        case kWaveIntro:
            // Nothing is released and no worm moves while the intro of a wave runs.
            m_waveIntroCountdown -= dtMs;
            if (m_waveIntroCountdown < 0) m_state = kPlaying;
            return;
        case kRoundOver:
            // The popup waits for the celebration. Changing the state in the same step keeps it
            // from being opened again on the next update.
            if (!m_setup.screen.IsCelebrationRunning()) {
                ShowResultPopup();
                m_state = kShowingResult;
                m_setup.screen.SetResultPopupPending(true);
            }
            [[fallthrough]];
        case kShowingResult:
            for (CWorm* worm : std::vector<CWorm*>(m_worms)) worm->Update(dtMs);
            return;
        default:
            return;
    }

    m_spawnTimer += dtMs;
    // At most one worm comes out per update, however long the frame was; time beyond the interval
    // is dropped with the timer.
    if (m_spawnTimer >= m_spawnInterval && m_wormsReleased < static_cast<int>(m_worms.size())) {
        m_spawnTimer = 0;
        m_spawnInterval = RandomRange(m_wave->GetRange5Low(), m_wave->GetRange5High());
        PlaceWorm(*m_worms[static_cast<std::size_t>(m_wormsReleased)]);
        ++m_wormsReleased;
    }
    KeepSound(m_loopSound, true, "sfx_worm_loop.mpc");

    int crawlers[kKinds] = {0, 0, 0, 0};
    // A worm reaching its apple may end the wave and replace the list.
    for (CWorm* worm : std::vector<CWorm*>(m_worms)) {
        // Counted before the worm moves, so one that ends its crawl in this frame still counts.
        // Kind 3 is counted too but has no crawling sound.
        if (worm->GetState() == CWorm::kCrawling) ++crawlers[worm->GetKind()];
        worm->Update(dtMs);
    }
    // A worm at its apple may have ended the wave inside the loop. After the last wave the
    // finished worms are still listed, so going on would call EndWave again and count the round
    // twice.
    if (m_state != kPlaying) return;
    KeepSound(m_speedSound1, crawlers[0] > 0, "sfx_worm_speed1.mpc");
    KeepSound(m_speedSound3, crawlers[2] > 0, "sfx_worm_speed3.mpc");
    KeepSound(m_speedSound2, crawlers[1] > 0, "sfx_worm_speed2.mpc");
    if (AreAllWormsDone()) EndWave();
}

// Meant to be called on every update: it starts the loop again when it has stopped and ends it
// once it is no longer wanted. A handle of -1 stands for no sound.
void CWormPlayfield::KeepSound(int& handle, bool wanted, const char* name) {
    if (wanted) {
        if (!m_setup.audio.IsPlaying(handle)) handle = m_setup.audio.PlaySound(name, kWormSoundPack, true);
    } else if (handle != -1) {
        m_setup.audio.StopSound(handle);
        handle = -1;
    }
}

void CWormPlayfield::PlaceWorm(CWorm& worm) {
    // A new hole needs a free tile, a worm marked for it and a wave that has not opened all its
    // holes. When every hole has been closed, the mark and the limit are both set aside, because
    // otherwise no worm could come up.
    if (m_holesOpened < m_plan[static_cast<std::size_t>(m_waveIndex)].holes || m_allHolesClosed) {
        if (m_freeTiles.empty() || (!worm.opensNewHole && !m_allHolesClosed)) {
            ReuseHole(worm);
        } else {
            OpenNewHole(worm);
        }
    } else {
        ReuseHole(worm);
    }
    // ReuseHole can leave the worm waiting, so the state is checked before it is reported as the
    // first one.
    if (worm.GetState() != CWorm::kWaiting && m_setup.screen.GetFirstWorm() == nullptr) {
        m_setup.screen.SetFirstWorm(&worm);
    }
}

void CWormPlayfield::OpenNewHole(CWorm& worm) {
    m_allHolesClosed = false;
    ++m_holesOpened;
    CWormTile* tile = m_freeTiles.back();
    m_freeTiles.pop_back();
    m_openHoles.push_back(tile);
    // ReuseHole takes the last entry, so shuffling here decides which hole the next worm gets.
    Shuffle(m_openHoles);
    tile->Open();
    worm.Emerge(tile->GetColumn(), tile->GetRow());
}

void CWormPlayfield::ReuseHole(CWorm& worm) {
    if (m_openHoles.empty()) return;  // refused at the start: the tables avoid it
    // The hole stays in the list and the shuffle follows the choice, so the next worm may come out
    // of the same one.
    CWormTile* tile = m_openHoles.back();
    Shuffle(m_openHoles);
    worm.Emerge(tile->GetColumn(), tile->GetRow());
}

void CWormPlayfield::HandleTap(kesto::core::Vector2f point, bool canCloseHoles) {
    if (m_state != kPlaying) return;
    // One tap hits one worm at most. Where worms overlap, the one released earlier takes it, and
    // worms go before holes.
    for (CWorm* worm : m_worms) {
        if (worm->HitTest(point)) {
            worm->Hit();
            m_setup.screen.SetWhirlActive(false, false);
            // Leaving at once also means that a list changed by the kill callback is not walked
            // any further.
            return;
        }
    }
    if (!canCloseHoles) return;
    // Walks a copy, because OnTileClosed removes a closed hole from m_openHoles.
    for (CWormTile* hole : std::vector<CWormTile*>(m_openHoles)) {
        if (hole->HitTest(point)) {
            m_setup.screen.SetWhirlActive(false, false);
            return;
        }
    }
}

void CWormPlayfield::OnTileClosed(CWormTile& tile) {
    auto found = std::find(m_openHoles.begin(), m_openHoles.end(), &tile);
    // A tile that is not listed as open is ignored, or it could enter the free tiles twice.
    if (found == m_openHoles.end()) return;
    m_openHoles.erase(found);
    m_setup.screen.OnHoleClosed(tile);
    m_freeTiles.push_back(&tile);
    Shuffle(m_freeTiles);
    if (m_openHoles.empty()) m_allHolesClosed = true;
}

void CWormPlayfield::AddProgress() {
    m_progress += m_progressStep;
    m_setup.screen.SetProgress(m_progress, false);
}

void CWormPlayfield::OnWormKilled(CWorm& worm) {
    AddProgress();
    DropRewards(worm);
}

void CWormPlayfield::OnWormReachedApple(CWorm& worm) {
    AddProgress();
    // Each row has one apple, bitten in stages up to 3; further worms in that row leave it there.
    // The clamp keeps the row a valid index.
    int& stage = m_appleStages[static_cast<std::size_t>(std::clamp(worm.GetRow(), 0, kRows - 1))];
    stage = std::min(stage + 1, 3);
    // Must come before the check below, which would otherwise still see this worm crawling.
    worm.StartEating();
    if (AreAllWormsDone()) EndWave();
}

// A frozen worm counts as done, but its death effect stands still, so the wave waits for
// FinishFrozenWorms. An empty list counts as done.
bool CWormPlayfield::AreAllWormsDone() const {
    return std::all_of(m_worms.begin(), m_worms.end(),
                       [](const CWorm* worm) { return worm->IsDone() && worm->IsDeathEffectOver(); });
}

// The rating is a position in the table's order, not an id, with 0 the worst. Beyond the end the
// result is null, and EndWave then uses empty texts.
std::shared_ptr<CWhackAPerformanceEntity> CWormPlayfield::Performance(int rating) const {
    if (!TWhackAPerformanceTemplateManager::HasInstance()) return nullptr;
    int position = 0;
    for (const auto& entry : TWhackAPerformanceTemplateManager::GetInstance()->GetItems()) {
        if (position++ == rating) return entry.second;
    }
    return nullptr;
}

void CWormPlayfield::EndWave() {
    int bitten = 0;
    for (const CWorm* worm : m_worms) bitten += worm->HasEatenApple() ? 1 : 0;
    m_applesBitten += bitten;

    if (m_waveIndex + 1 < static_cast<int>(m_waves.size())) {
        // Judges this wave alone: no apple bitten gives 2, one or two give 1, more give 0.
        const int rating = bitten == 0 ? 2 : (bitten <= 2 ? 1 : 0);
        ++m_waveIndex;
        m_wave = m_waves[static_cast<std::size_t>(m_waveIndex)];
        // Cleared before StartWave, which counts the worms already listed when it fills the wave
        // up.
        m_worms.clear();
        StartWave(m_waveIndex);
        UpdateMinigameEntity();
        SaveProgress();
        m_performance = Performance(rating);
        m_messageKey = m_performance != nullptr ? m_performance->GetString1() : std::string();
        m_waveIntroCountdown = kWaveIntroMs;
        m_state = kWaveIntro;
        return;
    }

    // Judges all waves together: 2, 3 and 4 bitten apples make 9 and the worst rating, while 1, 1
    // and 1 still get the best.
    const int rating = m_applesBitten >= 9 ? 0 : (m_applesBitten >= 4 ? 1 : 2);
    m_result = rating == 0 ? 2 : (rating == 1 ? 1 : 4);
    // Update no longer reaches KeepSound once the round is over, so the loop has to be stopped
    // here.
    m_setup.audio.StopSound(m_loopSound);
    m_loopSound = -1;
    m_performance = Performance(rating);
    m_resultTextKey = m_performance != nullptr ? m_performance->GetString3() : std::string();
    m_messageKey = m_performance != nullptr ? m_performance->GetString2() : std::string();
    // Saved once its rewards are credited (CommitRound).
    ++m_roundsPlayed;
    kesto::LogFormat(kesto::LogLevel::kInfo, "worm round over: rating %d, apples bitten %d, rounds played %d",
                     rating, m_applesBitten, m_roundsPlayed);
    m_setup.audio.StopMusic(50);
    if (rating == 0) {
        m_setup.audio.PlayMusic("m_lose.mpc", "minigame2", false);
    } else {
        m_setup.screen.OnRoundWon();
    }
    m_state = kRoundOver;
    DrawCollectionItem(rating);
    RemoveMinigameEntity();
}

void CWormPlayfield::ShowResultPopup() {
    // Without the GUI stack no popup appears, and OnResultPopupClosed is not called from here.
    if (!GUIStack::HasInstance()) return;
    CPopupGui* popup = CPopupGui::ShowPopup(
        CPopupGui::kMessage, m_resultTextKey, this, [this] { OnResultPopupClosed(); }, {}, false, false,
        kResultPopupOrder, "", "", 0, CPopupGui::kNoReward, 0);
    if (popup != nullptr) popup->SetTextIsKey(true);
}

void CWormPlayfield::Render() {
    // The tiles are drawn before the worms, so that the worms appear in front of their holes.
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) m_tiles[column][row]->Render();
    }
    for (CWorm* worm : m_worms) worm->Render();
}

void CWormPlayfield::SetPaused(bool paused) {
    if (paused) {
        // A second pause must not overwrite m_savedState with kPaused, or the round could not be
        // resumed. The stopped loops come back through KeepSound in the next playing update.
        if (m_state == kPaused) return;
        m_savedState = m_state;
        m_state = kPaused;
        StopSounds();
    } else if (m_state == kPaused) {
        m_state = m_savedState;
    }
}

void CWormPlayfield::StopSounds() {
    for (int* handle : {&m_loopSound, &m_speedSound1, &m_speedSound3, &m_speedSound2}) {
        m_setup.audio.StopSound(*handle);
        *handle = -1;
    }
}

void CWormPlayfield::FreezeWorms(int index) {
    // An index outside the list, such as -1, means all worms.
    if (index >= 0 && index < static_cast<int>(m_worms.size())) {
        m_worms[static_cast<std::size_t>(index)]->Freeze();
        return;
    }
    for (CWorm* worm : m_worms) worm->Freeze();
}

void CWormPlayfield::FinishFrozenWorms(int index) {
    if (index >= 0 && index < static_cast<int>(m_worms.size())) {
        CWorm& worm = *m_worms[static_cast<std::size_t>(index)];
        worm.Finish();
        // Finish makes no callback, so the kill is reported by hand; without this the worm would
        // add no progress and drop no reward.
        OnWormKilled(worm);
        return;
    }
    for (CWorm* worm : std::vector<CWorm*>(m_worms)) {
        if (worm->GetState() != CWorm::kFrozen) continue;
        // Brings the hit points to 0, so that the one Hit below kills whatever the worm had left.
        worm->AddHitPoints(-worm->GetHitPoints());
        worm->Hit();
        worm->CenterDeathEffect();
    }
}

bool CWormPlayfield::IsWormPastMiddle() const {
    const float middle = LayoutScreen::Current().width / 2.0f;
    // Only crawling worms count. The front edge lies one cell ahead of the worm's x, so it gets to
    // the middle before the worm's own position does.
    return std::any_of(m_worms.begin(), m_worms.end(), [middle](const CWorm* worm) {
        return !worm->IsDone() && worm->GetState() == CWorm::kCrawling && worm->GetFrontEdge() >= middle;
    });
}

void CWormPlayfield::GetWaveTotals(std::vector<int>& out) const {
    // Appends to what the caller's list already holds.
    out.insert(out.end(), m_wormTotals.begin(), m_wormTotals.end());
}

}  // namespace game
