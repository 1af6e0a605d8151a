#pragma once
// The Facebook client package, simulated over larkserver's simulated
// networks (server/routes/SimNet.h): the active session (its states, read
// and publish permissions, token), Graph requests, REST "fql.query"
// requests, the feed and requests web dialogs, the native share-dialog test,
// the installation report and the error utility, as the game's platform
// class asks for them. Every call goes to the server with the path, FQL text
// and parameters exactly as given; the session's token travels in the
// Authorization header, so the parameters stay the caller's own.
//
// Delivery. Nothing calls back inside a call: every state handler,
// completion and presenter decision runs inside Pump, on the pumping thread
// (the game's main thread). After the package is destroyed nothing runs.
//
// Results are JSON trees as the server sent them; a body whose root is no
// object or array (the plain true of a change) arrives wrapped as
// {kNonJsonResultKey: value}. The session (token, user id, permissions) is
// kept in the secure item store file (0600) and read back by the next
// package, never put in the preferences and never logged.
//
// Login and dialogs are decided by the presenter: sign in as an account,
// grant or refuse permissions, send, cancel or close a dialog, fail with an
// error. An unset presenter hook refuses (and closes dialogs).

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/social/SimNetTransport.h"

namespace platform {

enum class FacebookSessionState {
    kCreated,
    kOpening,
    kOpen,
    kOpenTokenExtended,
    kClosedLoginFailed,
    kClosed
};

// The error utility's categories of an error.
enum class FacebookErrorCategory : int {
    kInvalid = 0,
    kRetry = 1,
    kAuthenticationReopenSession = 2,
    kPermissions = 3,
    kServer = 4,
    kThrottling = 5,
    kUserCancelled = 6,
};

struct FacebookError {
    // The package's own codes; an error the server answered carries the server's code.
    enum : int { kLoginFailedOrCancelled = 2, kHttpError = 5, kSessionClosed = 6, kNoNetwork = 7 };

    int code = 0;
    int subcode = 0;
    std::string description;
    // "error_msg": the server's message, when it gave one.
    Json::Value userInfo{Json::objectValue};
    FacebookErrorCategory category = FacebookErrorCategory::kInvalid;
    std::string userMessage;  // the text meant for the user; empty: none
};

// The error utility.
struct FacebookErrorUtility {
    static int Code(const FacebookError& error) { return error.code; }
    static int Subcode(const FacebookError& error) { return error.subcode; }
    static FacebookErrorCategory Category(const FacebookError& error) { return error.category; }
    static const std::string& UserMessage(const FacebookError& error) { return error.userMessage; }
    static bool ShouldNotifyUser(const FacebookError& error) { return !error.userMessage.empty(); }
};

// Parameters in the order they are sent.
using FacebookParams = std::vector<std::pair<std::string, std::string>>;

// What the user does when the package shows its login, permission or dialog screens.
struct FacebookLoginDecision {
    enum Kind { kSignIn, kRefuse, kCancel, kFail } kind = kRefuse;
    std::string account;  // kSignIn: the account signed in as (made on first sign-in)
    FacebookError error;  // kFail
};
struct FacebookPermissionDecision {
    enum Kind { kGrant, kRefuse, kCancel, kFail } kind = kRefuse;
    FacebookError error;
};
struct FacebookDialogDecision {
    // kSend: the dialog is sent (to the server, or completes with `url` when
    // one is given); kCancelInside: completed without a result; kClose: not
    // completed.
    enum Kind { kSend, kCancelInside, kClose, kFail } kind = kClose;
    std::string url;
    FacebookError error;
};
struct FacebookPresenter {
    std::function<FacebookLoginDecision(const std::vector<std::string>& permissions)> login;
    std::function<FacebookPermissionDecision(const std::vector<std::string>& permissions, bool publish)>
        permissions;
    // "feed" or "apprequests", with the dialog's parameters.
    std::function<FacebookDialogDecision(const std::string& dialog, const FacebookParams& params)> dialog;
};
// The program's presenter: signs in as `account`, grants what is asked and
// sends every dialog at once.
FacebookPresenter AutoPresenter(const std::string& account);

struct FacebookPackageSettings {
    static constexpr const char* kDefaultAppId = "270918403567215";  // placeholder
    std::string serverUrl;  // "https://HOST:PORT", a larkserver's; empty: every call fails
    std::string caFile;     // the certificate to trust; empty: the process-wide one
    std::string appId = kDefaultAppId;
    std::string keyStorePath;  // the secure item store file; empty: no session is kept
    std::string bundleIdentifier = "org.larkhollow.game";
    bool shareDialogAvailable = true;  // the native share-dialog test's answer
    FacebookPresenter presenter;
    int connectTimeoutMs = 10000;
    int transferTimeoutMs = 30000;
    // The program's count of outstanding requests; null: none.
    ovwebtools::RequestsInFlight* inFlight = nullptr;
};

class FacebookPackage;

class FacebookSession {
public:
    using StateHandler =
        std::function<void(FacebookSession& session, FacebookSessionState state, const FacebookError* error)>;
    using PermissionsDone = std::function<void(FacebookSession& session, const FacebookError* error)>;

    FacebookSessionState State() const { return m_state; }
    bool IsOpen() const {
        return m_state == FacebookSessionState::kOpen || m_state == FacebookSessionState::kOpenTokenExtended;
    }
    const std::string& AppId() const;
    // Empty when the session holds none.
    const std::string& AccessToken() const { return m_token; }
    const std::string& UserId() const { return m_userId; }
    const std::vector<std::string>& Permissions() const { return m_permissions; }

