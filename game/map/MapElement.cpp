/*
 * Joins a saved record, its template and several sprites into one object standing on the town map.
 * The element works on its own copy of the record, looks the template up when first needed, and
 * derives footprint, land flag, colour and bonus from the two. AddToMap marks the footprint in the
 * occupancy grid and RemoveFromMap unmarks it from the record's current tile and size, so both
 * must see the same values. Area bonuses pass between decorations or wonders and production
 * buildings through m_workList, a scratch list that each collecting call refills. Drawing is split
 * over layers: sprites, then status, then progress bar.
 */
#include "game/map/MapElement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datarecords/entities/EntityClone.h"
#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/ElementBar.h"
#include "game/contracts/ElementScreens.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/ItemDrops.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/MarketPrices.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/ColorUtil.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/OccupancyGrid.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/ASprite.h"

namespace game {

namespace {

constexpr int kExplorationMinigameId = 1193;
constexpr const char* kStatusIconFile = "productionicons.bsprite";
constexpr const char* kLargeStatusIconFile = "productionicons_2048.bsprite";
constexpr int kBarShownMs = 400;
constexpr std::uint32_t kBonusTextColour = 0xFF00FFFFu;
constexpr std::uint32_t kBarTextColour = 0xFF1B528Au;
// Narrower screens show the status icons at half size.
constexpr float kSmallScreenWidth = 500.0f;

const char* StatusIconFile(const IMapHost& host) {
    return host.IsLargeScreen() ? kLargeStatusIconFile : kStatusIconFile;
}

// The sprite file and the background and fill animations of bar type 0 to
// 3; false for any other type.
bool BarFrames(const IMapHost& host, int type, SElementBarSpec& spec) {
    static constexpr int kFrames[4][2] = {{3, 6}, {0, 3}, {12, 15}, {24, 27}};
    if (type < 0 || type > 3) return false;
    spec.file = type == 1 ? "ui/energy_bar.bsprite" : StatusIconFile(host);
    spec.backgroundAnimation = kFrames[type][0];
    spec.fillAnimation = kFrames[type][1];
    return true;
}

// The cast is tested before the clone is released, so a clone of another type is still freed by
// its owner. Unlike CloneRecord, this never returns null.
std::unique_ptr<CMapElementEntity> CopyRecord(const CMapElementEntity& record) {
    std::unique_ptr<CEntity> copy = CloneEntity(record);
    if (auto* element = dynamic_cast<CMapElementEntity*>(copy.get())) {
        copy.release();
        return std::unique_ptr<CMapElementEntity>(element);
    }
    // A record of no known type still keeps its common fields.
    return std::make_unique<CMapElementEntity>(record);
}

// An empty folder name stands for the main resource group.
kesto::String SpriteGroup(const std::string& folder) {
    return folder.empty() ? kesto::stream::StreamManager::GetMainGroup() : kesto::String(folder.c_str());
}

// A sprite player of the template path, or null when the file gives no sprite.
std::unique_ptr<SpritePlayer> LoadTemplateSprite(const std::string& path, const std::string& folder) {
    if (path.empty()) return nullptr;
    auto player = std::make_unique<SpritePlayer>(SpriteGroup(folder),
                                                 kesto::String(ToBinarySpritePath(path).c_str()), 0.0f, 0.0f);
    // The player object exists even if its file gave no sprite, so the sprite itself is tested.
    if (player->GetSprite() == nullptr) return nullptr;
    return player;
}

}  // namespace

// Without a map the null session stands in, so the other methods use the services without testing
// for a map.
Session& CMapElement::GetSession() const {
    return m_map != nullptr ? m_map->GetSession() : NullSession();
}

// The record is copied, so the caller may change or drop its own afterwards. The map is only
// pointed to and has to outlive the element.
CMapElement::CMapElement(const CMapElementEntity& record, CGameMap* map)
    : CVisualMapObject(map != nullptr ? map->GetIsoRenderer() : nullptr),
      m_record(CopyRecord(record)),
      m_map(map) {}

CMapElement::~CMapElement() {
    // Named with its class because a virtual call in a destructor no longer reaches derived
    // classes.
    CMapElement::UnloadSprite();
}

// Returns null when the template is unknown or no maker is registered for the record's type, so
// callers have to test the result.
std::unique_ptr<CMapElement> CMapElement::Create(const CMapElementEntity& record, CGameMap* map) {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (templates == nullptr || !templates->GetItemById(record.GetTemplateId())) return nullptr;
    const ElementMaker maker = CElementFactory::Find(record.GetType());
    if (maker == nullptr) return nullptr;
    SElementMakeContext context;
    const Session& session = map != nullptr ? map->GetSession() : NullSession();
    context.explorationNotRecorded = !session.townPlayer.IsIdRecorded(kExplorationMinigameId);
    return maker(record, map, context);
}

// Returns null when the clone is not a map element, where CopyRecord falls back to the common
// fields.
std::unique_ptr<CMapElementEntity> CMapElement::CloneRecord(const CMapElementEntity& record) {
    std::unique_ptr<CEntity> copy = CloneEntity(record);
    auto* element = dynamic_cast<CMapElementEntity*>(copy.get());
    if (element == nullptr) return nullptr;
    copy.release();
    return std::unique_ptr<CMapElementEntity>(element);
}

std::pair<int, int> CMapElement::GetColumnAndRow() const {
    return {m_record->GetTileX(), m_record->GetTileY()};
}

bool CMapElement::CanBeClicked() const {
    // Step 6 of the tutorial still blocks clicks; step 7 is the first to allow them.
    return m_onLand && GetSession().townPlayer.GetTutorialStep() > 6;
}

void CMapElement::SetIsPressed(bool pressed) {
    CVisualMapObject::SetIsPressed(pressed);
    // During placement the base sprite keeps its colour, whatever the press state.
    if (m_baseSprite != nullptr && !m_inPlacement) m_baseSprite->color = pressed ? kPressedColor : kWhite;
}

// The base sprite can reach beyond the main one, so an element whose main sprite is outside the
// screen may still be visible.
bool CMapElement::IsOnScreen(const kesto::core::Vector2f& origin, float zoom) const {
    if (CVisualMapObject::IsOnScreen(origin, zoom)) return true;
    if (m_baseSprite == nullptr || !m_baseSpriteShown || GetRenderer() == nullptr) return false;
    kesto::core::Rectf r;
    m_baseSprite->GetRect(r);
    const kesto::core::Vector2f s = GetScreenPosition(origin, zoom);
    float left = r.min.x * zoom * scale.x + s.x;
    float right = r.max.x * zoom * scale.x + s.x;
    float top = r.min.y * zoom * scale.y + s.y;
    float bottom = r.max.y * zoom * scale.y + s.y;
    // A negative scale, as in a mirrored object, turns the edges round, and the tests below need
    // them in order.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return bottom > 0.0f && top < GetRenderer()->GetScreenHeight() && right > 0.0f &&
           left < GetRenderer()->GetScreenWidth();
}

bool CMapElement::GetScreenInputs(ScreenInputs& out) const {
    // The base sprite changes only with the main one (LoadSprite, UnloadSprite).
    CVisualMapObject::GetScreenInputs(out);
    // The second player and the extra bit are the two things IsOnScreen reads beyond the base
    // class.
    out.SetPlayer(1, m_baseSprite.get());
    out.extra = m_baseSpriteShown ? 1u : 0u;
    return true;
}

// A shown status icon counts as part of the element. Its rectangle isn't multiplied by the zoom;
// only its anchor at the sprite's top is: a top of -120 at zoom 0.5 puts it 60 pixels above the
// screen position.
bool CMapElement::HitTest(kesto::core::Vector2f point, const kesto::core::Vector2f& origin,
                          float zoom) const {
    if (CVisualMapObject::HitTest(point, origin, zoom)) return true;
    if (!m_statusIconShown || m_statusIcon == nullptr) return false;
    kesto::core::Rectf r;
    m_statusIcon->GetRect(r);
    const kesto::core::Vector2f s = GetScreenPosition(origin, zoom);
    const float x = s.x;
    const float y = s.y + zoom * m_spriteRect.min.y;
    return point.x >= r.min.x + x && point.x <= r.max.x + x && point.y >= r.min.y + y &&
           point.y <= r.max.y + y;
}

// Layer 2 takes the sprites, layer 3 the status and layer 5 the progress bar; other layers draw
// nothing.
void CMapElement::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    IIsoDrawBackend& backend =
        GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
    const kesto::core::Vector2f s = GetScreenPositionAt(originX, originY, zoom);
    if (layer == 2) {
        // The base sprite is drawn first, so that the building covers it.
        if (m_baseSprite != nullptr && m_baseSpriteShown) {
            m_baseSprite->x = s.x;
            m_baseSprite->y = s.y;
            m_baseSprite->SetScale2D(zoom * scale.x, zoom * scale.y);
            backend.DrawSprite(*m_baseSprite);
        }
        const auto drawOverlay = [&]() {
            if (m_overlay == nullptr) return;
            m_overlay->x = s.x;
            m_overlay->y = s.y;
            m_overlay->SetScale(zoom);
            backend.DrawSprite(*m_overlay);
        };
        // A drawPriority other than 0 puts the overlay behind the main sprite, 0 puts it in front.
        if (drawPriority != 0) drawOverlay();
        // The main sprite stands on the base sprite's marker, which scales with the zoom: a marker
        // of (4, -10) at zoom 2 moves it 8 pixels right and 20 up.
        CVisualMapObject::Draw(originX + zoom * m_baseMarker.x, originY + zoom * m_baseMarker.y, zoom, 2);
        if (drawPriority == 0) drawOverlay();
    } else if (layer == 3) {
        DrawStatus(backend, s, zoom);
    } else if (layer == 5) {
        DrawProgressBar(s, zoom);
    }
}

