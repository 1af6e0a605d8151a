/*
 * Keeps one map point and one zoom, and derives from them a scale and a screen origin for each
 * registered drawable. Touch drags are only added up as pixels; Update later turns them into
 * panning, inertia or pinch zoom, then lets a running scroll or zoom animation set its own value.
 * Bounds are in map units and depend on the zoom, so a zoom change recomputes them before the
 * position is clamped. Drawables hold copies of the result, so a change shows only after
 * UpdateDrawables.
 */
#include "game/map/MapCamera.h"

#include <algorithm>
#include <cmath>

#include "game/core/framework/Easing.h"
#include "game/map/Drawable2D.h"
#include "game/map/GroundMap.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

// One set serves all cameras, so the camera built last decides the values.
PlacementMargins g_margins;

constexpr float kPi = 3.14159265358979f;

// Half a cosine wave from 0 to 1, slow at both ends: 75 of 300 ms gives about 0.15, 150 ms gives
// 0.5. The duration must not be 0; callers ensure that by easing only while elapsed is below the
// duration.
float Ease(int elapsed, int duration) {
    return (1.0f - std::cos(kPi * static_cast<float>(elapsed) / static_cast<float>(duration))) / 2.0f;
}

// The last frame's duration of the running application; 0 without one.
std::uint32_t LastFrameMillis() {
    const kesto::Application* application = kesto::System::GetApplication();
    return application != nullptr ? application->GetFrameTime().millis : 0;
}

}  // namespace

const PlacementMargins& GetPlacementMargins() {
    return g_margins;
}

// The origin is where the drawable's own zero point lands on the screen. With zoom 2, offset 10,
// factor 1, position 4 and centre 400 it is 2 * (10 - 4) + 400 = 412. A factor below 1 makes the
// drawable move less than the camera.
void Drawable2D::UpdateFromCamera() {
    if (m_camera == nullptr) return;
    const kesto::core::Vector2f& position = m_camera->GetPosition();
    const kesto::core::Vector2f centre = m_camera->GetCentre();
    m_zoom = zoomFactor * m_camera->GetZoom();
    m_originX = m_zoom * (offsetX - factorX * position.x) + centre.x;
    m_originY = m_zoom * (offsetY - factorY * position.y) + centre.y;
}

CMapCamera::CMapCamera(float viewportWidth, float viewportHeight)
    : m_width(viewportWidth),
      m_height(viewportHeight),
      m_halfWidth(viewportWidth / 2.0f),
      m_halfHeight(viewportHeight / 2.0f) {
    // All four are screen coordinates, not widths: a viewport 800 wide gives left 200 and right
    // 600.
    g_margins.left = 0.25f * viewportWidth;
    g_margins.top = 0.25f * viewportHeight;
    g_margins.right = 0.75f * viewportWidth;
    g_margins.bottom = 0.75f * viewportHeight;
}

CMapCamera::~CMapCamera() {
    // A drawable may outlive the camera; with a null link its UpdateFromCamera returns at once.
    for (Drawable2D* drawable : m_drawables) drawable->m_camera = nullptr;
}

void CMapCamera::AddDrawable(Drawable2D* drawable) {
    if (drawable == nullptr) return;
    // A second entry would update the drawable twice per pass. Adding it again still relinks and
    // refreshes it.
    if (std::find(m_drawables.begin(), m_drawables.end(), drawable) == m_drawables.end()) {
        m_drawables.push_back(drawable);
    }
    drawable->m_camera = this;
    drawable->UpdateFromCamera();
}

float CMapCamera::ClampToSoft(float zoom) const {
    // std::clamp is undefined when the lower limit exceeds the upper one, so the upper is raised
    // to at least the lower.
    return m_zoomLimitsEnabled ? std::clamp(zoom, m_softMin, std::max(m_softMin, m_softMax)) : zoom;
}

void CMapCamera::SetZoomLimits(float softMin, float softMax, float hardMin, float hardMax) {
    m_softMin = softMin;
    m_softMax = softMax;
    m_hardMin = hardMin;
    m_hardMax = hardMax;
    m_zoomLimitsEnabled = true;
    m_zoom = ClampToSoft(m_zoom);
}

// Changes the caller's zoom, not the camera's, but the position it clamps is the camera's own.
void CMapCamera::ClampZoom(float& zoom, bool hard) {
    if (m_zoomLimitsEnabled) {
        zoom = hard ? std::clamp(zoom, m_hardMin, std::max(m_hardMin, m_hardMax)) : ClampToSoft(zoom);
    }
    ClampPosition(m_position);
}

