/*
 * Serves the Sina Weibo requests by checking the session, reading the parameters and starting a
 * call on the platform object that init creates. Queries leave the request open; the answer
 * handling finishes it later according to its type, which is why UID and name requests can share
 * one call. Filter and picture size travel to that later step in the request's m_resultInt, so
 * they have to be stored before the call starts. A process-wide pointer to the latest initialised
 * platform object lets the free photo function work without a wrapper.
 */
#include "lib/ovsociallib/src/adapters/sinaweibo/SinaWeiboSNSWrapper.h"

#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

namespace {

// Returns a reference to the pointer so that init and the destructor can assign it. It does not
// own the object and is null until the first INIT.
SinaWeiboiOSOVSocialLib*& Current() {
    static SinaWeiboiOSOVSocialLib* current = nullptr;
    return current;
}

// Each parameter's tag is read before its value and not checked.
int NextInt(SNSRequestState& request) {
    request.getParamType();
    return request.getIntParam();
}

std::string NextString(SNSRequestState& request) {
    request.getParamType();
    return request.getStringParam();
}

std::string JoinedIds(SNSRequestState& request) {
    request.getParamCount();
    request.getParamType();
    std::string joined;
    // The comma is added only once something has been joined: "12" and "34" give "12,34", and an
    // empty list gives an empty string.
    for (const std::string& id : request.getStringArrayParam()) joined += (joined.empty() ? "" : ",") + id;
    return joined;
}

}  // namespace

// The message travels through dialogMsg, so it must be set before the call, which takes only the
// photo. True means the post was handed to the platform object, not that the network accepted it.
bool sinaWeiboPostPhotoToWall(const std::string& message, const std::string& photo) {
    SinaWeiboiOSOVSocialLib* platform = Current();
    if (platform == nullptr || !platform->sinaweiboiOSOVSocialLib_isLoggedIn()) return false;
    platform->dialogMsg = message;
    platform->sinaweiboiOSOVSocialLib_postPhotoToWall(photo);
    return true;
}

SinaWeiboSNSWrapper::SinaWeiboSNSWrapper() : SinaWeiboSNSWrapper(ProgramSinaWeiboSettings()) {}

SinaWeiboSNSWrapper::SinaWeiboSNSWrapper(SinaWeiboSettings settings) : m_settings(std::move(settings)) {}

SinaWeiboSNSWrapper::~SinaWeiboSNSWrapper() {
    // Another wrapper's INIT may have moved the pointer to its own object, so it is cleared only
    // when it still points at this one. The destructor body runs before m_platform is destroyed,
    // so the pointer never outlives the object.
    if (Current() == m_platform.get()) Current() = nullptr;
}

bool SinaWeiboSNSWrapper::Guard(SNSRequestState& request) {
    // Tested apart from the login because isLoggedIn is false in both cases and would hide the
    // missing object behind a login error.
    if (m_platform == nullptr) {
        sinaweibo::Fail(request, sinaweibo::kErrorNoManager);
        return false;
    }
    if (isLoggedIn()) return true;
    userNotLoggedInError(request);
    return false;
}

// On false the request already has its error. Filters 0 and 1 are known but unsupported; a value
// such as 3 is reported as unknown.
bool SinaWeiboSNSWrapper::FilterServed(SNSRequestState& request, int filter) {
    if (filter == 2) return true;
    if (filter == 0 || filter == 1)
        requestNotSupported(request);
    else
        sinaweibo::Fail(request, sinaweibo::kErrorFriendsFilter);
    return false;
}