void CMapElement::DrawStatus(IIsoDrawBackend& backend, const kesto::core::Vector2f& s, float zoom) {
    // A popup over the map leaves only the bonus texts.
    if (!GetSession().mapHost.IsPopupStateCurrent()) {
        if (m_marked) DrawMarkArrow(backend, s, zoom);
        if (m_statusIconShown && m_statusIcon != nullptr) {
            const int barAlpha = m_progressBar != nullptr ? m_progressBar->GetAlpha() : 0;
            // The icon fades in as the bar fades out: a bar alpha of 255 hides it, 55 gives it
            // 200. The mask keeps the colour and replaces only the alpha byte.
            m_statusIcon->color = (m_statusIcon->color & 0x00FFFFFFu) |
                                  (static_cast<std::uint32_t>(std::clamp(255 - barAlpha, 0, 255)) << 24);
            const bool small =
                GetRenderer() != nullptr && GetRenderer()->GetScreenWidth() < kSmallScreenWidth;
            m_statusIcon->SetScale(small ? 0.5f : 1.0f);
            m_statusIcon->x = s.x;
            m_statusIcon->y = s.y + zoom * m_spriteRect.min.y;
            backend.DrawSprite(*m_statusIcon);
        }
        DrawPendingClickBar();
    }
    TextDraw text;
    text.x = s.x;
    text.y = s.y;
    text.flags = kTextCentre;
    text.colour = kBonusTextColour;
    text.size = DeviceTextScale();
    char buffer[32];
    // Shows the total the building would have: 10 % now and a preview of 5 give "+15 %". Previews
    // below 1 draw nothing, which is why -1 and 0 serve to hide them.
    if (m_previewBonus >= 1 && !HostsMinigame()) {
        std::snprintf(buffer, sizeof buffer, "+%d %%", m_bonusPercent + m_previewBonus);
        GetSession().fontText.DrawString(LanguageFont(2), buffer, text);
    }
    if (m_ownPreviewBonus >= 1) {
        std::snprintf(buffer, sizeof buffer, "+%d %%", m_ownPreviewBonus);
        GetSession().fontText.DrawString(LanguageFont(2), buffer, text);
    }
}