void CMapCamera::SetZoom(float zoom) {
    m_zoom = ClampToSoft(zoom);
    // The bounds come before the clamp: a closer zoom shows less of the map, so the centre may
    // travel further.
    SetBoundsFromGroundMap(m_zoom);
    ClampPosition(m_position);
    UpdateDrawables();
}

void CMapCamera::ZoomTo(float zoom, int ms) {
    // Starts from the zoom shown now, so a call during a running animation continues without a
    // jump. A duration of 0 reaches the target at the next Update.
    m_zoomStart = m_zoom;
    m_zoomTarget = ClampToSoft(zoom);
    m_zoomElapsed = 0;
    m_zoomDuration = ms;
    m_zoomRunning = true;
}

void CMapCamera::SetPosition(const kesto::core::Vector2f& position) {
    // A scroll left running would overwrite the new position at the next Update.
    StopScroll();
    m_position = position;
    ClampPosition(m_position);
    UpdateDrawables();
}

void CMapCamera::ScrollTo(const kesto::core::Vector2f& target, int ms) {
    m_scrollStart = m_position;
    m_scrollTarget = target;
    // Update moves along the line to the target without clamping the steps, so the end point has
    // to be inside the bounds already.
    ClampPosition(m_scrollTarget);
    m_scrollElapsed = 0;
    m_scrollDuration = ms;
    m_scrollRunning = true;
}

// The bounds lie evenly around zero and leave half of what doesn't fit the view on each side. A
// map 2000 wide in an 800 pixel view gives -600 to 600 at zoom 1 and -800 to 800 at zoom 2. A map
// smaller than the view gives 0, which pins it to the centre.
void CMapCamera::SetMapSize(const kesto::core::Vector2f& size) {
    m_mapSize = size;
    const float dx = std::max(0.0f, (size.x - m_width / m_zoom) / 2.0f);
    const float dy = std::max(0.0f, (size.y - m_height / m_zoom) / 2.0f);
    SetBounds(-dx, -dy, dx, dy);
    m_boundsEnabled = true;
    // Makes UpdateDrawables compute these bounds again, so they follow later zoom changes.
    m_mapSizeMode = true;
    ClampPosition(m_position);
}

void CMapCamera::SetBoundsFromGroundMap(float zoom) {
    if (m_ground == nullptr || zoom <= 0.0f) return;
    const float width = static_cast<float>(m_ground->GetWidthInCells());
    const float height = static_cast<float>(m_ground->GetHeightInCells());
    const float w = static_cast<float>(m_ground->GetTileWidth());
    const float h = static_cast<float>(m_ground->GetTileHeight());
    const float centreX = 5.0f * w * ((width - 0.5f) / 2.0f - 20.0f);
    const float hh = height / 2.0f - 0.5f;
    const float centreY = 5.0f * h * (hh / 4.0f) - 5.0f * h * (hh / 2.0f - 20.0f);
    // The span is 95 % of the map's width less the visible width in map units: for a map 2000 wide
    // and an 800 pixel view, 1900 - 800 = 1100 at zoom 1 and 1900 - 400 = 1500 at zoom 2.
    const float spanX = (5.0f * w * (width - 0.5f) * 0.95f * zoom - m_width) / zoom;
    const float spanY = (5.0f * h * hh * 0.95f * zoom - m_height) / zoom;
    SetBounds(centreX - spanX / 2.0f, centreY - spanY / 2.0f, centreX + spanX / 2.0f, centreY + spanY / 2.0f);
    m_boundsEnabled = true;
    // Otherwise the next UpdateDrawables would replace these bounds with those of SetMapSize.
    m_mapSizeMode = false;
    ClampPosition(m_position);
}

// Whichever point is passed in, hitting a bound stops the camera's velocity on that axis only, so
// inertia can still slide along the edge.
void CMapCamera::ClampPosition(kesto::core::Vector2f& position) {
    if (!m_boundsEnabled) return;
    if (position.x < m_minX) {
        position.x = m_minX;
        m_velocity.x = 0.0f;
    } else if (position.x > m_maxX) {
        position.x = m_maxX;
        m_velocity.x = 0.0f;
    }
    if (position.y < m_minY) {
        position.y = m_minY;
        m_velocity.y = 0.0f;
    } else if (position.y > m_maxY) {
        position.y = m_maxY;
        m_velocity.y = 0.0f;
    }
}

void CMapCamera::UpdateDrawables() {
    // This may clamp the position, so it has to run before the drawables read it.
    if (m_mapSizeMode) SetMapSize(m_mapSize);
    for (Drawable2D* drawable : m_drawables) drawable->UpdateFromCamera();
}

