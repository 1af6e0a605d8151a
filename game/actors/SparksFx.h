#pragma once
// CSparksFx: the "PS003 Sparks" system following a curve in time, drawn by
// its owner (not auto-rendered, in no effect list). COrbitSparksFx makes the
// curve a climbing circle around a decoration's sprite: radius 0.7 of the
// sprite's width, half as high on screen, one turn every 2 pi / w ms, the
// height climbing by the sprite's height and falling back each time it
// passed the top.

#include <cstdint>
#include <memory>

#include "game/actors/FxObject.h"

namespace game {

class ParticleSystem2D;

class CSparksFx : public CFxObject {
public:
    static constexpr const char* kTemplate = "PS003 Sparks";

    CSparksFx(CIsoRenderer* renderer, int column, int row);
    ~CSparksFx() override;

    // The system at the curve's point for the elapsed time, then rendered.
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    void Update(int ms) override { m_elapsed += ms; }

    // The curve: offsets from the effect's screen point (y on the ground
    // ellipse, z the height above it).
    virtual float CurveX(float t) = 0;
    virtual float CurveY(float t) = 0;
    virtual float CurveZ(float t) = 0;

    ParticleSystem2D* GetSystem() const { return m_system.get(); }
    std::int32_t GetElapsed() const { return m_elapsed; }

private:
    std::unique_ptr<ParticleSystem2D> m_system;
    std::int32_t m_elapsed = 0;
};

class COrbitSparksFx : public CSparksFx {
public:
    // Around `owner`'s sprite (which must have one), on the owner's tile.
    COrbitSparksFx(CIsoRenderer* renderer, const CVisualMapObject& owner, float speed);

    bool IsFinished() const override { return false; }
    void OnFinished() override {}

    float CurveX(float t) override;
    float CurveY(float t) override;
    float CurveZ(float t) override;

    float GetRadius() const { return m_radius; }
    float GetAngularSpeed() const { return m_angularSpeed; }
    float GetHeightSpan() const { return m_heightSpan; }
    float GetBaseHeight() const { return m_baseHeight; }
    float GetCentreOffset() const { return m_centreOffset; }
    std::uint32_t GetWraps() const { return m_wraps; }

private:
    float m_radius = 0.0f;
    float m_angularSpeed = 0.0f;
    float m_heightSpan = 0.0f;
    float m_baseHeight = 0.0f;
    std::uint32_t m_wraps = 0;
    float m_centreOffset = 0.0f;
};

}  // namespace game
