/*
 * Runs a Facebook session, its Graph and REST requests and its dialogs against a simulated server.
 * The presenter in the settings makes the player's choices, Send builds the HTTP request, and the
 * transport hands the answer back through PreparePackageAnswer and a completion callback. Login,
 * dialogs and state handlers are queued with Post, so they run from Pump and not inside the
 * caller's own call. Requests share the active session; login and granted permissions write it to
 * the key store, where the next open looks first. Replaced sessions are kept, because queued
 * callbacks hold plain pointers to them.
 */
#include "platform/social/FacebookPackage.h"

#include <json/value.h>

#include "platform/keystore/SecureItemStore.h"
#include "webtools/Codecs.h"
#include "webtools/Log.h"

namespace platform {

namespace {

constexpr const char* kPrefix = "/simnet/facebook";

// Builds the comma-separated form the server is sent: {"email", "user_likes"} gives
// "email,user_likes", and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

// Writes the parameters as a form body in their given order, keeping repeated names: {a: 1} and
// {b: 2} give "a=1&b=2". Names and values are both escaped, so a '&' inside a value cannot split
// the pair.
std::string Encode(const FacebookParams& params) {
    std::string out;
    for (const auto& [name, value] : params) {
        if (!out.empty()) out += '&';
        ovwebtools::UrlEncode(name, out);
        out += '=';
        ovwebtools::UrlEncode(value, out);
    }
    return out;
}

// Bytes that may stand in a Graph path (or its query, with `also`) as they
// are: the unreserved ones, the separators and escapes already made.
std::string SafePath(const std::string& path, std::string_view also = "") {
    std::string out;
    for (const char c : path) {
        // The unsigned value keeps bytes of 0x80 and above out of the letter and digit ranges, so
        // UTF-8 text is escaped byte by byte. '%' passes unchanged so that an escape such as "%20"
        // in the input is not escaped a second time.
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            std::string_view("-._~/:%,@").find(c) != std::string_view::npos ||
            also.find(c) != std::string_view::npos) {
            out += c;
        } else {
            ovwebtools::UrlEncode(std::string(1, c), out);
        }
    }
    return out;
}

// The object test comes first because JsonCpp's find does not accept arrays, strings or numbers.
// With it, callers can ask for a member of whatever JSON the server sent and get null when there
// is none.
const Json::Value* Member(const Json::Value& object, const char* key) {
    return object.isObject() ? object.find(key, key + std::char_traits<char>::length(key)) : nullptr;
}

// A missing member and one of another type both read as an empty string, so callers test for empty
// and not for presence.
std::string TextMember(const Json::Value& object, const char* key) {
    const Json::Value* value = Member(object, key);
    return value != nullptr && value->isString() ? value->asString() : std::string();
}

// Anything that is not an integer fitting an int, including a number written as a string, reads as
// 0.
int IntMember(const Json::Value& object, const char* key) {
    const Json::Value* value = Member(object, key);
    return value != nullptr && value->isInt() ? value->asInt() : 0;
}

// The code is looked at before the HTTP status, so error 190 with status 500 asks for a new
// session and is not put down to the server. A code outside the listed ones with a status below
// 500 ends as kInvalid.
FacebookErrorCategory CategoryOf(int code, int status) {
    if (code == 190 || code == 102) return FacebookErrorCategory::kAuthenticationReopenSession;
    if (code == 10 || (code >= 200 && code <= 299)) return FacebookErrorCategory::kPermissions;
    if (code == 4 || code == 17 || code == 341) return FacebookErrorCategory::kThrottling;
    if (code == 1 || code == 2) return FacebookErrorCategory::kRetry;
    if (status >= 500) return FacebookErrorCategory::kServer;
    return FacebookErrorCategory::kInvalid;
}

// The error a server answer carries: the Graph API's {"error":{...}} or the
// REST method's {"error_code","error_msg"}; false when the body holds neither
// and the status is no error.
bool ServerError(int status, const Json::Value& body, FacebookError& error) {
    const Json::Value* graph = Member(body, "error");
    std::string message;
    // An error object in the body counts whatever the status is, so a 200 answer can still be a
    // failure. The Graph form is tried first; the REST member is looked at only when no such
    // object is there.
    if (graph != nullptr && graph->isObject()) {
        error.code = IntMember(*graph, "code");
        error.subcode = IntMember(*graph, "error_subcode");
        message = TextMember(*graph, "message");
        error.userMessage = TextMember(*graph, "error_user_msg");
    } else if (Member(body, "error_code") != nullptr) {
        error.code = IntMember(body, "error_code");
        message = TextMember(body, "error_msg");
    } else if (status < 400) {
        return false;
    } else {
        // The status alone says that the request failed, as with a 404 whose body is an HTML page,
        // so the package's own code takes the place of a server code.
        error.code = FacebookError::kHttpError;
    }
    if (!message.empty()) error.userInfo["error_msg"] = message;
    // The category is worked out last, since it depends on the code that one of the branches above
    // has set.
    error.category = CategoryOf(error.code, status);
    error.description = "The Facebook request failed (HTTP " + std::to_string(status) + ", error " +
                        std::to_string(error.code) + ").";
    return true;
}

// The package's own errors.
FacebookError OwnError(int code, FacebookErrorCategory category, const char* description) {
    FacebookError error;
    error.code = code;
    error.category = category;
    error.description = description;
    return error;
}

FacebookError NoNetwork() {
    return OwnError(FacebookError::kNoNetwork, FacebookErrorCategory::kRetry,
                    "The Facebook server could not be reached.");
}

// Shared by the login and the permission request, so a cancel in either looks the same to the
// caller.
FacebookError LoginCancelled() {
    return OwnError(FacebookError::kLoginFailedOrCancelled, FacebookErrorCategory::kUserCancelled,
                    "The user cancelled the login.");
}

FacebookError NotOpen() {
    return OwnError(FacebookError::kSessionClosed, FacebookErrorCategory::kAuthenticationReopenSession,
                    "The Facebook session is not open.");
}

// Entries that are not strings are dropped and the rest keep their order. A null pointer gives an
// empty list, so the result of Member can be passed in directly.
std::vector<std::string> StringList(const Json::Value* list) {
    std::vector<std::string> names;
    if (list == nullptr || !list->isArray()) return names;
    for (const Json::Value& name : *list)
        if (name.isString()) names.push_back(name.asString());
    return names;
}

}  // namespace

