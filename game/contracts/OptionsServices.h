#pragma once
// What the options window asks of the game around it: the music and effect
// volumes, the game options it switches, the languages, whether the player
// is online or socially banned, the shell's customer-care and privacy pages,
// the social logouts and the community screen, the ad server's free-cash
// offer, the help entries, and the town or world map under the window. The
// session holds the game's answer; the null form is offline and logged out,
// has every option off, no language but English installed, no help entry,
// no map, and opens, switches and stores nothing.

#include <string>
#include <vector>

namespace game {

// One entry of the help list, as the help table holds it.
struct HelpEntry {
    int id = 0;
    int order = 0;
    std::string titleKey;
    std::string bodyKey;
    std::string spriteFile;
    std::string spriteFolder;
    // The animation index as text ("" or no number: animation 0).
    std::string animation;
};

class IOptionsServices {
public:
    virtual ~IOptionsServices() = default;

    // Volumes: the gains of the music group and of the effect groups (0 to 1).
    virtual float GetMusicGain() const = 0;
    virtual float GetEffectsGain() const = 0;
    // Applies the gain at once and stores it in the settings.
    virtual void SetMusicGain(float gain) = 0;
    virtual void SetEffectsGain(float gain) = 0;
    virtual void PauseMusic(float fadeSeconds) = 0;
    virtual void ResumeMusic(float fadeSeconds) = 0;
    virtual void PauseEffects() = 0;
    virtual void ResumeEffects() = 0;

    // Game options 0 to 3 (notifications) and 4 (auto-share); stored at once.
    virtual bool IsOptionEnabled(int option) const = 0;
    virtual void SetOptionEnabled(int option, bool enabled) = 0;
    virtual int GetOptionTrackingId(int option) const = 0;

    // Languages 0 to 9.
    virtual int GetLanguage() const = 0;
    virtual bool HasLanguage(int language) const = 0;
    // Applies an installed language at once (texts, fonts, the setting).
    virtual void SetLanguage(int language) = 0;
    // Asks the content packs for a language's texts.
    virtual void RequestLanguagePack(int language) = 0;
    // The device was simplified Chinese at start-up, or the language is Chinese.
    virtual bool IsChinese() const = 0;
    virtual bool IsJapaneseOrKorean() const = 0;
    // Whether a new language pack was installed since the last call (clears it).
    virtual bool TakeNewLanguagePack() = 0;

    virtual bool IsNetworkAvailable() const = 0;
    virtual bool IsSociallyBanned() const = 0;
    virtual void SaveGame() = 0;
    virtual std::string GetGameVersion() const = 0;
    // The device store is available or enabled.
    virtual bool IsStoreAvailable() const = 0;

    // The shell's pages.
    virtual void OpenCustomerCare() = 0;
    virtual void OpenPrivacyPolicy() = 0;
    virtual void ShowChildProtectionMail() = 0;

    // Social networks beyond the login (ISocialNetworks).
    virtual void Logout(int network) = 0;
    virtual void ShowBlockedWarning() = 0;
    virtual void StartCommunity() = 0;
    virtual void SendPromotionTracking(int action) = 0;

    // Ad server.
    virtual bool IsCashButtonVisible() const = 0;
    virtual bool IsShowingFreeCash() const = 0;
    virtual bool IsBannerShown() const = 0;
    virtual void ShowBanner() = 0;
    virtual void ShowFreeCash() = 0;
    // The community screen or the welcome screen is up.
    virtual bool IsOverlayScreenShown() const = 0;

    virtual std::vector<HelpEntry> GetHelpEntries() const = 0;

    // The town map under the window: its effects hidden, a running minigame
    // paused without asking, and its music and ambience restarted.
    virtual bool HasTownMap() const = 0;
    virtual bool IsTownMinigameRunning() const = 0;
    virtual void HideMapEffects() = 0;
    virtual void PauseTownMinigame() = 0;
    virtual void RestartTownSound() = 0;
    // The world map under the window: wait for the online login of the
    // network, or reload the world map after a logout.
    virtual void RequestOnlineLogin(int network) = 0;
    virtual void ReloadWorld() = 0;
};

// The null form's answers, for answers that have only some parts yet.
class NoOptionsServices : public IOptionsServices {
public:
    float GetMusicGain() const override { return 1.0f; }
    float GetEffectsGain() const override { return 1.0f; }
    void SetMusicGain(float) override {}
    void SetEffectsGain(float) override {}
    void PauseMusic(float) override {}
    void ResumeMusic(float) override {}
    void PauseEffects() override {}
    void ResumeEffects() override {}
    bool IsOptionEnabled(int) const override { return false; }
    void SetOptionEnabled(int, bool) override {}
    int GetOptionTrackingId(int) const override { return 0; }
    int GetLanguage() const override { return 0; }
    bool HasLanguage(int language) const override { return language == 0; }
    void SetLanguage(int) override {}
    void RequestLanguagePack(int) override {}
    bool IsChinese() const override { return false; }
    bool IsJapaneseOrKorean() const override { return false; }
    bool TakeNewLanguagePack() override { return false; }
    bool IsNetworkAvailable() const override { return false; }
    bool IsSociallyBanned() const override { return false; }
    void SaveGame() override {}
    std::string GetGameVersion() const override { return std::string(); }
    bool IsStoreAvailable() const override { return false; }
    void OpenCustomerCare() override {}
    void OpenPrivacyPolicy() override {}
    void ShowChildProtectionMail() override {}
    void Logout(int) override {}
    void ShowBlockedWarning() override {}
    void StartCommunity() override {}
    void SendPromotionTracking(int) override {}
    bool IsCashButtonVisible() const override { return false; }
    bool IsShowingFreeCash() const override { return false; }
    bool IsBannerShown() const override { return false; }
    void ShowBanner() override {}
    void ShowFreeCash() override {}
    bool IsOverlayScreenShown() const override { return false; }
    std::vector<HelpEntry> GetHelpEntries() const override { return {}; }
    bool HasTownMap() const override { return false; }
    bool IsTownMinigameRunning() const override { return false; }
    void HideMapEffects() override {}
    void PauseTownMinigame() override {}
    void RestartTownSound() override {}
    void RequestOnlineLogin(int) override {}
    void ReloadWorld() override {}
};

// The null form.
IOptionsServices& NullOptionsServices();

}  // namespace game
