#pragma once
// The shell's promotion neighbours in the program: the game configuration
// as the shell reads it (the shipped "gameconfig.xml" of the running game;
// empty texts before the game read it), and the cross-promotion tracker of
// the ads layer as the shell's cross-promotion tracking, made at its first
// event over the online settings (the redirect server, the query key), the
// user folder ("dateI") and the install id's device values. Shutdown stops
// and joins the tracker's thread; the program calls it once the shell ended.

#include <memory>
#include <string>

#include "app/ShellServices.h"
#include "platform/web/OnlineSettings.h"

namespace game::ads {
class CrossPromotionTracker;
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
    ProgramCrossPromotion(platform::OnlineSettings online, std::string caFile);
    ~ProgramCrossPromotion() override;

    void SendLaunch(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                    int resume) override;
    void SendAction(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                    int actionId) override;
    void Shutdown();

private:
    game::ads::CrossPromotionTracker& Tracker();

    platform::OnlineSettings m_online;
    std::string m_caFile;
    std::unique_ptr<game::ads::CrossPromotionTracker> m_tracker;
};

}  // namespace app
