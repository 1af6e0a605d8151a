#pragma once
// ParticleManager2D: the game's screen particles. It owns the scene data
// file of the particle templates ("common.btamsa" in the default namespace,
// other files in the namespaces their callers name) and a scene with a
// perspective camera that puts the plane z = 0 on the screen pixel for pixel
// (a point (px / 20, -py / 20, 0) shows on pixel (px, py)). It makes
// ParticleSystem2D wrappers of pooled template instances, advances every
// template's systems once per frame and draws the auto-rendered systems of a
// layer. One instance, made by the game at start-up.

#include <memory>
#include <string>

#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/core/String.h"

namespace kesto::scene {
class Camera;
class Scene;
}  // namespace kesto::scene

namespace tamsa {
class Entity;
class PSTemplate;
class TamsaFile;
}  // namespace tamsa

namespace game {

class ParticleSystem2D;

class ParticleManager2D : public Singleton<ParticleManager2D> {
public:
    static constexpr float kPixelsPerUnit = 20.0f;

    // Loads `fileName` into the default namespace and sets up the camera for
    // the driver's viewport (1 x 1 without a driver). `contentScale` is the
    // main view's pixels per point.
    explicit ParticleManager2D(const std::string& fileName, float contentScale = 1.0f);
    // Deletes the file, the camera and the scene; clears the instance.
    ~ParticleManager2D() override;

    // Loads a file into a namespace (the empty name: the default one), which
    // becomes current; its entities are the game's scene classes
    // (ExtendedTamsaFile), their models listed in this manager's scene. Nothing when that namespace is loaded
    // already; a file that does not open or read leaves the namespace empty and current.
    void LoadFile(const kesto::String& fileName, const kesto::String& nameSpace);
    // The entity of that name in the current namespace, or null.
    tamsa::Entity* FindEntity(const std::string& name) const;
    // A stopped system of the named template of the current namespace, else
    // of the default one (the current namespace stays); null when neither has it.
    std::unique_ptr<ParticleSystem2D> CreateParticleSystem(const std::string& templateName);
    // The same for the n-th template of the current namespace; null out of range.
    std::unique_ptr<ParticleSystem2D> CreateParticleSystemByIndex(unsigned index);

    // The camera's transforms, then every namespace's entities and templates.
    void Update();
    // Draws the scene's objects and the auto-rendered systems of the layer.
    void RenderLayer(int layer);
    // The manager's scene current with its camera active / no active camera.
    void BeginRender();
    void EndRender();

    // The driver's viewport in pixels; 1 x 1 without a driver or for an empty one.
    static void GetViewportSize(float& width, float& height);
    // Hands the 2D drawing batched so far to the driver, before a 3D layer.
    static void FlushScreenDrawing();

    void GetCameraPosition(float& x, float& y) const;
    float GetCameraDistance() const { return m_distance; }
    kesto::scene::Camera* GetCameraNode() const { return m_camera.get(); }
    kesto::scene::Scene* GetScene() const { return m_scene.get(); }
    tamsa::TamsaFile* GetFile() const { return m_file.get(); }

private:
    std::unique_ptr<ParticleSystem2D> Wrap(tamsa::PSTemplate* found);

    std::unique_ptr<tamsa::TamsaFile> m_file;
    std::unique_ptr<kesto::scene::Scene> m_scene;
    std::unique_ptr<kesto::scene::Camera> m_camera;
    float m_cameraX = 0.0f;
    float m_cameraY = 0.0f;
    float m_distance = 40.0f;
};

}  // namespace game
