/*
 * Refuses the requests it is handed, by one of two routes. The name, avatar and app id handlers
 * refuse straight away, while the achievement and leaderboard handlers go through the login check
 * first and stop when it has already answered the request. The return-to-foreground hook stands
 * apart: it takes no request and instead acts on whichever one the social client has active at
 * that moment, even though that request belongs to another network.
 */
#include "lib/ovsociallib/src/adapters/gameapi/GameAPISNSWrapper.h"

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/adapters/AdapterParams.h"

namespace sociallib {

// On false the error is already set on the request, so a caller must return without answering it a
// second time.
bool GameAPISNSWrapper::LoginChecked(SNSRequestState& request) {
    if (isLoggedIn()) return true;
    userNotLoggedInError(request);
    return false;
}

void GameAPISNSWrapper::getName(SNSRequestState& request) {
    requestNotSupported(request);
}
void GameAPISNSWrapper::getAvatar(SNSRequestState& request) {
    requestNotSupported(request);
}
void GameAPISNSWrapper::getAppId(SNSRequestState& request) {
    requestNotSupported(request);
}

void GameAPISNSWrapper::gotAchievement(SNSRequestState& request) {
    if (!LoginChecked(request)) return;
    request.getParamCount();
    adapters::NextString(request);
    requestNotSupported(request);
}

void GameAPISNSWrapper::postLeaderboardScore(SNSRequestState& request) {
    if (!LoginChecked(request)) return;
    request.getParamCount();
    adapters::NextString(request);
    adapters::NextInt(request);
    requestNotSupported(request);
}

void GameAPISNSWrapper::showAchievements(SNSRequestState& request) {
    LoginChecked(request);
}

void GameAPISNSWrapper::incrementAchievement(SNSRequestState& request) {
    if (!LoginChecked(request)) return;
    request.getParamCount();
    adapters::NextString(request);
    adapters::NextInt(request);
    requestNotSupported(request);
}

void GameAPISNSWrapper::resetAchievements(SNSRequestState& request) {
    if (LoginChecked(request)) requestNotSupported(request);
}

void GameAPISNSWrapper::showLeaderboardByID(SNSRequestState& request) {
    if (!LoginChecked(request)) return;
    request.getParamCount();
    adapters::NextString(request);
    requestNotSupported(request);
}

void GameAPISNSWrapper::reservedOperation3(SNSRequestState& request) {
    if (LoginChecked(request)) requestNotSupported(request);
}

void GameAPISNSWrapper::checkLoginBypass() {
    ClientSNSInterface* social = client();
    if (social == nullptr) return;
    SNSRequestState* active = social->getCurrentActiveRequestState();
    // Four conditions spare the active request. For example, a Facebook wall post in progress is
    // left alone because its type is not login, and a login that already succeeded keeps its
    // result; a Facebook login in any other state is failed.
    if (active == nullptr || active->m_snsType != CLIENT_SNS_FACEBOOK ||
        active->m_requestType != SNS_REQUEST_TYPE_LOGIN || active->m_state == SNS_REQUEST_STATE_SUCCESS)
        return;
    active->fail(kLoginBypassedText);
}

}  // namespace sociallib
