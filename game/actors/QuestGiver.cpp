/*
 * Moves a quest giver from hidden to visible and handles the bubble above it. Drawing and updating
 * work together: IsOnScreen, a const test, notes in m_spotted that the hidden giver's spot is in
 * view, and the next UpdateActivity reads that note to call Appear, or else Place picks another
 * spot. Draw also refreshes the cached marker rectangles that HitTest measures taps against. What
 * the bubble offers and what a tap does depend on the quest's status, fetched anew from the quest
 * manager each time.
 */
#include "game/actors/QuestGiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "datarecords/entities/gen/CQuestTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CTaskTemplateEntity.h"
#include "game/actors/MinigameGiver.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/LayoutScreen.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/TownInput.h"
#include "game/quests/QuestHost.h"
#include "game/quests/QuestLookup.h"
#include "game/quests/QuestManager.h"
#include "master_libs/Pellis/ASprite.h"

namespace game {

namespace {

constexpr std::uint32_t kHouseCode = MakeEntityTag("HOUS");
constexpr int kPasses = 10;
constexpr int kMaxTries = 15;
// Random spots lie within this many tiles of the origin.
constexpr int kSpread = 40;
constexpr int kSeaType = 1;
constexpr int kCameraMs = 2000;
constexpr float kCameraRise = 150.0f;
constexpr float kPressedScale = 1.05f;
constexpr float kPressedSlot = 0.978f;

int SpreadDraw() {
    // Subtracting half the span centres the draw on the origin: a draw of 0 gives -40, one of 55
    // gives 15.
    return RandomRange(0, 2 * kSpread) - kSpread;
}

kesto::String SpriteFolder(const std::string& folder) {
    return kesto::String(folder.empty() ? "main" : folder.c_str());
}

}  // namespace

CWorkerQuestGiver::CWorkerQuestGiver(CGameMap& map, int questId)
    : CWorkerQuestGiver(map, questId, RandomSpriteFile(), true, kQuestMarker) {
    // The picture can be built only now, since the delegated constructor is what sets m_quest.
    m_icon = QuestIcon();
}

CWorkerQuestGiver::CWorkerQuestGiver(CGameMap& map, int questId, std::string spriteFile,
                                     std::unique_ptr<SpritePlayer> icon)
    : CWorkerQuestGiver(map, questId, std::move(spriteFile), false, kPlainMarker) {
    // Quest 0 makes a gift giver and discards any icon handed in. With -1 the caller's icon is
    // kept, or the gift picture stands in for a null one, but m_giftGiver stays false. Any other
    // number replaces the caller's icon with the quest's own.
    if (questId == 0) {
        m_giftGiver = true;
        icon = nullptr;
    }
    if (questId == 0 || (questId == -1 && icon == nullptr)) {
        icon = std::make_unique<SpritePlayer>(kesto::String(kGiftIcon), 0.0f, 0.0f);
        icon->SetAnim(1, true);
    } else if (questId != -1) {
        icon = QuestIcon();
    }
    m_icon = std::move(icon);
}

CWorkerQuestGiver::CWorkerQuestGiver(CGameMap& map, int questId, std::string spriteFile, bool countsVisits,
                                     int marker)
    : CWorkerCitizen(map, nullptr, std::move(spriteFile), countsVisits) {
    m_uncounted = true;
    // Large screens use the 2048 interface sprite and a zoom factor of 2, by which MarkerAlpha
    // divides the zoom before testing its limits.
    const bool large = map.GetSession().mapHost.IsLargeScreen();
    m_uiScale = LayoutScreen::Current().GetUIScale();
    m_zoomFactor = large ? 2.0f : 1.0f;
    // A virtual call inside a constructor: it runs this class's SetQuest, even when a derived
    // giver is being built.
    SetQuest(questId);
    m_marker = std::make_unique<SpritePlayer>(
        kesto::String(large ? "ui/hud_ui_2048.bsprite" : "ui/hud_ui.bsprite"), 0.0f, 0.0f);
    m_marker->SetAnim(marker, true);
    if (questId == kSparkleQuest) {
        CQuestManager* quests = CQuestManager::GetInstance();
        // Without a quest manager the sparkle is on as well.
        m_sparkle = quests == nullptr || !quests->IsQuestInProgress(questId);
    }
}

CWorkerQuestGiver::~CWorkerQuestGiver() {
    m_icon.reset();
    m_marker.reset();
}

// Null without a quest. A quest that names no icon sprite gets the debug sprite, still set to the
// quest's animation number; an empty folder name means "main".
std::unique_ptr<SpritePlayer> CWorkerQuestGiver::QuestIcon() const {
    if (m_quest == nullptr) return nullptr;
    const int animation = StringToInt(m_quest->GetIconAnimation().c_str());
    std::unique_ptr<SpritePlayer> icon;
    if (m_quest->GetIconSprite().empty()) {
        icon = std::make_unique<SpritePlayer>(kesto::String(kDebugIcon), 0.0f, 0.0f);
    } else {
        icon = std::make_unique<SpritePlayer>(
            SpriteFolder(m_quest->GetIconSpriteFolder()),
            kesto::String(ToBinarySpritePath(m_quest->GetIconSprite()).c_str()), 0.0f, 0.0f);
    }
    icon->SetAnim(animation, true);
    return icon;
}

CWorkerQuestGiver* CWorkerQuestGiver::Spawn(CGameMap& map, int questId, const std::string& giverSprite) {
    const std::shared_ptr<CQuestTemplateEntity> quest = quests::FindQuest(questId);
    const std::shared_ptr<CTaskTemplateEntity> task =
        quest != nullptr && !quest->m_taskIds.empty() ? quests::FindTask(quest->m_taskIds.front()) : nullptr;
    // One test covers an unknown quest, a quest with an empty task list and a first task without a
    // template.
    if (task == nullptr) {
        std::fprintf(stderr, "quests: quest %d has no task: no quest giver\n", questId);
        return nullptr;
    }
    // Only the first task decides this, and the minigame's giver ignores giverSprite.
    if (task->GetKind() == kMinigameTaskKind) return CWorkerMinigameGiver::SpawnForQuest(map, questId);
    std::unique_ptr<CWorkerQuestGiver> giver =
        giverSprite.empty() ? std::make_unique<CWorkerQuestGiver>(map, questId)
                            : std::make_unique<CWorkerQuestGiver>(map, questId, giverSprite, nullptr);
    // Ownership passes to the map; the pointer returned is for the caller's use, not for deletion.
    return static_cast<CWorkerQuestGiver*>(map.AddWorker(std::move(giver)));
}

void CWorkerQuestGiver::SetQuest(int questId) {
    // Only positive ids are looked up, so both 0 and -1 leave the giver without a quest, and
    // GetQuestId reports -1 for either.
    m_quest = questId > 0 ? quests::FindQuest(questId) : nullptr;
}

int CWorkerQuestGiver::GetQuestId() const {
    return m_quest != nullptr ? m_quest->GetId() : -1;
}

void CWorkerQuestGiver::Dismiss() {
    // From here on Status is null and AmIAssignedToQuest is false, even before the giver has left
    // the map.
    m_quest = nullptr;
    m_gone = true;
}

bool CWorkerQuestGiver::AmIAssignedToQuest(int questId) const {
    return m_quest != nullptr && m_quest->GetId() == questId;
}

// Null has three causes: no quest manager, no quest, or no status for the quest. Callers treat
// each as nothing to offer.
const CQuestStatusEntity* CWorkerQuestGiver::Status() const {
    CQuestManager* quests = CQuestManager::GetInstance();
    return quests != nullptr && m_quest != nullptr ? quests->FindQuestStatus(m_quest->GetId()) : nullptr;
}

void CWorkerQuestGiver::SetIcon(std::unique_ptr<SpritePlayer> icon) {
    m_icon = std::move(icon);
}

bool CWorkerQuestGiver::IsOffering() const {
    const CQuestStatusEntity* status = Status();
    // A gift giver has no quest and so no status, hence the separate flag; the others stop
    // offering once the introduction has been seen.
    return m_giftGiver || (status != nullptr && status->GetIntroSeen() == 0);
}

bool CWorkerQuestGiver::IsCovered() const {
    const ITownInput* input = GetMap().GetTownInput();
    return input != nullptr && input->IsPopupShown();
}

// Opacity rises in a straight line from 0 at a scaled zoom of 0.3 to 255 at 0.5, a slope of 255 /
// 0.2 = 1275. A zoom of 0.4 gives 127, and on a large screen 0.8 gives the same, since it is
// halved first.
int CWorkerQuestGiver::MarkerAlpha(float zoom) const {
    const double z = static_cast<double>(zoom) / static_cast<double>(m_zoomFactor);
    if (z < 0.3) return 0;
    if (z >= 0.5) return 255;
    return static_cast<int>((z - 0.3) * 1275.0001);
}

bool CWorkerQuestGiver::CanBeClicked() const {
    const CIsoRenderer* iso = GetRenderer();
    const float zoom = iso != nullptr ? iso->GetZoom() : 1.0f;
    // A bubble almost faded out cannot be tapped. Without a renderer the zoom counts as 1, which
    // gives full opacity on either screen size.
    return GetSession().townPlayer.GetTutorialStep() >= kClickableStep && m_visible &&
           MarkerAlpha(zoom) >= kMinTapAlpha;
}

void CWorkerQuestGiver::UpdateActivity(int elapsedMs) {
    CWorkerCitizen::UpdateActivity(elapsedMs);
    if (m_visible) return;
    // Being seen is not enough: away from the player's own town island the giver stays hidden and
    // goes on to another spot.
    if (m_spotted && m_placed && GetMap().IsOnTownIsland()) {
        Appear();
        return;
    }
    // Place clears m_spotted, so each new spot has to be seen afresh by the drawing before the
    // giver may appear there.
    Place();
}

void CWorkerQuestGiver::Place() {
    m_placed = false;
    m_spotted = false;
    // Appear sets this flag, so a giver that has shown itself is not moved to another spot while
    // the flag holds. Both marks above are cleared even then.
    if (m_readyToLeave) return;
    std::vector<const CMapElement*> homes;
    std::vector<const CMapElement*> houses;
    for (const auto& element : GetMap().GetElements()) {
        if (element->GetTypeCode() != kHouseCode) continue;
        houses.push_back(element.get());
        if (element->GetWorkerType() == kCitizen) homes.push_back(element.get());
    }
    // Citizen houses are preferred; other houses serve only when the map has none of those.
    const std::vector<const CMapElement*>& candidates = homes.empty() ? houses : homes;
    const IGroundMap* ground = GetMap().GetGround();
    const auto onGround = [&](int column, int row) {
        // Without a ground map every tile passes.
        return ground == nullptr || ground->IsAreaOnGround(this, column, row, 1, 1);
    };
    const int count = static_cast<int>(candidates.size());
    for (int pass = 0; pass < kPasses && !m_placed && !m_visible; ++pass) {
        std::pair<int, int> tile{0, 0};
        bool accepted = false;
        // Doors are drawn at random and may repeat. Two houses allow 2 + 3 = 5 tries, twenty are
        // capped at 15, and with no house the loop is skipped and a random spot is used at once.
        for (int t = 0; t < std::min(count + 3, kMaxTries) && count > 0 && !accepted; ++t) {
            tile = DoorTile(*candidates[static_cast<std::size_t>(RandomRange(0, count))]);
            SetTilePosition(tile.first, tile.second);
            accepted = onGround(tile.first, tile.second);
        }
        if (!accepted) {
            const int column = SpreadDraw();
            const int row = SpreadDraw();
            tile = {column, row};
        }
        // A random spot meets its first ground test here, and a door tile is checked for sea here
        // too. Failing costs the whole pass. If all ten passes fail, m_placed stays false, so the
        // giver cannot be spotted, and the next update tries again.
        if (onGround(tile.first, tile.second) &&
            (ground == nullptr || ground->GetTileType(tile.first, tile.second) != kSeaType)) {
            PlaceAt(tile.first, tile.second);
            m_placed = true;
        }
    }
}

void CWorkerQuestGiver::Appear() {
    m_visible = true;
    m_readyToLeave = true;
    const CQuestStatusEntity* status = Status();
    CMapCamera* camera = GetMap().GetCamera();
    // The camera is drawn over only while quest 440's introduction is unseen. It aims 150 less in
    // y than the giver's own position.
    if (GetQuestId() == kSparkleQuest && status != nullptr && status->GetIntroSeen() == 0 &&
        camera != nullptr) {
        camera->ZoomTo(m_uiScale, kCameraMs);
        const kesto::core::Vector2f at = GetPosition();
        camera->ScrollTo(kesto::core::Vector2f(at.x, at.y - kCameraRise), kCameraMs);
    }
}

void CWorkerQuestGiver::RefreshMarkerRect() {
    const kesto::Pellis::ASprite* sprite = m_marker != nullptr ? m_marker->GetSprite() : nullptr;
    if (sprite == nullptr) return;
    const int animation = m_marker->GetAnim();
    const int frame = m_marker->GetFrame();
    // Called on each drawing of the bubble, so the rectangles are rebuilt only when the animation
    // or frame has changed.
    if (animation == m_cachedMarkerAnim && frame == m_cachedMarkerFrame) return;
    m_cachedMarkerAnim = animation;
    m_cachedMarkerFrame = frame;
    kesto::core::Rectf r;
    m_marker->GetRect(r);
    m_markerRect =
        kesto::core::Recti(static_cast<int>(std::lround(r.min.x)), static_cast<int>(std::lround(r.min.y)),
                           static_cast<int>(std::lround(r.max.x)), static_cast<int>(std::lround(r.max.y)));
    m_markerCentre =
        kesto::core::Vector2f(static_cast<float>(m_markerRect.min.x + m_markerRect.max.x) / 2.0f,
                              static_cast<float>(m_markerRect.min.y + m_markerRect.max.y) / 2.0f);
    // Within an animation the frame number counts its steps and must be translated into the
    // sprite's own frame; without one (a negative animation) it already is that frame.
    const int shown = animation >= 0 ? sprite->GetAFrameFrame(animation, frame) : frame;
    // Starts from an empty area so that no touch rectangle of the previous frame can remain.
    m_markerTouch = FrameRectArea();
    m_markerTouch.BuildFromSpriteFrame(sprite, -1, shown);
}

bool CWorkerQuestGiver::IsOnScreen(const kesto::core::Vector2f& origin, float zoom) const {
    bool shown = CVisualMapObject::IsOnScreen(origin, zoom);
    const CIsoRenderer* iso = GetRenderer();
    // The bubble alone is enough to count as on screen. With the body out of view, its rectangle
    // is scaled around the giver's screen position: a right edge of 40 at scale 0.5, on a giver at
    // x = -15, reaches 5 and so passes the left border.
    if (!shown && m_marker != nullptr && m_marker->GetSprite() != nullptr && iso != nullptr) {
        kesto::core::Rectf r;
        m_marker->GetRect(r);
        const kesto::core::Vector2f at = GetScreenPosition(origin, zoom);
        const float s = zoom * scale.x;
        shown = r.max.x * s + at.x > 0.0f && r.max.y * s + at.y > 0.0f &&
                r.min.x * s + at.x < iso->GetScreenWidth() && r.min.y * s + at.y < iso->GetScreenHeight();
    }
    // m_spotted is mutable because this const test is where the sighting is recorded. Only a
    // hidden giver on an accepted spot is marked, and a later call that finds it out of view does
    // not clear the mark.
    if (shown && !m_visible && m_placed) m_spotted = true;
    return shown;
}

bool CWorkerQuestGiver::HitTest(kesto::core::Vector2f point, const kesto::core::Vector2f& origin,
                                float zoom) const {
    if (m_marker != nullptr && m_marker->GetSprite() != nullptr) {
        const kesto::core::Vector2f local = ScreenToLocal(point, origin, zoom);
        kesto::core::Rectf r;
        m_marker->GetRect(r);
        const int x = static_cast<int>(std::lround(local.x * zoom));
        // The tap is shifted by 55 less 0.3 of the marker's height divided by the zoom. For a
        // height of 100 that is +25 at zoom 1 and -5 at zoom 0.5.
        const int y =
            static_cast<int>(std::lround(local.y * zoom + 55.0f + (r.min.y - r.max.y) * 0.3f / zoom));
        const kesto::core::Recti& b = m_markerRect;
        // The outer rectangle is a quick rejection before the finer touch rectangles, edges
        // included. Both are empty until the marker has been drawn once, so before that only the
        // body can be hit.
        if (x >= b.min.x && x <= b.max.x && y >= b.min.y && y <= b.max.y) {
            for (auto it = m_markerTouch.rects.rbegin(); it != m_markerTouch.rects.rend(); ++it) {
                if (x >= it->min.x && x <= it->max.x && y >= it->min.y && y <= it->max.y) return true;
            }
        }
    }
    return CVisualMapObject::HitTest(point, origin, zoom);
}

void CWorkerQuestGiver::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    if (!m_visible) return;
    CVisualMapObject::Draw(originX, originY, zoom, layer);
    // The body is drawn in whatever layer is asked for, the bubble in layer 3 only, and not while
    // a popup covers the map.
    if (IsCovered() || layer != 3 || m_marker == nullptr) return;
    if (!IsOffering()) return;
    RefreshMarkerRect();
    const std::uint32_t alpha = static_cast<std::uint32_t>(MarkerAlpha(zoom)) << 24;
    // Swaps only the top byte, the alpha, and keeps the marker's colour.
    m_marker->color = (m_marker->color & 0x00FFFFFFu) | alpha;
    const kesto::core::Vector2f at = GetScreenPositionAt(originX, originY, zoom);
    m_marker->x = at.x;
    // Zooming out adds to y: with a factor of 1, a zoom of 0.5 adds 45.
    m_marker->y = at.y + (m_zoomFactor - zoom) * 90.0f;
    const float base = m_marker->scaleX;
    // The enlargement lasts for this one drawing. The base scale is put back below, otherwise it
    // would grow by 5% with every frame.
    if (m_pressed) m_marker->SetScale(base * kPressedScale);
    IIsoDrawBackend& backend =
        GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
    backend.DrawSprite(*m_marker);
    m_marker->SetScale(base);
    const kesto::Pellis::ASprite* sprite = m_marker->GetSprite();
    // The slot is the rectangle of index 2, so the frame must store at least three.
    if (m_icon == nullptr || sprite == nullptr || sprite->GetFrameRectCount(kSlotFrame) < 3) return;
    float sx = 0.0f;
    float sy = 0.0f;
    float sw = 0.0f;
    float sh = 0.0f;
    sprite->GetFrameRectData(kSlotFrame, 2, sx, sy, sw, sh);
    kesto::core::Rectf slot(m_marker->x + sx, m_marker->y + sy, m_marker->x + sx + sw, m_marker->y + sy + sh);
    // The factor applies to the whole screen y, not to the slot's height: an edge at 500 moves to
    // 489.
    if (m_pressed) {
        slot.min.y *= kPressedSlot;
        slot.max.y *= kPressedSlot;
    }
    m_icon->color = (m_icon->color & 0x00FFFFFFu) | alpha;
    m_icon->FitToRect(slot, m_uiScale);
    backend.DrawSprite(*m_icon);
    // The shared interface sprite's sparkle over the slot.
    if (m_sparkle) backend.DrawHighlight(slot.min.x + sw / 2.0f, slot.min.y);
}

