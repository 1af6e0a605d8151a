#pragma once
// What the worker-driven buildings (mines, workshops, plants) ask of the
// town state, the windows and the content above the map: the game clock,
// the spell table, the windows a tap opens (mine upgrade, element
// information, plant shop, minigame launcher, a popup), sounds, the random
// collectible and item drops, and the spell effect over a plot. The session
// holds the game's answer; the null form reads the game clock and otherwise
// opens, plays, drops and finds nothing.

#include <cstdint>
#include <functional>

class CTemplateEntity;

namespace game {

class CMapElement;

struct SSpellInfo {
    int kind = -1;  // 0 growth on one plant type, 1 finishes a construction, 3 producers, 4 instant growth
    int targetType = -1;  // the template type a kind 0 or 3 spell works on
    int workerKind = -1;  // the workers a kind 2 spell speeds up
};

class IBuildingActions {
public:
    virtual ~IBuildingActions() = default;
    // Game-clock seconds.
    virtual std::int64_t Now() const = 0;
    // False when there is no spell of that id.
    virtual bool FindSpell(int spellId, SSpellInfo& out) const = 0;
    // The minigame template of that id (null for none).
    virtual const CTemplateEntity* FindMinigame(int minigameId) const = 0;
    // Scrolls the camera to the mine and pushes the mine upgrade window.
    virtual void OpenMineUpgrade(CMapElement& mine) = 0;
    virtual void OpenElementInfo(CMapElement& element) = 0;
    // A popup with the text of `textKey` and an OK button.
    virtual void ShowPopup(const char* textKey) = 0;
    virtual void OpenPlantMarket(CMapElement& plot) = 0;
    // Pushes the minigame launcher when it can open; false when it cannot.
    virtual bool OpenMinigame(CMapElement& host) = 0;
    virtual void PlaySound(const char* name) = 0;
    virtual void RandomDrops(CMapElement& element, bool collectibleForced, bool itemForced) = 0;
    // The spell effect flying onto a plot; `done` (cast flag, item id) runs
    // when it lands. False when no effect was started (`done` never runs).
    virtual bool CastSpellFx(CMapElement& plot, int spellId, std::function<void(bool, int)> done) = 0;
};

// The null form.
IBuildingActions& NullBuildingActions();

}  // namespace game
