#pragma once
// CMapCamera: the 2D camera of the town map and the world map. It holds the
// map point at the screen centre and a zoom, turns one finger into panning
// with inertia and two into pinch zooming with soft and hard limits, runs
// eased scroll and zoom animations, keeps the position inside its bounds and
// hands position and zoom to its registered drawables (not owned). Inertia
// reads the last frame's duration of the engine's application.

#include <vector>

#include "master_libs/Kesto/core/Vector.h"

namespace game {

class Drawable2D;
class IGroundMap;

// The screen margins the element placement keeps its element within; set by
// every camera's constructor from its viewport.
struct PlacementMargins {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};
const PlacementMargins& GetPlacementMargins();

class CMapCamera {
public:
    static constexpr int kSpringBackMs = 300;
    // A rest of this long before lifting the finger leaves no inertia.
    static constexpr int kInertiaRestMs = 200;
    // Squared distance from the press after which a touch is a drag.
    static constexpr float kDragThresholdSquared = 256.0f;

    CMapCamera(float viewportWidth, float viewportHeight);
    // Unlinks every drawable.
    ~CMapCamera();
    CMapCamera(const CMapCamera&) = delete;
    CMapCamera& operator=(const CMapCamera&) = delete;

    // Adds it once, links it and updates it at once.
    void AddDrawable(Drawable2D* drawable);
    // Null allowed: then ground-map bounds are not computed.
    void SetGroundMap(const IGroundMap* ground) { m_ground = ground; }
    // Enables the limits and clamps the zoom to the soft range.
    void SetZoomLimits(float softMin, float softMax, float hardMin, float hardMax);
    // Clamps to the hard or the soft range when the limits are enabled, then
    // clamps the position.
    void ClampZoom(float& zoom, bool hard);
    void SetZoom(float zoom);
    void ZoomTo(float zoom, int ms);
    void SetPosition(const kesto::core::Vector2f& position);
    // The target is clamped at once.
    void ScrollTo(const kesto::core::Vector2f& target, int ms);
    void SetMapSize(const kesto::core::Vector2f& size);
    // Nothing without a ground map.
    void SetBoundsFromGroundMap(float zoom);
    void ClampPosition(kesto::core::Vector2f& position);
    void UpdateDrawables();

    void OnTouchPress(int id, const kesto::core::Vector2f& point);
    // Whether the touch has moved 16 pixels or more from where touch one began.
    bool OnTouchDrag(int id, const kesto::core::Vector2f& point);
    void OnTouchRelease(int id);
    void ResetGesture();
    void Update(int ms);
    kesto::core::Vector2f ScreenToWorld(const kesto::core::Vector2f& screen,
                                        const Drawable2D* drawable) const;

    const kesto::core::Vector2f& GetPosition() const { return m_position; }
    float GetZoom() const { return m_zoom; }
    // The soft zoom range.
    float GetMinZoom() const { return m_softMin; }
    float GetMaxZoom() const { return m_softMax; }
    kesto::core::Vector2f GetCentre() const { return kesto::core::Vector2f(m_halfWidth, m_halfHeight); }
    float GetViewportWidth() const { return m_width; }
    float GetViewportHeight() const { return m_height; }
    kesto::core::Vector2f GetVelocity() const { return m_velocity; }
    bool IsScrolling() const { return m_scrollRunning; }
    bool IsZooming() const { return m_zoomRunning; }
    bool AreBoundsEnabled() const { return m_boundsEnabled; }
    // min x, min y, max x, max y.
    void GetBounds(float& minX, float& minY, float& maxX, float& maxY) const;
    void SetBounds(float minX, float minY, float maxX, float maxY);

private:
    float ClampToSoft(float zoom) const;
    void StopScroll() { m_scrollRunning = false; }

    std::vector<Drawable2D*> m_drawables;
    float m_width;
    float m_height;
    float m_halfWidth;
    float m_halfHeight;
    float m_minX = 0.0f;
    float m_minY = 0.0f;
    float m_maxX = 0.0f;
    float m_maxY = 0.0f;
    kesto::core::Vector2f m_mapSize = kesto::core::Vector2f(0.0f, 0.0f);
    float m_softMin = 1.0f;
    float m_softMax = 1.0f;
    float m_hardMin = 1.0f;
    float m_hardMax = 1.0f;
    bool m_boundsEnabled = false;
    bool m_mapSizeMode = false;
    bool m_zoomLimitsEnabled = false;
    kesto::core::Vector2f m_position = kesto::core::Vector2f(0.0f, 0.0f);
    kesto::core::Vector2f m_scrollTarget = kesto::core::Vector2f(0.0f, 0.0f);
    kesto::core::Vector2f m_scrollStart = kesto::core::Vector2f(0.0f, 0.0f);
    int m_scrollElapsed = 0;
    int m_scrollDuration = 0;
    bool m_scrollRunning = false;
    float m_zoom = 1.0f;
    float m_pinchZoom = 1.0f;
    float m_zoomTarget = 1.0f;
    float m_zoomStart = 1.0f;
    int m_zoomElapsed = 0;
    int m_zoomDuration = 0;
    bool m_zoomRunning = false;
    int m_touchOne = -1;
    int m_touchTwo = -1;
    kesto::core::Vector2f m_touchOneLast = kesto::core::Vector2f(0.0f, 0.0f);
    kesto::core::Vector2f m_touchTwoLast = kesto::core::Vector2f(0.0f, 0.0f);
    kesto::core::Vector2f m_touchOneStart = kesto::core::Vector2f(0.0f, 0.0f);
    kesto::core::Vector2f m_pendingDrag = kesto::core::Vector2f(0.0f, 0.0f);
    float m_previousPinch = 0.0f;
    kesto::core::Vector2f m_velocity = kesto::core::Vector2f(0.0f, 0.0f);
    kesto::core::Vector2f m_lastDrag = kesto::core::Vector2f(0.0f, 0.0f);
    int m_msSinceDrag = 0;
    const IGroundMap* m_ground = nullptr;
};

}  // namespace game