// Callers always get an object or an array. The reference points into `answer` or into `wrapped`,
// so both must outlive its use. An answer that went through PreparePackageAnswer leaves at the
// first return and is not copied.
const Json::Value& PackageResult(const SimNetAnswer& answer, Json::Value& wrapped) {
    if (answer.json && (answer.value.isObject() || answer.value.isArray())) return answer.value;
    wrapped = Json::Value(Json::objectValue);
    // A bare JSON value keeps its type under the key, so the body "true" gives a boolean. Text
    // that is no JSON, and a JSON null, are stored as the body's string.
    wrapped[FacebookPackage::kNonJsonResultKey] =
        answer.json && !answer.value.isNull() ? answer.value : Json::Value(answer.body);
    return wrapped;
}

// Handed to the transport by Send to shape the answer before the completion sees it. It applies
// the same wrapping as PackageResult, but stores the result in the answer itself.
void PreparePackageAnswer(SimNetAnswer& answer) {
    Json::Value value;
    answer.json = ParseAnswerJson(answer.body, value);
    if (answer.json && (value.isObject() || value.isArray())) {
        answer.value = std::move(value);
        return;
    }
    Json::Value wrapped(Json::objectValue);
    if (answer.json && !value.isNull()) {
        wrapped[FacebookPackage::kNonJsonResultKey] = std::move(value);
    } else {
        wrapped[FacebookPackage::kNonJsonResultKey] = Json::Value(answer.body);
        std::string().swap(answer.body);  // its text lives in the result now
    }
    // The wrapped value is JSON now, whatever the body was. Without this flag PackageResult would
    // wrap the answer a second time.
    answer.json = true;
    answer.value = std::move(wrapped);
}

