/*
 * Wraps a CProgressBar so that the map can draw and drive bars through its own bar interface
 * without knowing the GUI class. A maker shared by the whole run builds the bars from a spec, and
 * each wrapper owns its bar and forwards calls to it. Values, frames and fades go in through the
 * setters, Update advances them, and Draw places the bar and renders it.
 */
#include "game/gui/ElementProgressBar.h"

#include "game/gui/ProgressBar.h"

namespace game {

namespace {

class ProgressBars : public IElementBarMaker {
public:
    std::unique_ptr<IElementBar> Make(const SElementBarSpec& spec) override {
        return std::make_unique<CElementProgressBar>(spec);
    }
};

}  // namespace

// The bar is loaded here, before the caller gets it, so the size getters and Draw need no separate
// load step.
CElementProgressBar::CElementProgressBar(const SElementBarSpec& spec) {
    CProgressBar::Options options;
    options.file = spec.file;
    options.backgroundAnimation = spec.backgroundAnimation;
    options.fillAnimation = spec.fillAnimation;
    options.length = 100.0f;
    options.maximum = spec.maximum;
    options.fadeTimeMs = 500;
    options.animationPeriodMs = 100;
    m_bar = std::make_unique<CProgressBar>(options);
    m_bar->Load();
    m_bar->StopFadeOut();
}

// Defined here because the header only forward-declares CProgressBar, and unique_ptr needs the
// complete type to delete it.
CElementProgressBar::~CElementProgressBar() = default;

IElementBarMaker& ElementProgressBars() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static ProgressBars bars;
    return bars;
}

void CElementProgressBar::SetFrames(int backgroundAnimation, int fillAnimation) {
    m_bar->SetFrames(backgroundAnimation, fillAnimation, true);
}

void CElementProgressBar::SetMaxValue(float maximum) {
    m_bar->SetMaxValue(maximum);
}

void CElementProgressBar::SetValue(float value) {
    m_bar->SetValue(value);
}

void CElementProgressBar::SetTarget(float value) {
    m_bar->SetTarget(value);
}

void CElementProgressBar::ResetDisplayedValue() {
    m_bar->ResetDisplayedValue();
}

void CElementProgressBar::StartFadeOut() {
    m_bar->StartFadeOut();
}

void CElementProgressBar::StopFadeOut() {
    m_bar->StopFadeOut();
}

void CElementProgressBar::Update(int elapsedMs) {
    m_bar->Update(elapsedMs);
}

int CElementProgressBar::GetAlpha() const {
    return m_bar->GetAlpha();
}

void CElementProgressBar::SetAlpha(int alpha) {
    m_bar->SetAlpha(alpha);
}

float CElementProgressBar::GetWidth() const {
    return m_bar->GetWidth();
}

float CElementProgressBar::GetHeight() const {
    return m_bar->GetBarHeight();
}

float CElementProgressBar::GetX() const {
    return m_bar->GetX();
}

float CElementProgressBar::GetY() const {
    return m_bar->GetY();
}

// The position is handed over with each drawing, so a bar follows a moving element without a
// separate call.
void CElementProgressBar::Draw(float x, float y) {
    m_bar->SetPosition(x, y);
    m_bar->Render();
}

}  // namespace game
