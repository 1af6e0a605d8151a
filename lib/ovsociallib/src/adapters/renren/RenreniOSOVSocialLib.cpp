/*
 * Connects the Renren package to the social client. The constructor copies the process-wide keys,
 * hooks the package's events to lambdas and creates the request contexts. Calls go out through
 * Send or a package dialog and return nothing; their outcome arrives in one of the lambdas, which
 * looks up the client's active request at that moment and writes the result there. Update must be
 * called regularly, since it pumps the package and then runs the scheduled work.
 */
#include "lib/ovsociallib/src/adapters/renren/RenreniOSOVSocialLib.h"

#include <utility>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

namespace {

struct Keys {
    std::string apiKey, secretKey, appId;
};
// A function-local static is built on first use, so the setters also work when called during
// static initialisation of another source file.
Keys& ProcessKeys() {
    static Keys keys;
    return keys;
}
RenrenSettings& Program() {
    static RenrenSettings settings;
    return settings;
}

}  // namespace

// Like the other two key setters, this changes only the process-wide copy. A platform object that
// already exists keeps the keys it was constructed with.
void renrenSetApiKey(const std::string& key) {
    ProcessKeys().apiKey = key;
}
void renrenSetSecretKey(const std::string& key) {
    ProcessKeys().secretKey = key;
}
void renrenSetAppId(const std::string& id) {
    ProcessKeys().appId = id;
}
void SetRenrenSettings(RenrenSettings settings) {
    Program() = std::move(settings);
}
const RenrenSettings& ProgramRenrenSettings() {
    return Program();
}

RenreniOSOVSocialLib::RenreniOSOVSocialLib(RenrenSettings settings,
                                           std::function<ClientSNSInterface*()> client)
    : m_settings(std::move(settings)),
      m_client(std::move(client)),
      m_apiKey(ProcessKeys().apiKey),
      m_secretKey(ProcessKeys().secretKey),
      m_appId(ProcessKeys().appId) {
    // From here on the code reads m_settings, because the settings parameter has been moved from.
    m_download = DownloaderOr(m_settings.download, m_settings.downloadLimits, m_settings.caFile);
    platform::RenrenSettings package;
    package.serverUrl = m_settings.serverUrl;
    package.caFile = m_settings.caFile;
    package.apiKey = m_apiKey;
    package.secretKey = m_secretKey;
    package.appId = m_appId;
    package.presenter = m_settings.presenter;
    platform::RenrenDelegate events;
    // The lambdas capture this, so the object must stay at one address; the deleted copy
    // operations also rule out moving it. The stored token is replaced only by a non-empty one.
    events.loginDidSucceed = [this] {
        m_isLoggedIn = true;
        if (const platform::RenrenUser* user = m_center->CurrentUser();
            user != nullptr && !user->accessToken.empty())
            m_accessToken = user->accessToken;
        ClientSNSInterface* social = m_client();
        // Success finishes the active request only if it is a Renren LOGIN. Cancel and failure
        // below have no such test and fail whichever request is active.
        if (social != nullptr && social->isCurrentActiveRequest(CLIENT_SNS_RENREN, SNS_REQUEST_TYPE_LOGIN))
            social->getCurrentActiveRequestState()->m_state = SNS_REQUEST_STATE_SUCCESS;
    };
    events.loginDidCancel = [this] {
        m_isLoggedIn = false;
        if (SNSRequestState* active = Active()) renren::Fail(*active, renren::kErrorAuthentication);
    };
    events.loginDidFail = [this](const platform::RenrenError& error) {
        m_isLoggedIn = false;
        if (SNSRequestState* active = Active()) renren::Fail(*active, error.description);
    };
    // One handler serves all the contexts. The active request, not the context, decides how the
    // response is read, and a response that finds no active request is dropped.
    events.contextDidFinish = [this](platform::RenrenRequestContext& context) {
        if (SNSRequestState* active = Active())
            renren::HandleResponse(context.Response(), *active, m_download);
    };
    events.contextDidFail = [this](platform::RenrenRequestContext&, const platform::RenrenError& error) {
        SNSRequestState* active = Active();
        if (active == nullptr) return;
        vonder_log("Renren iOS SNS ERROR: %s (%d)\n", error.description.c_str(), error.code);
        renren::HandleFailure(error.description, error.userInfo, *active);
    };
    events.shareDidSucceed = [this] {
        SNSRequestState* active = Active();
        if (active == nullptr) return;
        // The one request left untouched is a POST_TO_WALL of another network; any other active
        // request is marked successful.
        if (active->m_requestType != SNS_REQUEST_TYPE_POST_TO_WALL || active->m_snsType == CLIENT_SNS_RENREN)
            active->m_state = SNS_REQUEST_STATE_SUCCESS;
    };
    events.shareDidCancel = [this] {
        SNSRequestState* active = Active();
        // The same exception as for success, written the other way round. A cancelled share ends
        // in the error state, and the two flags tell it apart from an ordinary failure.
        if (active == nullptr || (active->m_requestType == SNS_REQUEST_TYPE_POST_TO_WALL &&
                                  active->m_snsType != CLIENT_SNS_RENREN))
            return;
        active->m_resultString = renren::kErrorShareCancelled;
        active->m_discard = true;
        active->m_cancelledByUser = true;
        active->m_state = SNS_REQUEST_STATE_ERROR;
    };
    m_center = std::make_unique<platform::RenrenConnectCenter>(std::move(package), std::move(events));
    // A session the package already holds counts as logged in at once, without a login event.
    // CurrentUser is dereferenced below only after this flag proved true.
    m_isLoggedIn = m_center->IsLoggedIn();
    if (m_isLoggedIn && !m_center->CurrentUser()->accessToken.empty())
        m_accessToken = m_center->CurrentUser()->accessToken;
    // The contexts come from m_center, so they can only be made after it. They are also declared
    // after it in the class, which means they are destroyed before it.
    userGetInfo = m_center->MakeContext();
    postToWallRequest = m_center->MakeContext();
    friendDataRequest = m_center->MakeContext();
    friendsInGameRequest = m_center->MakeContext();
    likeObjectRequest = m_center->MakeContext();
}

