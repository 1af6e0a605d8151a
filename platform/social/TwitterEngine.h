#pragma once
// The OAuth Twitter engine and its sign-in screen, simulated over
// larkserver's simulated networks ("twitter", server/routes/Routes.h). The
// engine holds the access token of the authorized account (or none), asks
// its delegate for the cached sign-in data when it needs a token and hands
// it the data to cache after a sign-in. Each request gives an identifier at
// once; its answer reaches the delegate inside Pump, on the pumping thread,
// never inside the call. The token travels in the Authorization header and
// is never logged.
//
// The cached data is "oauth_token=T&user_id=I&screen_name=S" (each value
// percent-encoded), as the engine hands it over.
#include <json/value.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/social/SimNetTransport.h"

namespace platform {

struct TwitterError {
    int status = 0;  // the HTTP status; 0: no answer came
    int code = 0;    // the server's error code, when it gave one
    std::string localizedDescription;
};

class TwitterEngineDelegate {
public:
    virtual ~TwitterEngineDelegate() = default;
    virtual void requestSucceeded(const std::string& identifier) = 0;
    // `error` is null when there is no error object.
    virtual void requestFailed(const std::string& identifier, const TwitterError* error) = 0;
    virtual void statusesReceived(const Json::Value& statuses, const std::string& identifier) = 0;
    // `users` is null when the answer held no list.
    virtual void userInfoReceived(const std::vector<Json::Value>* users, const std::string& identifier) = 0;
    // The friend ids' answer as it came.
    virtual void unparsedJsonReceived(const std::string& data, const std::string& identifier) = 0;
    // The same with the answer as the engine read it, off the main loop
    // (null when it reads as no JSON); by default the text alone.
    virtual void friendIdsReceived(const std::string& data, const Json::Value* read,
                                   const std::string& identifier) {
        (void)read;
        unparsedJsonReceived(data, identifier);
    }
    virtual void storeCachedOAuthData(const std::string& data, const std::string& username) = 0;
    virtual std::string cachedOAuthData(const std::string& username) = 0;
};

class TwitterEngine {
public:
    TwitterEngine(SimNetTransportSettings server, TwitterEngineDelegate& delegate);
    ~TwitterEngine();
    TwitterEngine(const TwitterEngine&) = delete;
    TwitterEngine& operator=(const TwitterEngine&) = delete;

    void setConsumerKey(const std::string& key, const std::string& secret);
    // An access token is held (read from the delegate's cache when none is).
    bool isAuthorized();
    // A request token of the sign-in under way is held.
    bool isRequestTokenValid() const { return !m_requestToken.empty(); }
    std::string screenName();

    // Each answers its request's identifier, empty when nothing was sent (no token).
    std::string checkUserCredentials();
    std::string getUserInformationFor(const std::string& screenName);
    std::string getFriendIds(const std::string& screenName, const std::string& cursor);
    std::string sendUpdate(const std::string& status);
    std::string getUserInformationForIds(const std::vector<std::string>& ids);
    void clearAccessToken();
    void clearsCookies() {}

    // The sign-in's two steps: a request token for the consumer key, then the
    // access token for `account`, which is cached through the delegate.
    // `done` runs in Pump: the screen name, or false.
    void requestRequestToken(std::function<void(bool ok)> done);
    void authorizeAs(const std::string& account, std::function<void(bool ok, const std::string& name)> done);

    // Work for the next Pump.
    void Post(std::function<void()> work) { m_transport.Post(std::move(work)); }
    void Pump() { m_transport.Pump(); }
    std::size_t Pending() const { return m_transport.Pending(); }

private:
    enum class Kind { kCredentials, kUsers, kFriendIds, kStatus };
    std::string Send(const std::string& method, const std::string& target, const std::string& form,
                     Kind kind);
    // `users`: the answer's user objects, moved out of it off the main loop.
    void Answered(Kind kind, const std::string& identifier, const SimNetAnswer& answer,
                  std::vector<Json::Value>& users);

    TwitterEngineDelegate& m_delegate;
    // How an answer is read as JSON (the transport's settings).
    std::function<bool(const std::string& body, Json::Value& value)> m_parse;
    SimNetTransport m_transport;
    std::string m_consumerKey, m_consumerSecret;
    std::string m_token, m_userId, m_screenName;
    std::string m_requestToken;
    int m_next = 0;
    // Answers of a cleared engine still arrive; they never reach a destroyed one.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The sign-in screen the factory makes when the user must authorize.
class TwitterSignInScreen;

class TwitterSignInDelegate {
public:
    virtual ~TwitterSignInDelegate() = default;
    virtual void authenticatedWithUsername(const std::string& username) = 0;
    virtual void authenticationFailed() = 0;
    virtual void authenticationCanceled() = 0;
};

struct TwitterSignInDecision {
    enum Kind { kAuthenticate, kFail, kCancel } kind = kCancel;
    std::string account;  // kAuthenticate: the handle signed in as (made on first sign-in)
};
// What the user does on the screen; unset: cancels.
using TwitterSignInPresenter = std::function<TwitterSignInDecision()>;

class TwitterSignInScreen {
public:
    // The screen when the engine holds no usable token, else null.
    static std::unique_ptr<TwitterSignInScreen> controllerToEnterCredentials(TwitterEngine& engine,
                                                                             TwitterSignInDelegate& delegate,
                                                                             TwitterSignInPresenter presenter,
                                                                             int orientation = 0);
    // Put in view: the presenter decides; the delegate hears the end inside the engine's Pump.
    void Appear();
    bool Appeared() const { return m_appeared; }

private:
    TwitterSignInScreen(TwitterEngine& engine, TwitterSignInDelegate& delegate,
                        TwitterSignInPresenter presenter)
        : m_engine(engine), m_delegate(delegate), m_presenter(std::move(presenter)) {}

    TwitterEngine& m_engine;
    TwitterSignInDelegate& m_delegate;
    TwitterSignInPresenter m_presenter;
    bool m_appeared = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~TwitterSignInScreen() { *m_alive = false; }
};

// The cached data's field, empty when absent.
std::string CachedOAuthField(const std::string& data, const std::string& name);

}  // namespace platform