// Gives the same shape from a body alone, without an answer around it: "42" becomes an object
// holding the number 42 under the non-JSON key. A change to the wrapping rules has to be made here
// and in the two functions above.
Json::Value ReadPackageResult(const std::string& body) {
    Json::Value value;
    if (ParseAnswerJson(body, value) && (value.isObject() || value.isArray())) return value;
    Json::Value wrapped(Json::objectValue);
    wrapped[FacebookPackage::kNonJsonResultKey] =
        ParseAnswerJson(body, value) && !value.isNull() ? value : Json::Value(body);
    return wrapped;
}

// A presenter that agrees to everything without asking: it signs in as `account`, grants all
// permissions and sends each dialog. The account is captured by value, so the lambdas do not
// depend on the caller's string.
FacebookPresenter AutoPresenter(const std::string& account) {
    FacebookPresenter presenter;
    presenter.login = [account](const std::vector<std::string>&) {
        FacebookLoginDecision decision;
        // kSend with no URL set makes Dialog ask the server for the result.
        decision.kind = FacebookLoginDecision::kSignIn;
        decision.account = account;
        return decision;
    };
    presenter.permissions = [](const std::vector<std::string>&, bool) {
        FacebookPermissionDecision decision;
        decision.kind = FacebookPermissionDecision::kGrant;
        return decision;
    };
    presenter.dialog = [](const std::string&, const FacebookParams&) {
        FacebookDialogDecision decision;
        decision.kind = FacebookDialogDecision::kSend;
        return decision;
    };
    return presenter;
}

// ---- The session ----------------------------------------------------------

const std::string& FacebookSession::AppId() const {
    return m_package.m_settings.appId;
}

bool FacebookSession::HandleOpenURL(const std::string& url) const {
    // The separator is part of the comparison, so with app id 123 the scheme "fb123" matches and
    // "fb1234" does not. A URL shorter than the prefix simply compares unequal.
    const std::string scheme = "fb" + AppId() + "://";
    return url.compare(0, scheme.size(), scheme) == 0;
}

void FacebookSession::SetState(FacebookSessionState state, const FacebookError* error) {
    // The new state is visible at once, while the handler hears of it later. The lambda carries
    // the state it was queued for, so two quick changes are reported as two and not as the last
    // one twice.
    m_state = state;
    if (!m_handler) return;
    // The handler runs in Pump, with its own copy of the error.
    std::shared_ptr<FacebookError> kept =
        error != nullptr ? std::make_shared<FacebookError>(*error) : nullptr;
    m_package.Post([this, state, kept] {
        // Tested again because the handler may have changed between the queueing and this call.
        // The error pointer is good only while the handler runs.
        if (m_handler) m_handler(*this, state, kept.get());
    });
}

void FacebookSession::Close() {
    // Sessions that were not opened or are closed already change nothing, so a repeated Close
    // makes no second handler call. A session still in kOpening does get closed, and the server's
    // answer to its login is then ignored.
    if (m_state == FacebookSessionState::kClosed || m_state == FacebookSessionState::kClosedLoginFailed ||
        m_state == FacebookSessionState::kCreated)
        return;
    m_token.clear();
    SetState(FacebookSessionState::kClosed, nullptr);
}

void FacebookSession::CloseAndClearTokenInformation() {
    // The stored copy goes first, so the next open cannot bring this session back from the key
    // store.
    m_package.ForgetSession();
    m_permissions.clear();
    Close();
    // Close returns early for a session that is not open, without touching the token, so it is
    // cleared here for those cases.
    m_token.clear();
}

void FacebookSession::RequestNewReadPermissions(const std::vector<std::string>& permissions,
                                                PermissionsDone done) {
    RequestPermissions(permissions, false, std::move(done));
}

void FacebookSession::RequestNewPublishPermissions(const std::vector<std::string>& permissions,
                                                   PermissionsDone done) {
    RequestPermissions(permissions, true, std::move(done));
}

