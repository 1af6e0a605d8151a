/*
 * Turns calls for users, friend ids and status updates into form-encoded requests under one path
 * prefix, and turns the answers back into delegate calls. Those requests go through Send, which
 * needs an access token; the transport's thread parses and shapes the body, then Answered picks
 * the delegate calls by Kind. The sign-in goes straight to the transport because it has no access
 * token yet: requestRequestToken gets a short-lived token, and authorizeAs trades it for the
 * access token and has the delegate cache it. TwitterSignInScreen chains the two after asking its
 * presenter.
 */
#include "platform/social/TwitterEngine.h"

#include "webtools/Codecs.h"

namespace platform {

namespace {

constexpr const char* kPrefix = "/simnet/twitter";

std::string Encoded(const std::string& text) {
    std::string out;
    ovwebtools::UrlEncode(text, out);
    return out;
}

// Values are encoded but names are written as they stand, so names must be plain text.
// {"screen_name", "a&b"} and {"cursor", "5"} give "screen_name=a%26b&cursor=5"; the encoded &
// cannot be taken for a separator.
std::string Form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) out += (out.empty() ? "" : "&") + name + "=" + Encoded(value);
    return out;
}

// A missing key, a value that is no string and an `object` that is no object all give empty text,
// so callers test for emptiness alone. The isObject check comes first because jsoncpp refuses a
// key lookup on a list or a number.
std::string TextOf(const Json::Value& object, const char* key) {
    const Json::Value* value =
        object.isObject() ? object.find(key, key + std::char_traits<char>::length(key)) : nullptr;
    return value != nullptr && value->isString() ? value->asString() : std::string();
}

// Only the first entry of the server's "errors" list is used. Status 403 with {"errors": [{"code":
// 5, "message": "No"}]} gives code 5 and "The Twitter request failed (HTTP 403): No"; without a
// readable entry the code stays 0 and the text ends after the status.
TwitterError ErrorOf(const SimNetAnswer& answered) {
    const int status = answered.status;
    const bool reached = answered.reached;
    TwitterError error;
    error.status = status;
    if (!reached) {
        error.localizedDescription = "The Twitter server could not be reached.";
        return error;
    }
    const Json::Value& answer = answered.value;
    std::string message;
    if (answered.json && answer.isObject() && answer["errors"].isArray() && !answer["errors"].empty() &&
        answer["errors"][0].isObject()) {
        const Json::Value& first = answer["errors"][0];
        if (first["code"].isInt()) error.code = first["code"].asInt();
        message = TextOf(first, "message");
    }
    error.localizedDescription = "The Twitter request failed (HTTP " + std::to_string(status) + ")" +
                                 (message.empty() ? "." : ": " + message);
    return error;
}

}  // namespace

// Walks the pairs between & signs and splits each at its first =. In "oauth_token=T&user_id=I" the
// first & is at 13, so the search for user_id goes on at 14 and finds "I". The first pair with a
// matching name wins.
std::string CachedOAuthField(const std::string& data, const std::string& name) {
    std::size_t start = 0;
    while (start <= data.size()) {
        std::size_t end = data.find('&', start);
        if (end == std::string::npos) end = data.size();
        const std::string pair = data.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos && pair.compare(0, equals, name) == 0 && equals == name.size()) {
            std::string value;
            ovwebtools::UrlDecode(pair.substr(equals + 1), value);
            return value;
        }
        // For the last pair `end` is data.size(), so this passes the size and ends the loop; empty
        // data takes one round and finds nothing.
        start = end + 1;
    }
    return {};
}

// m_parse is declared before m_transport and so is copied out of `server` before the move empties
// it. Keep that order of members.
TwitterEngine::TwitterEngine(SimNetTransportSettings server, TwitterEngineDelegate& delegate)
    : m_delegate(delegate), m_parse(server.parse), m_transport(std::move(server)) {}

// Pending handlers hold a weak reference to this flag. They find it false or gone and return
// before they touch `this`.
TwitterEngine::~TwitterEngine() {
    *m_alive = false;
}

void TwitterEngine::setConsumerKey(const std::string& key, const std::string& secret) {
    m_consumerKey = key;
    m_consumerSecret = secret;
}

// Asks the delegate's cache while no token is held, so a call can change the token, user id and
// screen name. Cached data without an oauth_token leaves all three as they were.
bool TwitterEngine::isAuthorized() {
    if (m_token.empty()) {
        const std::string cached = m_delegate.cachedOAuthData(m_screenName);
        m_token = CachedOAuthField(cached, "oauth_token");
        if (!m_token.empty()) {
            m_userId = CachedOAuthField(cached, "user_id");
            m_screenName = CachedOAuthField(cached, "screen_name");
        }
    }
    return !m_token.empty();
}

