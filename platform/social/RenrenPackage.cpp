#include "platform/social/RenrenPackage.h"

namespace platform {

namespace {

constexpr const char* kPrefix = "/simnet/renren";

std::string Text(const Json::Value& object, const char* key) {
    const Json::Value* value =
        object.isObject() ? object.find(key, key + std::char_traits<char>::length(key)) : nullptr;
    return value != nullptr && value->isString() ? value->asString() : std::string();
}

}  // namespace

RenrenConnectCenter::RenrenConnectCenter(RenrenSettings settings, RenrenDelegate delegate)
    : m_settings(std::move(settings)),
      m_delegate(std::move(delegate)),
      m_transport({m_settings.serverUrl, m_settings.caFile, m_settings.connectTimeoutMs,
                   m_settings.transferTimeoutMs}) {}

RenrenConnectCenter::~RenrenConnectCenter() = default;

void RenrenConnectCenter::Post(
    const std::string& path, const RenrenParams& params,
    std::function<void(const Json::Value* answer, const RenrenError* error)> done) {
    m_transport.Send(
        "POST", kPrefix + path, EncodeForm(params), "application/x-www-form-urlencoded",
        m_user != nullptr ? m_user->accessToken : std::string(), [done](const SimNetAnswer& answer) {
            const int status = answer.status;
            const bool reached = answer.reached;
            const Json::Value& parsed = answer.value;
            const bool json = reached && answer.json;
            if (json && status == 200 && !(parsed.isObject() && parsed.isMember("error_code")))
                return done(&parsed, nullptr);
            RenrenError error;
            error.code = !reached ? RenrenError::kNoNetwork : RenrenError::kHttpError;
            error.description = !reached ? "The network connection was lost."
                                         : "The operation couldn't be completed. (renren error " +
                                               std::to_string(status) + ".)";
            if (json && parsed.isObject()) error.userInfo = parsed;
            done(nullptr, &error);
        });
}

void RenrenConnectCenter::LoginWithScope(const std::string& scope, int, bool) {
    m_transport.Post([this, scope] {
        const RenrenLoginDecision decision =
            m_settings.presenter.login ? m_settings.presenter.login(scope) : RenrenLoginDecision{};
        if (decision.kind == RenrenLoginDecision::kCancel) {
            if (m_delegate.loginDidCancel) m_delegate.loginDidCancel();
            return;
        }
        if (decision.kind == RenrenLoginDecision::kFail) {
            if (m_delegate.loginDidFail) m_delegate.loginDidFail(decision.error);
            return;
        }
        Post("/connect/login",
             {{"api_key", m_settings.apiKey}, {"account", decision.account}, {"scope", scope}},
             [this](const Json::Value* answer, const RenrenError* error) {
                 if (answer == nullptr || Text(*answer, "access_token").empty() ||
                     !(*answer)["user"].isObject()) {
                     RenrenError failed =
                         error != nullptr
                             ? *error
                             : RenrenError{RenrenError::kHttpError, "Login answer unreadable.", {}};
                     if (m_delegate.loginDidFail) m_delegate.loginDidFail(failed);
                     return;
                 }
                 const Json::Value& user = (*answer)["user"];
                 m_user = std::make_unique<RenrenUser>(
                     RenrenUser{Text(user, "id"), Text(user, "name"), Text(user, "head_url"),
                                Text(user, "tiny_url"), Text(*answer, "access_token")});
                 if (m_delegate.loginDidSucceed) m_delegate.loginDidSucceed();
             });
    });
}

void RenrenConnectCenter::ShareLink(const std::string& link, const std::string& title,
                                    const std::string& comment, const std::string& thumb,
                                    const std::string& description, int) {
    const RenrenParams fields = {
        {"link", link}, {"title", title}, {"comment", comment}, {"thumb", thumb}, {"desc", description}};
    m_transport.Post([this, fields] {
        if (!m_settings.presenter.share || !m_settings.presenter.share(fields)) {
            if (m_delegate.shareDidCancel) m_delegate.shareDidCancel();
            return;
        }
        Post("/dialog/share", fields, [this](const Json::Value* answer, const RenrenError*) {
            // The dialog tells only whether it closed after sharing.
            const std::function<void()>& event =
                answer != nullptr ? m_delegate.shareDidSucceed : m_delegate.shareDidCancel;
            if (event) event();
        });
    });
}

std::unique_ptr<RenrenRequestContext> RenrenConnectCenter::MakeContext() {
    return std::unique_ptr<RenrenRequestContext>(new RenrenRequestContext(*this));
}

void RenrenRequestContext::SendAsync(const RenrenParams& params) {
    RenrenConnectCenter& center = m_center;
    std::weak_ptr<int> alive = m_alive;
    center.Post("/restserver.do", params,
                [this, &center, alive](const Json::Value* answer, const RenrenError* error) {
                    if (alive.expired()) return;
                    m_hasResponse = answer != nullptr;
                    m_response = m_hasResponse ? *answer : Json::Value();
                    if (error != nullptr) {
                        if (center.m_delegate.contextDidFail) center.m_delegate.contextDidFail(*this, *error);
                    } else if (center.m_delegate.contextDidFinish) {
                        center.m_delegate.contextDidFinish(*this);
                    }
                });
}

}  // namespace platform