void CWorkerQuestGiver::OnPress() {
    const CIsoRenderer* iso = GetRenderer();
    // Repeats the opacity limit of CanBeClicked and adds the popup test, which that method lacks.
    if (MarkerAlpha(iso != nullptr ? iso->GetZoom() : 1.0f) < kMinTapAlpha || IsCovered()) return;
    // A giver without a quest or its status minds no tap.
    const CQuestStatusEntity* status = Status();
    if (status == nullptr || status->GetIntroSeen() != 0) return;
    // Drops the pressed look before a window opens over the map.
    m_pressed = false;
    Talk();
}

void CWorkerQuestGiver::Talk() {
    CQuestManager* quests = CQuestManager::GetInstance();
    if (quests == nullptr || m_quest == nullptr) return;
    IQuestHost& host = quests->GetHost();
    const int questId = m_quest->GetId();
    if (quests->AreQuestItemsInMarket(*m_quest)) {
        const CQuestStatusEntity* status = Status();
        // OnPress lets through only an unseen introduction, so the quest window is reached when
        // Talk is called from elsewhere.
        if (status != nullptr && status->GetIntroSeen() != 0) {
            host.ShowQuestWindow(questId, 1);
        } else {
            host.PushQuestPretext(questId, m_quest->GetPretextKey());
            m_sparkle = false;
        }
        return;
    }
    // The button may be pressed when this giver no longer exists, so the callback captures the id
    // alone and fetches the quest manager again.
    host.PushQuestPopup(kMissedTextKey, [questId] {
        if (CQuestManager* manager = CQuestManager::GetInstance()) manager->RemoveActiveQuest(questId);
    });
}

}  // namespace game
