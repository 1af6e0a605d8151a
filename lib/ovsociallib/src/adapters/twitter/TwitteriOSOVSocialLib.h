#pragma once
// The platform class behind the Twitter adapter: it drives the Twitter
// engine and its sign-in screen (platform/social/TwitterEngine.h), logs the
// player in (from the cached token when it can, else through the screen),
// sends the adapter's queries and posts, and finishes the social client's
// active request from the engine's callbacks. Work it schedules on the main
// thread and the engine's answers run in Update (once a frame, from the
// adapter's update).
//
// The cached sign-in data lives in the key store (service kTwitterKeyService,
// identifier kTwitterOAuthKey), never in the preferences and never in a log
// line. Consumer key and secret come from the configuration's setters
// (twitterSetConsumerKey, twitterSetConsumerSecret).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/SocialFiles.h"
#include "platform/social/TwitterEngine.h"

namespace sociallib {

class ClientSNSInterface;
class SNSRequestState;

constexpr const char* kTwitterKeyService = "twitter";
constexpr const char* kTwitterOAuthKey = "twitterOAuthData";

struct TwitterSettings {
    using Downloader = std::function<void(CDynamicMemoryStream& stream, const std::string& url)>;
    // The game's server; the engine talks to its simulated "twitter".
    platform::SimNetTransportSettings server;
    // The key store file the sign-in data is cached in; empty: nothing is cached.
    std::string keyStorePath;
    // What the player does on the sign-in screen; unset: cancels.
    platform::TwitterSignInPresenter presenter;
    // Pictures; unset: downloadUrlToStream within the limits.
    Downloader download;
    DownloadLimits downloadLimits;
};

// The settings of the adapters made from the adapter table.
void SetTwitterSettings(TwitterSettings settings);
const TwitterSettings& ProgramTwitterSettings();
// The configuration loader's setters ("Twitter" of the "iPhone" section).
void twitterSetApiKey(const std::string& key);
void twitterSetConsumerKey(const std::string& key);
void twitterSetConsumerSecret(const std::string& secret);
const std::string& twitterConsumerKey();

class TwitteriOSOVSocialLib : public platform::TwitterEngineDelegate, public platform::TwitterSignInDelegate {
public:
    static constexpr const char* kInitialCursor = "-1";

    // Makes the engine with the consumer key and secret and schedules the automatic login.
    TwitteriOSOVSocialLib(TwitterSettings settings, std::function<ClientSNSInterface*()> client);
    ~TwitteriOSOVSocialLib() override;
    TwitteriOSOVSocialLib(const TwitteriOSOVSocialLib&) = delete;
    TwitteriOSOVSocialLib& operator=(const TwitteriOSOVSocialLib&) = delete;

    // The main thread's work, then the engine's answers.
    void Update();
    // Transfers running and work not yet run.
    std::size_t Pending() const;

    void attemptAutoLogin();
    void login();
    // Schedules login for the next Update.
    void loginOnMainThread();
    void logout();
    void verifyToken();
    bool queryProfile();
    bool queryFriendIds();
    bool getUserData(const std::vector<std::string>& ids);
    bool sendUpdate(const std::string& text);
    // Posting: the message with the link's suffix, when there is a link.
    void postMessage(const std::string& message, const std::string& link, const std::string& extra);
    void clearCachedTwitterOAuthData();

    void show();
    void hide();
    bool isShown() const { return m_shown; }
    bool isLoggedIn() const { return m_isLoggedIn; }
    const std::string& FriendCursor() const { return m_cursor; }
    platform::TwitterEngine& Engine() { return *m_twitterEngine; }

    // The engine's callbacks.
    void requestSucceeded(const std::string& identifier) override;
    void requestFailed(const std::string& identifier, const platform::TwitterError* error) override;
    void statusesReceived(const Json::Value& statuses, const std::string& identifier) override;
    void userInfoReceived(const std::vector<Json::Value>* users, const std::string& identifier) override;
    void unparsedJsonReceived(const std::string& data, const std::string& identifier) override;
    void friendIdsReceived(const std::string& data, const Json::Value* read,
                           const std::string& identifier) override;
    void storeCachedOAuthData(const std::string& data, const std::string& username) override;
    std::string cachedOAuthData(const std::string& username) override;
    // The sign-in screen's.
    void authenticatedWithUsername(const std::string& username) override;
    void authenticationFailed() override;
    void authenticationCanceled() override;

private:
    ClientSNSInterface* Client() const { return m_client ? m_client() : nullptr; }
    bool IsActive(int type) const;
    void FailActive(const std::string& text) const;
    void SucceedActive(int type) const;
    void MarkInitialized() const;
    void Download(CDynamicMemoryStream& stream, const std::string& url) const;

    TwitterSettings m_settings;
    std::function<ClientSNSInterface*()> m_client;
    std::unique_ptr<platform::TwitterEngine> m_twitterEngine;
    std::unique_ptr<platform::TwitterSignInScreen> m_screen;
    std::vector<std::function<void()>> m_mainThread;
    std::string m_cursor = kInitialCursor;
    bool m_isLoggedIn = false;
    bool m_isVerifyTokenRequest = false;
    bool m_shown = false;
};

// The friend ids of an answer: every element of its "ids" array as text, in
// order; none when it does not parse or holds no such array.
std::vector<std::string> ReadTwitterFriendIds(const std::string& data);
std::vector<std::string> TwitterFriendIdsOf(const Json::Value& root);

// One user of a user-information answer.
struct TwitterLocalFriendInfo {
    std::string id, name, imageUrl;
    int friendCount = 0;
};
// The users of an answer's dictionaries, in order ("id", "name",
// "profile_image_url"; texts or numbers, other values empty).
std::vector<TwitterLocalFriendInfo> ReadTwitterUsers(const std::vector<Json::Value>& users);

}  // namespace sociallib