void CMapElement::DrawProgressBar(const kesto::core::Vector2f& s, float zoom) {
    // Bars appear only in visit mode 0 and need a map to ask for it.
    if (m_progressBar == nullptr || m_map == nullptr || m_map->GetVisitMode() != 0) return;
    const float width = m_progressBar->GetWidth();
    const float height = m_progressBar->GetHeight();
    const float x = s.x - width / 2.0f;
    // The bar is centred on the element with its lower edge at the sprite's top, at a size that
    // doesn't follow the zoom.
    const float y = s.y + zoom * m_spriteRect.min.y - height;
    m_progressBar->Draw(x, y);
    if (m_barText.empty() || !m_hasBarFont) return;
    const float f = GetSession().mapHost.IsLargeScreen() ? 2.0f : 1.0f;
    TextDraw text;
    text.x = x + width / 2.0f;
    text.y = y + height * m_textScale * 0.5f + 3.0f * f;
    text.flags = kTextCentre | kTextMiddle;
    text.colour = kBarTextColour;
    text.size = f * m_textScale;
    GetSession().fontText.DrawString(m_barFont, m_barText, text);
}

// Creates the bar on first use and reuses it later. An unknown type, a failed creation, or a
// read-only map on the town island leaves the call without a visible effect.
void CMapElement::ShowProgressBar(int value, int maximum, int type, const char* text, const char* font) {
    if (m_map != nullptr && m_map->IsReadOnly() && m_map->IsOnTownIsland()) return;
    SElementBarSpec spec;
    if (!BarFrames(GetSession().mapHost, type, spec)) return;
    spec.maximum = static_cast<float>(maximum);
    if (m_progressBar != nullptr) {
        // The displayed value belongs to the old type, so it is reset rather than animated into
        // the new one.
        if (type != m_barType) {
            m_progressBar->SetFrames(spec.backgroundAnimation, spec.fillAnimation);
            m_barType = type;
            m_progressBar->ResetDisplayedValue();
        }
        m_progressBar->SetMaxValue(spec.maximum);
    } else {
        m_progressBar = GetSession().elementBarMaker.Make(spec);
        if (m_progressBar == nullptr) return;
        m_barType = type;
    }
    // With the info window open only the type and maximum are kept up to date; value, text and
    // timer stay as they were.
    if (m_infoWindowOpen) return;
    // Type 3 jumps to its value at once, while the other types are given a target to move to.
    if (type == 3) {
        m_progressBar->SetValue(static_cast<float>(value));
    } else {
        m_progressBar->SetTarget(static_cast<float>(value));
    }
    // Each call restarts the time, so a bar refreshed more often than every 400 ms stays up.
    m_barTimeLeft = kBarShownMs;
    m_progressBar->StopFadeOut();
    m_barText = text != nullptr ? text : "";
    m_hasBarFont = font != nullptr;
    m_barFont = font != nullptr ? font : "";
}

void CMapElement::FadeOutProgressBar() {
    if (m_progressBar == nullptr) return;
    m_progressBar->StartFadeOut();
    // DrawProgressBar needs a font for the text, so the text vanishes at once while the bar still
    // fades.
    m_hasBarFont = false;
}

void CMapElement::ShowInfoWindow() {
    if (m_infoWindowOpen) return;
    GetSession().elementScreens.ShowInfoWindow(*this);
    FadeOutProgressBar();
}

std::string CMapElement::LanguageFont(int slot) const {
    // The instance is tested first, so that this lookup runs without a string table; language 0 is
    // used then.
    const StringMgr* strings = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    return GetSession().fontText.GetFontName(slot, strings != nullptr ? strings->GetLanguage() : 0);
}

float CMapElement::DeviceTextScale() const {
    const IMapHost& host = GetSession().mapHost;
    if (host.IsLargeScreen()) return 2.0f;
    return host.IsTablet() ? 1.0f : 0.5f;
}

