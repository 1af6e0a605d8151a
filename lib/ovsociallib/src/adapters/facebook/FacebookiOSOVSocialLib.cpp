/*
 * Carries out Facebook requests through the client package and writes the outcome onto the
 * client's active request. Entry functions that talk to the server store their arguments in
 * members and queue a step; Update runs the queue, the step sends the request, and the reply comes
 * back through ToResponse to getResponse, which chooses a parser by the active request's type.
 * Publishing calls first pass a permission check, with m_pending remembering what to send
 * afterwards. The stored arguments and m_pending exist once per object, so a second call before
 * the first is sent overwrites them.
 */
#include "lib/ovsociallib/src/adapters/facebook/FacebookiOSOVSocialLib.h"

#include <json/value.h>
#include <json/writer.h>

#include <utility>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/SNSWrapperBase.h"
#include "platform/social/FacebookPackage.h"
#include "webtools/Codecs.h"
#include "webtools/Log.h"

namespace sociallib {

namespace {

using platform::FacebookError;
using platform::FacebookSession;
using platform::FacebookSessionState;
using Params = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kInvalidIds = "Facebook iOS SNS ERROR: Invalid user id.\n";
constexpr const char* kUnknownFilter = "Facebook iOS SNS ERROR: Unknown friend filter.\n";
// Ends in a colon and a blank because the error's description is appended when there is one;
// without a session it is used as it stands.
constexpr const char* kNotAccepted =
    "Facebook error: User did not accept publish permission, so the request couldn't be done. The error from "
    "request new publish permissions: ";
constexpr const char* kFeedCancelled = "Facebook iOS SNS ERROR: User canceled the feed dialog.\n";
constexpr const char* kGameRequestCancelled =
    "Facebook iOS SNS ERROR: User canceled the send game request dialog.\n";
constexpr const char* kPostCancelled = "Facebook iOS SNS ERROR: User canceled the post dialog.\n";
// RunFriends appends its conditions with " AND ...", so this text has to end inside the outer
// WHERE clause, with no ORDER BY of its own.
constexpr const char* kFriendsQuery =
    "SELECT uid FROM user WHERE uid IN (SELECT uid2 FROM friend WHERE uid1 = me())";

// Both texts are passed as arguments to a fixed format, so a percent sign in a server's message or
// a permission name is printed and not interpreted.
void Log(const char* format, const char* text = "") {
    ovwebtools::Log(ovwebtools::kLogMinor, "facebook: %s%s", format, text);
}

// A permission text split at commas, blanks around each name removed.
std::vector<std::string> SplitPermissions(const std::string& text) {
    // An empty text gives no names at all, but an empty piece between commas stays in the list as
    // an empty name: "a, b,,c" gives "a", "b", "" and "c".
    std::vector<std::string> names;
    if (text.empty()) return names;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t first = name.find_first_not_of(" \t\n");
        const std::size_t last = name.find_last_not_of(" \t\n");
        // A piece of blanks alone has no first character to keep and becomes an empty name;
        // without this case substr would be called with npos and throw.
        names.push_back(first == std::string::npos ? std::string() : name.substr(first, last - first + 1));
        if (comma == std::string::npos) return names;
        start = comma + 1;
    }
}

// One segment of a Graph path, percent-encoded.
std::string Segment(const std::string& text) {
    std::string out;
    ovwebtools::UrlEncode(text, out);
    return out;
}

// A session whose token was extended counts as open just like a freshly opened one.
bool IsOpenState(FacebookSessionState state) {
    return state == FacebookSessionState::kOpen || state == FacebookSessionState::kOpenTokenExtended;
}

// `work` only while its owner lives.
template <typename Work>
auto WhileAlive(const std::shared_ptr<bool>& alive, Work work) {
    // The callback holds only a weak pointer, so a package that keeps it does not prolong the
    // owner's life. The pointer `work` captured is touched only after the lock succeeds; once the
    // destructor has reset m_alive, late replies fall away silently. The check is made once,
    // before the call, and does not hold the owner during it.
    return [owner = std::weak_ptr<bool>(alive), work = std::move(work)](auto&&... args) {
        if (owner.lock()) work(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace

// The package is kept by reference and must outlive this object.
FacebookiOSOVSocialLib::FacebookiOSOVSocialLib(platform::FacebookPackage& package,
                                               std::function<ClientSNSInterface*()> client, Settings settings)
    : m_package(package), m_client(std::move(client)), m_settings(std::move(settings)) {
    // Downloads use the package's certificate file unless the settings name one of their own.
    if (m_settings.downloadLimits.caFile.empty())
        m_settings.downloadLimits.caFile = m_package.Settings().caFile;
}

FacebookiOSOVSocialLib::~FacebookiOSOVSocialLib() {
    // This has to come before the close: closing can report to the session's handler, which would
    // otherwise run on an object that is being destroyed. Close is used here, while logout calls
    // CloseAndClearTokenInformation.
    m_alive.reset();
    if (FacebookSession* session = Session()) session->Close();
}

void FacebookiOSOVSocialLib::Update() {
    // Pumping first lets work queued by replies in this call run in the same Update.
    m_package.Pump();
    std::deque<std::function<void()>> tasks;
    // The queue is swapped out before it runs, so a task may queue another without changing the
    // deque being walked. Such a follow-up waits for the next Update, which also keeps a chain of
    // tasks from holding up one frame.
    tasks.swap(m_tasks);
    for (std::function<void()>& task : tasks) task();
}

// Asked afresh at each use, because the active request may have finished or changed between
// sending and the reply. Null when there is no client or no current request, so callers check it
// before writing.
SNSRequestState* FacebookiOSOVSocialLib::Active() const {
    ClientSNSInterface* client = m_client ? m_client() : nullptr;
    return client != nullptr ? client->getCurrentActiveRequestState() : nullptr;
}

// Stricter than Active: the current request must also belong to Facebook and be of the given type.
bool FacebookiOSOVSocialLib::IsActive(int type) const {
    ClientSNSInterface* client = m_client ? m_client() : nullptr;
    return client != nullptr && client->isCurrentActiveRequest(CLIENT_SNS_FACEBOOK, type);
}

platform::FacebookSession* FacebookiOSOVSocialLib::Session() const {
    return m_package.ActiveSession();
}

// ---- Session ----------------------------------------------------------------

void FacebookiOSOVSocialLib::facebookInit() {
    Queue([this] {
        m_package.PublishInstall();
        // The handler stays with the session after the opening and also hears later changes, such
        // as the close that facebookLogout waits for.
        m_package.OpenActiveSessionWithReadPermissions(
            SplitPermissions(kReadPermissions), false,
            WhileAlive(m_alive, [this](FacebookSession& session, FacebookSessionState state,
                                       const FacebookError* error) {
                sessionStateChanged(session, state, error, true);
            }));
    });
}

void FacebookiOSOVSocialLib::facebookLogin() {
    Queue([this] {
        const std::vector<std::string> read = SplitPermissions(kReadPermissions);
        const auto handler = WhileAlive(m_alive, [this](FacebookSession& session, FacebookSessionState state,
                                                        const FacebookError* error) {
            sessionStateChanged(session, state, error, true);
        });
        // Here login takes two steps: the session opens with read permissions, and
        // sessionStateChanged then has checkLoginPermissions ask for the publish ones. Otherwise
        // both sets are asked for at once below, publish permissions first.
        if (m_package.CanPresentShareDialog()) {
            m_package.OpenActiveSessionWithReadPermissions(read, true, handler);
            return;
        }
        std::vector<std::string> all = SplitPermissions(kPublishPermissions);
        all.insert(all.end(), read.begin(), read.end());
        m_package.OpenActiveSessionWithPermissions(all, handler);
    });
}

// Receives session reports from the handlers of init and login, and the answer to the publish
// question of checkLoginPermissions. That last caller passes isFirstRequest as false, so the
// permission check is not started a second time and login cannot go round in a circle.
void FacebookiOSOVSocialLib::sessionStateChanged(FacebookSession& session, FacebookSessionState state,
                                                 const FacebookError* error, bool isFirstRequest) {
    SNSRequestState* active = Active();
    if (state == FacebookSessionState::kClosedLoginFailed || state == FacebookSessionState::kClosed) {
        session.CloseAndClearTokenInformation();
    } else if (IsOpenState(state) && error == nullptr) {
        Log("User session found");
        if (isFirstRequest && active != nullptr && active->m_requestType == SNS_REQUEST_TYPE_LOGIN &&
            m_package.CanPresentShareDialog()) {
            // Returning here leaves the login request open on purpose; checkLoginPermissions
            // finishes it. The check is queued so that it runs outside the session's own callback.
            Queue([this, state] { checkLoginPermissions(state); });
            return;
        }
    }
    // An error decides the outcome whatever the state is. With no active request, setError does
    // nothing.
    if (error != nullptr) {
        setError(*error, active);
    } else {
        checkLoginDelegateWithState(state);
    }
}

// Second step of a login: compares the granted permissions with the publish list and asks once for
// the whole list at the first one missing. When none is missing the login is finished with the
// state it was opened with.
void FacebookiOSOVSocialLib::checkLoginPermissions(FacebookSessionState state) {
    m_package.StartGraphRequest(
        "me/permissions",
        WhileAlive(m_alive, [this, state](const Json::Value* result, const FacebookError* error) {
            const std::vector<std::string> publish = SplitPermissions(kPublishPermissions);
            for (const std::string& name : publish) {
                const std::optional<std::string> message = HasPermission(name, result, error);
                // A message is also given when the permission request failed or its reply was
                // malformed, so these cases lead to asking too, not to a failed login.
                if (!message) continue;
                Log("", message->c_str());
                FacebookSession* session = Session();
                if (session == nullptr) return checkLoginDelegateWithState(state);
                session->RequestNewPublishPermissions(
                    publish,
                    WhileAlive(m_alive, [this, state](FacebookSession& asked, const FacebookError* failed) {
                        // The open state from before is passed on: a refusal arrives as `failed`
                        // and fails the login through setError, while no error lets it succeed.
                        sessionStateChanged(asked, state, failed, false);
                    }));
                return;
            }
            checkLoginDelegateWithState(state);
        }));
}

// Finishes a waiting login or logout by the session's state and leaves requests of other types
// alone. For a login, kOpening is no result yet and the request keeps waiting, an open state is
// success and the rest is failure. For a logout only kClosed is success.
void FacebookiOSOVSocialLib::checkLoginDelegateWithState(FacebookSessionState state) {
    SNSRequestState* active = Active();
    if (active == nullptr) return;
    if (IsActive(SNS_REQUEST_TYPE_LOGIN)) {
        if (state == FacebookSessionState::kOpening) return;
        if (IsOpenState(state)) {
            active->m_state = SNS_REQUEST_STATE_SUCCESS;
        } else {
            setErrorForRequest(active, "Login error\n");
        }
    } else if (IsActive(SNS_REQUEST_TYPE_LOGOUT)) {
        if (state == FacebookSessionState::kClosed) {
            active->m_state = SNS_REQUEST_STATE_SUCCESS;
        } else {
            setErrorForRequest(active, "Logout error\n");
        }
    }
}

void FacebookiOSOVSocialLib::facebookLogout() {
    Queue([this] {
        FacebookSession* session = Session();
        // A session that is still opening is closed like an open one. In any other state no report
        // of a close can be expected, so the request is finished directly below.
        const bool closable =
            session != nullptr && (session->IsOpen() || session->State() == FacebookSessionState::kOpening);
        if (closable) {
            // The session's handler hears it closed and finishes the request.
            session->CloseAndClearTokenInformation();
            return;
        }
        // No session to close: nothing would ever report the state closed.
        if (session != nullptr) session->CloseAndClearTokenInformation();
        if (IsActive(SNS_REQUEST_TYPE_LOGOUT)) Active()->m_state = SNS_REQUEST_STATE_SUCCESS;
    });
}

// ---- Publish gate -----------------------------------------------------------

void FacebookiOSOVSocialLib::CheckPublishPermissions(const std::string& name, bool askIfNeeded) {
    m_gateName = name;
    Queue([this, name, askIfNeeded] {
        m_package.StartGraphRequest(
            "me/permissions", WhileAlive(m_alive, [this, name, askIfNeeded](const Json::Value* result,
                                                                            const FacebookError* error) {
                const std::optional<std::string> message = HasPermission(name, result, error);
                if (!message) return CallPendingRequest();
                Log("", message->c_str());
                if (askIfNeeded) return RequestPublishPermissions();
                if (SNSRequestState* active = Active())
                    setErrorForRequest(active, "User didn't approve " + name);
            }));
    });
}

void FacebookiOSOVSocialLib::RequestPublishPermissions() {
    FacebookSession* session = Session();
    if (session == nullptr) {
        if (SNSRequestState* active = Active()) setErrorForRequest(active, kNotAccepted);
        return;
    }
    session->RequestNewPublishPermissions(
        SplitPermissions(kPublishPermissions),
        WhileAlive(m_alive, [this](FacebookSession&, const FacebookError* error) {
            SNSRequestState* active = Active();
            if (active == nullptr) return;
            if (error != nullptr) return setErrorForRequest(active, kNotAccepted + error->description);
            // Agreement is not taken on trust: the permissions are fetched again, this time with
            // askIfNeeded false, so a permission still missing fails the request instead of asking
            // the user once more.
            CheckPublishPermissions(kPublishPermissions, false);
        }));
}

// Sends what m_pending names, after the gate has opened. The arguments are read from the members
// when the queued step runs, not captured here.
void FacebookiOSOVSocialLib::CallPendingRequest() {
    const Pending pending = m_pending;
    // Cleared before sending, so a second passage through the gate cannot publish the same thing
    // twice.
    m_pending = Pending::kNone;
    switch (pending) {
        case Pending::kNone:
            return;
        case Pending::kFeedPost:
            return Queue([this] { sendRequest("/feed", PostParameters(false), "POST"); });
        case Pending::kOpenGraphAction:
            return Queue([this] {
                // Namespace and action are encoded separately and the colon is added between them:
                // "game" and "win" give "/me/game:win".
                sendRequest("/me/" + Segment(m_graphNamespace) + ":" + Segment(m_graphAction),
                            {{m_graphObjectKey, m_graphObjectValue}}, "POST");
            });
        case Pending::kAchievementGrant:
        case Pending::kAchievementReset:
            // Granting and resetting send the same path and parameters; only the method, POST or
            // DELETE, tells them apart.
            return Queue([this, pending] {
                Params params;
                AddToken(params);
                params.emplace_back("achievement", m_achievementUrl);
                sendRequest("me/achievements", params,
                            pending == Pending::kAchievementGrant ? "POST" : "DELETE");
            });
        case Pending::kScoreUpdate:
        case Pending::kScoreDeletion:
            return Queue([this, pending] {
                Params params;
                AddToken(params);
                // A deletion carries no score, only the token.
                if (pending == Pending::kScoreUpdate) params.emplace_back("score", m_scoreText);
                sendRequest("me/scores", params, pending == Pending::kScoreUpdate ? "POST" : "DELETE");
            });
    }
}

// Answers with the reason why the permission is missing, or nullopt when it is granted, so a set
// result means no. A reply of {"data":[{"email":1}]} grants "email"; with 0 in place of 1 the
// answer is "email permission has 0 value".
std::optional<std::string> FacebookiOSOVSocialLib::HasPermission(const std::string& name, Result result,
                                                                 const FacebookError* error) {
    if (error != nullptr) return error->description;
    if (result == nullptr || !result->isObject())
        return "result of list of permissions is nil or it's not a dictionary";
    // find takes the beginning and end of the key, so the number added must equal the key's
    // length. This holds for the other lookups with a literal key too.
    const Json::Value* data = result->find("data", "data" + 4);
    if (data == nullptr || !data->isArray())
        return "result of list of permissions doesn't have data field or it's not an array";
    // The permissions are expected as a single dictionary in the array, with the names as keys. An
    // empty array or one with several entries counts as not granted.
    if (data->size() != 1 || !(*data)[0].isObject())
        return "result of list of permissions doesn't have a dictionary with all permissions";
    const Json::Value* entry = (*data)[0].find(name.data(), name.data() + name.size());
    if (entry == nullptr) return "user does not have " + name + " permission";
    // Booleans and numbers are both accepted, so 1, 1.0 and true grant alike. Any other type, even
    // the text "1", is refused below.
    if (entry->isNumeric() || entry->isBool()) {
        const bool granted = entry->isBool() ? entry->asBool() : entry->asDouble() != 0;
        if (granted) return std::nullopt;
        return name + " permission has 0 value";
    }
    return name + " permission does not have an int value";
}

// ---- Responses and errors -----------------------------------------------------

std::function<void(const Json::Value*, const FacebookError*)> FacebookiOSOVSocialLib::ToResponse() {
    return WhileAlive(m_alive, [this](const Json::Value* result, const FacebookError* error) {
        getResponse(result, error);
    });
}

// A reply that comes when no open graph action is active any more is dropped, so that it cannot
// finish some other request.
void FacebookiOSOVSocialLib::getShellResponse(const Json::Value* result, const FacebookError* error) {
    if (!IsActive(SNS_REQUEST_TYPE_POST_OPEN_GRAPH_ACTION)) return;
    getResponse(result, error);
}

// Common end of the requests sent with ToResponse. An error goes to setError; otherwise the active
// request's type chooses the parser that fills in the answer. Without an active request the reply
// is dropped.
void FacebookiOSOVSocialLib::getResponse(Result result, const FacebookError* error) {
    SNSRequestState* active = Active();
    if (active == nullptr) return;
    if (error != nullptr) return setError(*error, active);
    bool parsed = true;
    switch (active->m_requestType) {
        case SNS_REQUEST_TYPE_UID:
        case SNS_REQUEST_TYPE_NAME: {
            // Emptied first, so a reply without the value, or with one that is not a text, gives
            // success with an empty answer and not a leftover text.
            active->m_resultString.clear();
            const char* key = active->m_requestType == SNS_REQUEST_TYPE_UID ? "id" : "name";
            const Json::Value* value = result != nullptr && result->isObject()
                                           ? result->find(key, key + std::char_traits<char>::length(key))
                                           : nullptr;
            if (value != nullptr && value->isString()) active->m_resultString = value->asString();
            break;
        }
        case SNS_REQUEST_TYPE_FRIENDS:
            parsed = facebook::ParseFriendsResponse(result, *active);
            break;
        case SNS_REQUEST_TYPE_FRIENDS_DATA:
            parsed = facebook::ParseFriendsDataResponse(result, *active);
            break;
        case SNS_REQUEST_TYPE_USER_DATA:
            parsed = facebook::ParseUserData(result, *active);
            break;
        case SNS_REQUEST_TYPE_USER_NAMES:
            parsed = facebook::ParseUserNamesResponse(result, *active);
            break;
        case SNS_REQUEST_TYPE_AVATAR: {
            // A download function from the settings replaces the built-in one. The built-in one
            // captures its own copy of the limits.
            facebook::Downloader download = m_settings.download;
            if (!download) {
                const DownloadLimits limits = m_settings.downloadLimits;
                download = [limits](CDynamicMemoryStream& stream, const std::string& url) {
                    downloadUrlToStream(stream, url, limits);
                };
            }
            parsed = facebook::ParseAvatarResponse(result, *active, download);
            break;
        }
        case SNS_REQUEST_TYPE_USER_SCORE:
        case SNS_REQUEST_TYPE_APP_SCORES:
            parsed = facebook::ParseScoreResponse(result, *active);
            break;
        case SNS_REQUEST_TYPE_UPDATE_USER_SCORE:
        case SNS_REQUEST_TYPE_DELETE_USER_SCORE:
            parsed = facebook::ParseChangeScoreResponse(result, *active);
            break;
        case SNS_REQUEST_TYPE_APP:
            parsed = facebook::ParseAppResponse(result, *active);
            break;
        case SNS_REQUEST_TYPE_GET_USER_ACHIEVEMENTS:
            parsed = facebook::ParseGetUserAchievements(result, *active);
            break;
        // Requests without answer data, such as posts and permission questions, succeed by the
        // mere absence of an error.
        default:
            break;
    }
    // A parser that answers false has already put the request into the error state, which must not
    // be overwritten here.
    if (parsed) active->m_state = SNS_REQUEST_STATE_SUCCESS;
}

void FacebookiOSOVSocialLib::setErrorForRequest(SNSRequestState* request, const std::string& message) {
    if (request != nullptr) request->fail(message);
}

// Writes a package error onto the request: the description, followed by the reply's "error_msg"
// after a blank when there is one. "Failed" with the message "busy" gives "Failed busy". A null
// request is ignored, so callers need not check.
void FacebookiOSOVSocialLib::setError(const FacebookError& error, SNSRequestState* request) {
    if (request == nullptr) return;
    request->m_resultString = error.description;
    if (const Json::Value* message =
            error.userInfo.isObject() ? error.userInfo.find("error_msg", "error_msg" + 9) : nullptr;
        message != nullptr && message->isString())
        request->m_resultString += " " + message->asString();
    using Utility = platform::FacebookErrorUtility;
    ovwebtools::Log(ovwebtools::kLogMinor, "facebook: error code %d, subcode %d, category %d",
                    Utility::Code(error), Utility::Subcode(error),
                    static_cast<int>(Utility::Category(error)));
    // The test for a user message comes first, so an error that is both meant for the user and a
    // cancellation sets m_name but not m_cancelledByUser.
    if (Utility::ShouldNotifyUser(error)) {
        request->m_name =
            Utility::UserMessage(error).empty() ? "Something went wrong" : Utility::UserMessage(error);
    } else if (Utility::Category(error) == platform::FacebookErrorCategory::kUserCancelled) {
        Log("user cancelled login");
        request->m_cancelledByUser = true;
    }
    Log("Facebook iOS SNS ERROR: ", error.description.c_str());
    request->m_responseType = SNS_RESPONSE_STRING;
    request->m_state = SNS_REQUEST_STATE_ERROR;
}

// ---- Requests -------------------------------------------------------------------

void FacebookiOSOVSocialLib::AddToken(Params& params) const {
    const FacebookSession* session = Session();
    // With no session or an empty token the parameter is left out altogether, not sent empty.
    if (session != nullptr && !session->AccessToken().empty())
        params.emplace_back("access_token", session->AccessToken());
}

void FacebookiOSOVSocialLib::sendRequest(const std::string& path, Params params, const std::string& method) {
    m_package.StartGraphRequest(path, params, method, ToResponse());
}

// The ids go into query texts and paths as they are, so this has to come first: "12,34" passes,
// "12,x" fails the active request with kInvalidIds. On false the caller must send nothing.
bool FacebookiOSOVSocialLib::CheckIds() {
    if (facebook::IsIdList(m_ids)) return true;
    setErrorForRequest(Active(), kInvalidIds);
    return false;
}

void FacebookiOSOVSocialLib::RunFql(const std::string& query) {
    m_package.StartRestRequest("fql.query", {{"query", query}}, "GET", ToResponse());
}

// Filter 0 selects friends who use the app, 1 those who do not, and 2 takes all friends through
// the package's own call.
void FacebookiOSOVSocialLib::RunFriends() {
    switch (m_friendFilter) {
        case 0:
            return RunFql(std::string(kFriendsQuery) + " AND is_app_user = 1 ORDER BY name");
        case 1:
            return RunFql(std::string(kFriendsQuery) + " AND is_app_user = 0 ORDER BY name");
        case 2:
            return m_package.StartForMyFriends(ToResponse());
        default:
            // Sent without a query, the request would leave the answer to chance.
            setErrorForRequest(Active(), kUnknownFilter);
    }
}

void FacebookiOSOVSocialLib::RunFriendsByIds() {
    if (!CheckIds()) return;
    std::string query =
        "SELECT uid,name FROM user WHERE uid IN (SELECT uid2 FROM friend WHERE uid1 = me() AND uid2 IN (" +
        m_ids + "))";
    // Filters other than 0 and 1 add no condition here and so return all the named friends, while
    // RunFriends refuses an unknown filter.
    if (m_friendFilter == 1) query += " AND is_app_user = 0";
    if (m_friendFilter == 0) query += " AND is_app_user = 1";
    RunFql(query + " ORDER BY name");
}

void FacebookiOSOVSocialLib::RunFriendsData() {
    std::string query =
        "SELECT uid,name,sex,profile_update_time,pic FROM user WHERE uid IN (SELECT uid2 FROM friend "
        "WHERE uid1 = me())";
    if (m_friendFilter == 1) query += " AND is_app_user = 0";
    if (m_friendFilter == 0) query += " AND is_app_user = 1";
    // A size of zero or less asks for everything and ignores the offset. Size 50 with offset 150
    // adds " LIMIT 50 OFFSET 150".
    if (m_pageSize > 0)
        query += " LIMIT " + std::to_string(m_pageSize) + " OFFSET " + std::to_string(m_pageOffset);
    RunFql(query);
}

void FacebookiOSOVSocialLib::RunPermissionTest() {
    const std::string name = m_permissionText;
    m_package.StartGraphRequest(
        "me/permissions",
        WhileAlive(m_alive, [this, name](const Json::Value* result, const FacebookError* error) {
            SNSRequestState* active = Active();
            if (active == nullptr) return;
            if (error != nullptr) return setError(*error, active);
            const std::optional<std::string> message = HasPermission(name, result, nullptr);
            // A missing permission is a valid answer, not a failure: m_flag carries yes or no,
            // m_resultString the reason for a no, and the request succeeds either way. Only a
            // failed request, handled above, ends in an error.
            active->m_flag = !message;
            active->m_resultString = message.value_or(std::string());
            active->m_state = SNS_REQUEST_STATE_SUCCESS;
        }));
}

void FacebookiOSOVSocialLib::RunNewPermissions() {
    FacebookSession* session = Session();
    // Checked again although the adapter has done so, because the session may have closed while
    // the task was queued.
    if (session == nullptr || !session->IsOpen()) {
        if (SNSRequestState* active = Active()) SNSWrapperBase::userNotLoggedInError(*active);
        return;
    }
    // There is no reply tree to parse here; with a null result and no error, getResponse simply
    // marks the request as done.
    const auto done = WhileAlive(
        m_alive, [this](FacebookSession&, const FacebookError* error) { getResponse(nullptr, error); });
    if (m_readPermission) {
        session->RequestNewReadPermissions(SplitPermissions(m_permissionText), done);
    } else {
        session->RequestNewPublishPermissions(SplitPermissions(m_permissionText), done);
    }
}

Params FacebookiOSOVSocialLib::PostParameters(bool forDialog) const {
    const FacebookSession* session = Session();
    std::optional<std::string> actions;
    if (!m_post.actionName.empty()) {
        // Quoting through the JSON library escapes quotes and backslashes, so a name or link
        // containing them cannot break the text.
        actions = "{\"name\":" + Json::valueToQuotedString(m_post.actionName.c_str()) +
                  ",\"link\":" + Json::valueToQuotedString(m_post.link.c_str()) + "}";
    }
    std::optional<std::string> message = m_post.message;
    // For the dialog a message is sent only together with an action. Without an action name the
    // list therefore ends after the description; without a dialog it ends after the message.
    if (forDialog && m_post.actionName.empty()) message.reset();
    // The order matters, since the loop below stops at the first missing value and drops all that
    // follow. The app id stands first, so without one the list is empty. Empty texts are not
    // missing and are sent.
    const std::pair<const char*, std::optional<std::string>> ordered[] = {
        {"app_id", session != nullptr && !session->AppId().empty()
                       ? std::optional<std::string>(session->AppId())
                       : std::nullopt},
        {"link", m_post.link},
        {"name", m_post.name},
        {"picture", m_post.picture},
        {"caption", m_post.caption.empty() ? std::string(kDefaultCaption) : m_post.caption},
        {"description", m_post.description},
        {"message", message},
        {"actions", actions},
    };
    Params params;
    for (const auto& [key, value] : ordered) {
        // The dictionary ends at its first missing value.
        if (!value) break;
        params.emplace_back(key, *value);
    }
    return params;
}

void FacebookiOSOVSocialLib::RunFeedDialog() {
    m_package.PresentFeedDialog(
        PostParameters(true),
        WhileAlive(m_alive, [this](bool completed, const std::string& url, const FacebookError* error) {
            DialogDone(completed, url, error, kFeedCancelled, false);
        }));
}

void FacebookiOSOVSocialLib::RunRequestsDialog() {
    m_package.PresentRequestsDialog(
        m_post.message, "", {{"to", m_recipients}},
        WhileAlive(m_alive, [this](bool completed, const std::string& url, const FacebookError* error) {
            DialogDone(completed, url, error, kGameRequestCancelled, true);
        }));
}

// Common end of both dialogs. An error outranks an unfinished dialog, and only a completed one has
// its address read. The helpers called here all cope with there being no active request.
void FacebookiOSOVSocialLib::DialogDone(bool completed, const std::string& url, const FacebookError* error,
                                        const char* notCompletedText, bool onlyWithActive) {
    SNSRequestState* active = Active();
    if (onlyWithActive && active == nullptr) return;
    if (error != nullptr) return setError(*error, active);
    if (!completed) return setErrorForRequest(active, notCompletedText);
    dialogCompleteWithUrl(url.empty() ? nullptr : &url);
}

// Reads a completed dialog's result from the address it returned with. An address without a query
// counts as the user cancelling, even though the dialog reported completion.
void FacebookiOSOVSocialLib::dialogCompleteWithUrl(const std::string* url) {
    SNSRequestState* active = Active();
    if (active == nullptr) return;
    std::string query;
    if (url != nullptr) {
        const std::size_t mark = url->find('?');
        // Takes what lies between "?" and "#": in "done?request=7#x" the marks are at 4 and 14, so
        // 9 characters, "request=7", are kept. Without a "#" the length becomes huge and substr
        // stops at the end of the text.
        if (mark != std::string::npos) query = url->substr(mark + 1, url->find('#', mark) - mark - 1);
    }
    if (query.empty()) {
        setErrorForRequest(active, kPostCancelled);
        active->m_cancelledByUser = true;
        Log("User canceled dialog or there was an error");
        return;
    }
    Log("publish successfully");
    if (active->m_requestType == SNS_REQUEST_TYPE_GAME_REQUEST) {
        const Json::Value params = facebook::ParseURLParams(&query);
        const Json::Value* request = params.find("request", "request" + 7);
        // A sent game request is recognised by its "request" value; a query without it is treated
        // as cancelled too.
        if (request == nullptr) {
            setErrorForRequest(active, kPostCancelled);
            active->m_cancelledByUser = true;
            return;
        }
        Log("Request ID: ", request->asString().c_str());
        const Json::Value* to = params.find("to", "to" + 2);
        if (to != nullptr && to->isArray()) {
            // The old list is emptied first, so the answer holds just the recipients the dialog
            // reported, which may differ from those proposed.
            active->m_resultList.clear();
            for (const Json::Value& recipient : *to)
                if (recipient.isString()) active->m_resultList.push_back(recipient.asString());
        }
        active->m_state = SNS_REQUEST_STATE_SUCCESS;
    } else if (active->m_requestType == SNS_REQUEST_TYPE_POST_TO_WALL) {
        active->m_state = SNS_REQUEST_STATE_SUCCESS;
    }
}

void FacebookiOSOVSocialLib::RunPhoto() {
    // Outside the queue too (the camera), but never without an active request to report to.
    if (Active() == nullptr) return;
    sendRequest("me/photos", {{"picture", m_photo}, {"message", m_post.message}}, "POST");
}

// ---- Entry functions ------------------------------------------------------------

void FacebookiOSOVSocialLib::facebookRequestMe() {
    // Serves both the id and the name request; getResponse takes the part that is wanted.
    Queue([this] { m_package.StartForMe(ToResponse()); });
}

void FacebookiOSOVSocialLib::facebookGetFriends(int filter) {
    m_friendFilter = filter;
    Queue([this] { RunFriends(); });
}

// The ids are stored unchecked; RunFriendsByIds checks them when the task runs, and a bad list
// then fails the active request.
void FacebookiOSOVSocialLib::facebookGetFriendsByIds(const std::string& ids, int filter) {
    m_ids = ids;
    m_friendFilter = filter;
    Queue([this] { RunFriendsByIds(); });
}

void FacebookiOSOVSocialLib::facebookGetFriendsData(int filter, int offset, int size) {
    m_friendFilter = filter;
    m_pageOffset = offset;
    m_pageSize = size;
    Queue([this] { RunFriendsData(); });
}

void FacebookiOSOVSocialLib::facebookHasPermission(const std::string& name) {
    m_permissionText = name;
    Queue([this] { RunPermissionTest(); });
}

void FacebookiOSOVSocialLib::facebookRequestPermissions(const std::string& permissions, bool read) {
    m_permissionText = permissions;
    m_readPermission = read;
    Queue([this] { RunNewPermissions(); });
}

void FacebookiOSOVSocialLib::facebookGetUserData(const std::string& ids) {
    m_ids = ids;
    Queue([this] {
        // The ids become part of the path, as in "?ids=12,34&fields=...", without encoding, so
        // nothing is sent unless the check passes.
        if (CheckIds())
            m_package.StartGraphRequest("?ids=" + m_ids + "&fields=id,name,picture,updated_time,gender",
                                        ToResponse());
    });
}

void FacebookiOSOVSocialLib::facebookGetUserNames(const std::string& ids) {
    m_ids = ids;
    Queue([this] {
        if (CheckIds()) m_package.StartGraphRequest("?ids=" + m_ids + "&fields=id,name", ToResponse());
    });
}

void FacebookiOSOVSocialLib::facebookGetAvatar() {
    Queue([this] { m_package.StartGraphRequest("me?fields=picture", ToResponse()); });
}

void FacebookiOSOVSocialLib::facebookGetApp() {
    Queue([this] {
        const FacebookSession* session = Session();
        m_package.StartGraphRequest(Segment(session != nullptr ? session->AppId() : std::string()),
                                    ToResponse());
    });
}

void FacebookiOSOVSocialLib::facebookLikeObject(const std::string& objectId) {
    m_likeTarget = objectId;
    Queue([this] {
        Params params;
        // Likes are sent without the publish gate; the token is added when the session has one.
        AddToken(params);
        sendRequest(Segment(m_likeTarget) + "/likes", params, "POST");
    });
}

void FacebookiOSOVSocialLib::facebookPostToWall(const PostTexts& post) {
    m_post = post;
    Queue([this] { RunFeedDialog(); });
}

void FacebookiOSOVSocialLib::facebookPostToWallWithoutDialog(const PostTexts& post) {
    m_post = post;
    // Must be set before the check, because the gate only knows what to send from m_pending.
    m_pending = Pending::kFeedPost;
    CheckPublishPermissions(kPublishPermissions, true);
}

void FacebookiOSOVSocialLib::facebookPostPhotoToWall(const std::string& photo, const std::string& message) {
    m_photo = photo;
    // Only the message is replaced; the other texts in m_post stay from an earlier post, and
    // RunPhoto does not use them.
    m_post.message = message;
    Queue([this] { RunPhoto(); });
}

void FacebookiOSOVSocialLib::facebookPostOpenGraphAction(const std::string& space, const std::string& action,
                                                         const std::string& objectValue,
                                                         const std::string& objectKey) {
    m_graphNamespace = space;
    m_graphAction = action;
    m_graphObjectValue = objectValue;
    m_graphObjectKey = objectKey;
    m_pending = Pending::kOpenGraphAction;
    CheckPublishPermissions(kPublishPermissions, true);
}

void FacebookiOSOVSocialLib::facebookSendGameRequest(const std::string& recipients,
                                                     const std::string& message) {
    m_recipients = recipients;
    // Shares m_post.message with the wall posts; RunRequestsDialog reads it from there.
    m_post.message = message;
    Queue([this] { RunRequestsDialog(); });
}

void FacebookiOSOVSocialLib::facebookGetUserScore(const std::string& userId) {
    // An empty id means the current user. A given id is encoded, so a slash in it cannot add a
    // step to the path.
    m_userScoresPath = userId.empty() ? std::string("me/scores") : Segment(userId) + "/scores";
    Queue([this] {
        Params params;
        AddToken(params);
        sendRequest(m_userScoresPath, params, "GET");
    });
}

void FacebookiOSOVSocialLib::facebookGetAppScores(const std::string& appId) {
    const FacebookSession* session = Session();
    // An empty app id is replaced by the session's own at the time of the call, while the token is
    // read later, when the task runs.
    const std::string app = !appId.empty() ? appId : session != nullptr ? session->AppId() : std::string();
    m_appScoresPath = Segment(app) + "/scores";
    Queue([this] {
        Params params;
        AddToken(params);
        sendRequest(m_appScoresPath, params, "GET");
    });
}

void FacebookiOSOVSocialLib::facebookUpdateUserScore(int score) {
    // Kept as decimal text, because request parameters are pairs of texts.
    m_scoreText = std::to_string(score);
    m_pending = Pending::kScoreUpdate;
    CheckPublishPermissions(kPublishPermissions, true);
}

void FacebookiOSOVSocialLib::facebookDeleteUserScore() {
    m_pending = Pending::kScoreDeletion;
    CheckPublishPermissions(kPublishPermissions, true);
}

void FacebookiOSOVSocialLib::facebookGetUserAchievements(const std::string& userId) {
    const std::string path = Segment(userId) + "/achievements";
    // The path is captured by value, so unlike the member-based calls a second call before Update
    // does not change this one.
    Queue([this, path] {
        Params params;
        AddToken(params);
        sendRequest(path, params, "GET");
    });
}

void FacebookiOSOVSocialLib::facebookGotAchievement(const std::string& url) {
    m_achievementUrl = url;
    // Granting and resetting share m_achievementUrl, and only the pending kind tells
    // CallPendingRequest which of them to send.
    m_pending = Pending::kAchievementGrant;
    CheckPublishPermissions(kPublishPermissions, true);
}

void FacebookiOSOVSocialLib::facebookResetAchievement(const std::string& url) {
    m_achievementUrl = url;
    m_pending = Pending::kAchievementReset;
    CheckPublishPermissions(kPublishPermissions, true);
}

// Answers at once and without the queue, as nothing is asked of the server. It does nothing unless
// an APP_ID request is active, and without a session it succeeds with an empty text.
void FacebookiOSOVSocialLib::facebookGetAppId() {
    if (!IsActive(SNS_REQUEST_TYPE_APP_ID)) return;
    SNSRequestState* active = Active();
    const FacebookSession* session = Session();
    active->m_resultString = session != nullptr ? session->AppId() : std::string();
    active->m_state = SNS_REQUEST_STATE_SUCCESS;
}

bool FacebookiOSOVSocialLib::facebookIsLoggedIn() {
    const FacebookSession* session = Session();
    // The member only records the latest answer; the session is asked on each call, so a closed
    // session is noticed at once.
    m_isLoggedIn = session != nullptr && session->IsOpen();
    return m_isLoggedIn;
}

bool FacebookiOSOVSocialLib::facebookHandleOpenURL(const std::string& url) {
    const FacebookSession* session = Session();
    // Without a session the address is not handled and the answer is false.
    m_valueHandleOpenUrl = session != nullptr && session->HandleOpenURL(url);
    return m_valueHandleOpenUrl;
}

std::string FacebookiOSOVSocialLib::facebookGetAccessToken() {
    const FacebookSession* session = Session();
    return session != nullptr ? session->AccessToken() : std::string();
}

void FacebookiOSOVSocialLib::didBecomeActive() {
    if (FacebookSession* session = Session()) session->HandleDidBecomeActive();
    m_package.PublishInstall();
}

// The caller pointer is stored as given and not owned, so it must stay valid as long as the
// callback is set.
void FacebookiOSOVSocialLib::setPhotoShareCallback(PhotoShareCallback callback, void* caller) {
    m_photoShareCallbak = callback;
    m_photoShareCaller = caller;
}

void FacebookiOSOVSocialLib::setPhotoShareAlertTexts(const std::string& title, const std::string& message) {
    m_photoShareSuccessAlertTitle = title;
    m_photoShareSuccessAlertMessage = message;
}

}  // namespace sociallib
