#pragma once
// The Kakao client package, simulated over larkserver's simulated networks
// (server/routes/Routes.h, "kakao"): the authentication object (client id,
// secret, redirect address, access and refresh tokens, the change
// notification) with its login and the opened redirect address, the local
// user (its profile, its friends lists, logout, link messages) and the story
// view that posts a picture with its meta array.
//
// Login: the presenter decides (sign in as an account, cancel, fail); a
// sign-in hands the redirect address with its code to `openUrl`, as the
// system hands an opened address to the application, and the login ends
// when that address comes back through HandleOpenURL.
//
// Tokens: kept in the key store (service kKakaoKeyService) when a path is
// given, restored from it when the object is made without tokens; never
// logged. A request answered 401 refreshes the tokens once and is sent
// again.
//
// Delivery: nothing calls back inside a call. Every completion runs inside
// Pump, on the pumping thread, except the local user's profile load, whose
// completion runs on a thread of the package's own. After the object is
// destroyed nothing runs.
#include <json/value.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/social/SimNetTransport.h"

namespace platform {

constexpr const char* kKakaoKeyService = "KakaoAuth";
constexpr const char* kKakaoKeyAccessToken = "access_token";
constexpr const char* kKakaoKeyRefreshToken = "refresh_token";

struct KakaoError {
    enum : int { kCancelled = 1, kNoNetwork = 2, kHttpError = 3, kNotAuthenticated = 4, kClosed = 5 };
    int code = 0;
    std::string localizedDescription;
};

struct KakaoLoginDecision {
    enum Kind { kSignIn, kCancel, kFail } kind = kCancel;
    std::string account;  // kSignIn: the account signed in as (made on first sign-in)
    KakaoError error;     // kFail
};

struct KakaoPackageSettings {
    std::string serverUrl;     // "https://HOST:PORT", a larkserver's; empty: every call fails
    std::string caFile;        // the certificate to trust; empty: the process-wide one
    std::string keyStorePath;  // the key store file; empty: the tokens live as long as the object
    // Unset: every login is cancelled.
    std::function<KakaoLoginDecision()> presenter;
    // Where the package opens its redirect address; unset: it is dropped.
    std::function<void(const std::string& url)> openUrl;
    // False: the package has no story view controller.
    bool storyController = true;
    int connectTimeoutMs = 10000;
    int transferTimeoutMs = 30000;
};

class KakaoAuth;

// The reply is the answer's JSON (any value); null with an error.
using KakaoReplyDone = std::function<void(const Json::Value* reply, const KakaoError* error)>;
using KakaoFlagDone = std::function<void(bool success, const KakaoError* error)>;

struct KakaoLinkMessageRequest {
    std::string receiverId;
    std::string message;
    std::string executeUrl;  // empty: none
};

// The signed-in user; the authentication object makes it with the login.
class KakaoLocalUser {
public:
    explicit KakaoLocalUser(KakaoAuth& auth) : m_auth(auth) {}
    // {"status","user_id","nickname","profile_image_url"}; the completion
    // runs on the package's own thread.
    void LoadLocalUser(KakaoReplyDone done);
    // {"status","friends_info":[..],"app_friends_info":[..]}.
    void LoadFriends(KakaoReplyDone done);
    // Forgets the tokens whatever the server answers.
    void Logout(KakaoFlagDone done);
    void SendLinkMessage(const KakaoLinkMessageRequest& request, KakaoFlagDone done);

private:
    KakaoAuth& m_auth;
};

// The story view: posts the picture with the meta array. Its completion is
// called when the post is answered and once more when the view closes
// (false, kClosed).
class KakaoStoryController {
public:
    explicit KakaoStoryController(KakaoAuth& auth) : m_auth(auth) {}
    void ShowStoryView(const std::string& image, const Json::Value& metaInfo, KakaoFlagDone done);

private:
    KakaoAuth& m_auth;
};

class KakaoAuth {
public:
    KakaoAuth(std::string clientId, std::string clientSecret, std::string redirectUri,
              std::string accessToken, std::string refreshToken, KakaoPackageSettings settings);
    ~KakaoAuth();
    KakaoAuth(const KakaoAuth&) = delete;
    KakaoAuth& operator=(const KakaoAuth&) = delete;

    const std::string& AccessToken() const { return m_accessToken; }
    const std::string& RefreshToken() const { return m_refreshToken; }
    const std::string& RedirectUri() const { return m_redirectUri; }
    bool Authenticated() const { return !m_accessToken.empty(); }
    // The change notification, inside Pump at each change of the tokens.
    void SetAuthenticationDidChange(std::function<void()> observer) { m_didChange = std::move(observer); }

    // The login; `done` gets null when it ended without an error (which
    // does not say the object is authenticated).
    void Authenticate(std::function<void(const KakaoError* error)> done);
    // True for this object's redirect address; its code finishes the login.
    bool HandleOpenURL(const std::string& url);
    // Null while not authenticated.
    KakaoLocalUser* LocalUser() { return Authenticated() ? &m_localUser : nullptr; }
    // Null when the package has none.
    KakaoStoryController* StoryController() { return m_settings.storyController ? &m_story : nullptr; }

    void Pump();
    // Transfers running and work not yet run (on either thread).
    std::size_t Pending() const;

private:
    friend class KakaoLocalUser;
    friend class KakaoStoryController;
    class Worker;

    // An API call with the access token; a 401 refreshes once and sends again.
    void Call(const std::string& method, const std::string& path, const std::string& form,
              KakaoReplyDone done, bool retried = false);
    void Exchange(const std::string& form, std::function<void(const KakaoError* error)> done);
    void SetTokens(std::string access, std::string refresh);
    void OnWorker(std::function<void()> work);

    std::string m_clientId, m_clientSecret, m_redirectUri;
    std::string m_accessToken, m_refreshToken;
    KakaoPackageSettings m_settings;
    std::function<void()> m_didChange;
    std::function<void(const KakaoError*)> m_pendingLogin;
    KakaoLocalUser m_localUser{*this};
    KakaoStoryController m_story{*this};
    SimNetTransport m_transport;
    std::unique_ptr<Worker> m_worker;
};

}  // namespace platform