void CMapElement::DrawMarkArrow(IIsoDrawBackend& backend, const kesto::core::Vector2f& s, float zoom) const {
    // The sprite's height at the town camera's zoom; negative, so upward.
    const CMapCamera* camera = m_map != nullptr ? m_map->GetCamera() : nullptr;
    const float height =
        (m_spriteRect.min.y - m_spriteRect.max.y) * (camera != nullptr ? camera->GetZoom() : zoom);
    // Any other mark kind stays at the element's position. A sprite from -100 to 20 at zoom 0.5
    // has height -60, so the arrow rises 60 pixels for kMarkAbove and 30 for kMarkHalfway.
    float lift = 0.0f;
    if (m_markKind == kMarkAbove) {
        lift = height;
    } else if (m_markKind == kMarkHalfway) {
        lift = 0.5f * height;
    }
    backend.DrawHighlight(s.x, s.y + lift);
}

// The main sprite alone decides; the base sprite, icon and bar are optional.
bool CMapElement::IsLoaded() const {
    return GetSprite() != nullptr;
}

// For an element that has just been made. The flag makes the next AddToMap skip its bonus step: a
// decoration adds its percentage to its neighbours, and doing so twice would count it double.
void CMapElement::OnFirstCreation() {
    m_firstCreation = true;
    if (const CMapTemplateEntity* t = GetMapTemplate()) {
        m_record->SetShort1(t->GetSizeX());
        m_record->SetShort2(t->GetSizeY());
    }
    ComputeBonusRelation();
}

// One corner cell on the ground is enough. For a 3 by 2 element at (5, 5) the cells tested are (5,
// 5), (7, 6), (7, 5) and (5, 6). Without a ground map the element counts as on land.
bool CMapElement::UpdateLandFlag() {
    const IGroundMap* ground = m_map != nullptr ? m_map->GetGround() : nullptr;
    if (ground == nullptr) {
        m_onLand = true;
        return m_onLand;
    }
    const CMapTemplateEntity* t = GetMapTemplate();
    const int c = m_record->GetTileX();
    const int r = m_record->GetTileY();
    const int w = t != nullptr ? t->GetSizeX() : 1;
    const int h = t != nullptr ? t->GetSizeY() : 1;
    m_onLand = ground->IsAreaOnGround(this, c, r, 1, 1) ||
               ground->IsAreaOnGround(this, c + w - 1, r + h - 1, 1, 1) ||
               ground->IsAreaOnGround(this, c + w - 1, r, 1, 1) ||
               ground->IsAreaOnGround(this, c, r + h - 1, 1, 1);
    return m_onLand;
}

void CMapElement::Update(int elapsedMs) {
    if (m_baseSprite != nullptr) m_baseSprite->Update(elapsedMs);
    if (GetSprite() != nullptr) GetSprite()->Update(elapsedMs);
    if (m_statusIconShown && m_statusIcon != nullptr) m_statusIcon->Update(elapsedMs);
    if (m_progressBar != nullptr) {
        m_progressBar->Update(elapsedMs);
        // Tested before counting down, so the fade starts once when the time runs out and not
        // again in later updates.
        if (m_barTimeLeft >= 1) {
            m_barTimeLeft -= elapsedMs;
            if (m_barTimeLeft <= 0) FadeOutProgressBar();
        }
    }
    if (m_overlay != nullptr) m_overlay->Update(elapsedMs);
    UpdatePendingClick(elapsedMs);
    // Comes after the sprite updates and sets the main sprite's colour anew in each pass, so a
    // colour set elsewhere lasts only until here unless the element is pressed.
    UpdateSpriteColour();
}

void CMapElement::AddToMap() {
    if (!m_firstCreation) ComputeBonusRelation();
    // The footprint comes first because the grid below is marked with its size, and the land flag
    // before the colour that depends on it.
    RefreshFootprint();
    UpdateLandFlag();
    if (GetSprite() != nullptr) GetSprite()->color = LandColour();
    if (GetRenderer() != nullptr) GetRenderer()->AddObject(this);
    if (m_map != nullptr) {
        if (COccupancyGrid* grid = m_map->GetOccupancyGrid()) {
            grid->MarkArea(m_record->GetTileX(), m_record->GetTileY(), GetSizeColumns(), GetSizeRows(),
                           GetOccupancyFlags());
        }
        m_map->IncTemplateCount(m_record->GetTemplateId());
    }
    m_firstCreation = false;
}

// Picking up a decoration or wonder takes its percentage back from the buildings around it.
// Otherwise only their previews and highlights are cleared and the percentages stay.
void CMapElement::RemoveFromMap(bool pickUp) {
    m_onLand = false;
    int range = 0;
    int percent = 0;
    if (GetAreaBonus(range, percent)) {
        if (pickUp) {
            RemoveBonusFromArea();
        } else {
            CollectAreaBuildings(range);
            for (CMapElement* b : m_workList) {
                if (b->HostsMinigame()) continue;
                b->m_previewBonus = 0;
                b->m_highlightMode = 0;
            }
            m_workList.clear();
        }
    }
    // The map must not keep this element as the pressed one once it has left.
    if (m_map != nullptr) m_map->ForgetPressedObject(this);
    if (GetRenderer() != nullptr) GetRenderer()->RemoveObject(this);
    if (m_map != nullptr && m_map->GetOccupancyGrid() != nullptr) {
        m_map->GetOccupancyGrid()->UnmarkArea(m_record->GetTileX(), m_record->GetTileY(), GetSizeColumns(),
                                              GetSizeRows(), GetOccupancyFlags());
    }
}