// The common path of the read and publish requests: ask the presenter, send the wanted names to
// the server, take over the list it answers, store the session and then report. `publish` changes
// what the presenter is told and adds the audience parameter.
void FacebookSession::RequestPermissions(const std::vector<std::string>& permissions, bool publish,
                                         PermissionsDone done) {
    FacebookPackage& package = m_package;
    package.Post([this, &package, permissions, publish, done] {
        // Checked when the queued step runs and not at the call, because the session may be closed
        // in between.
        if (!IsOpen()) {
            const FacebookError error = NotOpen();
            return done(*this, &error);
        }
        FacebookPermissionDecision decision;
        if (package.m_settings.presenter.permissions)
            decision = package.m_settings.presenter.permissions(permissions, publish);
        switch (decision.kind) {
            case FacebookPermissionDecision::kRefuse:
                // A refusal is reported without an error and leaves the permissions as they were,
                // so the caller has to look at the session's list to learn what was granted.
                return done(*this, nullptr);
            case FacebookPermissionDecision::kCancel: {
                const FacebookError error = LoginCancelled();
                return done(*this, &error);
            }
            case FacebookPermissionDecision::kFail:
                return done(*this, &decision.error);
            case FacebookPermissionDecision::kGrant:
                break;
        }
        FacebookParams params{{"permissions", Join(permissions)}};
        if (publish) params.emplace_back("audience", "friends");
        package.Send("POST", "/session/permissions", "", params, true,
                     [this, &package, done](const SimNetAnswer& answered) {
                         const int status = answered.status;
                         const bool reached = answered.reached;
                         if (!reached) {
                             const FacebookError error = NoNetwork();
                             return done(*this, &error);
                         }
                         Json::Value wrapped;
                         const Json::Value& answer = PackageResult(answered, wrapped);
                         FacebookError error;
                         if (ServerError(status, answer, error)) return done(*this, &error);
                         // The server's list replaces the old one and is not merged with it, so
                         // the answer has to name the permissions held before as well.
                         m_permissions = StringList(Member(answer, "permissions"));
                         package.KeepSession(*this);
                         // The session may have been closed while the request was out; then no
                         // state change is announced, though `done` is still called. For an open
                         // session the handler's call is queued ahead of the one for `done`.
                         if (IsOpen()) SetState(FacebookSessionState::kOpenTokenExtended, nullptr);
                         package.Post([this, done] { done(*this, nullptr); });
                     });
    });
}

// ---- The package ----------------------------------------------------------

FacebookPackage::FacebookPackage(FacebookPackageSettings settings)
    : m_settings(std::move(settings)),
      m_transport({m_settings.serverUrl, m_settings.caFile, m_settings.connectTimeoutMs,
                   m_settings.transferTimeoutMs, m_settings.inFlight}) {}

FacebookPackage::~FacebookPackage() = default;

// Builds the request for all the package's calls. With the query "limit=5" and the parameter
// fields=name, a POST puts the query on the target and sends "fields=name" as data, while the
// other methods pass "limit=5&fields=name" as data.
void FacebookPackage::Send(const std::string& method, const std::string& path, const std::string& query,
                           const FacebookParams& params, bool withSession, Answered answered) {
    const std::string encoded = Encode(params);
    std::string target = kPrefix + path;
    std::string data;
    if (method == "POST") {
        if (!query.empty()) target += "?" + query;
        data = encoded;
    } else {
        data = query;
        if (!data.empty() && !encoded.empty()) data += '&';
        data += encoded;
    }
    const FacebookSession* session = m_session.get();
    // The token goes along only when the caller asks for it and the session is open. Without one
    // the request is still sent, and it is up to the server to turn it down.
    const bool withToken = withSession && session != nullptr && session->IsOpen();
    // POST and DELETE are passed on; any other method name, a lower-case "post" too, is sent as
    // GET.
    m_transport.Send(method == "POST" || method == "DELETE" ? method : "GET", target, data,
                     "application/x-www-form-urlencoded", withToken ? session->AccessToken() : std::string(),
                     PreparePackageAnswer, std::move(answered));
}

