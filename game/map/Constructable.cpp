/*
 * Carries a map building through its construction, from the first tap to the completion rewards.
 * LoadSprite prepares a site sprite and worker figures for an unfinished building; OnClick starts
 * the timed effect that DrawBuildEffects paints, and DoBuildStep advances the stage and calls
 * OnConstructionFinished after the last one. Site and finished sprite trade places in the
 * element's single sprite slot, with m_siteShown telling which is in it. Subclasses supply the
 * step count and may override the finishing.
 */
#include "game/map/Constructable.h"

#include <algorithm>
#include <cctype>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/gen/CBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/ASprite.h"

namespace game {

namespace {

constexpr int kTrackingEvent = 13055;
constexpr int kTrackingBuildStep = 13521;
constexpr int kTutorialTemplate = 644;
constexpr int kCollectionAchievementKind = 994;
constexpr int kConstructionAchievementKind = 998;
constexpr const char* kDwarfSprite = "sprites/population/worker_dwarf.sprite";
constexpr int kDwarfAnimation = 8;
constexpr int kDwarfTemplates[] = {50152, 50153, 50154, 50271, 50272, 50273, 50274, 50313};
// A subclass that cannot raise its step must not hang the finishing loop.
constexpr int kMaxStepsAtOnce = 256;

// Returns the handle StopConstructionSound needs, or -1 when there is no sound manager.
int PlaySound(const std::string& name) {
    if (!SoundMgr::HasInstance()) return -1;
    return SoundMgr::GetInstance()->PlaySound(kesto::String(name.c_str()),
                                              kesto::stream::StreamManager::GetMainGroup());
}

// The leading decimal digits of the text; 0 without any.
int LeadingNumber(const std::string& text) {
    int value = 0;
    for (char c : text) {
        // The size test stops long digit runs before they overflow: "12abc" gives 12 and "1234567"
        // gives 123456.
        if (!std::isdigit(static_cast<unsigned char>(c)) || value > 100000) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

kesto::String Group(const std::string& folder) {
    return folder.empty() ? kesto::stream::StreamManager::GetMainGroup() : kesto::String(folder.c_str());
}

// Frame rectangles of at most 1 x 1 pixel place the figures.
bool IsFigureRect(float width, float height) {
    return width <= 1.0f && height <= 1.0f;
}

}  // namespace

CConstructable::CConstructable(const CMapElementEntity& record, CGameMap* map) : CMapElement(record, map) {}

CConstructable::~CConstructable() = default;

void CConstructable::OnClick() {
    if (IsInConstruction()) {
        // With visit mode 1 a tap on a site is dropped entirely, before the effect, the sound and
        // the base click.
        if (GetMap() != nullptr && GetMap()->GetVisitMode() == 1) return;
        m_buildEffectTimeLeft = kBuildEffectMs;
        m_constructionSound = PlaySound(m_clickSound);
    }
    CVisualMapObject::OnClick();
}

bool CConstructable::CanBeClicked() const {
    // The remaining time keeps falling below zero in Update, hence the comparison with <= 0.
    return CMapElement::CanBeClicked() && m_buildEffectTimeLeft <= 0;
}

void CConstructable::OnFirstCreation() {
    CMapElement::OnFirstCreation();
    PlaySound("sfx_building_place_object.mpc");
    ShowStatusIcon(kStatusUnderConstruction);
}

void CConstructable::Update(int elapsedMs) {
    if (m_productionRunning && m_productionAnimation != nullptr) m_productionAnimation->Update(elapsedMs);
    m_buildEffectTimeLeft -= elapsedMs;
    if (IsInConstruction()) {
        for (const auto& figure : m_buildEffects) figure->Update(elapsedMs);
        // The bar fills with the time already spent, and only while the building is at step 0.
        if (m_buildEffectTimeLeft > 0 && GetConstructionStep() == 0) {
            ShowProgressBar(kBuildEffectMs - m_buildEffectTimeLeft, kBuildEffectMs, 3, nullptr, nullptr);
        }
    }
    CMapElement::Update(elapsedMs);
}

// The hidden sprite gets the new flags too, so a later exchange does not turn the building back.
void CConstructable::Rotate() {
    CMapElement::Rotate();
    const int flags = GetSprite() != nullptr ? GetSprite()->flags : 0;
    if (m_constructionSprite != nullptr) m_constructionSprite->flags = flags;
    if (m_finishedSprite != nullptr) m_finishedSprite->flags = flags;
}

void CConstructable::LoadSprite() {
    CMapElement::LoadSprite();
    // The base load has run, so the slot is taken to hold the building's own sprite; the old site
    // is dropped without an exchange.
    m_siteShown = false;
    m_constructionSprite.reset();
    m_finishedSprite.reset();
    m_buildEffects.clear();
    // Finished buildings stop here and get no site, figures or click sounds.
    if (!IsInConstruction()) return;
    const CMapTemplateEntity* t = GetMapTemplate();
    if (t == nullptr) return;
    SetBaseSpriteShown(false);
    const std::string& sitePath = t->GetConstructionSprite();
    auto site =
        std::make_unique<SpritePlayer>(Group(t->GetConstructionSpriteFolder()),
                                       kesto::String(ToBinarySpritePath(sitePath).c_str()), 0.0f, 0.0f);
    const kesto::Pellis::ASprite* sprite = site->GetSprite();
    if (sprite != nullptr) {
        const int n = sprite->GetAnimCount();
        const int first = SiteAnimation(t->GetSizeX(), GetConstructionStep(), n);
        // Counted over all the stages still to come, so the figures made now also suffice for
        // later steps.
        const int figures = CountFigurePlaces(*sprite, first);
        std::string folder;
        std::string path;
        int animation = 0;
        if (const auto* building = dynamic_cast<const CBuildingTemplateEntity*>(t)) {
            folder = building->GetOverlaySpriteFolder();
            path = building->GetOverlaySprite();
            animation = LeadingNumber(building->GetOverlayAnimation());
        }
        // The listed templates use the dwarf whatever overlay their template names; other
        // templates that name the dwarf without an animation number get the same default
        // animation.
        if (std::find(std::begin(kDwarfTemplates), std::end(kDwarfTemplates), GetTemplateId()) !=
            std::end(kDwarfTemplates)) {
            folder = "main";
            path = kDwarfSprite;
            animation = kDwarfAnimation;
        } else if (path == kDwarfSprite && animation == 0) {
            animation = kDwarfAnimation;
        }
        for (int k = 0; k < figures && !path.empty(); ++k) {
            auto figure = std::make_unique<SpritePlayer>(
                Group(folder), kesto::String(ToBinarySpritePath(path).c_str()), 0.0f, 0.0f);
            // Each figure plays its own animation: with a base of 8 and three places they play 8,
            // 9 and 10.
            figure->SetAnim(animation + k, true);
            m_buildEffects.push_back(std::move(figure));
        }
        // SiteAnimation can return an index outside the sprite's range, and an empty sprite has no
        // animation to set.
        if (n > 0) site->SetAnim(std::clamp(first, 0, n - 1), true);
        m_constructionSprite = std::move(site);
        ShowSite();
    }
    if (sitePath.find("cloud") != std::string::npos) {
        m_clickSound = "sfx_cloud_building_construct_click.mpc";
        m_finishSound = "sfx_cloud_building_construct_finish.mpc";
    } else {
        m_clickSound = "sfx_building_construct_click.mpc";
        m_finishSound = "sfx_rewards_building_built.mpc";
    }
    ShowStatusIcon(kStatusUnderConstruction);
    RefreshSpriteRect();
}

void CConstructable::UnloadSprite() {
    if (!IsLoaded()) return;
    // The finished sprite must be back in the slot before the base unloads; the site returns to
    // m_constructionSprite and is freed on the next line.
    ShowFinishedSprite();
    m_constructionSprite.reset();
    m_productionAnimation.reset();
    m_buildEffects.clear();
    CMapElement::UnloadSprite();
}

// While being placed, an unfinished building shows its finished sprite; when placing ends the site
// comes back. Other buildings simply keep their finished sprite.
void CConstructable::SetPlacementMode(bool placing) {
    if (placing && !s_moveToolActive) HideStatus();
    if (!placing && IsInConstruction()) {
        SetBaseSpriteShown(false);
        // Read before ShowSite changes the slot, so that a rotation made during placement carries
        // over to the site.
        const SpritePlayer* finished = GetFinishedSprite();
        const int flags = finished != nullptr ? finished->flags : 0;
        ShowSite();
        if (GetSprite() != nullptr && m_siteShown) GetSprite()->flags = flags;
        return;
    }
    SetBaseSpriteShown(true);
    ShowFinishedSprite();
}

void CConstructable::StopConstructionSound() {
    if (m_constructionSound >= 0 && SoundMgr::HasInstance()) {
        SoundMgr::GetInstance()->StopSound(m_constructionSound, 0.0f);
    }
    // Clearing the handle makes a second call do nothing.
    m_constructionSound = -1;
}

// Hands out the completion rewards and saves. With allSteps it first raises the remaining steps
// itself; without it the caller has already done the last step, as DoBuildStep does.
void CConstructable::OnConstructionFinished(bool allSteps) {
    for (int i = 0; allSteps && IsInConstruction() && i < kMaxStepsAtOnce; ++i) IncreaseCostructionStep();
    StopConstructionSound();
    PlaySound(m_finishSound);
    IFlyingIconManager& icons = GetSession().flyingIcons;
    const kesto::core::Vector2f at = GetPosition();
    // Experience flies in three groups, 5 + 4 + 4 = 13, and coins in three groups of 25, 75 in
    // all.
    for (int amount : {5, 4, 4}) icons.AddIcons(amount, IFlyingIconManager::kExperience, at, false, false);
    for (int i = 0; i < 3; ++i) icons.AddIcons(25, IFlyingIconManager::kCoins, at, false, false);
    if (allSteps) {
        SpawnParticleFx("PS009 Potion01");
        // Sent only for allSteps, because DoBuildStep sends the same event before it calls here
        // with false; sending it in both cases would count the building twice.
        GetSession().questEvents.NotifyEvent(kConstructionFinishedEvent, GetTemplateId(), 1);
    } else {
        SpawnParticleFx("PS007 Fireworks");
    }
    ShowFinishedLook();
    m_productionRunning = true;
    if (const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance()) {
        if (const auto a =
                achievements->FindByTargetAndKind(GetTemplateType(), kConstructionAchievementKind)) {
            GetSession().townPlayer.AddAchievementProgress(a->GetId(), 1);
        }
    }
    // Saved last, so the raised steps and the achievement progress are included.
    GetSession().mapHost.SaveGame();
}

// Takes one step for an accepted tap and returns true when that step completed the building.
// Callers set pendingClickState above 0 first; otherwise nothing changes.
bool CConstructable::DoBuildStep() {
    if (pendingClickState <= 0) return false;
    GetSession().mapHost.TrackEvent(kTrackingEvent, kTrackingBuildStep, 0);
    HideStatus();
    // The site's stages are consecutive animations, so moving on by one keeps the picture in step
    // with the counter raised below.
    if (m_siteShown && GetSprite() != nullptr) GetSprite()->SetAnim(GetSprite()->GetAnim() + 1, true);
    IncreaseCostructionStep();
    if (!IsInConstruction()) {
        PlaySound(m_finishSound);
        GetSession().questEvents.NotifyEvent(kConstructionFinishedEvent, GetTemplateId(), 1);
        ITownPlayer& player = GetSession().townPlayer;
        const int step = player.GetTutorialStep();
        if ((step == 4 || step == 6 || step == 7) && GetTemplateId() == kTutorialTemplate) {
            player.SetTutorialStep(7);
            GetSession().mapHost.ShowTutorialForCurrentLevel();
        }
        // Virtual, so a subclass can replace the rewards; CCommunityBuilding does so and calls the
        // base version later from Inaugurate.
        OnConstructionFinished(false);
        return true;
    }
    ShowStatusIcon(kStatusUnderConstruction);
    RefreshSpriteRect();
    // The effect time starts again only when the raised counter is 0; at other steps the time left
    // from the tap runs on.
    if (GetConstructionStep() == 0) m_buildEffectTimeLeft = kBuildEffectMs;
    return false;
}

// Gives one experience for a tap. A tap at step 0 during tutorial step 4 also moves the tutorial
// to step 5, and only that tap passes true for the progress counter.
void CConstructable::GiveBuildClickReward(const kesto::core::Vector2f& position) {
    bool progressCounter = false;
    ITownPlayer& player = GetSession().townPlayer;
    if (GetConstructionStep() == 0 && player.GetTutorialStep() == 4) {
        player.SetTutorialStep(5);
        GetSession().mapHost.ShowTutorialForCurrentLevel();
        progressCounter = true;
    }
    GetSession().flyingIcons.AddIcons(1, IFlyingIconManager::kExperience, position, progressCounter, false);
}

// Paints the worker figures on the site while the effect time lasts. The current frame's tiny
// rectangles are their places, matched to the figures in order; larger rectangles are skipped, and
// the figures left over are not drawn.
void CConstructable::DrawBuildEffects(float originX, float originY, float zoom) {
    const int t = m_buildEffectTimeLeft;
    if (!IsInConstruction() || t <= 0 || !m_siteShown || GetSprite() == nullptr) return;
    SpritePlayer* site = GetSprite();
    IIsoDrawBackend& backend =
        GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
    const kesto::core::Vector2f s = GetScreenPositionAt(originX, originY, zoom);
    const std::uint32_t alpha = static_cast<std::uint32_t>(BuildEffectAlpha(t));
    std::size_t next = 0;
    for (int i = 0; i < site->GetStoredRectCount() && next < m_buildEffects.size(); ++i) {
        kesto::core::Rectf r;
        site->GetStoredRect(i, r);
        if (!IsFigureRect(r.max.x - r.min.x, r.max.y - r.min.y)) continue;
        SpritePlayer& figure = *m_buildEffects[next++];
        figure.x = s.x + zoom * r.min.x;
        figure.y = s.y + zoom * r.min.y;
        figure.SetScale(zoom);
        // Replaces only the top byte, the alpha, and keeps the figure's colour: an alpha of 127
        // puts 0x7F there.
        figure.color = (figure.color & 0x00FFFFFFu) | (alpha << 24);
        backend.DrawSprite(figure);
    }
}

void CConstructable::ShowFinishedLook() {
    // Taken from the sprite on show before the exchange, so the finished building faces the same
    // way as its site.
    const int flags = GetSprite() != nullptr ? GetSprite()->flags : 0;
    ShowFinishedSprite();
    if (GetSprite() != nullptr) GetSprite()->flags = flags;
    SetBaseSpriteShown(true);
    RefreshSpriteRect();
}

// Counts nothing when there is no achievement manager or no matching achievement.
void CConstructable::CountCollection() {
    if (const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance()) {
        if (const auto a = achievements->FindByItemAndKind(-1, kCollectionAchievementKind)) {
            GetSession().townPlayer.AddAchievementProgress(a->GetId(), 1);
        }
    }
}

// Fades the figures in at the start of the effect and out during its last 400 ms, with full
// opacity between: 200 ms left gives 200 * 255 / 400 = 127. The clamps keep the result from going
// negative outside the effect.
int CConstructable::BuildEffectAlpha(int timeLeft) {
    if (timeLeft < 400) return std::max(timeLeft, 0) * 255 / 400;
    if (timeLeft <= 2600) return 255;
    return std::max(kBuildEffectMs - timeLeft, 0) * 255 / 400;
}

// Picks the site animation for a building's width and step. Width 5 at step 3 gives 7 + 3 = 10.
// When the sprite has too few animations, its last seven are used: width 6 at step 2 gives 16, and
// with 14 animations that becomes 14 + 2 - 7 = 9. The result is not limited to the range, so
// LoadSprite clamps it.
int CConstructable::SiteAnimation(int width, int step, int animations) {
    // Seven stages a width from four tiles up; a narrower building takes the
    // first seven, at its own step, so a site loaded mid-build shows the
    // stage its taps reached.
    int i = std::max(7 * width - 28, 0) + std::max(step, 0);
    if (i >= animations) i = animations + step - 7;
    return i;
}

// Finds the largest number of figure places in a single frame of the seven stages from `first`; a
// start of 7 covers animations 7 to 13. The maximum is enough and no sum is needed, because one
// frame shows at a time.
int CConstructable::CountFigurePlaces(const kesto::Pellis::ASprite& site, int first) {
    int figures = 0;
    for (int a = std::max(first, 0); a < first + 7 && a < site.GetAnimCount(); ++a) {
        for (int k = 0; k < site.GetAFrameCount(a); ++k) {
            const int frame = site.GetAFrameFrame(a, k);
            int count = 0;
            for (int i = 0; i < site.GetFrameRectCount(frame); ++i) {
                float x = 0.0f;
                float y = 0.0f;
                float w = 0.0f;
                float h = 0.0f;
                if (site.GetFrameRectData(frame, i, x, y, w, h) && IsFigureRect(w, h)) ++count;
            }
            figures = std::max(figures, count);
        }
    }
    return figures;
}

void CConstructable::ShowSite() {
    if (m_siteShown || m_constructionSprite == nullptr) return;
    // ExchangeSprite hands back the sprite that was in the slot, so the finished one is kept here
    // until it is needed again. The early return stops a second call from storing the site as the
    // finished sprite.
    m_finishedSprite = ExchangeSprite(std::move(m_constructionSprite));
    m_siteShown = true;
}

void CConstructable::ShowFinishedSprite() {
    if (!m_siteShown) return;
    // Mirrors ShowSite: the site is kept for showing again, and the finished sprite returns to the
    // slot.
    m_constructionSprite = ExchangeSprite(std::move(m_finishedSprite));
    m_siteShown = false;
}

// Finds the building's own sprite wherever it is: set aside while the site shows, otherwise in the
// slot. The caller gets a plain pointer and does not own it.
SpritePlayer* CConstructable::GetFinishedSprite() const {
    return m_siteShown ? m_finishedSprite.get() : GetSprite();
}

}  // namespace game
