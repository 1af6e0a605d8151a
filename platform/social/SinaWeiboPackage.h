#pragma once
// The Sina Weibo client package, simulated over larkserver's simulated
// networks (server/routes/Routes.h, "sinaweibo"): the client object made with
// the application key, secret and redirect page, its login (the presenter
// decides: sign in as an account, cancel, fail), its logout, its token
// members, and API requests by path with a parameter dictionary. The token
// travels in the Authorization header only.
//
// Delivery. Nothing calls back inside a call: every event and completion
// runs inside Pump, on the pumping thread (the game's main thread). After the
// client is destroyed nothing runs. The package keeps no login itself: its
// owner stores and restores the token members.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/social/SimNetTransport.h"

namespace platform {

struct SinaWeiboError {
    enum : int { kLoginFailed = 21330, kNoNetwork = 1, kHttpError = 2, kNotLoggedIn = 3 };
    int code = 0;
    std::string description;
    // The server's error body ("error_code", "error_msg"), or an empty object.
    Json::Value userInfo{Json::objectValue};
};

struct SinaWeiboLoginDecision {
    enum Kind { kSignIn, kCancel, kFail } kind = kCancel;
    std::string account;   // kSignIn: the account signed in as (made on first sign-in)
    SinaWeiboError error;  // kFail
};

// The client object's events, each run inside Pump.
struct SinaWeiboDelegate {
    std::function<void()> didLogIn;
    std::function<void()> logInDidCancel;
    std::function<void(const SinaWeiboError& error)> logInDidFail;
    std::function<void()> didLogOut;
    std::function<void(const SinaWeiboError& error)> accessTokenInvalidOrExpired;
};

struct SinaWeiboSettings {
    std::string serverUrl;  // "https://HOST:PORT", a larkserver's; empty: every call fails
    std::string caFile;     // the certificate to trust; empty: the process-wide one
    std::string appKey;
    std::string appSecret;
    std::string redirectUri;
    // Unset: every login is cancelled.
    std::function<SinaWeiboLoginDecision()> presenter;
    // The wall clock in milliseconds since the epoch; unset: the system's.
    std::function<std::int64_t()> nowMs;
    int connectTimeoutMs = 10000;
    int transferTimeoutMs = 30000;
};

// Parameters in the order they are sent.
using SinaWeiboParams = std::vector<std::pair<std::string, std::string>>;

class SinaWeiboClient {
public:
    // The result is the answer as parsed (an object, array, text or number); null with an error.
    using RequestDone = std::function<void(const Json::Value* result, const SinaWeiboError* error)>;

    SinaWeiboClient(SinaWeiboSettings settings, SinaWeiboDelegate delegate);
    ~SinaWeiboClient();
    SinaWeiboClient(const SinaWeiboClient&) = delete;
    SinaWeiboClient& operator=(const SinaWeiboClient&) = delete;

    const std::string& AccessToken() const { return m_accessToken; }
    std::int64_t ExpirationDateMs() const { return m_expirationMs; }
    const std::string& UserID() const { return m_userId; }
    const std::string& RefreshToken() const { return m_refreshToken; }
    void SetAccessToken(std::string token) { m_accessToken = std::move(token); }
    void SetExpirationDateMs(std::int64_t ms) { m_expirationMs = ms; }
    void SetUserID(std::string id) { m_userId = std::move(id); }

    // A token, a user id and an expiry still ahead.
    bool IsLoggedIn() const;
    // The presenter decides inside the next Pump; the events tell the outcome.
    void LogIn();
    // Forgets the token members; didLogOut runs inside the next Pump.
    void LogOut();
    // Whether the URL is this client's login return (it begins with the redirect page).
    bool HandleOpenURL(const std::string& url) const;
    void ApplicationDidBecomeActive() { ++m_becameActive; }
    int BecameActiveCount() const { return m_becameActive; }

    // `path` is relative to the API base ("users/show.json"); `method` "GET" or "POST".
    void Request(const std::string& path, const SinaWeiboParams& params, const std::string& method,
                 RequestDone done);

    void Pump() { m_transport.Pump(); }
    std::size_t Pending() const { return m_transport.Pending(); }
    const SinaWeiboSettings& Settings() const { return m_settings; }

private:
    std::int64_t Now() const;

    SinaWeiboSettings m_settings;
    SinaWeiboDelegate m_delegate;
    SimNetTransport m_transport;
    std::string m_accessToken;
    std::int64_t m_expirationMs = 0;
    std::string m_userId;
    std::string m_refreshToken;
    int m_becameActive = 0;
};

}  // namespace platform
