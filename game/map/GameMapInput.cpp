// The town map's touches: the object under the finger pressed and clicked,
// clicks on empty ground, and gestures handed to the camera.

#include "game/map/FlyingIcon.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/TownInput.h"
#include "game/map/Worker.h"

namespace game {

namespace {

// Turns a finger's press, drag and release into one of three things: a click on the object
// pressed, a click on empty ground, or a camera gesture. A press picks its object once, and the
// release clicks only if the same object is still under the finger. The town input sees each drag
// first, but once the camera claims the gesture the press is dropped and no click follows. The
// pressed object, the pending click and the camera flag carry this state between the calls.
kesto::core::Vector2f ToVector(kesto::core::TVector2D<float> pos) {
    return kesto::core::Vector2f(pos.x, pos.y);
}

}  // namespace

TouchReceiver* CGameMap::OnTouchPress(int id, kesto::core::TVector2D<float> pos) {
    // A refused press returns before it is counted, so m_activeTouches stays balanced only if its
    // release is not delivered here either.
    if (m_paused || IsCurtainCovering()) return nullptr;
    ++m_activeTouches;
    const kesto::core::Vector2f point = ToVector(pos);
    if (m_pressedObject != nullptr) m_pressedObject->SetIsPressed(false);
    m_pressedObject = nullptr;
    CVisualMapObject* candidate = nullptr;
    // While a touch target is set, nothing else can be pressed; a touch beside it counts as one on
    // empty ground.
    if (m_touchTarget != nullptr) {
        if (m_iso != nullptr && m_touchTarget->HitTest(point, m_iso->GetOrigin(), m_iso->GetZoom())) {
            candidate = m_touchTarget;
        }
    } else if (m_activeTouches <= 1 && m_iso != nullptr) {
        // A second finger never presses an object: it pinches.
        candidate = m_iso->PickObject(point);
    }
    // Set before PressObject and tested again after it, because a handler may call
    // SetScrollEnabled(false) to keep the camera out of this touch.
    m_cameraFollowsTouch = true;
    PressObject(candidate);
    if (m_cameraFollowsTouch) m_camera->OnTouchPress(id, point);
    if (m_townInput != nullptr) m_townInput->CloseMenu();
    return this;
}

void CGameMap::PressObject(CVisualMapObject* candidate) {
    m_pressedObject = candidate;
    if (candidate == nullptr) {
        m_clickPending = true;
        return;
    }
    const int kind = candidate->GetObjectType();
    // A worker gets no pressed state. It is told of the touch and remembered, so that the release
    // can take its focus away.
    if (kind != CVisualMapObject::kWorker) candidate->SetIsPressed(true);
    if (kind == CVisualMapObject::kFlyingIcon) {
        if (auto* icon = dynamic_cast<CFlyingIcon*>(candidate)) icon->CollectNow();
    } else if (kind == CVisualMapObject::kWorker) {
        if (auto* worker = dynamic_cast<CWorker*>(candidate)) {
            worker->OnTouch();
            m_touchedWorker = worker;
        }
    } else if (kind == CVisualMapObject::kMapElement && m_townInput != nullptr) {
        m_townInput->OnElementPress(static_cast<CMapElement*>(candidate));
    }
}

void CGameMap::OnTouchDrag(int id, kesto::core::TVector2D<float> pos) {
    if (m_paused) return;
    const kesto::core::Vector2f point = ToVector(pos);
    if (m_townInput != nullptr) m_townInput->OnDrag(m_camera->ScreenToWorld(point, m_iso.get()), point);
    // With both the object and the pending click gone, the release falls through to
    // OnTouchInputCancel.
    if (m_cameraFollowsTouch && m_camera->OnTouchDrag(id, point)) {
        // The camera took the gesture: the press is abandoned.
        if (m_pressedObject != nullptr) m_pressedObject->SetIsPressed(false);
        m_pressedObject = nullptr;
        m_clickPending = false;
    }
}

void CGameMap::OnTouchRelease(int id, kesto::core::TVector2D<float> pos) {
    --m_activeTouches;
    const kesto::core::Vector2f point = ToVector(pos);
    if (m_pressedObject != nullptr) {
        CVisualMapObject* pressed = m_pressedObject;
        pressed->SetIsPressed(false);
        // Cleared before the click handlers run, so they find no press in progress.
        m_pressedObject = nullptr;
        if (m_iso != nullptr && m_iso->PickObject(point) == pressed) {
            const int kind = pressed->GetObjectType();
            auto* worker = dynamic_cast<CWorker*>(pressed);
            if (kind == CVisualMapObject::kWorker && worker != nullptr) {
                worker->OnPress();
            } else if (kind == CVisualMapObject::kMapElement && m_townInput != nullptr) {
                m_townInput->OnElementClick(static_cast<CMapElement*>(pressed));
            }
        }
    } else if (m_clickPending) {
        m_clickPending = false;
        if (m_townInput != nullptr)
            m_townInput->OnMapClick(m_camera->ScreenToWorld(point, m_iso.get()), point);
    } else if (m_townInput != nullptr) {
        m_townInput->OnTouchInputCancel();
    }
    if (m_cameraFollowsTouch) m_camera->OnTouchRelease(id);
    if (m_touchedWorker != nullptr) {
        CWorker* worker = m_touchedWorker;
        m_touchedWorker = nullptr;
        worker->OnLostFocus();
    }
}

// Ends the press without any click, yet the camera still has to be told that the finger is gone.
void CGameMap::OnTouchCancel(int id) {
    --m_activeTouches;
    if (m_pressedObject != nullptr) m_pressedObject->SetIsPressed(false);
    m_pressedObject = nullptr;
    m_clickPending = false;
    if (m_townInput != nullptr) m_townInput->OnTouchInputCancel();
    if (m_cameraFollowsTouch) m_camera->OnTouchRelease(id);
}

// Holds only for the current touch, as the next accepted press sets the flag again. Turning it off
// also drops a gesture the camera has begun.
void CGameMap::SetScrollEnabled(bool enabled) {
    if (!enabled) m_camera->ResetGesture();
    m_cameraFollowsTouch = enabled;
}

}  // namespace game
