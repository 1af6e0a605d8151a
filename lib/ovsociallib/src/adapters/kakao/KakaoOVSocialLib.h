#pragma once
// The platform class behind the Kakao adapter: it drives the Kakao client
// package (platform/social/KakaoPackage.h) and finishes the social client's
// active request when a login, a load, a story post or an invitation ends.
// The package keeps the tokens in the key store; the class mirrors them in
// its two token properties after each change notification and never logs
// them.
//
// Threads: every method runs on the main thread. The package calls the
// local user's completions on a thread of its own; they hand the reply to
// the main thread (the class's own queue, run by Update) before touching a
// request. The story post and the invitation finish the request they began
// with only while it is still the active one.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "lib/ovsociallib/src/SocialFiles.h"
#include "lib/ovsociallib/src/adapters/kakao/KakaoParsers.h"
#include "platform/social/KakaoPackage.h"

namespace sociallib {

class ClientSNSInterface;

struct KakaoSettings {
    std::string serverUrl;     // the game's server, "https://HOST:PORT"
    std::string caFile;        // the certificate to trust; empty: the process-wide one
    std::string keyStorePath;  // the key store file; empty: the tokens are not kept
    std::function<platform::KakaoLoginDecision()> presenter;
    // Where the package's redirect address is opened; unset: it comes back
    // to this class's handleOpenUrl at the next Update, as the system would
    // hand it to the application.
    std::function<void(const std::string& url)> openUrl;
    bool storyController = true;  // false: the package has no story view controller
    kakao::Downloader download;   // pictures; unset: downloadUrlToStream within the limits
    DownloadLimits downloadLimits;
};
// The settings the adapters made from the adapter table start with.
void SetKakaoSettings(KakaoSettings settings);
const KakaoSettings& ProgramKakaoSettings();

class KakaoOVSocialLib {
public:
    // initWithClientID:andClientSecret:. `client` answers the social client
    // whose active request this class finishes.
    KakaoOVSocialLib(const std::string& clientId, const std::string& clientSecret, KakaoSettings settings,
                     std::function<ClientSNSInterface*()> client);
    ~KakaoOVSocialLib();
    KakaoOVSocialLib(const KakaoOVSocialLib&) = delete;
    KakaoOVSocialLib& operator=(const KakaoOVSocialLib&) = delete;

    // The package's answers and the work handed to the main thread.
    void Update();
    // Transfers running and work not yet run.
    std::size_t Pending() const;

    void kakaoAuthenticationDidChange();
    bool isAuthenticated() const;
    void login();
    void logout();
    void authSucceded(bool succeeded);
    void logoutSucceeded(bool succeeded);
    bool handleOpenUrl(const std::string& url);
    void loadUserId();
    void loadUserName();
    void loadUserAvatar();
    void loadUserData();
    void loadFriends(int friendsType);
    void loadFriendsWithIds(const std::string& ids);
    void loadFriendsData(int friendsType);
    void doStoryPost(const std::string& pictureUrl);
    void sendGameRequestToFriends(const std::string& receiver, const std::string& message);

    const std::string& accessToken() const { return m_accessToken; }
    void setAccessToken(std::string token) { m_accessToken = std::move(token); }
    const std::string& refreshToken() const { return m_refreshToken; }
    void setRefreshToken(std::string token) { m_refreshToken = std::move(token); }
    const std::string& redirectUri() const { return m_redirectUri; }

    // The story view's meta information array, in order.
    static Json::Value StoryMetaInfo();

private:
    SNSRequestState* Active() const;
    void FailActive(const std::string& text) const;
    // Safe from any thread: `work` runs at the next Update.
    void PostToMain(std::function<void()> work);
    void LoadLocalUser(kakao::UserLoad load);
    void LoadFriends(kakao::FriendsLoad load, int friendsType, const std::string& ids);
    // The active request while it is still the one with `id`, else null.
    SNSRequestState* StillActive(int id) const;

    KakaoSettings m_settings;
    std::function<ClientSNSInterface*()> m_client;
    std::string m_redirectUri;
    std::string m_accessToken, m_refreshToken;
    kakao::Downloader m_download;
    mutable std::mutex m_mainMutex;
    std::deque<std::function<void()>> m_main;
    // Last: gone first, with its thread, before the queue it posts to.
    std::unique_ptr<platform::KakaoAuth> m_auth;
};

}  // namespace sociallib
