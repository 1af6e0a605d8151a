#pragma once
// GameOptionsServices: the game's answer to what the options window asks
// (contracts/OptionsServices.h), over hooks the game object fills in. The
// volumes go to the audio engine and into the settings; the languages to the
// font manager; the customer-care and privacy pages to the shell's link
// opener; the help entries come from the help table; the town map's effects
// hide through its effect list; the game options are the game features'
// (IFeatureServices); the community screen opens and logs out through the
// shell's hooks; the banner and the free cash are the ad services'. The
// other social logouts, the store and the town's minigame have no part that
// answers yet: they answer as the null form does.

#include <functional>
#include <string>

#include "game/contracts/OptionsServices.h"

namespace game {

class IAdBanner;
class IAdServices;
class IFontServices;
class ISoundEngine;

struct OptionsHost {
    ISoundEngine* soundEngine = nullptr;
    IFontServices* fonts = nullptr;
    // The stored volumes at start, and what stores a new one.
    float musicVolume = 1.0f;
    float soundVolume = 1.0f;
    std::function<void(float)> storeMusicVolume;
    std::function<void(float)> storeSoundVolume;
    std::function<bool()> isChineseDevice;
    std::function<bool()> isNetworkAvailable;
    std::function<void()> saveGame;
    // The game options 0-4; unset: every option off, nothing stored.
    std::function<bool(int option)> isOptionEnabled;
    std::function<void(int option, bool on)> setOptionEnabled;
    // The shell's community screen or welcome screen is up.
    std::function<bool()> isOverlayScreenShown;
    // The shell's pages; unset: nothing opens.
    std::function<void()> openCustomerCare;
    std::function<void()> openPrivacyPolicy;
    // The world map state, when it is the current state.
    std::function<void(int network)> requestOnlineLogin;
    std::function<void()> reloadWorld;
    // The shell's community screen over the paused game, and its logout; unset: nothing.
    std::function<void()> startCommunity;
    std::function<void()> logoutCommunity;
    // The ad server's free cash and banner; null: none.
    IAdServices* ads = nullptr;
    IAdBanner* banner = nullptr;
};

class GameOptionsServices : public NoOptionsServices {
public:
    explicit GameOptionsServices(OptionsHost host);

    float GetMusicGain() const override { return m_musicGain; }
    float GetEffectsGain() const override { return m_effectsGain; }
    void SetMusicGain(float gain) override;
    void SetEffectsGain(float gain) override;
    void PauseMusic(float fadeSeconds) override;
    void ResumeMusic(float fadeSeconds) override;
    void PauseEffects() override;
    void ResumeEffects() override;
    bool IsOptionEnabled(int option) const override;
    void SetOptionEnabled(int option, bool enabled) override;
    int GetOptionTrackingId(int option) const override;
    int GetLanguage() const override;
    bool HasLanguage(int language) const override;
    void SetLanguage(int language) override;
    bool IsChinese() const override;
    bool IsJapaneseOrKorean() const override;
    bool IsNetworkAvailable() const override;
    bool IsSociallyBanned() const override;
    // The social block warning.
    void ShowBlockedWarning() override;
    void SaveGame() override;
    std::string GetGameVersion() const override;
    void OpenCustomerCare() override;
    void OpenPrivacyPolicy() override;
    std::vector<HelpEntry> GetHelpEntries() const override;
    bool IsOverlayScreenShown() const override;
    bool IsCashButtonVisible() const override;
    bool IsShowingFreeCash() const override;
    bool IsBannerShown() const override;
    void ShowBanner() override;
    void ShowFreeCash() override;
    bool HasTownMap() const override;
    void HideMapEffects() override;
    void RestartTownSound() override;
    void RequestOnlineLogin(int network) override;
    void ReloadWorld() override;
    // Network 6, the community, logs out through the shell; the others as the null form.
    void Logout(int network) override;
    void StartCommunity() override;

private:
    OptionsHost m_host;
    float m_musicGain;
    float m_effectsGain;
};

}  // namespace game
