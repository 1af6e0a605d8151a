/*
 * Runs one worm as a state machine: it comes up, crawls at its enemy entry's speed, and is killed,
 * eats the apple or is frozen. Update moves the state on and Render draws what the state shows.
 * HitTest has to accept a tap before Hit, because Kill puts the death effect at the point HitTest
 * kept. The callbacks run inside Update and Hit, so a caller looping over its worms must expect
 * its list to change in the middle of a call.
 */
#include "game/minigames/whackaworm/Worm.h"

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/gen/CWormEnemyEntity.h"
#include "game/core/graphics/GameFiles.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/ProgressBar.h"
#include "game/minigames/whackaworm/WormScreen.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr float kLargeScreen = 2048.0f;
constexpr float kSmallScreen = 480.0f;
constexpr int kHealthBarFrame = 6;

// The small size is matched exactly: 480 gives 0.5, while 640 already gives 1. From 2048 on it is
// 2.
float WormScale() {
    const float width = LayoutScreen::Current().width;
    if (width >= kLargeScreen) return 2.0f;
    if (width == kSmallScreen) return 0.5f;
    return 1.0f;
}

CProgressBar::Options HealthBarOptions(int hitPoints) {
    CProgressBar::Options options;
    options.file = kWormHealthBarSprite;
    options.backgroundAnimation = 6;
    options.fillAnimation = 9;
    options.length = 70.0f;
    options.maximum = static_cast<float>(hitPoints);
    options.animationPeriodMs = 500;
    options.fadeTimeMs = 100;
    options.type = CProgressBar::kTypePlain;
    options.useLayoutScale = true;
    return options;
}

kesto::String EnemySpriteFolder(const CWormEnemyEntity& enemy) {
    // Folders other than the main one ship inside the main data folder.
    (void)enemy;
    return kesto::stream::StreamManager::GetMainGroup();
}

}  // namespace

std::unique_ptr<CWorm> CWorm::Create(const CWormEnemyEntity& enemy, Callback killed, Callback reachedApple,
                                     const WormCells& cells, IWormAudio& audio) {
    switch (enemy.GetKind()) {
        case 0:
            return std::make_unique<CWormKind0>(enemy, std::move(killed), std::move(reachedApple), cells,
                                                audio);
        case 1:
            return std::make_unique<CWormKind1>(enemy, std::move(killed), std::move(reachedApple), cells,
                                                audio);
        case 2:
            return std::make_unique<CWormKind2>(enemy, std::move(killed), std::move(reachedApple), cells,
                                                audio);
        case 3:
            return std::make_unique<CWormKind3>(enemy, std::move(killed), std::move(reachedApple), cells,
                                                audio);
        default:
            return nullptr;
    }
}

// The entry, the cells and the audio are kept by reference and must outlive the worm; the crawl
// reads its speed from the entry on each update.
CWorm::CWorm(const CWormEnemyEntity& enemy, int kind, Callback killed, Callback reachedApple,
             const WormCells& cells, IWormAudio& audio)
    : m_hitPoints(enemy.GetInt2()),
      m_sprite(EnemySpriteFolder(enemy), kesto::String(ToBinarySpritePath(enemy.GetSprite()).c_str()), 0.0f,
               0.0f),
      m_enemy(enemy),
      m_kind(kind),
      m_killed(std::move(killed)),
      m_reachedApple(std::move(reachedApple)),
      m_cells(cells),
      m_rowEnd(9.5f * cells.right),
      m_deathEffect(kesto::stream::StreamManager::GetMainGroup(), kesto::String(kWormUiSprite), 0.0f, 0.0f),
      m_healthBar(std::make_unique<CProgressBar>(HealthBarOptions(enemy.GetInt2()))),
      m_scale(WormScale()),
      m_audio(audio) {
    // Kind 3 crawls with animation 2 and emerges with 3, so a start of 0 or 1 becomes 2 or 3. Any
    // other start number is taken as it is.
    int start = StringToInt(enemy.GetAnimation().c_str());
    if (kind == 3 && (start == 0 || start == 1)) start += 2;
    m_sprite.SetAnim(start, true);
    m_sprite.SetScale(m_scale);
    m_deathEffect.SetScale(m_scale);
    m_deathEffect.SetAnim(0, false);
    m_healthBar->Load();
    m_healthBar->SetValue(static_cast<float>(m_hitPoints));
    m_healthBar->StopFadeOut();
}

