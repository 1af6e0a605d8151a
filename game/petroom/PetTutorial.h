#pragma once
// The pet tutorial's 42 steps (0-41): what each step shows or does on the
// pet screen. The screen answers IPetTutorialStage; ShowPetTutorialStep runs
// one step's entry and saves the game. A step may move the tutorial on
// itself (SetStep), and steps without an entry (20, 30, 33, 36, 39, above
// 41) only save. The player's taps, the pet's actions and the care model
// move the other steps.

#include <cstdint>

#include "master_libs/Kesto/core/Rect.h"

namespace game {

class IPetTutorialStage {
public:
    // The rectangles the arrows point at, in screen pixels.
    enum class Target {
        kPet,
        kSkipButton,
        kSkipConfirm,
        kCareButton,
        kFoodButton,
        kToyButton,
        // The first cells of the food and toy windows; asking opens the window.
        kFirstFoodCell,
        kFirstToyCell,
    };
    // Arrow animations by where the arrow stands: above, below, left or
    // right of what it points at.
    static constexpr int kArrowAbove = 0, kArrowBelow = 2, kArrowAtLeft = 3, kArrowAtRight = 4, kNoArrow = -1;

    virtual ~IPetTutorialStage() = default;
    // Between the screen's resume and suspend.
    virtual bool IsActive() const = 0;
    virtual bool IsTabletScreen() const = 0;
    virtual kesto::core::Rectf RectOf(Target target) = 0;
    virtual void SetArrow(int animation, float x, float y, int pass) = 0;
    // A dialogue with an OK button (its OK moves one step on) or a hint.
    virtual void ShowDialog(const char* textKey, bool withOk) = 0;
    // The open hint goes.
    virtual void CloseHint() = 0;
    virtual void OpenNaming() = 0;
    virtual bool IsSkipPanelOpen() const = 0;
    virtual bool IsCarePanelOpen() const = 0;
    virtual void OpenCarePanel() = 0;
    virtual void CloseFoodWindow() = 0;
    virtual void CloseToyWindow() = 0;
    // The pet's care model.
    virtual std::int64_t SleepLeftCached() const = 0;
    virtual int PetLevel() const = 0;
    // The pet falls asleep now.
    virtual void StartSleepNow() = 0;
    // The care cycle and the level are checked, the sleep start cached.
    virtual void CheckCycleAndLevel() = 0;
    // The pet leaves the tutorial.
    virtual void EndTutorialPet() = 0;
    // The stored step, and a step set through the screen (stored and shown).
    virtual int StoredStep() const = 0;
    virtual void SetStep(int step) = 0;
    virtual void Save() = 0;
};

constexpr int kLastPetTutorialStep = 41;

// Runs the step's entry, then saves. Step 7 on a suspended screen does
// nothing at all.
void ShowPetTutorialStep(IPetTutorialStage& stage, int step);

}  // namespace game
