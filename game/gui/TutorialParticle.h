#pragma once
// CTutorialParticle: the sparkle that circles the element the tutorial wants
// touched: a screen particle system ("PS008 SparksTutorial") moved along an
// ellipse around the element's centre, one turn in 2 pi / 0.002 ms (about
// 3.14 s), starting at the ellipse's rightmost point at every fit. Created
// inactive (neither moved nor drawn); when the factory it is made with
// makes no system it keeps its ellipse and angle but draws nothing. Owners keep it in a
// shared pointer. Main thread only.

#include <memory>
#include <vector>

namespace game {

class GUILayout;
class IScreenParticleFactory;
class IScreenParticleSystem;

class CTutorialParticle {
public:
    static constexpr const char* kTemplateName = "PS008 SparksTutorial";
    static constexpr float kRadiansPerMs = 0.002f;
    // How far the sparks' glow reaches from the point they leave, in screen
    // pixels (their size, spread and drift at 960 x 640, with a margin).
    static constexpr float kSparkReach = 16.0f;
    // Its kind in the frame's record of drawn pictures (GUIMgr, while it
    // records): the ellipse grown by the reach, of no layout (-1).
    static constexpr const char* kRecordKind = "sparkle";

    // An ellipse: centre and radii, in screen pixels.
    struct Orbit {
        float centreX = 0.0f, centreY = 0.0f, radiusX = 0.0f, radiusY = 0.0f;
    };
    // A rectangle: x, y, width, height, in screen pixels.
    struct Box {
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    };
    // The orbit around `box` whose sparks keep clear of `texts` (the captions
    // drawn in or beside it): the tallest band of the box that no text
    // crosses, shrunk by the sparks' reach on every side (a white glow over a
    // white caption leaves it unreadable). Without a text in the box, the
    // box shrunk so. With no band left, a flat orbit a reach below the box's
    // top.
    static Orbit OrbitClearOf(const Box& box, const std::vector<Box>& texts);

    explicit CTutorialParticle(IScreenParticleFactory& factory);
    // Stops the system at once.
    ~CTutorialParticle();
    CTutorialParticle(const CTutorialParticle&) = delete;
    CTutorialParticle& operator=(const CTutorialParticle&) = delete;

    // On restarts the system; off stops new sparks (live ones finish).
    void SetActive(bool on);
    bool IsActive() const { return m_active; }
    // While active, the angle advances with the time.
    void Update(int elapsedMs);
    // While active: the system moves to the ellipse passed in (not the stored
    // one) at the current angle and is drawn, and added to the frame's
    // pictures while GUIMgr records them.
    void Render(float centreX, float centreY, float radiusX, float radiusY);
    void Render(const Orbit& orbit) { Render(orbit.centreX, orbit.centreY, orbit.radiusX, orbit.radiusY); }

    // The ellipse of an element's screen rectangle (types 1, 2, 3 and 5 give
    // their size, the others a point); the angle starts again.
    void FitToElement(const GUILayout& layout, int element);
    // The ellipse of a sprite element's frame (word 6, or when negative the
    // first frame of animation word 7), at half size for "2048" art; the
    // angle starts again.
    void FitToSpriteElement(const GUILayout& layout, int element);

    float GetCentreX() const { return m_centreX; }
    float GetCentreY() const { return m_centreY; }
    float GetRadiusX() const { return m_radiusX; }
    float GetRadiusY() const { return m_radiusY; }
    int GetElapsed() const { return m_elapsed; }
    // The system, or null when no factory made one.
    IScreenParticleSystem* GetSystem() const { return m_system.get(); }

private:
    void SetEllipse(float x, float y, float w, float h);

    std::unique_ptr<IScreenParticleSystem> m_system;
    float m_centreX = 0.0f;
    float m_centreY = 0.0f;
    float m_radiusX = 0.0f;
    float m_radiusY = 0.0f;
    bool m_active = false;
    int m_elapsed = 0;
};

}  // namespace game
