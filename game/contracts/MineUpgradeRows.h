#pragma once
// The rows of the mine upgrade window: the first shows the mine as it
// stands, each after it one upgrade level: done, the level being worked
// toward (its deliveries on a progress bar and a button that finishes it
// with rubies, or, once the deliveries are in, completes it with coins), or
// locked. The window lays them out in its scrolling list, moves each to its
// item's offset, draws them, hands them its touches and reads back the
// upgrade a released button chose. The session holds the maker (the game's
// makes the stage cells of the window's layout); the null form makes rows
// that draw nothing, take no touch and offer no upgrade.

#include <functional>
#include <memory>

#include "master_libs/Kesto/core/Vector.h"

class CMineralSourceUpgradeEntity;
class CTemplateEntity;

namespace game {

class GUILayout;

struct MineUpgradeRowSpec {
    // The window's layout (not owned, outlives the row).
    GUILayout* layout = nullptr;
    // The level whose upgrade the window offers: the mine's level + 1.
    int currentLevel = 0;
    // -1 for the mine's own row, else the upgrade row (its upgrade level).
    int index = -1;
    // The mine's row: true; an upgrade row: the mine's upgrade is finished
    // and waits for coins.
    bool ready = false;
    const CTemplateEntity* mine = nullptr;
    bool last = false;
    // A released button: the row's index and where the finger left it.
    std::function<void(int index, kesto::core::TVector2D<float> position)> clicked;
};

class IMineUpgradeRow {
public:
    // An upgrade row's state: the level worked toward (its coin mode tells
    // whether the upgrade is finished and waits for coins), done, or locked.
    enum State { kFinished = 0, kDone = 1, kNotYet = 2 };

    virtual ~IMineUpgradeRow() = default;
    // The row's place: its item's offset in layout units.
    virtual void SetOffset(kesto::core::TVector2D<float> offset) = 0;
    virtual void Render() = 0;
    // Moves its progress bar on.
    virtual void Update(int elapsedMs) = 0;
    virtual void SetState(int state) = 0;
    virtual int GetState() const = 0;
    // The deliveries counted toward the row's upgrade.
    virtual void SetProgress(int value) = 0;
    virtual int GetProgress() const = 0;
    // True when the press lands on the row's button, which is held from
    // then on; the row then gets the touch's drags and its release, which
    // calls `clicked` when it is still on the button.
    virtual bool OnTouchPress(kesto::core::TVector2D<float> position) = 0;
    virtual void OnTouchDrag(kesto::core::TVector2D<float> position) = 0;
    virtual void OnTouchRelease(kesto::core::TVector2D<float> position) = 0;
    // Lets go of a held button without a click.
    virtual void CancelHeld() = 0;
    // The upgrade level's data (the mine's row shows the first upgrade's).
    virtual const CMineralSourceUpgradeEntity* GetUpgradeData() const = 0;
    // Whether the button completes a finished upgrade with coins (state 0).
    virtual bool IsCoinMode() const = 0;
    virtual bool IsHeld() const = 0;
};

class IMineUpgradeRowMaker {
public:
    virtual ~IMineUpgradeRowMaker() = default;
    // Never null.
    virtual std::unique_ptr<IMineUpgradeRow> MakeRow(const MineUpgradeRowSpec& spec) = 0;
};

// The null form.
IMineUpgradeRowMaker& NullMineUpgradeRows();

}  // namespace game