CWorm::~CWorm() = default;

void CWorm::Emerge(int column, int row) {
    if (IsDone()) return;
    m_state = kEmerging;
    m_row = row;
    // Columns count leftwards from the row's end, so a higher column means a longer crawl. With
    // cells.left 0 and cells.right 100 the end is 950, and column 3 comes up at 650.
    m_sprite.x = m_rowEnd - static_cast<float>(column) * m_cells.Width();
    m_sprite.y = m_cells.top + static_cast<float>(row) * m_cells.Height();
    m_frontEdge = m_sprite.x + m_cells.Width();
    m_sprite.SetAnim(EmergeAnimation(), false);
    m_audio.PlaySound("sfx_worm_new_hole.mpc", kWormSoundPack, false);
}

void CWorm::Update(int dtMs) {
    m_sprite.Update(dtMs);
    switch (m_state) {
        case kEmerging:
            // The emerge animation plays once. Until it is over the worm stands still, though
            // HitTest already accepts taps on it.
            if (m_sprite.IsAnimOver()) {
                m_state = kCrawling;
                m_sprite.SetAnim(CrawlAnimation(), true);
            } else {
                UpdateHealthBar(dtMs);
            }
            break;
        case kCrawling: {
            // The 0.001 turns milliseconds into seconds, so the entry holds a speed per second. A
            // speed of 40 at scale 2 over 50 ms moves the worm by 4.
            const float x = m_sprite.x + static_cast<float>(dtMs) * static_cast<float>(m_enemy.GetInt3()) *
                                             m_scale * 0.001f;
            m_sprite.x = x;
            m_frontEdge = x + m_cells.Width();
            // The apple is reached one and a half cells before the row's end: with the end at 950
            // and cells 100 wide, past 800. The state is not changed here, so the callback has to
            // take the worm out of crawling (StartEating does), or it would run again on the next
            // update.
            if (x > m_rowEnd - 1.5f * m_cells.Width()) {
                if (m_reachedApple) m_reachedApple(*this);
            } else {
                UpdateHealthBar(dtMs);
            }
            break;
        }
        case kDying:
            m_deathEffect.Update(dtMs);
            if (m_deathEffect.IsAnimOver()) m_state = kDead;
            break;
        case kDead:
            m_state = kFinished;
            break;
        case kFinished:
            // A worm that ate its apple gets here with its death effect unplayed. Running the
            // effect out unseen is what lets IsDeathEffectOver turn true, which the playfield
            // waits for before it ends a wave.
            m_deathEffect.Update(dtMs);
            break;
        default:
            break;
    }
}

// Measures with a separate player on the same sprite, so the frame being shown is left alone. One
// fixed frame keeps the bar from bobbing; it is taken from the current animation, so the height
// may change once when emerging turns into crawling.
void CWorm::UpdateHealthBar(int dtMs) {
    m_healthBar->Update(dtMs);
    // The bar stands over the worm as tall as the crawl's seventh frame shows it.
    SpritePlayer probe(m_sprite.GetSprite(), 0.0f, 0.0f);
    probe.SetFrameFromAnim(m_sprite.GetAnim() < 0 ? 0 : m_sprite.GetAnim(), kHealthBarFrame);
    kesto::core::Rectf bounds;
    probe.GetRect(bounds);
    const float x = m_sprite.x - 0.3f * m_healthBar->GetWidth();
    // min.y minus max.y is the negative height and lifts the bar. At scale 2, a frame 60 high and
    // a bar 10 high put it 120 + 8 = 128 above the worm's y.
    const float y = m_sprite.y + m_scale * (bounds.min.y - bounds.max.y) - 0.8f * m_healthBar->GetBarHeight();
    m_healthBar->SetPosition(x, y);
}

