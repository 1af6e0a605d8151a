#pragma once
// ParticleSystem2D: one pooled particle system of a template, placed by
// screen pixel and zoom under the screen particle camera. Made stopped by
// ParticleManager2D; deleting it gives the system back to its template. The
// template may recycle a finished system and hand it to another holder: the
// wrapper remembers which hand-out it got and then leaves the system alone.

#include <cstdint>
#include <memory>

namespace ps {
class ParticleSystem;
class ParticleTemplate;
}  // namespace ps

namespace game {

class ParticleSystem2D {
public:
    // Pixels per world unit of the screen particle camera.
    static constexpr float kPixelsPerUnit = 20.0f;
    // Moves smaller than this on both axes are ignored.
    static constexpr float kDeadBand = 0.0005f;

    ParticleSystem2D(std::shared_ptr<ps::ParticleSystem> system, ps::ParticleTemplate* source);
    // Back to the template, unless the template handed it out again since.
    ~ParticleSystem2D();
    ParticleSystem2D(const ParticleSystem2D&) = delete;
    ParticleSystem2D& operator=(const ParticleSystem2D&) = delete;

    // Restarts every emitter and makes the system active.
    void Play();
    // Holds the system: it neither advances nor draws; its particles stay.
    void Pause();
    // Stops the emitters and drops the live particles: finished.
    void StopNow();
    // True also once the template took the system back.
    bool IsFinished() const;

    void SetPosition(float x, float y);
    void SetZoom(float zoom);
    void SetTransformFlag(bool flag) { m_transformFlag = flag; }
    // Drawn by the manager's layer pass (true) or by Render.
    void SetAutoRendering(bool on);
    // The system's place for the pixel and zoom under the camera.
    void ApplyTransform();
    // Applies a pending transform and draws the system under the camera.
    void Render();

    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetZoom() const { return m_zoom; }
    bool IsDirty() const { return m_dirty; }
    bool IsAutoRendering() const { return m_autoRender; }
    // Null once the template handed the system to another holder.
    ps::ParticleSystem* GetSystem() const;

private:
    bool Owns() const;

    std::shared_ptr<ps::ParticleSystem> m_system;
    ps::ParticleTemplate* m_template;
    std::uint32_t m_generation = 0;
    bool m_transformFlag = true;
    bool m_autoRender = false;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_zoom = 1.0f;
    bool m_dirty = true;
};

}  // namespace game