// Switches between two states, plain with orientation 0 and mirrored with orientation 1. The
// footprint isn't recomputed here; SetRotation does that afterwards.
void CMapElement::Rotate() {
    SpritePlayer* sprite = GetSprite();
    if (m_record->GetMirrored() != 0) {
        m_record->SetMirrored(0);
        m_record->SetOrientation(0);
        if (sprite != nullptr) sprite->flags = 0;
        if (m_baseSprite != nullptr) m_baseSprite->flags = 0;
    } else {
        m_record->SetOrientation(1);
        m_record->SetMirrored(1);
        if (sprite != nullptr) {
            sprite->flags ^= 1;
            if (m_baseSprite != nullptr) m_baseSprite->flags = sprite->flags;
        }
    }
    // Emitters and hit area were worked out for the other facing, so both are renewed.
    CollectParticleEmitters();
    InvalidateHitArea();
}

// Asks the grid for the element's own flags and also for kOutside, so cells beyond the map refuse
// it too. Without a grid every place is accepted.
bool CMapElement::CanBePlacedHere() const {
    const COccupancyGrid* grid = m_map != nullptr ? m_map->GetOccupancyGrid() : nullptr;
    if (grid == nullptr) return true;
    return !grid->IsAnyInArea(m_record->GetTileX(), m_record->GetTileY(), GetSizeColumns(), GetSizeRows(),
                              GetOccupancyFlags() | COccupancyGrid::kOutside);
}

// The cell just outside the middle of one side. A 3 by 2 footprint at (10, 10) gives column 11,
// row 12, side 0; a mirrored one of 2 by 3 gives column 12, row 11, side 1.
CMapElement::SEntrance CMapElement::GetEntranceCell() const {
    SEntrance e;
    if (m_record->GetMirrored() != 0) {
        e.column = m_record->GetTileX() + GetSizeColumns();
        e.row = m_record->GetTileY() + GetSizeRows() / 2;
        e.side = 1;
    } else {
        e.column = m_record->GetTileX() + GetSizeColumns() / 2;
        e.row = m_record->GetTileY() + GetSizeRows();
        e.side = 0;
    }
    return e;
}

void CMapElement::ShowStatusIcon(int animation) {
    // Remembered even when the icon may not be shown on a read-only or visited map.
    m_statusIconAnimation = animation;
    if (m_map == nullptr || m_map->IsReadOnly() || m_map->GetVisitMode() != 0) return;
    if (m_statusIcon == nullptr)
        m_statusIcon =
            std::make_unique<SpritePlayer>(kesto::String(StatusIconFile(GetSession().mapHost)), 0.0f, 0.0f);
    m_statusIcon->SetAnim(animation, true);
    m_statusIconShown = true;
}

// Sets a template directly. Marking it as looked up keeps GetTemplateEntity from replacing it by
// the record's id, until LoadSprite drops it. A template of another kind leaves the map template
// null.
void CMapElement::UseTemplate(std::shared_ptr<CTemplateEntity> t) {
    m_template = std::move(t);
    m_mapTemplate = dynamic_cast<const CMapTemplateEntity*>(m_template.get());
    m_templateLooked = true;
    ++m_templateGeneration;
}

void CMapElement::LoadSprite() {
    // Forgets the cached template so that the sprites come from a fresh lookup, even after
    // UseTemplate.
    m_template.reset();
    m_mapTemplate = nullptr;
    m_templateLooked = false;
    const CMapTemplateEntity* t = GetMapTemplate();
    if (t == nullptr) return;
    auto sprite = std::make_unique<SpritePlayer>(SpriteGroup(t->GetMapSpriteFolder()),
                                                 kesto::String(ToBinarySpritePath(t->GetMapSprite()).c_str()),
                                                 0.0f, 0.0f);
    sprite->SetAnim(t->GetMapAnimationNumber(), true);
    if (m_record->GetMirrored() != 0) sprite->flags = 1;
    SetSprite(std::move(sprite));
    // Needs the sprite with its animation and mirroring set, since icon, bar and arrow are placed
    // by this rectangle.
    RefreshSpriteRect();
    GetSprite()->color = LandColour();

    m_baseSprite = LoadTemplateSprite(t->GetConstructionSprite(), t->GetConstructionSpriteFolder());
    if (m_baseSprite != nullptr) {
        const kesto::Pellis::ASprite* base = m_baseSprite->GetSprite();
        const int a = BaseAnimation(t->GetSizeX(), base->GetAnimCount());
        if (a < 0) {
            m_baseSprite.reset();
        } else {
            m_baseSprite->SetAnim(a, false);
            const int frame = base->GetAFrameCount(a) > 0 ? base->GetAFrameFrame(a, 0) : -1;
            float x = 0.0f;
            float y = 0.0f;
            // The first frame's first marker is where the building will stand. A base sprite
            // without one can't carry it and is dropped.
            if (frame >= 0 && base->GetFrameMarkerCount(frame) > 0 &&
                base->GetFrameMarkerPos(frame, 0, x, y)) {
                m_baseSpriteShown = true;
                m_baseSprite->SetAnim(a, true);
                m_baseMarker.Set(x, y);
                // A random start, in steps of 100 ms, keeps neighbouring base sprites from moving
                // in step.
                m_baseSprite->Update(100 * RandomRange(0, 10));
            } else {
                m_baseSprite.reset();
            }
        }
    }
    CollectParticleEmitters();
    m_record->SetShort1(t->GetSizeX());
    m_record->SetShort2(t->GetSizeY());
}

