#pragma once
// A particle effect in play: emitters sharing one position and rotation,
// updated once per frame while enabled, drawn by the particle manager on a
// layer (auto rendering) or on request. Systems are cloned from a
// template's prototype, never built by hand.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/core/particles/ParticleMath.h"

namespace ps {

class Emitter;

class ParticleSystem {
public:
    static constexpr int kLayerCount = 32;

    // Enabled, auto release, layer 0, identity rotation, unit scale.
    ParticleSystem();
    // A clone: every emitter cloned, the prototype's transform, base
    // transform, scale and enabled flag; layer and flags at their defaults.
    explicit ParticleSystem(const ParticleSystem& prototype);
    // Leaves the manager's layer list when still listed there.
    ~ParticleSystem();
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    void AddEmitter(const std::shared_ptr<Emitter>& emitter);
    void RemoveAllEmitters();
    const std::vector<std::shared_ptr<Emitter>>& GetEmitters() const { return m_emitters; }

    // One frame with the application's frame time.
    void Update();
    // One frame of `frameMs`, clamped to 10..50 ms. Nothing while disabled or finished.
    void Update(std::uint32_t frameMs);
    // Draws every emitter at once unless the manager draws the system on its layer.
    void Render();
    // Reopens every shape's cycle; live particles stay.
    void Restart();
    // Closes every shape's cycle; `immediate` also kills the particles and finishes.
    void Stop(bool immediate);

    void SetPosition(const Vec3& position, bool moveParticles);
    void SetRotation(const Quat& rotation);
    void SetTransform(const Vec3& position, const Quat& rotation);
    // Stored for the owner only.
    void SetBaseTransform(const Vec3& position, const Quat& rotation);
    void SetScale(const Vec3& scale) { m_scale = scale; }

    // List the system on (or take it off) the manager's list of its layer.
    void SetAutoRendering(bool on);
    // The same on a given layer (0 to 31; another layer changes nothing).
    void SetAutoRenderingOnLayer(bool on, int layer);

    const Vec3& GetPosition() const { return m_position; }
    const Quat& GetRotation() const { return m_rotation; }
    const Vec3& GetScale() const { return m_scale; }
    const Vec3& GetBasePosition() const { return m_basePosition; }
    const Quat& GetBaseRotation() const { return m_baseRotation; }
    int GetLayer() const { return m_layer; }
    bool IsAutoRendering() const { return m_autoRendering != 0; }
    bool IsFinished() const { return m_finished != 0; }

    std::uint8_t enabled = 1;
    std::uint8_t autoRelease = 1;
    // Counts the template's hand-outs of this instance: a holder from an
    // earlier hand-out must leave the system alone.
    std::uint32_t generation = 0;

private:
    // Every shape and influence follows the new transform.
    void RefreshTransforms(bool moveParticles);

    std::vector<std::shared_ptr<Emitter>> m_emitters;
    std::uint8_t m_finished = 0;
    std::uint8_t m_autoRendering = 0;
    int m_layer = 0;
    Vec3 m_position;
    Quat m_rotation = Quat::Identity;
    Vec3 m_scale{1.0f, 1.0f, 1.0f};
    Vec3 m_basePosition;
    Quat m_baseRotation = Quat::Identity;
};

}  // namespace ps
