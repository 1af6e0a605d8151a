#pragma once
// The shell's promotion neighbours in the program: the game configuration
// as the shell reads it (the shipped "gameconfig.xml" of the running game;
// empty texts before the game read it), and the cross-promotion tracker of
// the ads layer as the shell's cross-promotion tracking, made at its first
// event over the online settings (the redirect server, the query key), the
// user folder ("dateI") and the install id's device values. Shutdown stops
// and joins the tracker's thread; the program calls it once the shell ended.
// The welcome screen of the ads layer on the web services' views, as the
// shell's welcome screen and the marketing-action manager's, made at its
// first use over the install id's device values, its pages in the caches
// folder, its "goto:" links through the shell's links. The cross-promotion
// page of the ads layer on the same views as the shell's cross-promotion
// screen, made at its first use; its alerts through the game's queue, its
// redirect lookups through the shell's redirect client; it takes the touches
// over the game while open (its back button closes it).

#include <memory>
#include <string>

#include "app/ShellLinks.h"
#include "app/ShellServices.h"
#include "lib/zephra/source/WelcomeScreen.h"
#include "platform/web/OnlineSettings.h"

namespace game::ads {
class CrossPromotionTracker;
class FreemiumIGP;
class WelcomeScreen;
}  // namespace game::ads

namespace platform {
class WebServices;
}

namespace ovwebtools {
class RequestsInFlight;
}

namespace app {

class ProgramGameConfig : public GameConfig {
public:
    std::string GetGameVersion() override;
    std::string GetShortGameVersion() override;
    std::string GetGameId() override;
};

class ProgramCrossPromotion : public CrossPromotionTracking {
public:
    // `inFlight`: the program's count of outstanding requests (may be null).
    ProgramCrossPromotion(platform::OnlineSettings online, std::string caFile,
                          ovwebtools::RequestsInFlight* inFlight = nullptr);
    ~ProgramCrossPromotion() override;

    void SendLaunch(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                    int resume) override;
    void SendAction(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                    int actionId) override;
    // Its thread asked to end (RequestStop), then joined (Shutdown).
    void RequestStop();
    void Shutdown();

private:
    game::ads::CrossPromotionTracker& Tracker();

    platform::OnlineSettings m_online;
    std::string m_caFile;
    ovwebtools::RequestsInFlight* m_inFlight = nullptr;
    std::unique_ptr<game::ads::CrossPromotionTracker> m_tracker;
};

class ProgramWelcomeScreen : public WelcomeScreen, public zephra::IWelcomeScreen {
public:
    ProgramWelcomeScreen(platform::WebServices& web, std::string cacheFolder, LinkTarget& links,
                         const ShellServices& shell);
    ~ProgramWelcomeScreen() override;

    // Both sides.
    bool IsInWelcomeScreen() override;
    // The shell's.
    void SetView(const std::string& gameVersion) override;
    void ShowOnView(int languageIndex, const std::string& gameVersion) override;
    // The manager's.
    void DeleteWSForId(const std::string& id) override;
    void DownloadWSWithIdArrayString(const std::string& ids) override;
    bool IsWSReadyForId(const std::string& id) override;
    void QuitWelcomeScreen() override;
    void ShowLocalWSWithID(const std::string& id) override;
    bool ShouldStartLoadWithRequest(const std::string& link) override;

private:
    game::ads::WelcomeScreen& Screen();
    game::ads::WelcomeScreen& Current();

    platform::WebServices& m_web;
    std::string m_cacheFolder;
    LinkTarget& m_links;
    const ShellServices& m_shell;
    std::unique_ptr<game::ads::WelcomeScreen> m_screen;
};

class ProgramCrossPromotionScreen : public CrossPromotionScreen {
public:
    explicit ProgramCrossPromotionScreen(platform::WebServices& web);
    ~ProgramCrossPromotionScreen() override;

    void SetSupportedOrientations(int orientations) override;
    bool IsInFreemiumIGP() override;
    void ShowOnView(int languageIndex, const std::string& gameVersion, const std::string& gameCode) override;

private:
    game::ads::FreemiumIGP& Page();

    platform::WebServices& m_web;
    int m_orientations = 3;
    // The page's redirect lookups go through the shell's one redirect client.
    PromotionLinks m_redirects;
    std::unique_ptr<game::ads::FreemiumIGP> m_page;
};

}  // namespace app
