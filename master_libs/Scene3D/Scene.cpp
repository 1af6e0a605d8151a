/*
 * Draws one layer's list through the active camera and decides which entries that camera can see.
 * Render applies the camera before the loop because IsCulled reads its position and device
 * frustum. With a camera set, IsCulled stores the distance and cull state in the renderable before
 * UpdateLOD and Render run on it.
 */
#include "master_libs/Scene3D/Scene.h"

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/FastMath.h"
#include "master_libs/Scene3D/Camera.h"
#include "master_libs/Scene3D/Renderable.h"
#include "renderer/Driver.h"

namespace kesto::scene {

Scene* Scene::current = nullptr;

Scene::Scene() {
    current = this;
}

void Scene::SetCoordinateSystem(const core::Vector3f& newUp, const core::Vector3f& newForward,
                                int newHandedness) {
    up = newUp;
    forward = newForward;
    handedness = newHandedness;
    right = handedness != 0 ? up.Cross(forward) : forward.Cross(up);
}

void Scene::Render(int layerId) {
    current = this;
    if (m_activeCamera != nullptr) m_activeCamera->Apply();
    if (video::Driver* driver = System::GetDriver()) driver->SetEnabledLayers(1);
    if (layerId < 0 || layerId >= kLayerCount) return;

    // A renderable may add to or remove from the list while it draws, so the
    // size is read again after each entry.
    const std::vector<Renderable*>& list = renderLists[layerId];
    for (size_t i = 0; i < list.size(); ++i) {
        Renderable* r = list[i];
        if (r->Update() && !IsCulled(*r)) {
            r->UpdateLOD();
            r->Render();
        }
    }
}

bool Scene::IsCulled(Renderable& r) const {
    // Without a camera nothing is culled, and distance and cullState keep their old values.
    if (m_activeCamera == nullptr) return false;

    const core::Vector3f offset = r.centre - m_activeCamera->GetAbsolutePosition();
    const float d = core::ApproxSqrt(offset.Dot(offset));
    r.distance = d;
    // Small objects alone are cut off by distance. With cutoffMaxRadius 2 and cutoffDistance 100,
    // radius 1 at distance 101 goes (100 <= 100), while radius 3 stays.
    if (r.cutoffEnabled && r.radius <= cutoffMaxRadius && cutoffDistance <= d - r.radius) {
        r.cullState = kCullOutside;
        return true;
    }

    int state = kCullInside;
    for (const core::TPlane3D<float>& plane : m_activeCamera->GetDeviceFrustum().planes) {
        const float g = plane.normal.Dot(r.centre) + plane.D;
        // Normals point out of the frustum: for radius 1, g = 1.5 is outside and g = 0.5 crosses
        // the plane.
        if (g > r.radius) {
            state = kCullOutside;
            break;
        }
        if (g > -r.radius) state = kCullIntersecting;
    }
    r.cullState = state;
    return state == kCullOutside;
}

}  // namespace kesto::scene