// Widths 4 and 5 give animations 6 and 13; narrower ones come out negative and use 6. The result
// is capped at the last animation, and a sprite with no animations gives -1, on which LoadSprite
// drops the base sprite.
int CMapElement::BaseAnimation(int width, int animationCount) {
    int a = 7 * width - 22;
    if (a < 0) a = 6;
    return std::min(a, animationCount - 1);
}

void CMapElement::UnloadSprite() {
    // Qualified because the destructor comes through here too. A second call finds no main sprite
    // and returns.
    if (!CMapElement::IsLoaded()) return;
    SetSprite(nullptr);
    m_statusIcon.reset();
    m_statusIconShown = false;
    m_progressBar.reset();
    m_baseSprite.reset();
    m_baseSpriteShown = false;
}

// Without a minigame template the launch keeps its default values.
CMapElement::MinigameLaunch CMapElement::GetMinigameLaunch() const {
    MinigameLaunch launch;
    if (m_minigameTemplate != nullptr) launch.minigameId = m_minigameTemplate->GetId();
    return launch;
}

int CMapElement::GetTemplateType() const {
    const CTemplateEntity* t = GetTemplateEntity();
    return t != nullptr ? t->GetCategory() : -1;
}

const CTemplateEntity* CMapElement::GetTemplateEntity() const {
    if (!m_templateLooked) {
        // Set before the search, so a missing template is remembered as well and not searched for
        // on each call.
        m_templateLooked = true;
        const CTemplateManager* templates = CTemplateManager::GetInstance();
        m_template = templates != nullptr ? templates->GetItemById(m_record->GetTemplateId()) : nullptr;
        m_mapTemplate = dynamic_cast<const CMapTemplateEntity*>(m_template.get());
        ++m_templateGeneration;
    }
    return m_template.get();
}

const CMapTemplateEntity* CMapElement::GetMapTemplate() const {
    // Called for its side effect: it fills m_mapTemplate, which stays null if the template is of
    // another kind.
    GetTemplateEntity();
    return m_mapTemplate;
}

int CMapElement::GetTemplateId() const {
    return m_record->GetTemplateId();
}

std::uint32_t CMapElement::GetTypeCode() const {
    return m_record->GetType();
}

// The record changes first and the map is told last, so the map sees the new tile and footprint.
void CMapElement::SetColumnAndRow(int column, int row) {
    m_record->SetTileX(column);
    m_record->SetTileY(row);
    RefreshFootprint();
    if (m_map != nullptr) m_map->OnElementMoved(this);
}

// Rotate knows only orientations 0 and 1, so the exact value is stored after it: going from 0 to 2
// mirrors the sprite and then writes 2. The footprint comes last because it reads that value.
void CMapElement::SetRotation(int orientation) {
    if (orientation != m_record->GetOrientation()) Rotate();
    m_record->SetOrientation(static_cast<std::int8_t>(orientation));
    RefreshFootprint();
}

void CMapElement::RefreshFootprint() {
    SetTilePosition(m_record->GetTileX(), m_record->GetTileY());
    const CMapTemplateEntity* t = GetMapTemplate();
    if (t == nullptr) return;
    const int orientation = m_record->GetOrientation();
    // Orientations other than 0 and 2 swap the sides: a 3 by 2 template then covers 2 columns and
    // 3 rows.
    if (orientation != 0 && orientation != 2) {
        m_sizeColumns = t->GetSizeY();
        m_sizeRows = t->GetSizeX();
    } else {
        m_sizeColumns = t->GetSizeX();
        m_sizeRows = t->GetSizeY();
    }
    // A square footprint gives 0; 2 columns by 3 rows give minus a quarter tile width. The
    // difference can be negative, and the shift rounds it down where a division would round
    // towards zero.
    anchor.x = static_cast<float>(((m_sizeColumns - m_sizeRows) * kTileWidth) >> 2);
    anchor.y = static_cast<float>(((m_sizeRows + m_sizeColumns) * kTileHeight) / 4);
}

void CMapElement::SetInstanceId(int id) {
    m_record->SetElementId(id);
}

bool CMapElement::WriteRecord(IRecordOutput& output) const {
    return CEntityRWRegistry::GetInstance().Write(output, *m_record, kHeadIdOne);
}

// Without a sprite the last rectangle is kept.
void CMapElement::RefreshSpriteRect() {
    if (GetSprite() != nullptr) GetSprite()->GetRect(m_spriteRect);
}

// Highlight 2 pulses red and wins over highlight 1, which pulses white. With neither, the land
// colour is restored, except while pressed, so that the press colour stays visible.
void CMapElement::UpdateSpriteColour() {
    SpritePlayer* sprite = GetSprite();
    if (sprite == nullptr) return;
    if (m_highlightMode == 2) {
        sprite->color = PulseColorChannel(kHighlightRed, 40, 1000, 24);
    } else if (m_highlightMode == 1) {
        sprite->color = PulseColorChannel(kWhite, 40, 1000, 24);
    } else if (!IsPressed()) {
        sprite->color = LandColour();
    }
}

std::uint32_t CMapElement::LandColour() const {
    return m_onLand || !CanBeGrayed() ? kWhite : kGreyedColor;
}

// An element without a price sells for 2. Kind 0 returns 30 % rounded down, so 250 gives 75 and 3
// gives 0; other kinds return 90 times the price.
int CMapElement::GetSellValue() const {
    int kind = 0;
    int price = 0;
    if (!GetSession().marketPrices.FindPrice(m_record->GetTemplateId(), kind, price)) return 2;
    if (kind != 0) return 90 * price;
    return (30 * price) / 100;
}