// A new finger stops the inertia. An id of -1 marks a free slot, and a third finger finds none and
// is ignored. The zero pinch distance tells Update to measure afresh.
void CMapCamera::OnTouchPress(int id, const kesto::core::Vector2f& point) {
    m_previousPinch = 0.0f;
    m_velocity.Set(0.0f, 0.0f);
    m_lastDrag.Set(0.0f, 0.0f);
    if (m_touchOne == -1) {
        m_touchOne = id;
        m_touchOneStart = point;
        m_touchOneLast = point;
    } else if (m_touchTwo == -1) {
        m_touchTwo = id;
        m_touchTwoLast = point;
        m_pinchZoom = m_zoom;
    }
}

bool CMapCamera::OnTouchDrag(int id, const kesto::core::Vector2f& point) {
    if (id == m_touchOne && id != -1) {
        // Last minus new, so the camera moves against the finger and the map follows it. Several
        // events before one Update add up.
        m_pendingDrag.x += m_touchOneLast.x - point.x;
        m_pendingDrag.y += m_touchOneLast.y - point.y;
        m_touchOneLast = point;
    } else if (id == m_touchTwo && id != -1) {
        m_pendingDrag.x += m_touchTwoLast.x - point.x;
        m_pendingDrag.y += m_touchTwoLast.y - point.y;
        m_touchTwoLast = point;
    }
    const float dx = point.x - m_touchOneStart.x;
    const float dy = point.y - m_touchOneStart.y;
    return dx * dx + dy * dy >= kDragThresholdSquared;
}

void CMapCamera::OnTouchRelease(int id) {
    m_previousPinch = 0.0f;
    if (id == m_touchOne && id != -1) {
        // The remaining finger becomes touch one and brings its last point along, so panning goes
        // on without a jump.
        m_touchOne = m_touchTwo;
        m_touchOneLast = m_touchTwoLast;
        m_touchTwo = -1;
        const std::uint32_t frameMs = LastFrameMillis();
        // No frame time yet: no speed can be known, so no inertia.
        if (frameMs > 0) {
            // Turns the last drag from pixels per frame into pixels per second: 8 pixels in a 16
            // ms frame give 500.
            const float perSecond = 1000.0f / static_cast<float>(frameMs);
            m_velocity.Set(m_lastDrag.x * perSecond, m_lastDrag.y * perSecond);
        } else {
            m_velocity.Set(0.0f, 0.0f);
        }
    } else if (id == m_touchTwo && id != -1) {
        m_touchTwo = -1;
    }
    // A pinch may leave the zoom between the soft and the hard limit; it eases back to the nearer
    // soft limit.
    if (m_zoomLimitsEnabled && (m_zoom < m_softMin || m_zoom > m_softMax)) {
        ZoomTo(m_zoom < m_softMin ? m_softMin : m_softMax, kSpringBackMs);
    }
}

void CMapCamera::ResetGesture() {
    m_touchOne = -1;
    m_touchTwo = -1;
    m_previousPinch = 0.0f;
}

