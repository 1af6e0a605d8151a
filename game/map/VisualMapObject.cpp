/*
 * Places, draws, hit-tests and sorts a map object, and runs its timed click. The iso position plus
 * anchor, scaled by the zoom and snapped to whole pixels, is the common base of drawing, hit
 * testing and the screen rectangle, so a tap meets what is seen. Drawing also refreshes the hit
 * area. A click goes from OnClick through DispatchClick to the own-town or friend handler, and a
 * long one is carried on by UpdatePendingClick, with pendingClickState as the handler's reply.
 * Changes of position mark the renderer's list unsorted, and CompareDrawOrder supplies the order.
 */
#include "game/map/VisualMapObject.h"

#include <bit>
#include <cmath>

#include "game/contracts/MapParticles.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/input/SoundMgr.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/ASprite.h"

namespace game {

namespace {

// Half to even, as the current rounding mode (round to nearest) does.
int RoundEven(float value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

CVisualMapObject::CVisualMapObject(CIsoRenderer* renderer) : m_renderer(renderer) {}

CVisualMapObject::~CVisualMapObject() = default;

Session& CVisualMapObject::GetSession() const {
    return m_renderer != nullptr ? m_renderer->GetSession() : NullSession();
}

// A tap during a running click is ignored, so a timed action cannot be restarted or doubled.
void CVisualMapObject::OnClick() {
    if (m_clickRunning) return;
    const _StatusDescription description = GetStatusDescription();
    m_clickText = description.text;
    m_clickTotal = description.total;
    m_clickActionPoint = description.actionPoint;
    // 64 bits: the difference must not overflow for any action point.
    const std::int64_t shortLimit = 2000 - static_cast<std::int64_t>(m_clickActionPoint);
    // The click is immediate when total and action point add up to 2000 ms or less, and on every
    // visit. The default 0 and 0 is immediate; total 3000 with action point 500 exceeds the limit
    // of 1500 and is timed.
    if (m_clickTotal <= shortLimit || GetSession().mapQueries.GetVisitMode() != 0) {
        DispatchClick(kClickActionPoint);
        return;
    }
    // Reached only with an action point above 2000: total 0 and action point 2500 give a limit of
    // -500. There is no time to run, so just the end stage is sent.
    if (m_clickTotal < 1) {
        DispatchClick(kClickEnd);
        return;
    }
    DispatchClick(kClickStart);
    // The stage 1 handler accepts by leaving 1 here; with any other value no timer starts. The
    // field is not reset beforehand, so a handler that refuses must not leave a 1 in it.
    if (pendingClickState == 1) {
        m_clickRunning = true;
        m_waitingForActionPoint = true;
        m_clickElapsed = 0;
        HideStatus();
    }
}

void CVisualMapObject::OnDefaultClick(EEventScheduling /*stage*/) {}

void CVisualMapObject::OnFriendClick() {}

void CVisualMapObject::SetIsPressed(bool pressed) {
    if (pressed && SoundMgr::HasInstance()) {
        SoundMgr::GetInstance()->PlaySound("sfx_ui_button_click.mpc",
                                           kesto::stream::StreamManager::GetMainGroup());
    }
    // The whole colour is overwritten, alpha included, so any other tint or fade on the sprite is
    // lost on press and release.
    if (m_sprite != nullptr) m_sprite->color = pressed ? kPressedColor : kReleasedColor;
    m_pressed = pressed;
}

bool CVisualMapObject::IsOnScreen(const kesto::core::Vector2f& origin, float zoom) const {
    // Must come first, since GetScreenRect uses the sprite without a check.
    if (!HasSprite() || m_renderer == nullptr) return false;
    kesto::core::Rectf r;
    GetScreenRect(r, origin, zoom);
    // The comparisons are strict: a rectangle that only touches a screen edge counts as off
    // screen.
    return r.max.y > 0.0f && r.min.y < m_renderer->GetScreenHeight() && r.max.x > 0.0f &&
           r.min.x < m_renderer->GetScreenWidth();
}

bool CVisualMapObject::ScreenInputs::operator==(const ScreenInputs& other) const {
    for (int i = 0; i < 6; ++i) {
        if (std::bit_cast<std::uint32_t>(values[i]) != std::bit_cast<std::uint32_t>(other.values[i]))
            return false;
    }
    for (int i = 0; i < 2; ++i) {
        const Player& a = players[i];
        const Player& b = other.players[i];
        if (a.player != b.player || a.sprite != b.sprite || a.animation != b.animation ||
            a.frame != b.frame || a.flags != b.flags || a.spriteChanges != b.spriteChanges) {
            return false;
        }
    }
    return layers == other.layers && spriteChanges == other.spriteChanges && extra == other.extra;
}

void CVisualMapObject::ScreenInputs::SetPlayer(int slot, const SpritePlayer* player) {
    // The slot must be 0 or 1. A null player writes zeros, so nothing of an earlier player stays
    // behind in a reused structure.
    Player& p = players[slot];
    p.player = player;
    p.sprite = player != nullptr ? player->GetSprite() : nullptr;
    p.animation = player != nullptr ? player->GetAnim() : 0;
    p.frame = player != nullptr ? player->GetFrame() : 0;
    p.flags = player != nullptr ? player->flags : 0;
    p.spriteChanges = player != nullptr ? player->GetSpriteChanges() : 0;
}

bool CVisualMapObject::GetScreenInputs(ScreenInputs& out) const {
    out.values[0] = m_position.x;
    out.values[1] = m_position.y;
    out.values[2] = anchor.x;
    out.values[3] = anchor.y;
    out.values[4] = scale.x;
    out.values[5] = scale.y;
    out.SetPlayer(0, m_sprite.get());
    // Pointers alone could match when a new player lands at the address of a destroyed one; the
    // counter still tells them apart.
    out.spriteChanges = m_spriteChanges;
    out.layers = GetDrawLayers();
    return true;
}

bool CVisualMapObject::HitTest(kesto::core::Vector2f point, const kesto::core::Vector2f& origin,
                               float zoom) const {
    const kesto::core::Vector2f local = ScreenToLocal(point, origin, zoom);
    const int x = RoundEven(local.x);
    const int y = RoundEven(local.y);
    const kesto::core::Recti& b = m_hitArea.bounds;
    if (x < b.min.x || x > b.max.x || y < b.min.y || y > b.max.y) return false;
    for (auto it = m_hitArea.rects.rbegin(); it != m_hitArea.rects.rend(); ++it) {
        if (x >= it->min.x && x <= it->max.x && y >= it->min.y && y <= it->max.y) return true;
    }
    return false;
}

bool CVisualMapObject::IsNearAnchor(kesto::core::Vector2f point, const kesto::core::Vector2f& origin,
                                    float zoom) const {
    const float layoutScale =
        m_renderer != nullptr ? m_renderer->GetSession().explorationHost.GetUIScale() : 1.0f;
    // With a layout scale of 2 the square reaches 44 pixels to each side of the anchor, with 1 it
    // reaches 22. A scale of zero or less counts as 1. The zoom moves the centre but does not
    // change the size.
    const float half = 0.5f * kTouchSquarePoints * (layoutScale > 0.0f ? layoutScale : 1.0f);
    const kesto::core::Vector2f at = GetScreenPosition(origin, zoom);
    return std::fabs(point.x - at.x) <= half && std::fabs(point.y - at.y) <= half;
}

void CVisualMapObject::UpdateHitArea() {
    if (m_sprite == nullptr) return;
    const int animation = m_sprite->GetAnim();
    int frame = m_sprite->GetFrame();
    // While an animation plays, its frames share one hit area, so moving from frame 0 to 5
    // rebuilds nothing. With animation -1 the frame itself is what is shown, and a new frame
    // rebuilds the area.
    if (animation == m_cachedAnimation && !(animation == -1 && frame != m_cachedFrame) && !m_hitAreaDirty) {
        return;
    }
    m_hitAreaDirty = false;
    m_cachedAnimation = animation;
    m_cachedFrame = frame;
    const kesto::Pellis::ASprite* sprite = m_sprite->GetSprite();
    if (sprite == nullptr) return;
    // The first frame of the animation stands for all of it, which keeps the touch area steady
    // during playback.
    if (animation != -1) frame = sprite->GetAFrameFrame(animation, 0);
    kesto::core::Rectf r;
    sprite->GetFrameRect(r, frame, 0.0f, 0.0f, 0, 0.0f, 0.0f);
    sprite->ApplyAFrameFlip(r, animation, 0);
    m_hitArea.SetFromRect(
        kesto::core::Recti(RoundEven(r.min.x), RoundEven(r.min.y), RoundEven(r.max.x), RoundEven(r.max.y)));
    m_hitArea.BuildFromSpriteFrame(sprite, animation, frame);
}

void CVisualMapObject::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    // Kind 0 draws in pass 2 alone, kind 1 in every pass, and any other kind in none.
    if (!(layerKind == 1 || (layerKind == 0 && layer == 2))) return;
    UpdateHitArea();
    // Below this value the alpha byte is zero: 0x00FFFFFF is skipped, 0x01000000 is still drawn.
    if (!HasSprite() || m_sprite->color < 0x01000000u) return;
    const kesto::core::Vector2f screen = GetScreenPositionAt(originX, originY, zoom);
    // The player's own position and scale are rewritten on each draw, so values set on it
    // elsewhere do not last; move the object instead.
    m_sprite->x = screen.x;
    m_sprite->y = screen.y;
    m_sprite->SetScale2D(zoom * scale.x, zoom * scale.y);
    IIsoDrawBackend& backend =
        m_renderer != nullptr ? m_renderer->GetDrawBackend() : GetGraphicsDrawBackend();
    backend.DrawSprite(*m_sprite);
}

// Goes from the position, the top corner of the first tile, to the middle of the footprint. For 3
// columns by 1 row of 64 by 32 tiles it adds 2 * 64 / 4 = 32 to x and 4 * 32 / 4 = 32 to y.
void CVisualMapObject::GetFootprintCentre(kesto::core::Vector2f& out) const {
    if (m_renderer == nullptr) return;
    const int w = m_renderer->GetTileWidth();
    const int h = m_renderer->GetTileHeight();
    out.x = m_position.x + static_cast<float>(((m_sizeColumns - m_sizeRows) * w) / 4);
    out.y = m_position.y + static_cast<float>(((m_sizeRows + m_sizeColumns) * h) / 4);
}

void CVisualMapObject::ShowProgressBar(int /*value*/, int /*maximum*/, int /*type*/, const char* /*text*/,
                                       const char* /*text2*/) {}

// Sends the stages still owed: after an accepted start the action point and the end, after a
// handled action point just the end. The state is tested once, so a handler that changes it during
// stage 2 does not cause a second end.
int CVisualMapObject::ProcessPendingClick() {
    if (pendingClickState == 1) {
        DispatchClick(kClickActionPoint);
        DispatchClick(kClickEnd);
        m_clickRunning = false;
    } else if (pendingClickState == 2) {
        DispatchClick(kClickEnd);
        m_clickRunning = false;
    } else {
        pendingClickState = 0;
    }
    return 0;
}

// Column and row run along the two diagonals. With 64 by 32 tiles, column 3 and row 1 give x = 64
// * 2 / 2 = 64 and y = 32 * 4 / 2 = 64. Without a renderer the tile size is unknown and the
// position stays.
void CVisualMapObject::SetTilePosition(int column, int row) {
    if (m_renderer == nullptr) return;
    const float w = static_cast<float>(m_renderer->GetTileWidth());
    const float h = static_cast<float>(m_renderer->GetTileHeight());
    m_position.x = w * static_cast<float>(column - row) * 0.5f;
    m_position.y = h * static_cast<float>(column + row) * 0.5f;
    m_renderer->MarkUnsorted();
}

void CVisualMapObject::SetPosition(float x, float y) {
    m_position.Set(x, y);
    // Depth order depends on the position, so the list has to be sorted again.
    if (m_renderer != nullptr) m_renderer->MarkUnsorted();
}

void CVisualMapObject::RequestResort(bool resort) {
    if (resort && m_renderer != nullptr) m_renderer->MarkUnsorted();
}

kesto::core::Vector2f CVisualMapObject::GetScreenPosition(const kesto::core::Vector2f& origin,
                                                          float zoom) const {
    return GetScreenPositionAt(origin.x, origin.y, zoom);
}

// Adding a half before floor rounds halves upwards, for negative values too: 15.5 gives 16 and
// -2.5 gives -2. The anchor grows with the zoom but not with the object's scale.
kesto::core::Vector2f CVisualMapObject::GetScreenPositionAt(float originX, float originY, float zoom) const {
    return kesto::core::Vector2f(std::floor(originX + zoom * (m_position.x + anchor.x) + 0.5f),
                                 std::floor(originY + zoom * (m_position.y + anchor.y) + 0.5f));
}

void CVisualMapObject::GetScreenRect(kesto::core::Rectf& out, const kesto::core::Vector2f& origin,
                                     float zoom) const {
    kesto::core::Rectf r;
    m_sprite->GetRect(r);
    const kesto::core::Vector2f screen = GetScreenPosition(origin, zoom);
    float left = r.min.x * zoom * scale.x + screen.x;
    float right = r.max.x * zoom * scale.x + screen.x;
    float top = r.min.y * zoom * scale.y + screen.y;
    float bottom = r.max.y * zoom * scale.y + screen.y;
    // A negative scale mirrors the sprite and turns the edges round: 0 to 20 at scale -1 and
    // screen x 100 gives 100 and 80. Swapping keeps min below max, which the test in IsOnScreen
    // needs.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    out.Set(left, top, right, bottom);
}

// Undoes the placement used for drawing, starting from the same rounded screen position. Zoom and
// both scales must not be zero, as they are divisors.
kesto::core::Vector2f CVisualMapObject::ScreenToLocal(const kesto::core::Vector2f& point,
                                                      const kesto::core::Vector2f& origin, float zoom) const {
    const kesto::core::Vector2f screen = GetScreenPosition(origin, zoom);
    return kesto::core::Vector2f((point.x - screen.x) / (zoom * scale.x),
                                 (point.y - screen.y) / (zoom * scale.y));
}

void CVisualMapObject::DispatchClick(EEventScheduling stage) {
    // The mode is read at every stage, not kept from the tap. Modes other than 0 and 1 drop the
    // click.
    const int mode = GetSession().mapQueries.GetVisitMode();
    if (mode == 0) {
        OnDefaultClick(stage);
    } else if (mode == 1) {
        OnFriendClick();
    }
}

// With total 3000 and action point 1000, stage 2 comes in the first step that reaches 1000 ms and
// stage 3 in the one that reaches 3000. A single step of 5000 sends both, in that order.
void CVisualMapObject::UpdatePendingClick(int elapsedMs) {
    if (!m_clickRunning) return;
    m_clickElapsed += elapsedMs;
    if (m_clickElapsed >= m_clickTotal) {
        m_clickElapsed = m_clickTotal;
        // A long step (a stall, a load) must not skip the action itself.
        if (m_waitingForActionPoint) {
            m_waitingForActionPoint = false;
            DispatchClick(kClickActionPoint);
        }
        // Cleared before the callback or the end stage runs, so either may start a new timed click
        // without it being stopped here.
        m_clickRunning = false;
        if (m_completion) {
            // Cleared before the call, so a callback may set the next one.
            std::function<void()> completion = std::move(m_completion);
            m_completion = nullptr;
            completion();
        } else {
            DispatchClick(kClickEnd);
        }
        return;
    }
    // An action point beyond the total never gets here; the end branch above sends it.
    if (m_waitingForActionPoint && m_clickElapsed >= m_clickActionPoint) {
        DispatchClick(kClickActionPoint);
        m_waitingForActionPoint = false;
    }
}

void CVisualMapObject::StartProgressDisplay(std::int32_t totalMs) {
    m_clickRunning = true;
    m_waitingForActionPoint = false;
    m_clickElapsed = 0;
    m_clickTotal = totalMs;
    m_clickActionPoint = totalMs;
    m_clickText.clear();
    // An empty function object would count as no callback and let stage 3 go out. This one does
    // nothing but is set, so the end stays silent.
    m_completion = [] {};
}

void CVisualMapObject::DrawPendingClickBar() {
    if (m_clickRunning) ShowProgressBar(m_clickElapsed, m_clickTotal, 3, nullptr, nullptr);
}

// Markers are read from frame 0: the width says that a rectangle is a marker, the height which
// system to create. A marker of 123 by 7 asks the factory for system 7 and puts it at the
// rectangle's x and y.
void CVisualMapObject::CollectParticleEmitters() {
    if (m_sprite == nullptr || m_sprite->GetSprite() == nullptr) return;
    // Calling again replaces the earlier systems, which are destroyed here. Without a loaded
    // sprite the old list is kept.
    m_emitters.clear();
    const kesto::Pellis::ASprite* sprite = m_sprite->GetSprite();
    IMapParticleFactory& factory = GetSession().mapParticleFactory;
    const int count = sprite->GetFrameRectCount(0);
    for (int i = 0; i < count; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        if (!sprite->GetFrameRectData(0, i, x, y, width, height)) continue;
        if (width != static_cast<float>(kEmitterMarkerWidth)) continue;
        std::unique_ptr<IMapParticleSystem> system = factory.Create(static_cast<unsigned>(height));
        if (system == nullptr) continue;
        system->Play();
        m_emitters.push_back(_PSInfo{std::move(system), x, y});
    }
}

bool CVisualMapObject::CompareDrawOrder(const CVisualMapObject* a, const CVisualMapObject* b) {
    if (a->layerKind != b->layerKind) return a->layerKind < b->layerKind;
    if (a->drawPriority != b->drawPriority) return a->drawPriority < b->drawPriority;
    // Zeros are needed because GetFootprintCentre writes nothing for an object without a renderer.
    kesto::core::Vector2f ca(0.0f, 0.0f);
    kesto::core::Vector2f cb(0.0f, 0.0f);
    a->GetFootprintCentre(ca);
    b->GetFootprintCentre(cb);
    // A centre lower on the screen is drawn later and so covers the ones above it: y 40 comes
    // before y 56.
    if (ca.y < cb.y) return true;
    if (ca.y > cb.y) return false;
    if (ca.x < cb.x) return true;
    if (ca.x > cb.x) return false;
    // The joining order keeps objects on the same spot from changing places between sorts. An
    // object compared with itself gives false, as sorting requires.
    return a->m_drawSequence < b->m_drawSequence;
}

bool CVisualMapObject::HasSprite() const {
    return m_sprite != nullptr && m_sprite->GetSprite() != nullptr;
}

void CVisualMapObject::SetSprite(std::unique_ptr<SpritePlayer> sprite) {
    m_sprite = std::move(sprite);
    // The new sprite may show the same animation number as the old one, which the cached values
    // alone would not notice.
    m_hitAreaDirty = true;
    ++m_spriteChanges;
}

std::unique_ptr<SpritePlayer> CVisualMapObject::TakeSprite() {
    m_hitAreaDirty = true;
    ++m_spriteChanges;
    // Moving into the result leaves m_sprite null, so the object then draws nothing and is off
    // screen.
    return std::move(m_sprite);
}

CPlacementGrid::CPlacementGrid(CIsoRenderer* renderer, const char* spriteFile) : CVisualMapObject(renderer) {
    auto sprite = std::make_unique<SpritePlayer>(kesto::String(spriteFile), 0.0f, 0.0f);
    sprite->SetAnim(0, false);
    SetSprite(std::move(sprite));
    // Lower than the default priority of 2, so within its layer kind the grid sorts before objects
    // that keep the default.
    drawPriority = 0;
    SetColumnAndRow(0, 0);
}

// The cell is stored even without a renderer, although the position then does not move.
void CPlacementGrid::SetColumnAndRow(int column, int row) {
    m_column = column;
    m_row = row;
    SetTilePosition(column, row);
}

}  // namespace game
