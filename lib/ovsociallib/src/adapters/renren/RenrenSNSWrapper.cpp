/*
 * Takes a social request, reads its parameters and passes them to the platform object held in
 * m_platform. A method either writes the result and state before returning, or starts a call and
 * leaves the state alone, so that the platform object's callbacks finish the request later. Guard
 * and the shared readers do the common checks and parameter reading. Parameters come out of the
 * request in sequence, so the order of the reads is part of the contract with whoever filled it.
 * Until init has run, requests that need the platform object end in an error.
 */
#include "lib/ovsociallib/src/adapters/renren/RenrenSNSWrapper.h"

#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

namespace {

constexpr const char* kNoPlatform = "Renren iOS SNS Error: the platform object is not initialised!";

// Each parameter's tag is read before its value and not checked.
int NextInt(SNSRequestState& request) {
    request.getParamType();
    return request.getIntParam();
}

std::string NextString(SNSRequestState& request) {
    request.getParamType();
    return request.getStringParam();
}

}  // namespace

RenrenSNSWrapper::RenrenSNSWrapper() : RenrenSNSWrapper(ProgramRenrenSettings()) {}

RenrenSNSWrapper::RenrenSNSWrapper(RenrenSettings settings) : m_settings(std::move(settings)) {}

RenrenSNSWrapper::~RenrenSNSWrapper() = default;

// The null test comes first because isLoggedIn also returns false without a platform object, and
// the two cases get different errors. On false the request already carries its error, so callers
// just return.
bool RenrenSNSWrapper::Guard(SNSRequestState& request) {
    if (m_platform == nullptr) {
        renren::Fail(request, kNoPlatform);
        return false;
    }
    if (isLoggedIn()) return true;
    userNotLoggedInError(request);
    return false;
}

