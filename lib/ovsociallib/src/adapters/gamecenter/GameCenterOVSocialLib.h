#pragma once
// The platform class behind the game-center adapter, over the device's game
// kit (platform/social/GameKit.h): it authenticates the local player, keeps
// the social client's queue in step with the player (queueing LOGIN and
// LOGOUT requests of its own when the player changes outside a login), gets
// the access token (from the key store's two read-only items, else from the
// match encoder), answers identity, avatar, friends and player requests,
// achievements and leaderboards, reports the kit's errors into the active
// request and presents the kit's views over the game.
//
// Every answer works on the client's active request as it finds it then.
// The kit's answers arrive inside Update (once a frame, from the adapter's
// update, on the main thread); the authentication, photo, friend and player
// answers are queued on this class's main queue and run in a later Update.
// The access token is never logged.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/adapters/gamecenter/GCEncoding.h"
#include "platform/social/GameKit.h"

namespace sociallib {

class ClientSNSInterface;
class SNSRequestState;

// The account attribute of the key store item `key` of `service` (no access
// group) as text; empty when there is none or the store cannot be read.
// Reads only.
std::string ReadKeychainString(const std::string& storePath, const std::string& service,
                               const std::string& key);

class GameCenterOVSocialLib : public GCEncodingDelegate {
public:
    // Shows and hides the kit's views over the game; presenting means showing
    // (the view controller's Appear).
    struct GameViewController {
        std::function<void(platform::GameKitViewController& controller)> present;
        std::function<void(platform::GameKitViewController& controller)> dismiss;
    };
    struct Settings {
        std::string keyStorePath;  // the secure item store; empty: no item is found
        std::string bundleIdentifier = "org.larkhollow.game";
        // Null: no view is ever shown.
        std::shared_ptr<GameViewController> gameViewController;
        GCEncoding::RandomBytes random;  // unset: the system's source
    };
    static constexpr const char* kNoLocalPlayerText = "GameCenterOVSocialLib: ERROR: No local player!\n";
    // A photo answer that carried neither a photo nor an error.
    static constexpr const char* kNoPhotoText = "GameCenterOVSocialLib: ERROR: No photo!\n";
    static constexpr const char* kMatchDataItem = "GameCenterMatchData_";
    static constexpr const char* kMatchItem = "GameCenterMatch_";

    // `client` answers the social client whose active request this class finishes (null: none).
    GameCenterOVSocialLib(platform::GameKit& kit, std::function<ClientSNSInterface*()> client,
                          Settings settings);
    ~GameCenterOVSocialLib() override;
    GameCenterOVSocialLib(const GameCenterOVSocialLib&) = delete;
    GameCenterOVSocialLib& operator=(const GameCenterOVSocialLib&) = delete;

    void setGameViewControoler(std::shared_ptr<GameViewController> controller);
    // The kit's answers, then the main queue's work queued before.
    void Update();

    void authenticateLocalPlayer();
    void onAuthenticateHandler(const platform::GameKitError* error);
    void updateAccessToken();
    void GKEncodingDidFinishWithResult(const GCEncodingResult* result) override;
    void GKEncodingDidFailWithError(const platform::GameKitError& error) override;

    bool gameCenterOVSocialLib_isLoggedIn() const { return m_isLoggedIn; }
    // Empty when unset.
    const std::string& accessToken() const { return m_accessToken; }
    void gameCenterOVSocialLib_getUid();
    void gameCenterOVSocialLib_getName();
    void gameCenterOVSocialLib_getAvatar(int sizeFlag);
    bool gameCenterOVSocialLib_getUserAvatar(const std::string& playerId);
    void gameCenterOVSocialLib_getFriends();
    void gameCenterOVSocialLib_getUserData(const std::vector<std::string>& ids);

    void PresentModalViewController(const std::shared_ptr<platform::GameKitViewController>& controller);
    void DismissModalViewController(const std::shared_ptr<platform::GameKitViewController>& controller);
    // The game-center, leaderboard and achievement views' did-finish.
    void viewControllerDidFinish(const std::shared_ptr<platform::GameKitViewController>& controller);

