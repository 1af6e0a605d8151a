/*
 * Turns each request into a call on the platform object and fails it on the spot when nothing can
 * be sent, since no answer would ever finish it. Parameters are read first, then Ready checks that
 * INIT has made the object, and Query checks that a network request went out. What stays open
 * after that is finished by the platform object's callbacks, which depend on update being called.
 */
#include "lib/ovsociallib/src/adapters/twitter/TwitterSNSWrapper.h"

#include <utility>
#include <vector>

#include "lib/ovsociallib/src/adapters/AdapterParams.h"

namespace sociallib {

using adapters::NextInt;
using adapters::NextList;
using adapters::NextString;

namespace {
constexpr std::size_t kUserNamesCap = 100;
}

TwitterSNSWrapper::TwitterSNSWrapper() : TwitterSNSWrapper(ProgramTwitterSettings()) {}

TwitterSNSWrapper::TwitterSNSWrapper(TwitterSettings settings) : m_settings(std::move(settings)) {}

TwitterSNSWrapper::~TwitterSNSWrapper() = default;

// A null result means the request has already been failed, so callers simply skip their work.
TwitteriOSOVSocialLib* TwitterSNSWrapper::Ready(SNSRequestState& request) {
    if (m_platform == nullptr) userNotLoggedInError(request);
    return m_platform.get();
}

void TwitterSNSWrapper::Query(SNSRequestState& request, bool sent) {
    // Nothing went out (no token): nothing would ever answer.
    if (!sent) userNotLoggedInError(request);
}

void TwitterSNSWrapper::init(SNSRequestState& request) {
    // A repeated INIT replaces the platform object, dropping its queued steps, and queues a new
    // automatic login.
    m_platform = std::make_unique<TwitteriOSOVSocialLib>(m_settings, [this] { return client(); });
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void TwitterSNSWrapper::getUid(SNSRequestState& request) {
    if (TwitteriOSOVSocialLib* platform = Ready(request)) Query(request, platform->queryProfile());
}

void TwitterSNSWrapper::getName(SNSRequestState& request) {
    // Name, avatar and user id share one profile query; userInfoReceived picks the field by the
    // type of the active request.
    getUid(request);
}

void TwitterSNSWrapper::getAvatar(SNSRequestState& request) {
    getUid(request);
}

void TwitterSNSWrapper::getFriends(SNSRequestState& request) {
    // The filter is read only for this request type; other types that come through here go
    // straight to the query.
    if (request.m_requestType == SNS_REQUEST_TYPE_FRIENDS) {
        request.getParamCount();
        if (NextInt(request) != 2) return snsNotSupportedError(request);
    }
    if (TwitteriOSOVSocialLib* platform = Ready(request)) Query(request, platform->queryFriendIds());
}

void TwitterSNSWrapper::getUserData(SNSRequestState& request) {
    request.getParamCount();
    const std::vector<std::string> ids = NextList(request);
    if (TwitteriOSOVSocialLib* platform = Ready(request)) Query(request, platform->getUserData(ids));
}

void TwitterSNSWrapper::getUserNames(SNSRequestState& request) {
    request.getParamCount();
    const std::vector<std::string> ids = NextList(request);
    // 100 ids pass and 101 fail, before the platform object is even looked for.
    if (ids.size() > kUserNamesCap) return request.fail(kUserNamesCapText);
    if (TwitteriOSOVSocialLib* platform = Ready(request)) Query(request, platform->getUserData(ids));
}

void TwitterSNSWrapper::getAppId(SNSRequestState& request) {
    requestNotSupported(request);
}

void TwitterSNSWrapper::likeApplication(SNSRequestState& request) {
    requestNotSupported(request);
}

void TwitterSNSWrapper::postMessageToWall(SNSRequestState& request) {
    request.getParamCount();
    const std::string message = NextString(request);
    const std::string link = NextString(request);
    // This does not go through Query because postMessage fails the active request itself. The
    // empty third argument is what lets it send the update.
    if (TwitteriOSOVSocialLib* platform = Ready(request)) platform->postMessage(message, link, std::string());
}

void TwitterSNSWrapper::postMessageToWallWithoutDialog(SNSRequestState& request) {
    postMessageToWall(request);
}

void TwitterSNSWrapper::login(SNSRequestState& request) {
    request.m_dialogShown = true;
    // The login is only queued here and starts at the next update.
    if (TwitteriOSOVSocialLib* platform = Ready(request)) platform->loginOnMainThread();
}

void TwitterSNSWrapper::logout(SNSRequestState& request) {
    if (TwitteriOSOVSocialLib* platform = Ready(request)) platform->logout();
}

bool TwitterSNSWrapper::isLoggedIn() {
    return m_platform != nullptr && m_platform->isLoggedIn();
}

void TwitterSNSWrapper::update() {
    if (m_platform != nullptr) m_platform->Update();
}

}  // namespace sociallib
