#pragma once
// The program's age gate: its keys in the user folder's "preferences" store,
// the accessor the game's readers ask, and its screens as the shell's
// limitation screens, drawn over the game. The device's region is --country,
// else the locale's. Without a script that answers the screens, a stand-in
// player accepts the purchase notice, presses a result's OK and cancels the
// e-mail form once each has been up for a while; the age screen waits for a
// typed age. The accessor reaches the shell through its plain functions.

#include <memory>
#include <string>

#include "app/ShellServices.h"
#include "game/ads/agegate/AgeGate.h"
#include "game/ads/agegate/AgeGateScreens.h"

namespace game {
class ITrackingServices;
}

namespace larkhollow {

class ProgramAgeGate final : public app::LimitationScreens, public app::PushRegistrationStore {
public:
    // Seconds a screen is up before the stand-in player answers it.
    static constexpr double kPlayerSeconds = 1.5;

    // `country` empty: the locale's; `tablet`: the tablet's layouts and keyboard.
    ProgramAgeGate(std::string country, bool tablet);
    ~ProgramAgeGate() override;

    // Once the user folder is known: opens the store, makes the accessor
    // and its screens (once).
    void Start(const std::string& userFolder, game::ITrackingServices* tracking);
    // Null before Start.
    game::ads::CCoppaAccessor* Accessor() { return m_accessor.get(); }
    const game::ads::AgeGateScreens* Screens() const { return m_screens.get(); }

    // app::LimitationScreens
    void SetShellFlags(ShellFlags flags) override { m_flags = std::move(flags); }
    void ShowLimitationScreens() override;
    void ShowIAPLimitationScreen() override;
    void ShowCoppaLimitationDateScreen() override;
    void ShowCoppaLimitationEmailScreen() override;
    void ShowCoppaLimitationCongratulationParentsScreen() override;
    void ShowCoppaLimitationCongratulationScreenLater() override;
    void Advance(double seconds) override;
    bool HasScreens() const override;
    void Draw(platform::OverlayPainter& painter, platform::Size screen) override;
    bool Press(const std::string& element) override;
    bool Type(const std::string& text) override;
    bool Touch(float x, float y, bool lifted) override;
    void SetScripted(bool scripted) override { m_scripted = scripted; }

    // app::PushRegistrationStore
    void SetRegisteredForPushNotification(bool registered) override;

private:
    std::string m_country;
    bool m_tablet;
    ShellFlags m_flags;
    // The screen size the screens were last drawn on, which touches are placed on.
    platform::Size m_screenSize;
    bool m_scripted = false;
    std::unique_ptr<game::ads::CStorage> m_storage;
    std::unique_ptr<game::ads::CCoppaAccessor> m_accessor;
    std::unique_ptr<game::ads::AgeGateScreens> m_screens;
};

}  // namespace larkhollow
