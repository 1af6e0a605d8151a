#pragma once
// The Renren client package, simulated over larkserver's simulated networks
// (server/routes/Routes.h, "renren"): the connect centre set up with the API
// key, secret key and application id, its current user (kept in memory for
// the process), the login and share-link dialogs (the presenter decides), and
// request contexts that send a "method" parameter dictionary. The token
// travels in the Authorization header only.
//
// Delivery. Nothing calls back inside a call: every event runs inside Pump,
// on the pumping thread. After the centre is destroyed nothing runs.
#include <json/value.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/social/SimNetTransport.h"

namespace platform {

struct RenrenError {
    enum : int { kNoNetwork = 1, kHttpError = 2, kNotLoggedIn = 3 };
    int code = 0;
    std::string description;
    // The server's error body ("error_code", "error_msg"), or an empty object.
    Json::Value userInfo{Json::objectValue};
};

struct RenrenUser {
    std::string userId, name, headUrl, tinyUrl, accessToken;
};

struct RenrenLoginDecision {
    enum Kind { kSignIn, kCancel, kFail } kind = kCancel;
    std::string account;  // kSignIn
    RenrenError error;    // kFail
};
using RenrenParams = std::vector<std::pair<std::string, std::string>>;
struct RenrenPresenter {
    // The login dialog with its scope; unset: cancelled.
    std::function<RenrenLoginDecision(const std::string& scope)> login;
    // The share-link dialog with its fields; true shares, false cancels; unset: cancelled.
    std::function<bool(const RenrenParams& fields)> share;
};

class RenrenRequestContext;

// The centre's events, each run inside Pump.
struct RenrenDelegate {
    std::function<void()> loginDidSucceed;
    std::function<void()> loginDidCancel;
    std::function<void(const RenrenError& error)> loginDidFail;
    std::function<void(RenrenRequestContext& context)> contextDidFinish;
    std::function<void(RenrenRequestContext& context, const RenrenError& error)> contextDidFail;
    std::function<void()> shareDidSucceed;
    std::function<void()> shareDidCancel;
};

struct RenrenSettings {
    std::string serverUrl;  // "https://HOST:PORT"; empty: every call fails
    std::string caFile;
    std::string apiKey, secretKey, appId;
    RenrenPresenter presenter;
    int connectTimeoutMs = 10000;
    int transferTimeoutMs = 30000;
};

class RenrenConnectCenter {
public:
    RenrenConnectCenter(RenrenSettings settings, RenrenDelegate delegate);
    ~RenrenConnectCenter();
    RenrenConnectCenter(const RenrenConnectCenter&) = delete;
    RenrenConnectCenter& operator=(const RenrenConnectCenter&) = delete;

    bool IsLoggedIn() const { return m_user != nullptr; }
    // Null when no user is logged in.
    const RenrenUser* CurrentUser() const { return m_user.get(); }
    void LoginWithScope(const std::string& scope, int orientation, bool manualSwitch);
    void Logout() { m_user.reset(); }
    void ShareLink(const std::string& link, const std::string& title, const std::string& comment,
                   const std::string& thumb, const std::string& description, int orientation);
    std::unique_ptr<RenrenRequestContext> MakeContext();

    void Pump() { m_transport.Pump(); }
    std::size_t Pending() const { return m_transport.Pending(); }
    const RenrenSettings& Settings() const { return m_settings; }

private:
    friend class RenrenRequestContext;
    void Post(const std::string& path, const RenrenParams& params,
              std::function<void(const Json::Value* answer, const RenrenError* error)> done);

    RenrenSettings m_settings;
    RenrenDelegate m_delegate;
    SimNetTransport m_transport;
    std::unique_ptr<RenrenUser> m_user;
};

class RenrenRequestContext {
public:
    // The parsed answer of the last finished call (a dictionary, as the network answers); null
    // before one, or after a failed call.
    const Json::Value* Response() const { return m_hasResponse ? &m_response : nullptr; }
    void SendAsync(const RenrenParams& params);

private:
    friend class RenrenConnectCenter;
    explicit RenrenRequestContext(RenrenConnectCenter& center) : m_center(center) {}
    RenrenConnectCenter& m_center;
    Json::Value m_response;
    bool m_hasResponse = false;
    // Answers for a context that is gone are dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace platform