// Offers places for the next element of this size after this one. A neighbour with the same
// template suggests continuing the row: a 2 by 2 element at (10, 10) with its like at (8, 10)
// suggests (12, 10).
void CMapElement::SuggestPlacements() {
    if (m_map == nullptr) return;
    const CMapTemplateEntity* t = GetMapTemplate();
    const int w = t != nullptr ? t->GetSizeX() : 1;
    const int h = t != nullptr ? t->GetSizeY() : 1;
    const int c = m_record->GetTileX();
    const int r = m_record->GetTileY();
    const COccupancyGrid* grid = m_map->GetOccupancyGrid();
    const auto isFree = [&](CGameMap::TSpot spot) {
        return grid == nullptr ||
               !grid->IsAreaBlocked(this, spot.first, spot.second, w, h, GetOccupancyFlags());
    };
    // This element now stands there, so the spot is no longer on offer.
    m_map->RemovePresetSpot({c, r});
    struct STwin {
        CGameMap::TSpot at;
        CGameMap::TSpot spot;
    };
    // Each pair holds where to look for a twin and the spot on the opposite side of this element.
    const STwin twins[] = {{{c - w, r}, {c + w, r}},
                           {{c, r + h}, {c, r - h}},
                           {{c + w, r}, {c - w, r}},
                           {{c, r - h}, {c, r + h}}};
    bool hasTwin = false;
    for (const STwin& twin : twins) {
        const CMapElement* other = m_map->FindElementAt(twin.at.first, twin.at.second);
        if (other == nullptr || other->GetTemplateId() != m_record->GetTemplateId()) continue;
        if (!isFree(twin.spot)) continue;
        m_map->AddPresetSpot(twin.spot, true);
        hasTwin = true;
    }
    const CGameMap::TSpot around[] = {{c - w, r}, {c, r + h}, {c + w, r}, {c, r - h}};
    for (const CGameMap::TSpot& spot : around) {
        // The free neighbouring spots are offered too, but with the flag set only if no twin gave
        // a better direction.
        if (isFree(spot)) m_map->AddPresetSpot(spot, !hasTwin);
    }
}

// Takes the cell diagonally past the footprint and lifts the effect again by a negative offset: 3
// by 2 cells give 5 tile heights / 2 * 0.5, so 1.25 tile heights up.
void CMapElement::GetCornerFx(int& column, int& row, float& offsetY) const {
    column = m_record->GetTileX() + GetSizeColumns();
    row = m_record->GetTileY() + GetSizeRows();
    offsetY = -static_cast<float>(kTileHeight * (GetSizeRows() + GetSizeColumns()) / 2) * 0.5f;
}

void CMapElement::ShowCollectFx(int kind, int amount) {
    int column = 0;
    int row = 0;
    float offsetY = 0.0f;
    GetCornerFx(column, row, offsetY);
    GetSession().mapEffects.ShowCollectFx(kind, amount, column, row, 0.0f, offsetY);
}

void CMapElement::ShowFxAtCorner(int kind) {
    int column = 0;
    int row = 0;
    float offsetY = 0.0f;
    GetCornerFx(column, row, offsetY);
    GetSession().mapEffects.CreateFx(kind, column, row, 0.0f, offsetY);
}

void CMapElement::SpawnParticleFx(const char* name) {
    GetSession().mapEffects.SpawnParticleFx(name, m_record->GetTileX(), m_record->GetTileY());
}

namespace {

// One draw of the game's generator decides, unless forced; a chance of 0
// or less never drops.
bool DropRolls(float chance, bool forced) {
    if (!(chance > 0.0f)) return false;
    // The number is drawn even when the drop is forced, so a forced drop uses up the generator
    // just as a normal one does.
    const int roll = RandomRange(0, 100);
    // A roll equal to the chance still drops: with a chance of 30, rolls from 0 to 30 succeed.
    return forced || !(chance < static_cast<float>(roll));
}

}  // namespace

// True only when an icon was really sent off. The roll comes before the collection is checked, so
// it is used up even if the template has no collection.
bool CMapElement::TryDropCollectible(bool forced) {
    const CMapTemplateEntity* t = GetMapTemplate();
    if (t == nullptr || !DropRolls(t->GetCollectionDropChance(), forced)) return false;
    if (t->GetCollectionId() <= 0) return false;
    const int item = GetSession().itemDrops.PickCollectionItem(t->GetCollectionId());
    if (item < 0) return false;
    GetSession().flyingIcons.AddItemIcon(GetPosition(), item, 1, false);
    return true;
}

bool CMapElement::TryDropInventoryItem(bool forced) {
    const CMapTemplateEntity* t = GetMapTemplate();
    if (t == nullptr || !DropRolls(t->GetItemDropChance(), forced)) return false;
    // A negative result means that nothing was picked, and then no icon flies.
    const int item = GetSession().itemDrops.PickInventoryItem(t->GetItemTemplateId());
    if (item < 0) return false;
    GetSession().flyingIcons.AddItemIcon(GetPosition(), item, 1, false);
    return true;
}

// Adds to what each building already has, so it may run only once for each giver: 10 % plus 5
// makes 15, and a second run would make 20. Buildings that host a minigame are held at 0.
void CMapElement::ApplyBonusToList(int percent) {
    for (CMapElement* b : m_workList) {
        b->m_bonusPercent = b->HostsMinigame() ? 0 : b->m_bonusPercent + percent;
        if (b->HostsMinigame()) continue;
        b->m_previewBonus = 0;
        b->m_highlightMode = 0;
    }
    m_workList.clear();
}

