#pragma once
// PetHudPopupGui: the pet screen's info popup. For a few seconds it shows
// the pet's experience and need counters as "value/max", or the level-up
// notice of a sleeping pet, then fades out and leaves the window stack; the
// pet main window keeps it and shows it again. Layout 64, 65 on tablets.

#include <memory>
#include <string>

#include "game/gui/HudInfoPopupGui.h"

namespace game {

class CPetData;

class PetHudPopupGui : public HudInfoPopupGui {
public:
    static constexpr int kPhoneLayout = 64, kTabletLayout = 65;
    static constexpr int kExperienceText = 5, kLevelUpText = 6, kPettingText = 7, kFoodText = 8,
                         kPlayText = 9;
    static constexpr int kExperienceArt = 0, kLevelUpArt = 1, kFoodArt = 2, kPettingArt = 3, kPlayArt = 4;

    // The texts each element shows, empty for none, and the art drawn in order.
    struct Content {
        std::string texts[5];  // experience, level-up, petting, food, play
        int art[4] = {-1, -1, -1, -1};
        int artCount = 0;
    };

    static std::unique_ptr<PetHudPopupGui> Create(CPetData& pet, bool tablet);
    static Content ContentOf(const CPetData& pet);

    PetHudPopupGui(CPetData& pet, int layoutIndex) : HudInfoPopupGui(layoutIndex), m_pet(pet) {}

    void RenderOverlay() override;

private:
    CPetData& m_pet;
};

}  // namespace game