void SinaWeiboSNSWrapper::init(SNSRequestState& request) {
    if (m_platform == nullptr)
        m_platform = std::make_unique<SinaWeiboiOSOVSocialLib>(m_settings, [this] { return client(); });
    // Done on every INIT, even when the object already exists, so the wrapper initialised last is
    // the one the photo function uses.
    Current() = m_platform.get();
    if (client() != nullptr) client()->setSNSInitialized(CLIENT_SNS_SINA_WEIBO);
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void SinaWeiboSNSWrapper::getUid(SNSRequestState& request) {
    vonder_log("weibo getUid\n");
    // The same call serves getName. The request's type decides whether the id or the name is taken
    // from the answer.
    if (Guard(request)) m_platform->sinaweiboiOSOVSocialLib_getMyInfo();
}

void SinaWeiboSNSWrapper::getFriends(SNSRequestState& request) {
    vonder_log("weibo getFriends\n");
    // Used when the request is not of type FRIENDS, in which case no parameter is read.
    int filter = 2;
    if (request.m_requestType == SNS_REQUEST_TYPE_FRIENDS) {
        request.getParamCount();
        filter = NextInt(request);
    }
    // Must be stored before the query starts, since the answer handler marks the request
    // successful only when it finds 2 here.
    request.m_resultInt = filter;
    // The order decides which error is seen: without a login, an unsupported filter is not
    // reported.
    if (Guard(request) && FilterServed(request, filter)) m_platform->sinaweiboiOSOVSocialLib_getFriends();
}

void SinaWeiboSNSWrapper::getFriendsData(SNSRequestState& request) {
    vonder_log("weibo getFriendsData\n");
    request.getParamCount();
    const int filter = NextInt(request);
    const int page = NextInt(request);
    const int pageSize = NextInt(request);
    request.m_resultInt = filter;
    // All three parameters have been read by now, whether or not the request goes ahead. Page and
    // size are passed on as received.
    if (Guard(request) && FilterServed(request, filter))
        m_platform->sinaweiboiOSOVSocialLib_getFriendsDataWithPage(page, pageSize);
}

void SinaWeiboSNSWrapper::getUserData(SNSRequestState& request) {
    vonder_log("weibo getUserData\n");
    // The ids are read only once Guard has passed. Unlike the Renren wrapper, the whole list goes
    // into one query.
    if (Guard(request)) m_platform->sinaweiboiOSOVSocialLib_getUserData(JoinedIds(request));
}

void SinaWeiboSNSWrapper::getUserNames(SNSRequestState& request) {
    vonder_log("weibo getUserNames\n");
    if (Guard(request)) m_platform->sinaweiboiOSOVSocialLib_getUserData(JoinedIds(request));
}

void SinaWeiboSNSWrapper::getName(SNSRequestState& request) {
    vonder_log("weibo getName\n");
    if (Guard(request)) m_platform->sinaweiboiOSOVSocialLib_getMyInfo();
}

void SinaWeiboSNSWrapper::getAvatar(SNSRequestState& request) {
    vonder_log("weibo getAvatar\n");
    if (!Guard(request)) return;
    request.getParamCount();
    const int large = NextInt(request);
    // The size is kept in the active request because the picture's address is known only when the
    // answer arrives; the handler then uses it to choose the address. It has to be in place before
    // the call below.
    if (client() != nullptr &&
        client()->isCurrentActiveRequest(CLIENT_SNS_SINA_WEIBO, SNS_REQUEST_TYPE_AVATAR))
        client()->getCurrentActiveRequestState()->m_resultInt = large;
    m_platform->sinaweiboiOSOVSocialLib_getPicture();
}

// The argument is unused: the answer goes to the client's active request, and only if that is this
// network's APP_ID request. Without a platform object the result is empty but still a success.
void SinaWeiboSNSWrapper::getAppId(SNSRequestState&) {
    vonder_log("weibo getAppid\n");
    if (client() == nullptr ||
        !client()->isCurrentActiveRequest(CLIENT_SNS_SINA_WEIBO, SNS_REQUEST_TYPE_APP_ID))
        return;
    SNSRequestState& active = *client()->getCurrentActiveRequestState();
    active.m_resultString = m_platform != nullptr ? m_platform->appKey() : std::string();
    active.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void SinaWeiboSNSWrapper::likeApplication(SNSRequestState& request) {
    vonder_log("weibo likeApplication\n");
    requestNotSupported(request);
}

void SinaWeiboSNSWrapper::postMessageToWall(SNSRequestState& request) {
    vonder_log("weibo postMessageToWall\n");
    requestNotSupported(request);
}

void SinaWeiboSNSWrapper::postMessageToWallWithoutDialog(SNSRequestState& request) {
    vonder_log("weibo postMessageToWallWithoutDialog\n");
    if (!Guard(request)) return;
    request.getParamCount();
    SinaWeiboiOSOVSocialLib& platform = *m_platform;
    // The reads follow the order in which the parameters were stored: message, link, title,
    // picture, description.
    platform.dialogMsg = NextString(request);
    platform.dialogLink = NextString(request);
    platform.dialogTitle = NextString(request);
    platform.dialogPictureUrl = NextString(request);
    platform.dialogDescription = NextString(request);
    // The parameters have been read by now, so the delayed work depends only on the platform
    // object's fields and not on the request.
    platform.Schedule([&platform] { platform.sinaweiboiOSOVSocialLib_postToWallWithoutDialog(); });
}

void SinaWeiboSNSWrapper::postMessageToFriendsWall(SNSRequestState& request) {
    vonder_log("weibo postMessageToFriendsWall\n");
    requestNotSupported(request);
}

void SinaWeiboSNSWrapper::sendGameRequestToFriends(SNSRequestState& request) {
    vonder_log("weibo sendGameRequestToFriends\n");
    requestNotSupported(request);
}

void SinaWeiboSNSWrapper::login(SNSRequestState& request) {
    request.m_dialogShown = true;
    if (m_platform == nullptr) return sinaweibo::Fail(request, sinaweibo::kErrorNoManager);
    SinaWeiboiOSOVSocialLib& platform = *m_platform;
    platform.Schedule([&platform] { platform.sinaweiboiOSOVSocialLib_login(); });
}

void SinaWeiboSNSWrapper::logout(SNSRequestState& request) {
    // A missing platform object is an error here, whereas the Renren logout succeeds without one.
    if (m_platform == nullptr) return sinaweibo::Fail(request, sinaweibo::kErrorNoManager);
    m_platform->sinaweiboiOSOVSocialLib_logout();
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void SinaWeiboSNSWrapper::gotAchievement(SNSRequestState& request) {
    // Ends in an error on both paths: a missing object or login is reported first, otherwise the
    // request is unsupported.
    if (Guard(request)) requestNotSupported(request);
}

bool SinaWeiboSNSWrapper::isLoggedIn() {
    return m_platform != nullptr && m_platform->sinaweiboiOSOVSocialLib_isLoggedIn();
}

void SinaWeiboSNSWrapper::update() {
    if (m_platform != nullptr) m_platform->Update();
}

void SinaWeiboSNSWrapper::onApplicationBecameActive() {
    if (m_platform != nullptr) m_platform->didBecomeActive();
}

bool SinaWeiboSNSWrapper::handleOpenURL(const std::string& url) {
    // Before INIT the answer is false, so the address counts as not handled.
    return m_platform != nullptr && m_platform->handleOpenURL(url);
}

std::string SinaWeiboSNSWrapper::getAccessToken() {
    return m_platform != nullptr ? m_platform->accessToken() : std::string();
}

std::string SinaWeiboSNSWrapper::getAppSecret() {
    return m_platform != nullptr ? m_platform->sinaweiboiOSOVSocialLib_getAppSecret() : std::string();
}

}  // namespace sociallib