std::string TwitterEngine::screenName() {
    // Called for its effect: it may load the screen name from the cache.
    isAuthorized();
    return m_screenName;
}

// Forgets what the engine holds but leaves the delegate's cache alone, so the next isAuthorized
// asks the delegate again, now with an empty screen name.
void TwitterEngine::clearAccessToken() {
    m_token.clear();
    m_userId.clear();
    m_screenName.clear();
    m_requestToken.clear();
}

std::string TwitterEngine::Send(const std::string& method, const std::string& target, const std::string& form,
                                Kind kind) {
    // Without a token the delegate hears nothing about the request; the empty identifier is the
    // caller's one sign.
    if (!isAuthorized()) return {};
    const std::string identifier = "twitter-request-" + std::to_string(++m_next);
    std::weak_ptr<bool> alive = m_alive;
    // The answer is read and shaped as the delegate takes it (a status in a
    // list, the user objects) on the transport's thread: a frame copies none.
    auto users = std::make_shared<std::vector<Json::Value>>();
    // Runs on the transport's thread, so it captures copies and the shared `users` list, not
    // `this`.
    auto prepare = [parse = m_parse, kind, users](SimNetAnswer& answer) {
        Json::Value value;
        answer.json = parse ? parse(answer.body, value) : ParseAnswerJson(answer.body, value);
        if (!answer.json) return;
        // Wraps a successful status in a list, as statusesReceived expects one. With another HTTP
        // status the value stays unwrapped, since ErrorOf looks for "errors" at its top level.
        if (answer.status == 200 && kind == Kind::kStatus) {
            answer.value = Json::Value(Json::arrayValue);
            answer.value.append(std::move(value));
            return;
        }
        // Moves the objects out and drops entries of other types. The list itself stays a list,
        // which is how Answered later tells an empty result from an answer that held none.
        if (answer.status == 200 && kind == Kind::kUsers && value.isArray())
            for (Json::Value& user : value)
                if (user.isObject()) users->push_back(std::move(user));
        answer.value = std::move(value);
    };
    m_transport.Send(method, kPrefix + target, form, "application/x-www-form-urlencoded", m_token,
                     std::move(prepare), [this, alive, kind, identifier, users](const SimNetAnswer& answer) {
                         if (alive.expired() || !*alive.lock()) return;
                         Answered(kind, identifier, answer, *users);
                     });
    return identifier;
}

// Runs inside Pump. Any status but 200 is a failure, and on success requestSucceeded comes before
// the call that carries the data.
void TwitterEngine::Answered(Kind kind, const std::string& identifier, const SimNetAnswer& answered,
                             std::vector<Json::Value>& users) {
    if (!answered.reached || answered.status != 200) {
        const TwitterError error = ErrorOf(answered);
        return m_delegate.requestFailed(identifier, &error);
    }
    const std::string& body = answered.body;
    const Json::Value& answer = answered.value;
    const bool parsed = answered.json;
    switch (kind) {
        case Kind::kCredentials:
            return m_delegate.requestSucceeded(identifier);
        case Kind::kFriendIds:
            m_delegate.requestSucceeded(identifier);
            return m_delegate.friendIdsReceived(body, parsed ? &answer : nullptr, identifier);
        case Kind::kStatus:
            // The status arrives as a list of one, read so on the transport's thread.
            m_delegate.requestSucceeded(identifier);
            if (parsed) return m_delegate.statusesReceived(answer, identifier);
            return m_delegate.statusesReceived(Json::Value(Json::arrayValue), identifier);
        case Kind::kUsers:
            m_delegate.requestSucceeded(identifier);
            if (!parsed || !answer.isArray()) return m_delegate.userInfoReceived(nullptr, identifier);
            return m_delegate.userInfoReceived(&users, identifier);
    }
}

std::string TwitterEngine::checkUserCredentials() {
    return Send("GET", "/account/verify_credentials", "", Kind::kCredentials);
}

std::string TwitterEngine::getUserInformationFor(const std::string& screenName) {
    return Send("GET", "/users/lookup", Form({{"screen_name", screenName}}), Kind::kUsers);
}