bool CWorm::HitTest(kesto::core::Vector2f point) {
    if (m_state != kEmerging && m_state != kCrawling) return false;
    kesto::core::Rectf rect;
    if (m_sprite.GetStoredRectCount() > 0) {
        m_sprite.GetStoredRect(0, rect);
    } else {
        m_sprite.GetRect(rect);
    }
    if (LayoutScreen::Current().width >= kLargeScreen) {
        rect.min = rect.min * 2.0f;
        rect.max = rect.max * 2.0f;
    }
    const float left = rect.min.x + m_sprite.x;
    const float right = rect.max.x + m_sprite.x;
    const float top = rect.min.y + m_sprite.y;
    const float bottom = rect.max.y + m_sprite.y;
    if (point.x < left || point.x > right || point.y < top || point.y > bottom) return false;
    m_tapPoint = point;
    return true;
}

// Does not check the state: the caller makes sure that the worm is up or frozen, or a dying worm
// would report its death twice.
void CWorm::Hit() {
    --m_hitPoints;
    m_healthBar->StopFadeOut();
    m_healthBar->SetTarget(static_cast<float>(m_hitPoints));
    const bool second = (kesto::core::RandomWord() & 4u) != 0;
    if (m_hitPoints < 1) {
        Kill();
        m_audio.PlaySound(second ? "sfx_worm_kill_2.mpc" : "sfx_worm_kill_1.mpc", kWormSoundPack, false);
    } else {
        m_audio.PlaySound(second ? "sfx_worm_hit_2.mpc" : "sfx_worm_hit_1.mpc", kWormSoundPack, false);
    }
}

void CWorm::Kill() {
    // Set before the callback, so that IsDone already holds when the playfield looks at the worm.
    m_state = kDying;
    if (m_killed) m_killed(*this);
    m_deathEffect.x = m_tapPoint.x;
    m_deathEffect.y = m_tapPoint.y;
    m_deathEffect.SetAnim(0, false);
}

void CWorm::Freeze() {
    if (m_state == kWaiting || IsDone()) return;
    m_state = kFrozen;
    // The probe turns the animation and the frame within it into a frame number of the whole
    // sprite, the form SetFrame takes later.
    SpritePlayer probe(m_sprite.GetSprite(), 0.0f, 0.0f);
    probe.SetFrameFromAnim(m_sprite.GetAnim(), m_sprite.GetFrame());
    m_frozenFrame = probe.GetFrame();
}

// Needs the frame kept by Freeze and has to follow Hit, because Kill moves the effect to the last
// tap point.
void CWorm::CenterDeathEffect() {
    SpritePlayer probe(m_sprite.GetSprite(), 0.0f, 0.0f);
    probe.SetFrame(m_frozenFrame);
    kesto::core::Rectf bounds;
    probe.GetRect(bounds);
    m_deathEffect.x = m_sprite.x + m_scale * bounds.GetWidth() * 0.5f;
    m_deathEffect.y = m_sprite.y + m_scale * (bounds.min.y - bounds.max.y) * 0.5f;
}

void CWorm::Finish() {
    // A waiting worm stays waiting and can still be released. Any other state ends without a
    // callback and without a visible effect.
    if (m_state != kWaiting) m_state = kFinished;
}

void CWorm::StartEating() {
    m_ateApple = true;
    m_audio.PlaySound("sfx_worm_apple_munching.mpc", kWormSoundPack, false);
    m_state = kFinished;
}

bool CWorm::IsDone() const {
    return m_state == kDying || m_state == kDead || m_state == kFinished || m_state == kFrozen;
}

void CWorm::Render() {
    switch (m_state) {
        case kEmerging:
        case kCrawling:
            m_sprite.Draw();
            m_healthBar->Render();
            break;
        case kDying:
            m_deathEffect.Draw();
            break;
        case kFrozen:
            // Update goes on advancing the sprite of a frozen worm, so the kept frame is set again
            // before each draw.
            m_sprite.SetFrame(m_frozenFrame);
            m_sprite.Draw();
            break;
        default:
            break;
    }
}

}  // namespace game