void FacebookPackage::Pump() {
    m_transport.Pump();
}

// Fills the session from the key store and returns false, leaving it untouched, when there is no
// store, no item or no token. The token is not checked with the server here, so one that has run
// out shows up at the first request.
bool FacebookPackage::OpenFromKeyStore(FacebookSession& session) {
    if (m_settings.keyStorePath.empty()) return false;
    SecureItem item;
    const SecureItemStore store(m_settings.keyStorePath);
    // The key holds the bundle identifier and the app id, so each app finds its own session.
    // KeepSession and ForgetSession build the same key, and the three must stay alike.
    if (store.Find({m_settings.bundleIdentifier, "", "FacebookSession." + m_settings.appId}, item) !=
        SecureItemStore::kOk)
        return false;
    Json::Value kept;
    if (!ParseAnswerJson(item.data, kept) || TextMember(kept, "token").empty()) return false;
    session.m_token = TextMember(kept, "token");
    session.m_userId = TextMember(kept, "user_id");
    session.m_permissions = StringList(Member(kept, "permissions"));
    return true;
}

void FacebookPackage::KeepSession(const FacebookSession& session) const {
    // A session closed while a permission request was out has an empty token. Leaving here keeps
    // it from overwriting the stored item or bringing back a deleted one.
    if (m_settings.keyStorePath.empty() || session.m_token.empty()) return;
    Json::Value kept(Json::objectValue);
    kept["token"] = session.m_token;
    kept["user_id"] = session.m_userId;
    kept["permissions"] = Json::Value(Json::arrayValue);
    for (const std::string& permission : session.m_permissions) kept["permissions"].append(permission);
    SecureItem item;
    item.account = session.m_userId;
    item.label = "Facebook session";
    item.data = kept.toStyledString();
    const SecureItemStore store(m_settings.keyStorePath);
    const SecureItemKey key{m_settings.bundleIdentifier, "", "FacebookSession." + m_settings.appId};
    int result = store.Update(key, item);
    // Update comes first so that a later login replaces the item; Add is for the first time, when
    // there is nothing to update.
    if (result == SecureItemStore::kItemNotFound) result = store.Add(key, item);
    // A failed write is logged and nothing more: the session goes on in memory, but the next start
    // may have to log in again.
    if (result != SecureItemStore::kOk)
        ovwebtools::Log(ovwebtools::kLogMinor, "facebook package: the session could not be kept (%d)",
                        result);
}

void FacebookPackage::ForgetSession() const {
    if (m_settings.keyStorePath.empty()) return;
    const SecureItemStore store(m_settings.keyStorePath);
    store.Delete({m_settings.bundleIdentifier, "", "FacebookSession." + m_settings.appId});
}

bool FacebookPackage::OpenActiveSessionWithReadPermissions(const std::vector<std::string>& permissions,
                                                           bool allowLoginUI,
                                                           FacebookSession::StateHandler handler) {
    // The old session is set aside and not destroyed, because queued lambdas and requests under
    // way still point to it.
    if (m_session != nullptr) m_retired.push_back(std::move(m_session));
    m_session.reset(new FacebookSession(*this));
    FacebookSession* session = m_session.get();
    // A stored session opens without the presenter or the server. The wanted permissions are not
    // compared with the stored ones, so the caller may need to request more afterwards.
    if (OpenFromKeyStore(*session)) {
        session->m_handler = std::move(handler);
        session->SetState(FacebookSessionState::kOpen, nullptr);
        return true;
    }
    // False means that no login was begun. The new, unopened session has already replaced the
    // former one, and `handler` is not kept.
    if (!allowLoginUI) return false;
    session->m_handler = std::move(handler);
    // Set directly and not through SetState, so the handler is not called for the start of the
    // login, only for its outcome.
    session->m_state = FacebookSessionState::kOpening;
    Login(session, permissions);
    return true;
}