RenreniOSOVSocialLib::~RenreniOSOVSocialLib() = default;

void RenreniOSOVSocialLib::Update() {
    m_center->Pump();
    // The queue is swapped out before it is run. Work that schedules more work then adds to the
    // empty member queue, which waits for the next update, and the loop never walks a deque that
    // is growing.
    std::deque<std::function<void()>> due;
    due.swap(m_scheduled);
    for (const std::function<void()>& work : due) work();
}

void RenreniOSOVSocialLib::Schedule(std::function<void()> work) {
    m_scheduled.push_back(std::move(work));
}

// Null means either no client or no active request. The request's network is not checked here, so
// callers that care must test it.
SNSRequestState* RenreniOSOVSocialLib::Active() const {
    ClientSNSInterface* social = m_client();
    return social != nullptr ? social->getCurrentActiveRequestState() : nullptr;
}

bool RenreniOSOVSocialLib::renreniOSOVSocialLib_isLoggedIn() const {
    // Both must agree: the own flag drops on a cancelled or failed login and on logout, while the
    // centre can report the end of a session by itself.
    return m_isLoggedIn && m_center->IsLoggedIn();
}

void RenreniOSOVSocialLib::renreniOSOVSocialLib_login() {
    m_center->LoginWithScope(kScope, kOrientation, true);
}

void RenreniOSOVSocialLib::renreniOSOVSocialLib_logout() {
    m_isLoggedIn = false;
    m_center->Logout();
}

