#pragma once
// CParticleFx: a named screen particle template played at a place of the
// map (or, free-placed, of a window). The system is drawn by the screen
// particle manager's layer pass; the effect only moves it to its screen
// point while on screen, and ends when the system finishes. Hiding it stops
// the system at once, so hiding the map's effects ends every burst.

#include <memory>
#include <string>

#include "game/actors/FxObject.h"

namespace game {

class ParticleSystem2D;

class CParticleFx : public CFxObject {
public:
    CParticleFx(CIsoRenderer* renderer, int column, int row, const std::string& templateName);
    // Free-placed; first sort key 1.
    CParticleFx(float x, float y, const std::string& templateName);
    ~CParticleFx() override;

    // Layer 2: the system to the screen point of (origin + column/row as pixels).
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    void Update(int /*ms*/) override {}
    // The system finished, or there is none.
    bool IsFinished() const override;
    void ForceFinish() override;
    void SetVisible(bool visible) override;

    ParticleSystem2D* GetSystem() const { return m_system.get(); }

private:
    void Start(const std::string& templateName);

    std::unique_ptr<ParticleSystem2D> m_system;
};

}  // namespace game