bool FacebookPackage::OpenActiveSessionWithPermissions(const std::vector<std::string>& permissions,
                                                       FacebookSession::StateHandler handler) {
    return OpenActiveSessionWithReadPermissions(permissions, true, std::move(handler));
}

// Asks the presenter and then the server, and ends in kOpen or kClosedLoginFailed. `session` is a
// plain pointer that stays good after another open, since that call retires the session instead of
// deleting it.
void FacebookPackage::Login(FacebookSession* session, const std::vector<std::string>& permissions) {
    Post([this, session, permissions] {
        FacebookLoginDecision decision;
        if (m_settings.presenter.login) decision = m_settings.presenter.login(permissions);
        switch (decision.kind) {
            case FacebookLoginDecision::kRefuse:
                // A refusal ends the login without an error, while a cancel carries one, so
                // handlers must accept a null error with kClosedLoginFailed.
                return session->SetState(FacebookSessionState::kClosedLoginFailed, nullptr);
            case FacebookLoginDecision::kCancel: {
                const FacebookError error = LoginCancelled();
                return session->SetState(FacebookSessionState::kClosedLoginFailed, &error);
            }
            case FacebookLoginDecision::kFail:
                return session->SetState(FacebookSessionState::kClosedLoginFailed, &decision.error);
            case FacebookLoginDecision::kSignIn:
                break;
        }
        // Sent without a session token, since this is the request that obtains one.
        const FacebookParams params{
            {"account", decision.account}, {"app_id", m_settings.appId}, {"permissions", Join(permissions)}};
        Send("POST", "/session", "", params, false, [this, session](const SimNetAnswer& answered) {
            const int status = answered.status;
            const bool reached = answered.reached;
            // The session was closed while the server was answering. Going on would open it again
            // behind the caller's back.
            if (session->m_state != FacebookSessionState::kOpening) return;
            if (!reached) {
                const FacebookError error = NoNetwork();
                return session->SetState(FacebookSessionState::kClosedLoginFailed, &error);
            }
            Json::Value wrapped;
            const Json::Value& answer = PackageResult(answered, wrapped);
            FacebookError error;
            if (!ServerError(status, answer, error) && TextMember(answer, "access_token").empty()) {
                error.code = FacebookError::kHttpError;
                error.description = "The Facebook server answered no session.";
            }
            if (error.code != 0) return session->SetState(FacebookSessionState::kClosedLoginFailed, &error);
            session->m_token = TextMember(answer, "access_token");
            session->m_userId = TextMember(answer, "user_id");
            session->m_permissions = StringList(Member(answer, "permissions"));
            // Token, user and permissions are set before this call, which stores all three, and
            // the handler is told last so that it finds a complete session.
            KeepSession(*session);
            session->SetState(FacebookSessionState::kOpen, nullptr);
        });
    });
}

void FacebookPackage::StartGraphRequest(const std::string& path, const FacebookParams& params,
                                        const std::string& method, GraphDone done) {
    std::string route = path;
    std::string query;
    // Splits at the first '?': "/me/friends?limit=5" gives the route "me/friends" and the query
    // "limit=5". Leading slashes are then removed, as the "/graph/" in front already ends in one.
    if (const std::size_t mark = route.find('?'); mark != std::string::npos) {
        query = route.substr(mark + 1);
        route.erase(mark);
    }
    while (!route.empty() && route.front() == '/') route.erase(0, 1);
    // '=' and '&' are let through in the query alone, where they separate pairs; in the route they
    // are escaped.
    Send(method, "/graph/" + SafePath(route), SafePath(query, "=&"), params, true, Completion(done, false));
}

void FacebookPackage::StartRestRequest(const std::string& method, const FacebookParams& params,
                                       const std::string& httpMethod, GraphDone done) {
    // The REST methods answer their errors with any status.
    Send(httpMethod, "/method/" + SafePath(method), "", params, true, Completion(done, true));
}