void RenreniOSOVSocialLib::Send(platform::RenrenRequestContext* context, const char* method,
                                std::initializer_list<std::pair<const char*, const std::string*>> values) {
    if (context == nullptr) return;
    platform::RenrenParams params = {{"method", method}};
    for (const auto& [name, value] : values) {
        // A null pointer ends the list, so later values are dropped even if present. With a null
        // "app_id" and a set "api_key", only "method" is sent.
        if (value == nullptr) break;
        params.emplace_back(name, *value);
    }
    context->SendAsync(params);
}

// Filter 2 asks for page 1 with page size 0. A value other than 0 or 2 sends nothing and so would
// never finish the request; the wrapper turns those away first.
void RenreniOSOVSocialLib::renreniOSOVSocialLib_getFriendsWithType(int filter) {
    if (filter == 2) renreniOSOVSocialLib_getFriendsDataWithPage(1, 0);
    if (filter == 0) renreniOSOVSocialLib_getFriendsInGame();
}

void RenreniOSOVSocialLib::renreniOSOVSocialLib_getFriendsDataWithPage(int page, int pageSize) {
    // The texts need names because Send takes pointers. It copies the values into its parameter
    // list before returning, so locals are enough.
    const std::string pageText = std::to_string(page), sizeText = std::to_string(pageSize);
    Send(friendDataRequest.get(), "friends.getFriends", {{"page", &pageText}, {"pageSize", &sizeText}});
}

void RenreniOSOVSocialLib::renreniOSOVSocialLib_getFriendsInGame() {
    // A key never configured is missing.
    Send(friendsInGameRequest.get(), "app.getFriendsInApp",
         {{"app_id", m_appId.empty() ? nullptr : &m_appId},
          {"api_key", m_apiKey.empty() ? nullptr : &m_apiKey}});
}

void RenreniOSOVSocialLib::renreniOSOVSocialLib_getUserData(const std::string& userId) {
    Send(userGetInfo.get(), "profile.getInfo", {{"uid", &userId}});
}

void RenreniOSOVSocialLib::renreniOSOVSocialLib_likeObject(const std::string& objectId) {
    Send(likeObjectRequest.get(), "like.addUser", {{"gid_str", &objectId}});
}

void RenreniOSOVSocialLib::renreniOSOVSocialLib_postToWall() {
    m_center->ShareLink(dialogLink, dialogTitle, dialogMsg, dialogPictureUrl, dialogDescription,
                        kOrientation);
}

// Each value is passed by address, so none counts as missing and all six follow "method". The
// outcome comes through the context events, not the share events.
void RenreniOSOVSocialLib::renreniOSOVSocialLib_postToWallWithoutDialog() {
    const std::string pageId;
    Send(postToWallRequest.get(), "share.publishLink",
         {{"title", &dialogTitle},
          {"url", &dialogLink},
          {"desc", &dialogDescription},
          {"thumb_url", &dialogPictureUrl},
          {"comment", &dialogMsg},
          {"page_id", &pageId}});
}

// Keeps "no user" apart from a user whose name is empty; the wrapper turns both into an empty
// string.
std::optional<std::string> RenreniOSOVSocialLib::renreniOSOVSocialLib_getMyName() const {
    const platform::RenrenUser* user = m_center->CurrentUser();
    return user != nullptr ? std::optional<std::string>(user->name) : std::nullopt;
}

std::optional<std::string> RenreniOSOVSocialLib::renreniOSOVSocialLib_getMyUid() const {
    const platform::RenrenUser* user = m_center->CurrentUser();
    return user != nullptr ? std::optional<std::string>(user->userId) : std::nullopt;
}

std::optional<std::string> RenreniOSOVSocialLib::renreniOSOVSocialLib_getPicture(int large) const {
    const platform::RenrenUser* user = m_center->CurrentUser();
    if (user == nullptr) return std::nullopt;
    // Any non-zero value selects headUrl, and 0 selects tinyUrl. This returns an address; fetching
    // the picture is left to the caller.
    return large != 0 ? user->headUrl : user->tinyUrl;
}

}  // namespace sociallib