void RenrenSNSWrapper::init(SNSRequestState& request) {
    // A repeated INIT keeps the existing object, and with it the keys that object copied when it
    // was constructed. The lambda asks for the client at each use instead of storing the pointer,
    // and it captures this wrapper, which owns the platform object.
    if (m_platform == nullptr)
        m_platform = std::make_unique<RenreniOSOVSocialLib>(m_settings, [this] { return client(); });
    if (client() != nullptr) client()->setSNSInitialized(CLIENT_SNS_RENREN);
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void RenrenSNSWrapper::getUid(SNSRequestState& request) {
    vonder_log("renren getUid\n");
    if (!Guard(request)) return;
    // Without a current user the request still succeeds, with an empty string as its result.
    request.m_resultString = m_platform->renreniOSOVSocialLib_getMyUid().value_or("");
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void RenrenSNSWrapper::getFriends(SNSRequestState& request) {
    vonder_log("renren getFriends\n");
    // The filter is read only from a FRIENDS request. For another type routed here the parameters
    // stay unread and the filter is 2.
    int filter = 2;
    if (request.m_requestType == SNS_REQUEST_TYPE_FRIENDS) {
        request.getParamCount();
        filter = NextInt(request);
    }
    if (!Guard(request)) return;
    // Filter 0 asks for friends in the application and 2 for the friends list. Filter 1 is
    // reported as unsupported, and any other value, such as 3, fails as unknown.
    if (filter == 1) return requestNotSupported(request);
    if (filter != 0 && filter != 2) return renren::Fail(request, renren::kErrorFriendsFilter);
    m_platform->renreniOSOVSocialLib_getFriendsWithType(filter);
}

void RenrenSNSWrapper::getFriendsData(SNSRequestState& request) {
    vonder_log("renren getFriendsData\n");
    request.getParamCount();
    const int filter = NextInt(request);
    const int page = NextInt(request);
    const int pageSize = NextInt(request);
    if (!Guard(request)) return;
    // Narrower than getFriends: filter 0 is refused here as well, since only the friends list is
    // fetched by page.
    if (filter != 2) return requestNotSupported(request);
    // The network's first page is page 1.
    m_platform->renreniOSOVSocialLib_getFriendsDataWithPage(page + 1, pageSize);
}

// Serves both user data and user names with one profile query. Only the first id is used: for the
// ids "5" and "9" just "5" is queried. The empty test must stay ahead of front(), which is
// undefined on an empty vector.
void RenrenSNSWrapper::UserQuery(SNSRequestState& request) {
    if (!Guard(request)) return;
    request.getParamCount();
    request.getParamType();
    const std::vector<std::string> ids = request.getStringArrayParam();
    if (ids.empty()) return requestNotSupported(request);
    m_platform->renreniOSOVSocialLib_getUserData(ids.front());
}

void RenrenSNSWrapper::getUserData(SNSRequestState& request) {
    vonder_log("renren getUserData\n");
    UserQuery(request);
}

void RenrenSNSWrapper::getUserNames(SNSRequestState& request) {
    vonder_log("renren getUserNames\n");
    UserQuery(request);
}

void RenrenSNSWrapper::getName(SNSRequestState& request) {
    vonder_log("renren getName\n");
    if (!Guard(request)) return;
    request.m_resultString = m_platform->renreniOSOVSocialLib_getMyName().value_or("");
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void RenrenSNSWrapper::getAvatar(SNSRequestState& request) {
    vonder_log("renren getAvatar\n");
    if (!Guard(request)) return;
    request.getParamCount();
    const std::optional<std::string> address = m_platform->renreniOSOVSocialLib_getPicture(NextInt(request));
    // The stream is replaced first so that no earlier bytes remain. The download then runs inside
    // this call, before the state is set. Without an address the request still succeeds, with the
    // fresh stream.
    request.m_resultData = CDynamicMemoryStream();
    if (address.has_value()) m_platform->download()(request.m_resultData, *address);
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

// Writes to the client's active request, not to the argument, and only when that is a Renren
// APP_ID request; otherwise nothing changes. No login is needed, and before INIT the answer is an
// empty string.
void RenrenSNSWrapper::getAppId(SNSRequestState&) {
    vonder_log("renren getAppid\n");
    if (client() == nullptr || !client()->isCurrentActiveRequest(CLIENT_SNS_RENREN, SNS_REQUEST_TYPE_APP_ID))
        return;
    SNSRequestState& active = *client()->getCurrentActiveRequestState();
    active.m_resultString = m_platform != nullptr ? m_platform->appId() : std::string();
    active.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void RenrenSNSWrapper::likeApplication(SNSRequestState& request) {
    vonder_log("renren likeApplication\n");
    // Just the platform object is required here; the login state is not consulted.
    if (m_platform == nullptr) return renren::Fail(request, kNoPlatform);
    request.getParamCount();
    m_platform->renreniOSOVSocialLib_likeObject(NextString(request));
}

// Callers must have checked m_platform, which is dereferenced here. The order is message, link,
// title, picture, description; swapping two lines would put the texts in the wrong fields. The
// values stay in the platform object until the next post overwrites them.
void RenrenSNSWrapper::ReadPost(SNSRequestState& request) {
    request.getParamCount();
    RenreniOSOVSocialLib& platform = *m_platform;
    platform.dialogMsg = NextString(request);
    platform.dialogLink = NextString(request);
    platform.dialogTitle = NextString(request);
    platform.dialogPictureUrl = NextString(request);
    platform.dialogDescription = NextString(request);
}

void RenrenSNSWrapper::postMessageToWall(SNSRequestState& request) {
    vonder_log("renren postMessageToWall\n");
    if (!Guard(request)) return;
    ReadPost(request);
    RenreniOSOVSocialLib& platform = *m_platform;
    // The work runs at a later update and reads the dialog fields then, so it does not touch the
    // request. The queue belongs to the platform object, which keeps the captured reference valid.
    platform.Schedule([&platform] { platform.renreniOSOVSocialLib_postToWall(); });
}

void RenrenSNSWrapper::postMessageToWallWithoutDialog(SNSRequestState& request) {
    vonder_log("renren postMessageToWallWithoutDialog\n");
    if (m_platform == nullptr) return renren::Fail(request, kNoPlatform);
    ReadPost(request);
    m_platform->renreniOSOVSocialLib_postToWallWithoutDialog();
}

void RenrenSNSWrapper::postMessageToFriendsWall(SNSRequestState& request) {
    vonder_log("renren postMessageToFriendsWall\n");
    requestNotSupported(request);
}

void RenrenSNSWrapper::sendGameRequestToFriends(SNSRequestState& request) {
    vonder_log("renren sendGameRequestToFriends\n");
    snsNotSupportedError(request);
}

void RenrenSNSWrapper::login(SNSRequestState& request) {
    // Set before the platform test, so a login that fails for want of a platform object carries
    // the flag too.
    request.m_dialogShown = true;
    if (m_platform == nullptr) return renren::Fail(request, kNoPlatform);
    RenreniOSOVSocialLib& platform = *m_platform;
    platform.Schedule([&platform] { platform.renreniOSOVSocialLib_login(); });
}

void RenrenSNSWrapper::logout(SNSRequestState& request) {
    // Without a platform object there is no session to end, and the request succeeds all the same.
    if (m_platform != nullptr) m_platform->renreniOSOVSocialLib_logout();
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void RenrenSNSWrapper::gotAchievement(SNSRequestState& request) {
    snsNotSupportedError(request);
}

bool RenrenSNSWrapper::isLoggedIn() {
    return m_platform != nullptr && m_platform->renreniOSOVSocialLib_isLoggedIn();
}

void RenrenSNSWrapper::update() {
    if (m_platform != nullptr) m_platform->Update();
}

std::string RenrenSNSWrapper::getAccessToken() {
    return m_platform != nullptr ? m_platform->accessToken() : std::string();
}

std::string RenrenSNSWrapper::getAppSecret() {
    return m_platform != nullptr ? m_platform->renreniOSOVSocialLib_getAppSecret() : std::string();
}

}  // namespace sociallib