// Wraps a caller's callback for Graph and REST requests so that it gets either a result or an
// error, the other being null. The flag says whether an error in the body counts when the HTTP
// status is below 400.
FacebookPackage::Answered FacebookPackage::Completion(GraphDone done, bool errorsWithAnyStatus) {
    return [done, errorsWithAnyStatus](const SimNetAnswer& answered) {
        const int status = answered.status;
        const bool reached = answered.reached;
        if (!reached) {
            const FacebookError error = NoNetwork();
            return done(nullptr, &error);
        }
        Json::Value wrapped;
        const Json::Value& result = PackageResult(answered, wrapped);
        FacebookError error;
        // For a Graph request with status 200 an empty value is examined in place of the body, so
        // a result with an "error" member still arrives as a result. A REST request with the same
        // status and an "error_code" fails.
        if (ServerError(status, errorsWithAnyStatus || status >= 400 ? result : Json::Value(), error))
            return done(nullptr, &error);
        // The pointer refers to the answer or to the local `wrapped`, so a callback that needs the
        // result later has to copy it.
        done(&result, nullptr);
    };
}

// Runs a dialog in three stages: check the session, ask the presenter, then send the parameters if
// it chose to. `done` gets whether the dialog was completed, the resulting URL, and an error or
// null.
void FacebookPackage::Dialog(const std::string& dialog, const FacebookParams& params, DialogDone done) {
    Post([this, dialog, params, done] {
        if (m_session == nullptr || !m_session->IsOpen()) {
            const FacebookError error = NotOpen();
            return done(false, std::string(), &error);
        }
        FacebookDialogDecision decision;
        if (m_settings.presenter.dialog) decision = m_settings.presenter.dialog(dialog, params);
        switch (decision.kind) {
            case FacebookDialogDecision::kClose:
                // Closing the dialog is reported as not completed, with no URL and no error.
                return done(false, std::string(), nullptr);
            case FacebookDialogDecision::kCancelInside:
                // Cancelling inside the dialog counts as completed. The URL carries no result
                // parameters, and that is how the caller tells it from a sent one.
                return done(true, "fbconnect://success", nullptr);
            case FacebookDialogDecision::kFail:
                return done(false, std::string(), &decision.error);
            case FacebookDialogDecision::kSend:
                break;
        }
        // A URL chosen by the presenter is taken as the result and the server is not asked.
        if (!decision.url.empty()) return done(true, decision.url, nullptr);
        Send("POST", "/dialog/" + dialog, "", params, true, [done](const SimNetAnswer& answered) {
            const int status = answered.status;
            const bool reached = answered.reached;
            if (!reached) {
                const FacebookError error = NoNetwork();
                return done(false, std::string(), &error);
            }
            Json::Value wrapped;
            const Json::Value& answer = PackageResult(answered, wrapped);
            FacebookError error;
            if (ServerError(status, answer, error)) return done(false, std::string(), &error);
            // An answer without a "url" text still counts as completed, with an empty URL.
            done(true, TextMember(answer, "url"), nullptr);
        });
    });
}

void FacebookPackage::PresentFeedDialog(const FacebookParams& params, DialogDone done) {
    Dialog("feed", params, std::move(done));
}

void FacebookPackage::PresentRequestsDialog(const std::string& message, const std::string& title,
                                            const FacebookParams& params, DialogDone done) {
    FacebookParams all{{"message", message}};
    if (!title.empty()) all.emplace_back("title", title);
    // The caller's parameters follow the message and title and are not checked for the same names,
    // so a second "message" among them is sent as well.
    all.insert(all.end(), params.begin(), params.end());
    Dialog("apprequests", all, std::move(done));
}

void FacebookPackage::PublishInstall() {
    if (m_installReported) return;
    Send("POST", "/graph/" + SafePath(m_settings.appId) + "/activities", "",
         {{"event", "MOBILE_APP_INSTALL"}}, false, [this](const SimNetAnswer& answer) {
             // The flag is set by a 200 answer and not by the sending, so a report that failed or
             // did not reach the server is sent again at the next call.
             if (answer.reached && answer.status == 200) m_installReported = true;
         });
}

}  // namespace platform
