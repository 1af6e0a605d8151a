#pragma once
// CPlayerInfoGui: the player info bar at the top of the town HUD: the avatar
// picture, the town name, the population, the level with the experience bar,
// the energy bar and the coin and ruby balances. Its touch zones open the
// avatar inventory, the coin, ruby and spell shops and the town-name entry;
// while no minigame runs every touch on them also shows the energy popup,
// which the bar owns. It watches the player for energy running short. The
// drawing helpers below draw the balances and the population for the shop
// and the other windows. Main thread only.

#include <cstdint>
#include <memory>

#include "game/gui/Gui.h"
#include "game/player/Player.h"

namespace game {

struct Session;

class EnergyHudPopupGui;
class GUILayout;

class CPlayerInfoGui : public CGui, public CPlayerObserver {
public:
    static constexpr int kLayoutPhone = 18;
    static constexpr int kLayoutTablet = 21;
    static constexpr int kPopupLayoutPhone = 20;
    static constexpr int kPopupLayoutTablet = 22;
    static constexpr int kOrder = 3;

    // Elements of its layout.
    static constexpr int kDefaultPicture = 6;
    static constexpr int kExperiencePart1 = 8, kExperiencePart2 = 9;
    static constexpr int kEnergyPart1 = 10, kEnergyPart2 = 11;
    static constexpr int kCoinsText = 23, kRubiesText = 24, kPopulationText = 25, kTownNameText = 26;
    // The bars, clipped to their windows: boxes whose width is the filled
    // length (the loaded width is the full one).
    static constexpr int kExperienceBar = 27, kEnergyBar = 28;
    static constexpr int kExperienceWindow = 29, kEnergyWindow = 30;
    static constexpr int kLevelText = 31;
    static constexpr int kAvatarRect = 32;
    static constexpr int kAvatarButton = 33, kCoinButton = 34, kRubyButton = 35, kEnergyButton = 37;
    static constexpr int kAvatarButton2 = 38, kTownNameButton = 39;
    static constexpr int kFirstButton = 33, kLastButton = 40;

    // Shop categories and the tracking codes of the buttons that open them.
    static constexpr int kCoinShopCategory = 1024, kCoinShopTracking = 13450;
    static constexpr int kRubyShopCategory = 1025, kRubyShopTracking = 13451;
    static constexpr int kSpellShopCategory = 128, kSpellShopTracking = 13452;
    static constexpr int kAvatarTab = 0;
    static constexpr const char* kDefaultNameKey = "STR_POPUP_DEFAULT_NAME";

    // Layout 18 (21 on tablets), order 3, owned by the town state; the energy
    // popup on layout 20 (22). Watches the player when one exists and
    // restores the avatar. Its buttons answer through `session`, which
    // outlives it.
    CPlayerInfoGui(Session& session, bool tablet);
    // Deletes the avatar sprite, stops watching the player and takes the
    // popup off the window stack before deleting it.
    ~CPlayerInfoGui() override;

    // The town-name button works only while no minigame runs.
    void Update(int elapsedMs) override;
    // Bars, avatar, texts and balances over the layout.
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    // Shows the popup with the mode bits, or restarts its display.
    void ShowEnergyPopup(int mode);
    // Energy running short (kind 2) shows the energy part.
    void OnPlayerNotify(int kind, std::int32_t value);
    void Notify(int kind, std::int32_t value) override { OnPlayerNotify(kind, value); }

    EnergyHudPopupGui* GetEnergyPopup() const { return m_energyPopup.get(); }

    // The filled width of a bar of `fullWidth` for `value` out of `divisor`
    // (integer arithmetic, truncating), within 0 and the full width; a
    // divisor of 0 or less draws the bar full.
    static int BarWidth(std::int64_t value, std::int64_t divisor, int fullWidth);
    // The experience bar: (xp - current) out of (next - current), or out of
    // `next` on the last level (next equal to current).
    static int ExperienceBarWidth(std::int64_t xp, std::int64_t current, std::int64_t next, int fullWidth);
    // The second the town-name entry last opened goes back to 0.
    static void ResetForTests();

private:
    void DrawAvatar(GUILayout& layout);
    void OpenTownNameEntry();

    Session& m_session;
    std::unique_ptr<EnergyHudPopupGui> m_energyPopup;
    bool m_observing = false;
};

// The displayed coin or ruby balance in the text element.
void DrawCoinsAmount(GUILayout& layout, int element);
void DrawCashAmount(GUILayout& layout, int element);
// The player's population text in the text element.
void DrawPopulationText(GUILayout& layout, int element);
// The player's level in the text element and the experience bar: the bar
// sprite clipped to the window box, whose width becomes the part of its
// loaded (full) width the experience reached toward the next level.
void DrawExperienceBar(GUILayout& layout, int levelText, int bar, int window);

}  // namespace game
