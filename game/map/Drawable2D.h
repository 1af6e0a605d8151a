#pragma once
// Drawable2D: something drawn under a CMapCamera. It follows the camera's
// position by its factors (parallax) and its zoom by its zoom factor, and
// keeps the screen origin and zoom derived from them for its own drawing.

#include "master_libs/Kesto/core/Vector.h"

namespace game {

class CMapCamera;

class Drawable2D {
public:
    virtual ~Drawable2D() = default;

    // zoom := zoom factor * camera zoom; origin := zoom * (offset - factor *
    // camera position) + screen centre. Nothing without a camera.
    void UpdateFromCamera();

    CMapCamera* GetCamera() const { return m_camera; }
    float GetOriginX() const { return m_originX; }
    float GetOriginY() const { return m_originY; }
    kesto::core::Vector2f GetOrigin() const { return kesto::core::Vector2f(m_originX, m_originY); }
    float GetZoom() const { return m_zoom; }

    float factorX = 1.0f;
    float factorY = 1.0f;
    float zoomFactor = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;

private:
    friend class CMapCamera;

    CMapCamera* m_camera = nullptr;
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    float m_zoom = 1.0f;
};

}  // namespace game
