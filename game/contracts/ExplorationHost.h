#pragma once
// What the island exploration on the town map asks of the town state, its
// HUD and the popups: the HUD's view of an island's kind and progress,
// the way home, the "lost" popup, the UI scale of the cloud curtain and the
// outcome's tracking events. The session holds the town state's answer; the
// null form shows nothing, goes nowhere and records nothing.

#include <functional>
#include <vector>

class CHexaTileEntity;

namespace game {

class IExplorationHost {
public:
    virtual ~IExplorationHost() = default;
    // The town state sets its HUD for the island's new kind.
    virtual void OnIslandChanged(const CHexaTileEntity& /*tile*/) {}
    // The HUD shows the island's exploration progress.
    virtual void RefreshExploration(const CHexaTileEntity& /*tile*/) {}
    // Resets the visit and loads the home town.
    virtual void LoadHomeMap() {}
    // The generic popup with the text of `textKey`; `onOk` runs on its OK button.
    virtual void ShowPopup(const char* /*textKey*/, std::function<void()> /*onOk*/) {}
    // Records the tracking event with the integer values, the player's
    // tracking level value appended.
    virtual void TrackEvent(int /*eventId*/, const std::vector<int>& /*values*/) {}
    virtual float GetUIScale() const { return 1.0f; }
};

// The null form.
IExplorationHost& NullExplorationHost();

}  // namespace game
