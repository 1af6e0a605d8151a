/*
 * Unpacks the parameters of each request and passes them to the platform object, which finishes
 * the request, often at a later update. INIT creates that object; before it, Ready fails the
 * requests that need it, and the plain queries answer false or an empty text. Parameters are read
 * one after another in a fixed order, so values Kakao has no use for are read and dropped as well.
 * Some request kinds are answered as not supported without touching the platform object.
 */
#include "lib/ovsociallib/src/adapters/kakao/KakaoSNSWrapper.h"

#include <utility>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/AdapterParams.h"

namespace sociallib {

// Shared by all wrappers and read only in init, so both must be set before INIT; a later change
// takes effect at the next one.
std::string KakaoSNSWrapper::s_clientID;
std::string KakaoSNSWrapper::s_clientSecret;

void kakaoSetClientId(const std::string& id) {
    KakaoSNSWrapper::s_clientID = id;
}
void kakaoSetClientSecret(const std::string& secret) {
    KakaoSNSWrapper::s_clientSecret = secret;
}

KakaoSNSWrapper::KakaoSNSWrapper() : KakaoSNSWrapper(ProgramKakaoSettings()) {}

KakaoSNSWrapper::KakaoSNSWrapper(KakaoSettings settings) : m_settings(std::move(settings)) {}

KakaoSNSWrapper::~KakaoSNSWrapper() = default;

// Has a side effect: on false the request has already been failed, and the caller just returns.
bool KakaoSNSWrapper::Ready(SNSRequestState& request) {
    if (m_platform != nullptr) return true;
    request.fail(kakao::kErrorNoPlatform);
    return false;
}

void KakaoSNSWrapper::init(SNSRequestState& request) {
    // A second INIT replaces the platform object.
    m_platform.reset();
    // The old object is gone by now; assignment alone would have built the new one beside it, with
    // the same key store path. m_settings is passed as a copy and stays available for another
    // INIT, and the lambda asks for the client anew at each use.
    m_platform = std::make_unique<KakaoOVSocialLib>(s_clientID, s_clientSecret, m_settings,
                                                    [this] { return client(); });
    if (client() != nullptr) client()->setSNSInitialized(CLIENT_SNS_KAKAO);
    request.m_state = SNS_REQUEST_STATE_SUCCESS;
}

void KakaoSNSWrapper::getUid(SNSRequestState& request) {
    if (Ready(request)) m_platform->loadUserId();
}

void KakaoSNSWrapper::getFriends(SNSRequestState& request) {
    request.getParamCount();
    const int friendsType = adapters::NextInt(request);
    // Read and dropped: the type alone selects the friends.
    adapters::NextList(request);
    if (Ready(request)) m_platform->loadFriends(friendsType);
}

void KakaoSNSWrapper::getFriendsData(SNSRequestState& request) {
    request.getParamCount();
    const int friendsType = adapters::NextInt(request);
    adapters::NextInt(request);
    adapters::NextInt(request);
    // Set before the Ready test, so it is there even when the request fails. ReadFriends ignores
    // the type for this load, which leaves m_resultInt to carry it.
    request.m_resultInt = friendsType;
    if (Ready(request)) m_platform->loadFriendsData(friendsType);
}

void KakaoSNSWrapper::getUserData(SNSRequestState& request) {
    request.getParamCount();
    // The ids travel as one text, "12,34" for 12 and 34, which the reply reader splits again at
    // the commas.
    const std::string joined = adapters::Joined(adapters::NextList(request));
    if (Ready(request)) m_platform->loadFriendsWithIds(joined);
}

void KakaoSNSWrapper::getUserNames(SNSRequestState& request) {
    snsNotSupportedError(request);
}

void KakaoSNSWrapper::getName(SNSRequestState& request) {
    if (Ready(request)) m_platform->loadUserName();
}

void KakaoSNSWrapper::getAvatar(SNSRequestState& request) {
    if (Ready(request)) m_platform->loadUserAvatar();
}

// Of the seven texts only the fourth, index 3, is used: the address of the picture to post. The
// others are read to reach it and to finish the sequence.
void KakaoSNSWrapper::postMessageToWall(SNSRequestState& request) {
    request.getParamCount();
    std::string picture;
    for (int i = 0; i < 7; ++i) {
        std::string text = adapters::NextString(request);
        if (i == 3) picture = std::move(text);
    }
    if (Ready(request)) m_platform->doStoryPost(picture);
}

// Takes the same seven texts as the variant with a dialog, then refuses the request.
void KakaoSNSWrapper::postMessageToWallWithoutDialog(SNSRequestState& request) {
    request.getParamCount();
    for (int i = 0; i < 7; ++i) adapters::NextString(request);
    requestNotSupported(request);
}

void KakaoSNSWrapper::postMessageToFriendsWall(SNSRequestState& request) {
    snsNotSupportedError(request);
}

// Only the first friend is invited: from "a" and "b" the message goes to "a". An empty list passes
// an empty receiver, which the platform object rejects with kErrorNoReceiver.
void KakaoSNSWrapper::sendGameRequestToFriends(SNSRequestState& request) {
    request.getParamCount();
    const std::vector<std::string> friends = adapters::NextList(request);
    const std::string message = adapters::NextString(request);
    adapters::NextString(request);
    if (Ready(request))
        m_platform->sendGameRequestToFriends(friends.empty() ? std::string() : friends[0], message);
}

void KakaoSNSWrapper::login(SNSRequestState& request) {
    if (Ready(request)) m_platform->login();
}

void KakaoSNSWrapper::logout(SNSRequestState& request) {
    if (Ready(request)) m_platform->logout();
}

// Like the score requests below, refused without the Ready test, so the answer is the same before
// and after INIT.
void KakaoSNSWrapper::getUserScore(SNSRequestState& request) {
    snsNotSupportedError(request);
}
void KakaoSNSWrapper::getAppScores(SNSRequestState& request) {
    snsNotSupportedError(request);
}
void KakaoSNSWrapper::updateUserScore(SNSRequestState& request) {
    snsNotSupportedError(request);
}
void KakaoSNSWrapper::deleteUserScore(SNSRequestState& request) {
    snsNotSupportedError(request);
}

bool KakaoSNSWrapper::isLoggedIn() {
    return m_platform != nullptr && m_platform->isAuthenticated();
}

// Must be called regularly: login answers and the queued replies and invitations are processed
// only from here.
void KakaoSNSWrapper::update() {
    if (m_platform != nullptr) m_platform->Update();
}

bool KakaoSNSWrapper::handleOpenURL(const std::string& url) {
    return m_platform != nullptr && m_platform->handleOpenUrl(std::string(url));
}

// Empty before INIT, and afterwards until the platform object has a token to mirror.
std::string KakaoSNSWrapper::getAccessToken() {
    return m_platform != nullptr ? m_platform->accessToken() : std::string();
}

// Gives the access token, not s_clientSecret.
std::string KakaoSNSWrapper::getAppSecret() {
    return getAccessToken();
}

}  // namespace sociallib