    // Whether the URL is this application's login answer ("fb<app id>://...").
    bool HandleOpenURL(const std::string& url) const;
    void HandleDidBecomeActive() {}
    // An open or opening session becomes closed (its handler hears it); a
    // closed one stays as it is.
    void Close();
    // Close, and the kept session is forgotten.
    void CloseAndClearTokenInformation();
    // Asks the user (the presenter), then the server; the handler hears the
    // extended token before `done` runs. A session that is not open fails.
    void RequestNewReadPermissions(const std::vector<std::string>& permissions, PermissionsDone done);
    // The audience is the friends' (the only one the game asks for).
    void RequestNewPublishPermissions(const std::vector<std::string>& permissions, PermissionsDone done);

private:
    friend class FacebookPackage;
    explicit FacebookSession(FacebookPackage& package) : m_package(package) {}
    void SetState(FacebookSessionState state, const FacebookError* error);
    void RequestPermissions(const std::vector<std::string>& permissions, bool publish, PermissionsDone done);

    FacebookPackage& m_package;
    FacebookSessionState m_state = FacebookSessionState::kCreated;
    StateHandler m_handler;
    std::string m_token;
    std::string m_userId;
    std::vector<std::string> m_permissions;
};

class FacebookPackage {
public:
    static constexpr const char* kNonJsonResultKey = "FACEBOOK_NON_JSON_RESULT";
    using GraphDone = std::function<void(const Json::Value* result, const FacebookError* error)>;
    using DialogDone =
        std::function<void(bool completed, const std::string& url, const FacebookError* error)>;

    explicit FacebookPackage(FacebookPackageSettings settings);
    ~FacebookPackage();
    FacebookPackage(const FacebookPackage&) = delete;
    // Its destruction is coming: its transport's idle workers end now.
    void RequestStop() { m_transport.RequestStop(); }
    FacebookPackage& operator=(const FacebookPackage&) = delete;

    // Null before the first open.
    FacebookSession* ActiveSession() { return m_session.get(); }
    const FacebookPackageSettings& Settings() const { return m_settings; }

    // A new active session. A session the key store keeps opens from it;
    // otherwise, with the login interface, the presenter decides; without it
    // the session stays created, false is answered and the handler never runs.
    bool OpenActiveSessionWithReadPermissions(const std::vector<std::string>& permissions, bool allowLoginUI,
                                              FacebookSession::StateHandler handler);
    // The same with read and publish permissions, the login interface allowed.
    bool OpenActiveSessionWithPermissions(const std::vector<std::string>& permissions,
                                          FacebookSession::StateHandler handler);

    // A Graph request: `path` may carry its own query ("?ids=1,2&fields=id");
    // method "GET", "POST" or "DELETE".
    void StartGraphRequest(const std::string& path, const FacebookParams& params, const std::string& method,
                           GraphDone done);
    void StartGraphRequest(const std::string& path, GraphDone done) {
        StartGraphRequest(path, {}, "GET", std::move(done));
    }
    void StartForMe(GraphDone done) { StartGraphRequest("me", std::move(done)); }
    void StartForMyFriends(GraphDone done) { StartGraphRequest("me/friends", std::move(done)); }
    // A REST method ("fql.query") with its parameters.
    void StartRestRequest(const std::string& method, const FacebookParams& params,
                          const std::string& httpMethod, GraphDone done);

    // The web dialogs on the active session.
    void PresentFeedDialog(const FacebookParams& params, DialogDone done);
    void PresentRequestsDialog(const std::string& message, const std::string& title,
                               const FacebookParams& params, DialogDone done);
    bool CanPresentShareDialog() const { return m_settings.shareDialogAvailable; }
    // Reports the application's installation (once a package, when it reached the server).
    void PublishInstall();

    // Runs what finished: state handlers, completions, presenter decisions.
    void Pump();
    // Transfers running and work not yet run.
    std::size_t Pending() const { return m_transport.Pending(); }

private:
    friend class FacebookSession;
    using Answered = SimNetTransport::Read;

    void Post(std::function<void()> work) { m_transport.Post(std::move(work)); }
    // One HTTPS call to the server; `answered` runs in Pump.
    void Send(const std::string& method, const std::string& path, const std::string& query,
              const FacebookParams& params, bool withSession, Answered answered);
    // A request's answer handed to `done` as a result or an error.
    static Answered Completion(GraphDone done, bool errorsWithAnyStatus);
    void Login(FacebookSession* session, const std::vector<std::string>& permissions);
    bool OpenFromKeyStore(FacebookSession& session);
    void KeepSession(const FacebookSession& session) const;
    void ForgetSession() const;
    void Dialog(const std::string& dialog, const FacebookParams& params, DialogDone done);

    FacebookPackageSettings m_settings;
    std::unique_ptr<FacebookSession> m_session;
    // Sessions replaced while work for them may still run.
    std::vector<std::unique_ptr<FacebookSession>> m_retired;
    SimNetTransport m_transport;
    bool m_installReported = false;
};

// The answer body as the package hands it over: a JSON object or array as
// it is, anything else wrapped under kNonJsonResultKey ("true" and "false"
// as booleans, numbers as numbers, other bytes as text).
Json::Value ReadPackageResult(const std::string& body);
// The same for an answer read off the main loop: its reading, or `wrapped`
// made from it (so a large result is not copied).
const Json::Value& PackageResult(const SimNetAnswer& answer, Json::Value& wrapped);
// How the package's transport reads an answer on its own thread: the body
// as JSON, then the result made there (`value` is the object or array read,
// or the wrapping of anything else, the body then moved into it), so that
// PackageResult in a frame copies nothing.
void PreparePackageAnswer(SimNetAnswer& answer);

}  // namespace platform
