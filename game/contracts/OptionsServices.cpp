#include "game/contracts/OptionsServices.h"

namespace game {

namespace {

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

}  // namespace

IOptionsServices& NullOptionsServices() {
    static NoOptionsServices services;
    return services;
}

}  // namespace game