    void setError(const platform::GameKitError* error, SNSRequestState* request);
    void sendError(const std::string& message);

    // Achievements.
    void loadAchievements();
    // Null when no achievement can be made for the id (an empty one).
    platform::GameKitAchievement* getAchievementForIdentifier(const std::string& identifier);
    void gameCenterOVSocialLib_gotAchievement(const std::string& identifier);
    void gameCenterOVSocialLib_incrementAchievement(const std::string& identifier, int progress);
    void gameCenterOVSocialLib_resetAchievements();
    void gameCenterOVSocialLib_issueAchievementChallenge(const std::string& identifier,
                                                         const std::vector<std::string>& players,
                                                         const std::string& message);
    void gameCenterOVSocialLib_selectAchievementChallengeablePlayers(const std::string& identifier,
                                                                     const std::vector<std::string>& players);
    void showAchievements();
    // Leaderboards.
    void gameCenterOVSocialLib_issueLeaderboardChallenge(const platform::GameKitScore& score,
                                                         const std::vector<std::string>& players,
                                                         const std::string& message);
    void gameCenterOVSocialLib_showLeaderboardByID(const std::string& category);
    void findLeaderboardChallengeablePlayers(const std::string& category);
    void issueLeaderboardChallengeWithOwnScore(const std::string& category, const std::string& joinedPlayers,
                                               const std::string& message);
    void reportLeaderboardScore(const std::string& category, int score, bool setAsDefault, unsigned context);
    void loadLeaderboardList();

    GCEncoding& gcEncoding() { return m_encoding; }
    const std::map<std::string, platform::GameKitAchievement>& achievementsDictionary() const {
        return m_achievements;
    }
    const std::shared_ptr<platform::GameKitViewController>& authVC() const { return m_authVC; }

    // The text split at every "," (an empty text gives one empty id).
    static std::vector<std::string> SplitPlayers(const std::string& joined);
    // The token a key store text holds: after the first marker when
    // something follows it, else the whole text.
    static std::string TokenOfStoredText(const std::string& text);

private:
    // Fails the request (response type 1 unless `setType` is false); nothing without one.
    static void Fail(SNSRequestState* request, const std::string& text, bool setType = true);
    SNSRequestState* active() const;
    bool isActive(int type) const;
    void schedule(std::function<void()> work) { m_mainQueue.push_back(std::move(work)); }
    std::unique_ptr<SNSRequestState> newRequest(int type, int state) const;
    // The game-center view in `viewState` from 6.0, else the older view of that kind.
    std::shared_ptr<platform::GameKitViewController> makeView(int kindBefore6, int viewState) const;
    bool systemAtLeast(double version) const { return m_kit.SystemVersionNumber() >= version; }
    void onAuthenticateChange(const std::shared_ptr<platform::GameKitViewController>& controller,
                              const platform::GameKitError* error);
    void onPhoto(int type, const platform::GameKitPhoto* photo, const platform::GameKitError* error);
    void onGetFriendsDataLoad(const std::vector<std::string>* ids, const platform::GameKitError* error);
    void onGetUserDataLoad(const std::vector<platform::GameKitPlayer>* players,
                           const platform::GameKitError* error);
    void report(const std::string& identifier, double percent);
    void onReportAchievementDone(const platform::GameKitError* error);
    // The player's own all-time score on the leaderboard, then `then`; the
    // failures end the active request.
    void ownScore(const std::string& category, std::function<void(const platform::GameKitScore&)> then);

    platform::GameKit& m_kit;
    std::function<ClientSNSInterface*()> m_client;
    Settings m_settings;
    GCEncoding m_encoding;
    std::string m_accessToken;
    std::map<std::string, platform::GameKitPlayer> m_otherPlayers;
    std::shared_ptr<platform::GameKitViewController> m_authVC;
    std::string m_uid;  // empty: nobody logged in
    bool m_isLoggedIn = false;
    std::map<std::string, platform::GameKitAchievement> m_achievements;
    std::deque<std::function<void()>> m_mainQueue;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace sociallib
