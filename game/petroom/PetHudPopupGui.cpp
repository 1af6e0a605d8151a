/*
 * Turns the pet's current state into up to five counter texts and four pieces of art, then draws
 * them in one fading colour. Create picks the phone or tablet layout. ContentOf does the choosing
 * without touching the layout, and RenderOverlay calls it anew at each draw, so a counter that
 * changes while the popup is up shows its new value at once.
 */
#include "game/petroom/PetHudPopupGui.h"

#include "game/core/framework/StringMgr.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/pets/PetData.h"

namespace game {

namespace {

std::string Fraction(int value, int max) {
    return FormatNumber(value) + "/" + FormatNumber(max);
}

std::string Counter(const CPetData& pet, CPetData::Stat stat) {
    return Fraction(pet.GetStatValue(stat), pet.GetStatMax(stat));
}

}  // namespace

std::unique_ptr<PetHudPopupGui> PetHudPopupGui::Create(CPetData& pet, bool tablet) {
    return std::make_unique<PetHudPopupGui>(pet, tablet ? kTabletLayout : kPhoneLayout);
}

PetHudPopupGui::Content PetHudPopupGui::ContentOf(const CPetData& pet) {
    Content c;
    // Appends sprites in drawing order. The array holds four and nothing checks the bound, so a
    // longer list here needs a larger Content::art.
    const auto art = [&c](std::initializer_list<int> sprites) {
        for (int sprite : sprites) c.art[c.artCount++] = sprite;
    };
    const std::string experience = Fraction(pet.GetXpIntoLevel(), pet.GetXpSpanOfLevel());
    if (pet.GetLevel() < 1) {
        // The egg's one gauge is its petting.
        c.texts[3] = Counter(pet, CPetData::Stat::kPetting);
        art({kPettingArt});
    } else if (pet.GetSleepLeft() >= 1) {
        // With a level-up pending, the sleeping pet shows the notice in place of its experience;
        // the need counters stay empty in both sleeping cases.
        if (pet.IsLevelUpPending()) {
            const StringMgr* texts = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
            c.texts[1] = texts != nullptr ? texts->GetString(kesto::String("STR_PETS_LEVELUP"))
                                          : std::string("STR_PETS_LEVELUP");
            art({kLevelUpArt});
        } else {
            c.texts[0] = experience;
            art({kExperienceArt});
        }
    } else {
        // At the top level the experience text stays empty, and its art is left out below to
        // match.
        if (pet.GetLevel() < CPetData::PET_MAX_LEVEL) c.texts[0] = experience;
        c.texts[2] = Counter(pet, CPetData::Stat::kPetting);
        c.texts[3] = Counter(pet, CPetData::Stat::kFood);
        c.texts[4] = Counter(pet, CPetData::Stat::kPlay);
        if (pet.GetLevel() < CPetData::PET_MAX_LEVEL) {
            art({kPettingArt, kExperienceArt, kFoodArt, kPlayArt});
        } else {
            art({kPettingArt, kFoodArt, kPlayArt});
        }
    }
    return c;
}

void PetHudPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const Content c = ContentOf(m_pet);
    // Text and art share this colour so that they fade together.
    const std::uint32_t colour = FadedWhite();
    for (int i = 0; i < c.artCount; ++i) layout->RenderSpriteElement(c.art[i], 0.0f, 0.0f, colour);
    // Level-up, experience, petting, food, play.
    const int order[5][2] = {
        {1, kLevelUpText}, {0, kExperienceText}, {2, kPettingText}, {3, kFoodText}, {4, kPlayText}};
    for (const auto& [text, element] : order) {
        if (!c.texts[text].empty()) layout->DrawText(c.texts[text], element, 0.0f, 0.0f, false, colour);
    }
}

}  // namespace game
