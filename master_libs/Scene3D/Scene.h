#pragma once
// A 3D scene: one render list per render layer, the world axes and the active
// camera. Render applies the camera and draws the visible renderables of one
// layer.

#include <vector>

#include "master_libs/Kesto/core/Vector.h"

namespace kesto::scene {

class Camera;
class Renderable;

class Scene {
public:
    static constexpr int kLayerCount = 32;

    // The scene being drawn; mesh instances cull against its active camera
    // and cameras read its axes. Set by the constructor and by Render.
    static Scene* current;

    Scene();
    // Leaves `current` alone: the game points it elsewhere first.
    ~Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // right = up × forward when handedness is non-zero, else forward × up.
    void SetCoordinateSystem(const core::Vector3f& up, const core::Vector3f& forward, int handedness);
    void SetActiveCamera(Camera* camera) { m_activeCamera = camera; }
    Camera* GetActiveCamera() const { return m_activeCamera; }

    void Render(int layerId);
    // True when `r` is cut off by distance or lies outside the active
    // camera's device frustum; writes its distance and cull state.
    bool IsCulled(Renderable& r) const;

    int handedness = 1;
    core::Vector3f up{0.0f, 1.0f, 0.0f};
    core::Vector3f forward{0.0f, 0.0f, 1.0f};
    core::Vector3f right{1.0f, 0.0f, 0.0f};
    // Not owned; the game appends and removes entries directly.
    std::vector<Renderable*> renderLists[kLayerCount];
    float cutoffDistance = 999999.0f;
    float cutoffMaxRadius = 0.0f;

private:
    Camera* m_activeCamera = nullptr;
};

}  // namespace kesto::scene
