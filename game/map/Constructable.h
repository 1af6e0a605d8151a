#pragma once
// CConstructable: the base of the buildings built in steps by tapping them
// (houses, community buildings, mines, workshops, wonders, ...). While in
// construction it shows the construction site instead of its building; a
// construction tap runs a 3000 ms build effect with small figures on the
// site and pays a little experience, and the last step shows the building,
// pays the finishing rewards, raises the quest event, counts the achievement
// and saves the game. The step counter and the number of build clicks come
// from the subclasses' records and templates.

#include <memory>
#include <string>
#include <vector>

#include "game/map/MapElement.h"

namespace kesto {
namespace Pellis {
class ASprite;
}
}  // namespace kesto

namespace game {

class CConstructable : public CMapElement {
public:
    static constexpr int kBuildEffectMs = 3000;
    static constexpr int kStatusUnderConstruction = 10;
    static constexpr int kConstructionFinishedEvent = 10;

    CConstructable(const CMapElementEntity& record, CGameMap* map);
    ~CConstructable() override;

    // In construction: starts the build effect and the click sound (nothing
    // at all in a friend's town); then the timed click.
    void OnClick() override;
    // Not while the build effect runs.
    bool CanBeClicked() const override;
    void OnFirstCreation() override;
    void Update(int elapsedMs) override;
    void Rotate() override;
    // In construction: the site from the step, its figures and sounds.
    void LoadSprite() override;
    void UnloadSprite() override;
    void SetPlacementMode(bool placing) override;

    // While the step is below the number of build clicks.
    virtual bool IsInConstruction() const { return GetConstructionStep() < GetBuildClicks(); }
    virtual int GetConstructionStep() const = 0;
    virtual void IncreaseCostructionStep() = 0;
    virtual int GetBuildClicks() const = 0;
    // `allSteps` finishes every remaining step at once.
    virtual void OnConstructionFinished(bool allSteps);

    // One construction step of an accepted tap; true when it finished the
    // building. False at once while no click is pending.
    bool DoBuildStep();
    // One experience from the iso position (the tutorial's first tap moves
    // the tutorial on).
    void GiveBuildClickReward(const kesto::core::Vector2f& position);
    // The figures on the site, faded in and out with the effect.
    void DrawBuildEffects(float originX, float originY, float zoom);
    void ShowFinishedLook();
    // The collection achievement gains one.
    void CountCollection();

    int GetBuildEffectTimeLeft() const { return m_buildEffectTimeLeft; }
    bool IsProductionAnimationRunning() const { return m_productionRunning; }
    bool IsSiteShown() const { return m_siteShown; }
    int GetBuildEffectCount() const { return static_cast<int>(m_buildEffects.size()); }
    const std::string& GetClickSoundName() const { return m_clickSound; }
    const std::string& GetFinishSoundName() const { return m_finishSound; }
    // Kept set by the move tool while it runs: placing then keeps the status.
    static void SetMoveToolActive(bool active) { s_moveToolActive = active; }
    static bool IsMoveToolActive() { return s_moveToolActive; }
    // Alpha of the figures with `timeLeft` ms of the effect to go.
    static int BuildEffectAlpha(int timeLeft);
    // The first site animation of a template `width` tiles wide at `step`
    // for a site sprite of `animations` animations: the width's group of
    // seven (the first for four tiles and fewer) at the step; past the
    // sprite's animations, counted back from its last seven.
    static int SiteAnimation(int width, int step, int animations);
    // The most figure places (stored rectangles of at most 1 x 1 pixel) in
    // one frame of the site animations `first` to `first` + 6.
    static int CountFigurePlaces(const kesto::Pellis::ASprite& site, int first);

protected:
    // Stops the build-tap sound when it still plays.
    void StopConstructionSound();
    // The building's own sprite, also while the site shows.
    SpritePlayer* GetFinishedSprite() const;

    std::unique_ptr<SpritePlayer> m_productionAnimation;

private:
    void ShowSite();
    void ShowFinishedSprite();

    static inline bool s_moveToolActive = false;

    bool m_productionRunning = false;
    // The sprite not shown: the building while the site shows, else the site.
    std::unique_ptr<SpritePlayer> m_finishedSprite;
    std::unique_ptr<SpritePlayer> m_constructionSprite;
    bool m_siteShown = false;
    int m_buildEffectTimeLeft = 0;
    int m_constructionSound = -1;
    std::vector<std::unique_ptr<SpritePlayer>> m_buildEffects;
    std::string m_clickSound = "sfx_building_construct_click.mpc";
    std::string m_finishSound = "sfx_rewards_building_built.mpc";
};

}  // namespace game
