/*
 * Draws the experience total, the energy state or both into the popup's layout, as the mode bits
 * ask. Player values are fetched during drawing and turned into strings by two static helpers that
 * depend on their arguments and the text table, not on the popup.
 */
#include "game/gui/EnergyHudPopupGui.h"

#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/player/Player.h"

namespace game {

namespace {

// Gives an empty string when there is no string manager, so drawing goes on without translations.
std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string();
}

}  // namespace

EnergyHudPopupGui::EnergyHudPopupGui(int layoutIndex) : HudInfoPopupGui(layoutIndex) {}

std::string EnergyHudPopupGui::EnergyText(std::int32_t energy, std::int32_t cap) {
    return FormatNumber(energy) + "/" + FormatNumber(cap);
}

// The cap test comes first, so energy above the cap, say 12 of 10, also reads as full whatever the
// seconds are. The test for under 1 second also keeps negative values away from the unsigned cast.
std::string EnergyHudPopupGui::RefillText(std::int32_t energy, std::int32_t cap, std::int32_t secondsToNext) {
    if (energy >= cap) return Text(kFullKey);
    if (secondsToNext < 1) return std::string();
    return Text(kFillsInKey) + FormatClock(static_cast<std::uint32_t>(secondsToNext));
}

void EnergyHudPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    const CPlayer* player = CPlayer::GetInstance();
    if (layout == nullptr || player == nullptr) return;
    const std::uint32_t white = FadedWhite();
    // The bits are tested separately: mode 3 draws both parts, mode 0 neither.
    if ((m_mode & kModeExperience) != 0) {
        layout->RenderSpriteElement(kExperienceBackground, 0.0f, 0.0f, white);
        layout->DrawText(FormatNumber(player->GetDisplayedAmount(CPlayer::RES_XP)), kExperienceText, 0.0f,
                         0.0f, false, white);
    }
    if ((m_mode & kModeEnergy) != 0) {
        layout->RenderSpriteElement(kEnergyBackground, 0.0f, 0.0f, white);
        const std::int32_t energy = player->GetEnergy();
        const std::int32_t cap = player->GetMaxEnergy();
        // At or above the cap the 0 is never looked at, because RefillText returns the full text
        // first.
        const std::string refill =
            RefillText(energy, cap, energy < cap ? player->GetSecondsToNextEnergy() : 0);
        if (!refill.empty()) layout->DrawText(refill, kRefillText, 0.0f, 0.0f, false, white);
        layout->DrawText(EnergyText(energy, cap), kEnergyText, 0.0f, 0.0f, false, white);
    }
}

}  // namespace game
