/*
 * Turns a tutorial step number into dialogues, arrows and window changes, working through the
 * stage, which holds the step, the windows and the pet; nothing is kept here between calls.
 * ShowPetTutorialStep runs the switch in RunEntry and then saves. Some entries check the screen or
 * the pet first and hand over to another step with SetStep when their target is closed or their
 * lesson is already done. A dialogue with OK moves on by its button, while a hint or an arrow
 * leaves the tutorial waiting.
 */
#include "game/petroom/PetTutorial.h"

namespace game {

namespace {

using Target = IPetTutorialStage::Target;
using S = IPetTutorialStage;

// Anchors at the middle of the left edge: a target from y 100 to 140 gives y 120. RectOf is more
// than a query, since for the first food or toy cell it also opens the window. Those two cells use
// pass 2, the other targets pass 1.
void ArrowAtLeftOf(IPetTutorialStage& stage, Target target, int pass) {
    const kesto::core::Rectf r = stage.RectOf(target);
    stage.SetArrow(S::kArrowAtLeft, r.min.x, (r.min.y + r.max.y) / 2.0f, pass);
}

void ArrowAtRightOf(IPetTutorialStage& stage, Target target) {
    const kesto::core::Rectf r = stage.RectOf(target);
    stage.SetArrow(S::kArrowAtRight, r.max.x, (r.min.y + r.max.y) / 2.0f, 1);
}

void NoArrow(IPetTutorialStage& stage) {
    stage.SetArrow(S::kNoArrow, 0.0f, 0.0f, 0);
}

void Modal(IPetTutorialStage& stage, const char* key) {
    stage.ShowDialog(key, true);
}

// Without an OK button nothing in the dialogue moves the step, and a later entry has to close the
// hint.
void Hint(IPetTutorialStage& stage, const char* key) {
    stage.ShowDialog(key, false);
}

// Closes the hint, takes the arrow away and shows a dialogue with OK.
void NextModal(IPetTutorialStage& stage, const char* key) {
    stage.CloseHint();
    NoArrow(stage);
    Modal(stage, key);
}

// Below the care button on tablet-shaped screens, above it elsewhere.
void ArrowAtCareButton(IPetTutorialStage& stage) {
    const kesto::core::Rectf r = stage.RectOf(Target::kCareButton);
    const float x = (r.min.x + r.max.x) / 2.0f;
    if (stage.IsTabletScreen()) {
        stage.SetArrow(S::kArrowBelow, x, r.max.y, 1);
    } else {
        stage.SetArrow(S::kArrowAbove, x, r.min.y, 1);
    }
}

void RunEntry(IPetTutorialStage& stage, int step) {
    switch (step) {
        case 0:
            Modal(stage, "STR_TUTORIAL_DIALOGUE01");
            break;
        case 1:
            Modal(stage, "STR_TUTORIAL_DIALOGUE02");
            break;
        case 2:
            ArrowAtLeftOf(stage, Target::kPet, 1);
            Hint(stage, "STR_TUTORIAL_DIALOGUE03");
            break;
        case 3:
            NextModal(stage, "STR_TUTORIAL_DIALOGUE04");
            break;
        case 4:
            Modal(stage, "STR_TUTORIAL_DIALOGUE05");
            break;
        case 5:
            // An egg already awake skips the sleep lesson.
            if (stage.SleepLeftCached() < 1) {
                // Zero or less sleep left counts as awake. The jump passes over step 6 too, as
                // there is nothing to confirm.
                stage.SetStep(7);
            } else {
                Hint(stage, "STR_TUTORIAL_DIALOGUE06");
                ArrowAtLeftOf(stage, Target::kSkipButton, 1);
            }
            break;
        case 6:
            if (stage.IsSkipPanelOpen()) {
                stage.CloseHint();
                ArrowAtLeftOf(stage, Target::kSkipConfirm, 1);
            } else {
                // With the panel closed there is no confirm button to point at. Going back to 5
                // tests the sleep again, so a pet that woke meanwhile goes on to 7 instead of
                // getting stuck.
                stage.SetStep(5);
            }
            break;
        case 7:
            NextModal(stage, "STR_TUTORIAL_DIALOGUE07");
            break;
        case 8:
            // A pet already at level 1 or above would wait here for a level it has, so it goes
            // straight to 9.
            if (stage.PetLevel() < 1) {
                ArrowAtLeftOf(stage, Target::kPet, 1);
                Hint(stage, "STR_TUTORIAL_DIALOGUE08");
            } else {
                stage.SetStep(9);
            }
            break;
        case 9:
            NextModal(stage, "STR_TUTORIAL_DIALOGUE09");
            break;
        case 10:
            stage.OpenNaming();
            break;
        case 11:
            ArrowAtLeftOf(stage, Target::kPet, 1);
            Hint(stage, "STR_TUTORIAL_DIALOGUE11");
            break;
        case 12:
            ArrowAtLeftOf(stage, Target::kPet, 1);
            stage.CloseHint();
            Hint(stage, "STR_TUTORIAL_DIALOGUE12");
            break;
        case 13:
            NextModal(stage, "STR_TUTORIAL_DIALOGUE13");
            break;
        case 14:
            Modal(stage, "STR_TUTORIAL_DIALOGUE14");
            break;
        case 15:
            Modal(stage, "STR_TUTORIAL_DIALOGUE15");
            break;
        case 16:
            Modal(stage, "STR_TUTORIAL_DIALOGUE16");
            break;
        // Both visits to the care panel start here, for food at 17 and for toys at 27. Steps 18
        // and 28 fall back to their own one when the panel is closed.
        case 17:
        case 27:
            ArrowAtCareButton(stage);
            break;
        case 18:
            if (stage.IsCarePanelOpen()) {
                ArrowAtRightOf(stage, Target::kFoodButton);
            } else {
                stage.SetStep(17);
            }
            break;
        case 19:
            // Asking for this rectangle opens the food window. Step 20 has no entry, so the arrow
            // set here stands until step 21 clears it.
            ArrowAtLeftOf(stage, Target::kFirstFoodCell, 2);
            break;
        case 21:
            stage.CloseFoodWindow();
            NoArrow(stage);
            Modal(stage, "STR_TUTORIAL_DIALOGUE17");
            break;
        case 22:
            Hint(stage, "STR_TUTORIAL_DIALOGUE18");
            break;
        case 23:
            stage.CloseHint();
            stage.CloseFoodWindow();
            Modal(stage, "STR_TUTORIAL_DIALOGUE19");
            break;
        case 24:
            stage.CloseFoodWindow();
            Modal(stage, "STR_TUTORIAL_DIALOGUE20");
            break;
        case 25:
            Modal(stage, "STR_TUTORIAL_DIALOGUE21");
            break;
        case 26:
            Modal(stage, "STR_TUTORIAL_DIALOGUE22");
            break;
        case 28:
            if (stage.IsCarePanelOpen()) {
                stage.OpenCarePanel();
                ArrowAtRightOf(stage, Target::kToyButton);
            } else {
                stage.SetStep(27);
            }
            break;
        case 29:
            ArrowAtLeftOf(stage, Target::kFirstToyCell, 2);
            break;
        case 31:
            NoArrow(stage);
            Hint(stage, "STR_TUTORIAL_DIALOGUE23");
            break;
        case 32:
            stage.CloseHint();
            break;
        // The text keys do not follow the step order near the end: 34 shows 26, 37 shows 25 and 40
        // shows 24.
        case 34:
            stage.CloseToyWindow();
            Modal(stage, "STR_TUTORIAL_DIALOGUE26");
            break;
        case 35:
            stage.StartSleepNow();
            // Counts from the stored step as it is after StartSleepNow, not from a fixed 35. With
            // 35 still stored this gives 36.
            stage.SetStep(stage.StoredStep() + 1);
            break;
        case 37:
            Modal(stage, "STR_TUTORIAL_DIALOGUE25");
            break;
        case 38:
            NoArrow(stage);
            stage.CheckCycleAndLevel();
            stage.SetStep(39);
            break;
        case 40:
            Modal(stage, "STR_TUTORIAL_DIALOGUE24");
            break;
        case 41:
            stage.EndTutorialPet();
            break;
        default:
            break;
    }
}

}  // namespace

void ShowPetTutorialStep(IPetTutorialStage& stage, int step) {
    if (!stage.IsActive() && step == 7) return;
    RunEntry(stage, step);
    // Saving last means that a step changed by the entry is in the save.
    stage.Save();
}

}  // namespace game