std::string TwitterEngine::getFriendIds(const std::string& screenName, const std::string& cursor) {
    return Send("GET", "/friends/ids", Form({{"screen_name", screenName}, {"cursor", cursor}}),
                Kind::kFriendIds);
}

std::string TwitterEngine::sendUpdate(const std::string& status) {
    return Send("POST", "/statuses/update", Form({{"status", status}}), Kind::kStatus);
}

// The ids are joined first and encoded as one value. An empty list still sends a request, with an
// empty user_id.
std::string TwitterEngine::getUserInformationForIds(const std::vector<std::string>& ids) {
    std::string joined;
    for (const std::string& id : ids) joined += (joined.empty() ? "" : ",") + id;
    return Send("GET", "/users/lookup", Form({{"user_id", joined}}), Kind::kUsers);
}

void TwitterEngine::requestRequestToken(std::function<void(bool ok)> done) {
    std::weak_ptr<bool> alive = m_alive;
    m_transport.Send("POST", std::string(kPrefix) + "/oauth/request_token",
                     Form({{"consumer_key", m_consumerKey}}), "application/x-www-form-urlencoded", "",
                     [this, alive, done](const SimNetAnswer& answer) {
                         if (alive.expired() || !*alive.lock()) return;
                         // Drops the former request token before the answer is read, so a failed
                         // request leaves isRequestTokenValid false.
                         m_requestToken.clear();
                         if (answer.reached && answer.status == 200 && answer.json)
                             m_requestToken = TextOf(answer.value, "oauth_token");
                         done(!m_requestToken.empty());
                     });
}

void TwitterEngine::authorizeAs(const std::string& account,
                                std::function<void(bool ok, const std::string& name)> done) {
    std::weak_ptr<bool> alive = m_alive;
    m_transport.Send(
        "POST", std::string(kPrefix) + "/oauth/access_token",
        Form({{"consumer_key", m_consumerKey}, {"oauth_token", m_requestToken}, {"account", account}}),
        "application/x-www-form-urlencoded", "", [this, alive, done](const SimNetAnswer& answered) {
            if (alive.expired() || !*alive.lock()) return;
            // The request token is spent whatever the answer says; another try must begin with
            // requestRequestToken.
            m_requestToken.clear();
            const Json::Value& answer = answered.value;
            const std::string token = answered.reached && answered.status == 200 && answered.json
                                          ? TextOf(answer, "oauth_token")
                                          : "";
            if (token.empty()) return done(false, std::string());
            m_token = token;
            m_userId = TextOf(answer, "user_id");
            m_screenName = TextOf(answer, "screen_name");
            // Writes the same three field names that isAuthorized reads back. It is stored before
            // `done` runs, so the caller finds the cache already filled.
            m_delegate.storeCachedOAuthData(
                Form({{"oauth_token", m_token}, {"user_id", m_userId}, {"screen_name", m_screenName}}),
                m_screenName);
            done(true, m_screenName);
        });
}

// isAuthorized may load a cached token here, and then no screen is made. The constructor is
// private, hence plain new instead of make_unique.
std::unique_ptr<TwitterSignInScreen> TwitterSignInScreen::controllerToEnterCredentials(
    TwitterEngine& engine, TwitterSignInDelegate& delegate, TwitterSignInPresenter presenter, int) {
    if (engine.isAuthorized()) return nullptr;
    return std::unique_ptr<TwitterSignInScreen>(
        new TwitterSignInScreen(engine, delegate, std::move(presenter)));
}

// Only the first call acts. Each later step tests the flag again, since the screen may be
// destroyed while a request is under way.
void TwitterSignInScreen::Appear() {
    if (m_appeared) return;
    m_appeared = true;
    std::weak_ptr<bool> alive = m_alive;
    m_engine.Post([this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        const TwitterSignInDecision decision = m_presenter ? m_presenter() : TwitterSignInDecision();
        if (decision.kind == TwitterSignInDecision::kCancel) return m_delegate.authenticationCanceled();
        if (decision.kind == TwitterSignInDecision::kFail) return m_delegate.authenticationFailed();
        m_engine.requestRequestToken([this, alive, account = decision.account](bool ok) {
            if (alive.expired() || !*alive.lock()) return;
            if (!ok) return m_delegate.authenticationFailed();
            m_engine.authorizeAs(account, [this, alive](bool authorized, const std::string& name) {
                if (alive.expired() || !*alive.lock()) return;
                if (authorized) return m_delegate.authenticatedWithUsername(name);
                m_delegate.authenticationFailed();
            });
        });
    });
}

}  // namespace platform
