/*
 * Moves a particle system along an ellipse, and works out that ellipse from a layout element or
 * from a box with captions. The fit methods store an ellipse and restart the angle, Update
 * advances the angle, and Render places the system on the ellipse its caller passes. An owner
 * therefore reads the stored ellipse back, or uses OrbitClearOf, and hands the result to Render
 * each frame.
 */
#include "game/gui/TutorialParticle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/contracts/ScreenParticles.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutCanvas.h"

namespace game {

namespace w = layout_word;

CTutorialParticle::CTutorialParticle(IScreenParticleFactory& factory) {
    m_system = factory.Create(kTemplateName);
    if (m_system == nullptr) return;
    m_system->SetTransformFlag(0);
    // The system plays from here on, but m_active is still false, so it is neither moved nor drawn
    // until SetActive(true).
    m_system->Play();
}

CTutorialParticle::~CTutorialParticle() {
    if (m_system != nullptr) m_system->StopNow();
}

void CTutorialParticle::SetActive(bool on) {
    // Stored before the null check, so IsActive and the angle work without a system too.
    m_active = on;
    if (m_system == nullptr) return;
    if (on) {
        m_system->Play();
    } else {
        m_system->StopEmitting();
    }
}

void CTutorialParticle::Update(int elapsedMs) {
    if (m_active) m_elapsed += elapsedMs;
}

void CTutorialParticle::Render(float centreX, float centreY, float radiusX, float radiusY) {
    if (!m_active || m_system == nullptr) return;
    // Screen y grows downwards, so the sparks run clockwise: at 0 ms they are at the right end,
    // and at about 785 ms the angle is 1.57 and they are at the bottom.
    const float angle = static_cast<float>(m_elapsed) * kRadiansPerMs;
    m_system->SetPosition(centreX + radiusX * std::cos(angle), centreY + radiusY * std::sin(angle));
    m_system->Render();
    // Drawn by code, in no layout: the frame's record names where the sparks
    // can show, so that their white glow is known for a picture.
    GUIMgr* mgr = GUIMgr::GetInstance();
    if (mgr == nullptr || !mgr->IsRecordingTexts()) return;
    // The radii are made positive before the reach is added, so the rectangle cannot turn inside
    // out. Radii of 50 and 20 give 66 and 36, a picture of 132 x 72.
    const float reachX = std::fabs(radiusX) + kSparkReach, reachY = std::fabs(radiusY) + kSparkReach;
    DrawnPicture picture;
    picture.kind = kRecordKind;
    picture.rect[0] = centreX - reachX;
    picture.rect[1] = centreY - reachY;
    picture.rect[2] = 2.0f * reachX;
    picture.rect[3] = 2.0f * reachY;
    mgr->AddDrawnPicture(std::move(picture));
}

// Example: a box 200 wide and 100 high at y 0, with a text across it from 60 to 80. Grown by 16
// the text takes 44 to 96. The band above becomes 16 to 44, the one below 96 to 84 and is dropped,
// so centreY is 30, radiusY 14 and radiusX 84.
CTutorialParticle::Orbit CTutorialParticle::OrbitClearOf(const Box& box, const std::vector<Box>& texts) {
    // The box's rows that a text (grown by the reach) crosses, as spans.
    std::vector<std::pair<float, float>> taken;
    for (const Box& t : texts) {
        const bool across = t.x < box.x + box.w && t.x + t.w > box.x;
        // Clipping to the box yields the box's own edge values, which the exact comparisons in
        // consider rely on.
        const float top = std::max(t.y - kSparkReach, box.y);
        const float bottom = std::min(t.y + t.h + kSparkReach, box.y + box.h);
        if (across && top < bottom) taken.emplace_back(top, bottom);
    }
    std::sort(taken.begin(), taken.end());
    // The tallest free band between them; the reach is kept from the box's
    // own edges too, where a neighbour's caption may begin.
    float bandTop = box.y + kSparkReach, bandBottom = bandTop;
    float from = box.y;
    auto consider = [&](float top, float bottom) {
        if (top == box.y) top += kSparkReach;
        if (bottom == box.y + box.h) bottom -= kSparkReach;
        // Strictly greater, so of two equally tall bands the upper one is kept, and an empty or
        // negative band does not replace the start value.
        if (bottom - top > bandBottom - bandTop) {
            bandTop = top;
            bandBottom = bottom;
        }
    };
    for (const auto& [top, bottom] : taken) {
        consider(from, top);
        // The spans may overlap, so the end must not move back: after 10 to 50, a span of 20 to 30
        // leaves it at 50.
        from = std::max(from, bottom);
    }
    consider(from, box.y + box.h);
    Orbit orbit;
    orbit.centreX = box.x + box.w / 2.0f;
    // A box narrower than twice the reach gets radius 0, and the sparks then move straight up and
    // down.
    orbit.radiusX = std::max(box.w / 2.0f - kSparkReach, 0.0f);
    orbit.centreY = (bandTop + bandBottom) / 2.0f;
    orbit.radiusY = std::max((bandBottom - bandTop) / 2.0f, 0.0f);
    return orbit;
}

void CTutorialParticle::SetEllipse(float x, float y, float w, float h) {
    m_centreX = x + w / 2.0f;
    m_centreY = y + h / 2.0f;
    m_radiusX = w / 2.0f;
    m_radiusY = h / 2.0f;
    // The angle belongs to the ellipse, so each new fit starts again at the right end.
    m_elapsed = 0;
}

void CTutorialParticle::FitToElement(const GUILayout& layout, int element) {
    const int type = layout.GetType(element);
    const bool sized =
        type == kLayoutTextBox || type == kLayoutBox || IsFilledBox(type) || type == kLayoutTouchZone;
    // Other types get size 0 instead of whatever their words at these indices hold, which makes
    // the ellipse a point.
    const float w = sized ? static_cast<float>(layout.GetWord(element, w::kZoneWidth)) : 0.0f;
    const float h = sized ? static_cast<float>(layout.GetWord(element, w::kZoneHeight)) : 0.0f;
    float r[4];
    layout.GetScreenRect(layout.GetOffsetX() + static_cast<float>(layout.GetWord(element, kLayoutWordX)),
                         layout.GetOffsetY() + static_cast<float>(layout.GetWord(element, kLayoutWordY)), w,
                         h, layout.GetElementAnchor(element), r);
    SetEllipse(r[0], r[1], r[2], r[3]);
}

void CTutorialParticle::FitToSpriteElement(const GUILayout& layout, int element) {
    ILayoutCanvas* canvas = GUIMgr::GetInstance() != nullptr ? &GUIMgr::GetInstance()->GetCanvas() : nullptr;
    const int slot = layout.GetElementSpriteSlot(element);
    int frame = layout.GetWord(element, w::kSpriteFrame);
    kesto::core::Rectf bounds;
    bool half = false;
    if (canvas != nullptr) {
        if (frame < 0) frame = canvas->GetAFrameFrame(slot, layout.GetWord(element, w::kSpriteAnim), 0);
        bounds = canvas->GetFrameModuleBounds(slot, frame);
        half = canvas->IsHalfScaleSprite(slot);
    }
    float r[4];
    layout.GetScreenRect(layout.GetOffsetX() + static_cast<float>(layout.GetWord(element, kLayoutWordX)),
                         layout.GetOffsetY() + static_cast<float>(layout.GetWord(element, kLayoutWordY)),
                         bounds.GetWidth(), bounds.GetHeight(), layout.GetWord(element, w::kSpriteAnchor), r);
    // The size is halved after the rectangle is found, and its corner stays: a 200 x 100 result at
    // half scale gives radii of 50 and 25.
    const float m = half ? 0.5f : 1.0f;
    SetEllipse(r[0], r[1], m * r[2], m * r[3]);
}

}  // namespace game
