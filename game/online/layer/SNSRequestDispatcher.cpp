/*
 * Takes each finished social request, picks the handler for its type and turns the result into
 * cached data, a follow-up request and an event. A sign-in moves on because a successful handler
 * asks for the next item, whose result comes back through Dispatch. A failure therefore ends the
 * chain at that step but still raises its event, except for a failed start or a friends mode out
 * of range. The one state of its own held between calls is the queue of shares, consumed by wall
 * posts.
 */
#include "game/online/layer/SNSRequestDispatcher.h"

#include <memory>
#include <string>
#include <vector>

#include "game/core/graphics/LevelRecord.h"
#include "game/online/layer/SNSManager.h"
#include "game/states/SocialEvents.h"
#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "master_libs/Kesto/System.h"

namespace game::sns {

namespace {

using sociallib::SNSRequestState;

// The network's code in tracking events.
int TrackingNetworkCode(int network) {
    // A network outside these three gives 0, and OnPostToWall still sends its tracking event with
    // that 0.
    switch (network) {
        case sociallib::CLIENT_SNS_FACEBOOK:
            return 52009;
        case sociallib::CLIENT_SNS_OVLIVE:
            return 52008;
        case sociallib::CLIENT_SNS_SINA_WEIBO:
            return 52011;
        default:
            return 0;
    }
}

// The mode a friends request was made with: its first parameter (an
// adapter may write an error code where the library kept the mode), else,
// for a request refused when it was made, the mode the library kept.
int FriendsMode(SNSRequestState& request) {
    if (request.getParamCount() < 1 || request.getParamType() != sociallib::SNS_PARAM_INT)
        return request.m_resultInt;
    return request.getIntParam();
}

}  // namespace

void SNSRequestDispatcher::Dispatch(SNSRequestState& request) {
    const bool success = request.m_state != sociallib::SNS_REQUEST_STATE_ERROR;
    switch (request.m_requestType) {
        case sociallib::SNS_REQUEST_TYPE_LOGIN:
            return OnLogin(request, success);
        case sociallib::SNS_REQUEST_TYPE_NAME:
            return OnName(request, success);
        case sociallib::SNS_REQUEST_TYPE_UID:
            return OnUserId(request, success);
        case sociallib::SNS_REQUEST_TYPE_FRIENDS:
            return OnFriends(request, success);
        case sociallib::SNS_REQUEST_TYPE_USER_NAMES:
            return OnUserNames(request, success);
        case sociallib::SNS_REQUEST_TYPE_USER_DATA:
            return OnUserData(request, success);
        case sociallib::SNS_REQUEST_TYPE_POST_TO_WALL:
            return OnPostToWall(request, success);
        case sociallib::SNS_REQUEST_TYPE_INIT:
            return OnInit(request, success);
        case sociallib::SNS_REQUEST_TYPE_GAME_REQUEST:
            return m_manager.RaiseStatus(kEventSocialGameRequest, success, request.m_snsType);
        default:
            return;
    }
}

void SNSRequestDispatcher::OnLogin(SNSRequestState& request, bool success) {
    const int network = request.m_snsType;
    if (success) {
        const SNSManager::Host& host = m_manager.GetHost();
        // Other networks log in without a quest event; the callback is optional, so it is tested
        // before the call.
        if ((network == sociallib::CLIENT_SNS_FACEBOOK || network == sociallib::CLIENT_SNS_SINA_WEIBO) &&
            host.questEvent)
            host.questEvent(kSocialLoginQuestKind, -1, 1);
        m_manager.GetDataCache(network);
        m_manager.Library().getName(network);
    }
    m_manager.RaiseStatus(kEventSocialLogin, success, network);
}

void SNSRequestDispatcher::OnName(SNSRequestState& request, bool success) {
    const int network = request.m_snsType;
    if (success) {
        m_manager.GetDataCache(network)->SetString(TSNSData::kName, request.m_resultString);
        m_manager.Library().getUid(network);
    }
    m_manager.RaiseStatus(kEventSocialIdentity, success, network);
}

void SNSRequestDispatcher::OnUserId(SNSRequestState& request, bool success) {
    const int network = request.m_snsType;
    if (success) {
        m_manager.GetDataCache(network)->SetString(TSNSData::kUserId, request.m_resultString);
        // Sina Weibo asks with mode 2, so its list takes the other branch in OnFriends: it is
        // stored as friends to invite, yet its user data is still requested.
        m_manager.RequestFriends(network, network == sociallib::CLIENT_SNS_SINA_WEIBO ? 2 : 0, {});
        if (m_manager.GetHost().userIdArrived) m_manager.GetHost().userIdArrived(network);
    }
    m_manager.RaiseStatus(kEventSocialUserId, success, network);
}

void SNSRequestDispatcher::OnFriends(SNSRequestState& request, bool success) {
    const int network = request.m_snsType;
    const int mode = FriendsMode(request);
    // A mode out of range cannot be matched to a list or an event, so the result is dropped even
    // when it succeeded.
    if (mode < 0 || mode > 2) return;
    if (success) {
        const std::vector<std::string>& friends = request.m_resultList;
        m_manager.GetDataCache(network)->SetList(
            mode == 0 ? TSNSData::kFriendsPlaying : TSNSData::kFriendsToInvite, friends);
        // The first few ids, for --verbose only.
        std::string shown;
        // The log level is tested in the loop condition, so no text is built when the line would
        // not show. With 12 friends, 10 ids are added and the line ends in " ...".
        for (std::size_t i = 0; kesto::LogShows(kesto::LogLevel::kInfo) && i < friends.size() && i < 10; ++i)
            shown += " " + friends[i];
        kesto::LogFormat(kesto::LogLevel::kInfo, "snsmanager: network %d friends of mode %d: %zu:%s%s",
                         network, mode, friends.size(), shown.c_str(), friends.size() > 10 ? " ..." : "");
        // Mode 1, and mode 2 on other networks, stop here: the list is cached but no user data is
        // asked for.
        if (mode == 0 || (mode == 2 && network == sociallib::CLIENT_SNS_SINA_WEIBO))
            m_manager.RequestUserData(network, request.m_resultList);
    }
    m_manager.RaiseStatus(mode == 0 ? kEventSocialFriendsPlaying : kEventSocialFriendsOthers, success,
                          network);
}

void SNSRequestDispatcher::OnUserNames(SNSRequestState& request, bool success) {
    if (success) m_manager.GetDataCache(request.m_snsType)->SetUserNames(request.m_userNames);
    m_manager.RaiseStatus(kEventSocialUserNames, success, request.m_snsType);
}

void SNSRequestDispatcher::OnUserData(SNSRequestState& request, bool success) {
    const int network = request.m_snsType;
    if (success) {
        const std::shared_ptr<SNSDataCache> cache = m_manager.GetDataCache(network);
        for (const auto& [id, data] : request.m_userData) cache->SetUserData(id, data);
    }
    // On failure the event carries an empty map, whatever the request holds.
    m_manager.RaiseUserData(success, network, success ? request.m_userData : SNSDataCache::UserDataMap());
}

void SNSRequestDispatcher::OnPostToWall(SNSRequestState& request, bool success) {
    // Shares pair with posts purely by order, so the front share leaves on failure too; left
    // behind, it would be taken for the next post's and later results would be tracked under the
    // wrong share. With an empty queue the event is still raised.
    if (!m_shares.empty()) {
        // A reference into the deque, valid only until pop_front, so the tracking call comes
        // first.
        const ShareInfo& oldest = m_shares.front();
        const SNSManager::Host& host = m_manager.GetHost();
        if (success && oldest.GetTrackingId() > 0 && host.track)
            host.track(kShareTrackingEvent, {oldest.GetTrackingId(), TrackingNetworkCode(oldest.GetNetwork()),
                                             GetTrackingLevelValue()});
        m_shares.pop_front();
    }
    m_manager.RaiseStatus(kEventSocialShare, success, request.m_snsType);
}

void SNSRequestDispatcher::OnInit(SNSRequestState& request, bool success) {
    // Only a network found logged in is announced: a failed start is no login.
    const int network = request.m_snsType;
    if (!success || !m_manager.Library().isLoggedIn(network)) return;
    m_manager.GetDataCache(network);
    // The name result continues in OnName, so a network already logged in runs the same chain as a
    // fresh login, without the quest event.
    m_manager.Library().getName(network);
    m_manager.RaiseStatus(kEventSocialLogin, true, network);
}

}  // namespace game::sns