void CMapElement::SetBonusPreview(int percent) {
    if (HostsMinigame()) return;
    m_previewBonus = percent;
    m_highlightMode = percent > 0 ? 1 : 0;
}

// Undoes ApplyBonusToList by subtracting the same percentage. It collects the buildings around the
// record's current tile, so it has to run before the element is moved, or other buildings would
// lose the bonus.
void CMapElement::RemoveBonusFromArea() {
    int range = 0;
    int percent = 0;
    if (!GetAreaBonus(range, percent)) return;
    CollectAreaBuildings(range);
    for (CMapElement* b : m_workList)
        b->m_bonusPercent = b->HostsMinigame() ? 0 : b->m_bonusPercent - percent;
    m_workList.clear();
}

void CMapElement::SetOwnBonusPreview(int percent) {
    m_ownPreviewBonus = HostsMinigame() ? 0 : percent;
}

// Also serves as the test for whether the element gives a bonus at all. On false the two outputs
// are left unchanged, so callers start them at 0.
bool CMapElement::GetAreaBonus(int& range, int& percent) const {
    const CTemplateEntity* t = GetTemplateEntity();
    if (t == nullptr) return false;
    if (t->IsDecoration()) {
        const auto* decoration = dynamic_cast<const CDecorationTemplateEntity*>(t);
        if (decoration == nullptr) return false;
        range = decoration->GetBonusRadius();
        percent = decoration->GetBonusPercent();
        return true;
    }
    if (t->IsWonder()) {
        const auto* wonder = dynamic_cast<const CWonderTemplateEntity*>(t);
        if (wonder == nullptr) return false;
        range = wonder->GetBonusRange();
        percent = wonder->GetBonus();
        return true;
    }
    return false;
}

// Widens the footprint by the range on all sides: 2 by 2 cells at (10, 10) with range 3 become 8
// by 8 cells from (7, 7). Without a map or template the list stays empty.
void CMapElement::CollectAreaBuildings(int range) {
    m_workList.clear();
    const CMapTemplateEntity* t = GetMapTemplate();
    if (m_map == nullptr || t == nullptr) return;
    m_map->GetProductionBuildingsInArea(m_workList,
                                        {m_record->GetTileX() - range, m_record->GetTileY() - range},
                                        {t->GetSizeX() + 2 * range, t->GetSizeY() + 2 * range});
}

// A giver adds its percentage to the buildings in range; any other element sums up what the givers
// already there offer it. Whichever of the two arrives later therefore makes the connection.
void CMapElement::ComputeBonusRelation() {
    int range = 0;
    int percent = 0;
    if (GetAreaBonus(range, percent)) {
        CollectAreaBuildings(range);
        for (CMapElement* b : m_workList) {
            if (b->HostsMinigame()) continue;
            b->m_previewBonus = percent;
            b->m_highlightMode = percent >= 1 ? 1 : 0;
        }
        ApplyBonusToList(percent);
        return;
    }
    m_ownPreviewBonus = HostsMinigame() ? 0 : -1;
    const int sum = CollectAreaBonus();
    // Assigned rather than added, so for a receiver a repeated call gives the same result.
    m_bonusPercent = HostsMinigame() ? 0 : sum;
    // The list holds plain pointers to other elements, so it isn't kept longer than needed.
    m_workList.clear();
}

// Passes the bare footprint without any range. Decorations of 5 and 10 with a wonder total of 20
// give 35. The decorations found stay in m_workList for the caller to clear.
int CMapElement::CollectAreaBonus() {
    const CMapTemplateEntity* t = GetMapTemplate();
    m_workList.clear();
    if (m_map != nullptr && t != nullptr) {
        m_map->GetDecorationsInArea(m_workList, {m_record->GetTileX(), m_record->GetTileY()},
                                    {t->GetSizeX(), t->GetSizeY()});
    }
    int sum = 0;
    for (const CMapElement* decoration : m_workList) {
        int decorationRange = 0;
        int decorationPercent = 0;
        if (decoration->GetAreaBonus(decorationRange, decorationPercent)) sum += decorationPercent;
    }
    return sum + (m_map != nullptr ? m_map->GetWonderTotalBonus() : 0);
}

void CMapElement::PreviewOwnBonus() {
    SetOwnBonusPreview(-1);
    SetOwnBonusPreview(CollectAreaBonus());
}

void CMapElement::PreviewGiverBonus() {
    int range = 0;
    int percent = 0;
    if (!GetAreaBonus(range, percent)) return;
    // The list still holds the buildings of the previous preview. They are reset first, so that
    // those now out of range lose their highlight; for the same reason the new list isn't cleared
    // at the end.
    for (CMapElement* b : m_workList) b->SetBonusPreview(0);
    CollectAreaBuildings(range);
    for (CMapElement* b : m_workList) {
        if (!b->HostsMinigame()) b->SetBonusPreview(percent);
    }
}

std::unique_ptr<SpritePlayer> CMapElement::ExchangeSprite(std::unique_ptr<SpritePlayer> sprite) {
    // The old sprite is taken out before the new one goes in, and the caller becomes its owner.
    std::unique_ptr<SpritePlayer> old = TakeSprite();
    SetSprite(std::move(sprite));
    return old;
}

}  // namespace game