void CMapCamera::Update(int ms) {
    m_msSinceDrag += ms;
    if (m_msSinceDrag >= kInertiaRestMs) m_lastDrag.Set(0.0f, 0.0f);
    bool moved = false;

    if (m_pendingDrag.x != 0.0f || m_pendingDrag.y != 0.0f) {
        StopScroll();
        // Both fingers add their movement to the same sum. Halved, it is the movement of their
        // midpoint: two fingers moving 10 pixels pan by 10, not 20.
        if (m_touchTwo != -1) m_pendingDrag.Set(m_pendingDrag.x * 0.5f, m_pendingDrag.y * 0.5f);
        m_lastDrag = m_pendingDrag;
        m_msSinceDrag = 0;
        m_position.x += m_pendingDrag.x / m_zoom;
        m_position.y += m_pendingDrag.y / m_zoom;
        ClampPosition(m_position);
        m_pendingDrag.Set(0.0f, 0.0f);
        moved = true;
    } else if (m_velocity.x * m_velocity.x + m_velocity.y * m_velocity.y > 0.0005f) {
        const float elapsed = static_cast<float>(ms);
        m_velocity.x = MoveTowardsFloat(m_velocity.x, 0.0f, 800.0f, elapsed, 100.0f);
        m_velocity.y = MoveTowardsFloat(m_velocity.y, 0.0f, 800.0f, elapsed, 100.0f);
        // Velocity is in screen pixels per second: at 500, 16 ms and zoom 2 the step is 500 * 16 *
        // 0.001 / 2 = 4 map units.
        m_position.x += elapsed * m_velocity.x * 0.001f / m_zoom;
        m_position.y += elapsed * m_velocity.y * 0.001f / m_zoom;
        ClampPosition(m_position);
        moved = true;
    }

    if (m_touchOne != -1 && m_touchTwo != -1) {
        const float dx = m_touchTwoLast.x - m_touchOneLast.x;
        const float dy = m_touchTwoLast.y - m_touchOneLast.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        // The first pass with two fingers only stores their distance; scaling starts once there is
        // one to compare with.
        if (m_previousPinch == 0.0f) {
            m_previousPinch = d;
        } else if (d > 0.0f) {
            // Fingers on one point give no scale: a zero zoom would divide by zero.
            m_pinchZoom *= d / m_previousPinch;
            if (m_zoomLimitsEnabled)
                m_pinchZoom = std::clamp(m_pinchZoom, m_hardMin, std::max(m_hardMin, m_hardMax));
            // Past a soft limit only a tenth of the excess shows: with a soft maximum of 2, a
            // pinch to 3 shows 2.1. m_pinchZoom keeps the undamped value, so moving the fingers
            // back retraces the same path.
            float shown = m_pinchZoom;
            if (m_zoomLimitsEnabled && m_pinchZoom > m_softMax) {
                shown = 0.9f * m_softMax + 0.1f * m_pinchZoom;
            } else if (m_zoomLimitsEnabled && m_pinchZoom < m_softMin) {
                shown = 0.9f * m_softMin + 0.1f * m_pinchZoom;
            }
            const float oldZoom = m_zoom;
            m_zoom = shown;
            SetBoundsFromGroundMap(shown);
            ClampPosition(m_position);
            const float mx = (m_touchOneLast.x + m_touchTwoLast.x) / 2.0f;
            const float my = (m_touchOneLast.y + m_touchTwoLast.y) / 2.0f;
            // Keeps the map point between the fingers in place. With the midpoint at 600, half
            // width 400 and a zoom from 1 to 2, the position moves by 200 - 100 = 100.
            m_position.x += (mx - m_halfWidth) / oldZoom + (m_halfWidth - mx) / m_zoom;
            m_position.y += (my - m_halfHeight) / oldZoom + (m_halfHeight - my) / m_zoom;
            m_previousPinch = d;
            moved = true;
        }
    }

    if (m_scrollRunning) {
        m_scrollElapsed += ms;
        if (m_scrollElapsed < m_scrollDuration) {
            const float t = Ease(m_scrollElapsed, m_scrollDuration);
            m_position.x = m_scrollStart.x + t * (m_scrollTarget.x - m_scrollStart.x);
            m_position.y = m_scrollStart.y + t * (m_scrollTarget.y - m_scrollStart.y);
        } else {
            m_position = m_scrollTarget;
            m_scrollRunning = false;
        }
        moved = true;
    }

    bool zoomed = false;
    if (m_zoomRunning) {
        m_zoomElapsed += ms;
        if (m_zoomElapsed < m_zoomDuration) {
            m_zoom = m_zoomStart + Ease(m_zoomElapsed, m_zoomDuration) * (m_zoomTarget - m_zoomStart);
        } else {
            m_zoom = m_zoomTarget;
            m_zoomRunning = false;
            // The bounds are fitted to the zoom once, when the animation ends.
            SetBoundsFromGroundMap(m_zoom);
            ClampPosition(m_position);
        }
        UpdateDrawables();
        zoomed = true;
    }
    // The zoom step has already updated the drawables, with any movement included.
    if (moved && !zoomed) UpdateDrawables();
}

// Reverses UpdateFromCamera: in its example, screen 412 gives (412 - 400) / 2 + 4 - 10 = 0 for a
// zoom factor of 1. A null drawable means no offset and factors of 1.
kesto::core::Vector2f CMapCamera::ScreenToWorld(const kesto::core::Vector2f& screen,
                                                const Drawable2D* drawable) const {
    if (drawable == nullptr) {
        return kesto::core::Vector2f((screen.x - m_halfWidth) / m_zoom + m_position.x,
                                     (screen.y - m_halfHeight) / m_zoom + m_position.y);
    }
    return kesto::core::Vector2f((screen.x - m_halfWidth) / (m_zoom * drawable->zoomFactor) +
                                     m_position.x * drawable->factorX - drawable->offsetX,
                                 (screen.y - m_halfHeight) / (m_zoom * drawable->zoomFactor) +
                                     m_position.y * drawable->factorY - drawable->offsetY);
}

void CMapCamera::GetBounds(float& minX, float& minY, float& maxX, float& maxY) const {
    minX = m_minX;
    minY = m_minY;
    maxX = m_maxX;
    maxY = m_maxY;
}

// Stores the values only; clamping starts once m_boundsEnabled is set.
void CMapCamera::SetBounds(float minX, float minY, float maxX, float maxY) {
    m_minX = minX;
    m_minY = minY;
    m_maxX = maxX;
    m_maxY = maxY;
}

}  // namespace game
