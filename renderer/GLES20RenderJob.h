#pragma once
// The OpenGL ES 2.0 render job: what the driver's render-job factory makes.
// Besides what it draws it carries what the driver writes while queuing it.

#include "renderer/RenderJob.h"

namespace kesto {
namespace video {

class GLES20RenderJob : public RenderJob {
public:
    GLES20RenderJob() = default;
    // Leaves the current driver's queues when still queued.
    ~GLES20RenderJob() override;
    GLES20RenderJob(const GLES20RenderJob&) = delete;
    GLES20RenderJob& operator=(const GLES20RenderJob&) = delete;

    void SetPosition(const core::Vector3f& position) override { m_position = position; }
    const core::Vector3f& GetPosition() const override { return m_position; }
    void SetTransform(const core::Matrix4* transform) override { m_transform = transform; }
    const core::Matrix4* GetTransform() const override { return m_transform; }
    void SetMaterial(const Material* material) override { m_material = material; }
    const Material* GetMaterial() const override { return m_material; }
    void SetGeometry(Geometry* geometry) override { m_geometry = geometry; }
    Geometry* GetGeometry() const override { return m_geometry; }
    // The GLES 2.0 driver keeps no compiled lists: the id stays -1.
    int Compile() override;
    void Recompile() override {}
    void FreeBuffers() override {}

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    // Handed to the automatic uniforms when the job is drawn.
    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }
    // Distance from the camera, written when the job is queued.
    float GetCameraDistance() const { return m_cameraDistance; }
    void SetCameraDistance(float distance) { m_cameraDistance = distance; }
    // Subtracted from the camera distance when recording how near a texture was drawn.
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) override { m_radius = radius; }
    bool IsQueued() const override { return m_queued != 0; }
    void SetQueued(bool queued) { m_queued = queued ? 1 : 0; }

private:
    int m_id = -1;
    int m_value = 0;
    float m_cameraDistance = 0.0f;
    float m_radius = 0.0f;
    int m_queued = 0;
    const Material* m_material = nullptr;
    const core::Matrix4* m_transform = nullptr;
    Geometry* m_geometry = nullptr;
    core::Vector3f m_position = core::Vector3f(0.0f, 0.0f, 0.0f);
};

}  // namespace video
}  // namespace kesto
