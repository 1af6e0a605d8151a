#pragma once
// Two map tools that wait for one tap on an element: GS_CastSpellState
// casts a spell on an element that can receive it, GS_SeedState plants a
// seed in an empty plant plot. Each shows the map tool overlay with a hint
// and a cancel button, ends itself after one use or on cancel, and tells
// its opener only after a use.

#include <functional>
#include <memory>

#include "game/states/InputGameState.h"

class CTemplateEntity;

namespace game {

class CPopupGui;
class IMapToolWindow;
class SpritePlayer;
template <class TPopup>
class CPopupManager;

class GS_CastSpellState : public InputGameState {
public:
    using Callback = std::function<void()>;
    // The spell whose hint asks for a building.
    static constexpr int kBuildSpell = 904;
    static constexpr const char* kHintBuild = "STR_UI_CLICK_TO_CAST_BUILD";
    static constexpr const char* kHint = "STR_UI_CLICK_TO_CAST";
    static constexpr const char* kSound = "sfx_spell_positive.mpc";

    // Its overlay comes from `session`.
    GS_CastSpellState(Session& session, int spellId, Callback onCast);
    ~GS_CastSpellState() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override {}
    void RenderState() override {}
    // An element that can receive the spell receives it; the tool ends, then
    // `onCast` runs. Any other tap does nothing.
    void OnElementClick(CMapElement* element) override;

    int GetSpellId() const { return m_spellId; }
    IMapToolWindow* GetToolWindow() const { return m_toolGui.get(); }

private:
    Callback m_onCast;
    std::unique_ptr<IMapToolWindow> m_toolGui;
    int m_spellId;
};

class GS_SeedState : public InputGameState {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kHint = "STR_UI_CLICK_PLOTS_TO_SEED";
    static constexpr const char* kNotEmpty = "STR_POP_PLOT_NOT_EMPTY";
    static constexpr const char* kNotAPlot = "STR_POP_SEED_ON_PLOTS";
    static constexpr const char* kSound = "sfx_building_place_object.mpc";

    // `seed` is not owned and outlives the state.
    GS_SeedState(Session& session, const CTemplateEntity& seed, Callback onFinished);
    ~GS_SeedState() override;

    void ResumeState() override;
    void SuspendState() override;
    // The seed's picture in the overlay moves on.
    void UpdateState() override;
    void RenderState() override;
    void OnDrag(Position, Position) override {}
    void OnMapClick(Position, Position) override {}
    // An empty plot is seeded and the tool ends; a plot in use or any other
    // element gets the matching popup and the tool stays.
    void OnElementClick(CMapElement* element) override;
    // `onFinished` when a seed was planted; then the tool ends.
    void Finish();

    bool IsPlanted() const { return m_planted; }
    IMapToolWindow* GetToolWindow() const { return m_toolGui.get(); }
    const SpritePlayer* GetIcon() const { return m_icon.get(); }

private:
    void ShowPopup(const char* key);
    void FitIcon();

    std::unique_ptr<CPopupManager<CPopupGui>> m_popups;
    const CTemplateEntity& m_seed;
    Callback m_onFinished;
    std::unique_ptr<SpritePlayer> m_icon;
    std::unique_ptr<IMapToolWindow> m_toolGui;
    float m_uiScale = 1.0f;
    bool m_planted = false;
};

}  // namespace game
