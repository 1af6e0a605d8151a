/*
 * Keeps a Sina Weibo login and sends API requests with its token, all through one SimNetTransport.
 * LogIn asks the presenter, exchanges the chosen account for a token and fills the token members;
 * Request sends that token as long as IsLoggedIn holds. Events and completions are posted or come
 * as answers, so they run inside Pump. Failed answers pass through AnswerError, which gives login
 * and requests the same error form.
 */
#include "platform/social/SinaWeiboPackage.h"

#include <chrono>

namespace platform {

namespace {

constexpr const char* kPrefix = "/simnet/sinaweibo";

// A body that is not an object is ignored, so userInfo is always an object and can be looked up by
// key.
SinaWeiboError MakeError(int code, std::string description, const Json::Value* body = nullptr) {
    SinaWeiboError error;
    error.code = code;
    error.description = std::move(description);
    if (body != nullptr && body->isObject()) error.userInfo = *body;
    return error;
}

// The error of an answer that is not a 200 with a JSON body.
SinaWeiboError AnswerError(const SimNetAnswer& answer) {
    if (!answer.reached) return MakeError(SinaWeiboError::kNoNetwork, "The network connection was lost.");
    const int status = answer.status;
    const Json::Value& parsed = answer.value;
    const bool json = answer.json;
    const Json::Value* code =
        json && parsed.isObject() ? parsed.find("error_code", "error_code" + 10) : nullptr;
    // An integer error_code from the server is preferred to the general kHttpError. A 503 with an
    // HTML body gives code 2, with 503 named in the text.
    return MakeError(code != nullptr && code->isInt() ? code->asInt() : SinaWeiboError::kHttpError,
                     "The operation couldn't be completed. (sinaweibo error " + std::to_string(status) + ".)",
                     json ? &parsed : nullptr);
}

}  // namespace

// m_transport is built from m_settings, not from the moved-from parameter, so m_settings must stay
// declared before it. The braces fill the transport's settings by position: their first four
// fields must keep this order, and the rest keep their defaults.
SinaWeiboClient::SinaWeiboClient(SinaWeiboSettings settings, SinaWeiboDelegate delegate)
    : m_settings(std::move(settings)),
      m_delegate(std::move(delegate)),
      m_transport({m_settings.serverUrl, m_settings.caFile, m_settings.connectTimeoutMs,
                   m_settings.transferTimeoutMs}) {}

SinaWeiboClient::~SinaWeiboClient() = default;

std::int64_t SinaWeiboClient::Now() const {
    if (m_settings.nowMs) return m_settings.nowMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool SinaWeiboClient::IsLoggedIn() const {
    // An expiry equal to the present moment already counts as expired. An owner restoring a login
    // has to set all three members, as the expiry starts at 0.
    return !m_accessToken.empty() && !m_userId.empty() && m_expirationMs > Now();
}

// Takes at least two pumps to succeed: one runs the presenter and sends the request, a later one
// hears the answer. The token members change only on a good answer, so a cancelled or failed login
// leaves an earlier one in place.
void SinaWeiboClient::LogIn() {
    m_transport.Post([this] {
        const SinaWeiboLoginDecision decision =
            m_settings.presenter ? m_settings.presenter() : SinaWeiboLoginDecision{};
        if (decision.kind == SinaWeiboLoginDecision::kCancel) {
            if (m_delegate.logInDidCancel) m_delegate.logInDidCancel();
            return;
        }
        if (decision.kind == SinaWeiboLoginDecision::kFail) {
            if (m_delegate.logInDidFail) m_delegate.logInDidFail(decision.error);
            return;
        }
        const std::string body = EncodeForm({{"client_id", m_settings.appKey},
                                             {"redirect_uri", m_settings.redirectUri},
                                             {"account", decision.account}});
        m_transport.Send("POST", std::string(kPrefix) + "/oauth2/authorize", body,
                         "application/x-www-form-urlencoded", "", [this](const SimNetAnswer& answer) {
                             const Json::Value& parsed = answer.value;
                             // isObject has to come before the lookups, since JsonCpp does not
                             // allow a key lookup on an array or a string. A 200 that lacks a
                             // field is reported as a failed login too.
                             if (!answer.reached || answer.status != 200 || !answer.json ||
                                 !parsed.isObject() || !parsed["access_token"].isString() ||
                                 !parsed["uid"].isString() || !parsed["expires_in"].isIntegral()) {
                                 const SinaWeiboError error = AnswerError(answer);
                                 if (m_delegate.logInDidFail) m_delegate.logInDidFail(error);
                                 return;
                             }
                             m_accessToken = parsed["access_token"].asString();
                             m_userId = parsed["uid"].asString();
                             // The server gives a lifetime in seconds: 3600 puts the expiry
                             // 3,600,000 ms after Now.
                             m_expirationMs = Now() + parsed["expires_in"].asInt64() * 1000;
                             if (parsed["refresh_token"].isString())
                                 m_refreshToken = parsed["refresh_token"].asString();
                             // Runs last, so the handler already sees the new token, user id and
                             // expiry.
                             if (m_delegate.didLogIn) m_delegate.didLogIn();
                         });
    });
}

// The members are cleared at once, so IsLoggedIn is false when this returns, although the event
// waits for Pump. The server is not told.
void SinaWeiboClient::LogOut() {
    m_accessToken.clear();
    m_userId.clear();
    m_refreshToken.clear();
    m_expirationMs = 0;
    m_transport.Post([this] {
        if (m_delegate.didLogOut) m_delegate.didLogOut();
    });
}

bool SinaWeiboClient::HandleOpenURL(const std::string& url) const {
    // rfind with position 0 tests the prefix alone. An empty redirect page would match any URL, so
    // it is ruled out first.
    return !m_settings.redirectUri.empty() && url.rfind(m_settings.redirectUri, 0) == 0;
}

// Calls done once, with either a result or an error; done must be set, as it is called without a
// test. The pointers it gets are good only during the call.
void SinaWeiboClient::Request(const std::string& path, const SinaWeiboParams& params,
                              const std::string& method, RequestDone done) {
    if (!IsLoggedIn()) {
        m_transport.Post([done] {
            const SinaWeiboError error =
                MakeError(SinaWeiboError::kNotLoggedIn, "The user is not logged in.");
            done(nullptr, &error);
        });
        return;
    }
    // Any method other than "POST" is sent as GET. The path "users/show.json" becomes
    // "/simnet/sinaweibo/2/users/show.json".
    m_transport.Send(method == "POST" ? "POST" : "GET", std::string(kPrefix) + "/2/" + path,
                     EncodeForm(params), "application/x-www-form-urlencoded", m_accessToken,
                     [this, done](const SimNetAnswer& answer) {
                         if (answer.reached && answer.status == 200 && answer.json)
                             return done(&answer.value, nullptr);
                         const SinaWeiboError error = AnswerError(answer);
                         // A 401 is told twice, first to the delegate and then to done. The token
                         // members are left as they are, so IsLoggedIn may still hold afterwards.
                         if (answer.status == 401 && m_delegate.accessTokenInvalidOrExpired)
                             m_delegate.accessTokenInvalidOrExpired(error);
                         done(nullptr, &error);
                     });
}

}  // namespace platform
