/*
 * Takes each finished social request to the handler for its type, which updates the network's data
 * cache, calls the host's hooks and raises a status for the windows. A login starts a chain in
 * which one answer asks for the next: login, name, user id, friends, then the friends' user data.
 * A failed answer ends the chain at that step, though most handlers still raise their status with
 * success false. Shares wait in a queue of their own and are matched to wall post results by
 * order.
 */
#include "game/online/social/SNSHandler.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/core/graphics/LevelRecord.h"
#include "game/online/social/SNSManager.h"
#include "game/online/social/SyndraCredentials.h"
#include "game/player/Player.h"
#include "game/states/SocialEvents.h"
#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/ovlive/OVLiveOVSocialLib.h"
#include "master_libs/Kesto/System.h"

namespace game::sns {

namespace {

using sociallib::SNSRequestState;

// Anything but the error state counts as success, so this is meant for requests that have already
// finished.
bool Succeeded(const SNSRequestState& request) {
    return request.m_state != sociallib::SNS_REQUEST_STATE_ERROR;
}

// The kind a friends request was made with: its first parameter (an
// adapter may write an error code where the library kept the kind), else,
// for a request refused when it was made, the kind the library kept.
int FriendsKind(SNSRequestState& request) {
    if (request.getParamCount() < 1 || request.getParamType() != sociallib::SNS_PARAM_INT)
        return request.m_resultInt;
    return request.getIntParam();
}

// A host hook replaces the player's own store completely. Without one, the counts are loaded again
// before the read.
int StoredFriendCount(const SNSManager::Host& host, const std::string& key) {
    if (host.storedFriendCount) return host.storedFriendCount(key);
    CPlayer::LoadFriendCounts();
    return CPlayer::GetFriendCount(key);
}

// Follows the same choice as the read, so both use one store. A failed save is logged and the new
// count stays set in CPlayer.
void StoreFriendCount(const SNSManager::Host& host, const std::string& key, int count) {
    if (host.storeFriendCount) return host.storeFriendCount(key, count);
    CPlayer::SetFriendCount(key, count);
    if (!CPlayer::SaveFriendCounts())
        kesto::LogFormat(kesto::LogLevel::kInfo, "snsmanager: the friend counts were not saved");
}

}  // namespace

// Every entry captures `this`, so the table is valid just as long as this object stays where it
// is. A request type without an entry makes HandleRequest return false.
SNSHandler::SNSHandler(SNSManager& manager) : m_owner(&manager) {
    // Registered in the table's order.
    m_handlers[sociallib::SNS_REQUEST_TYPE_LOGIN] = [this](SNSRequestState& r) { return OnLogin(r); };
    m_handlers[sociallib::SNS_REQUEST_TYPE_LOGOUT] = [this](SNSRequestState& r) { return OnLogout(r); };
    m_handlers[sociallib::SNS_REQUEST_TYPE_NAME] = [this](SNSRequestState& r) { return OnName(r); };
    m_handlers[sociallib::SNS_REQUEST_TYPE_UID] = [this](SNSRequestState& r) { return OnUid(r); };
    m_handlers[sociallib::SNS_REQUEST_TYPE_FRIENDS] = [this](SNSRequestState& r) { return OnFriends(r); };
    m_handlers[sociallib::SNS_REQUEST_TYPE_USER_NAMES] = [this](SNSRequestState& r) {
        return OnUserNames(r);
    };
    m_handlers[sociallib::SNS_REQUEST_TYPE_USER_DATA] = [this](SNSRequestState& r) { return OnUserData(r); };
    m_handlers[sociallib::SNS_REQUEST_TYPE_POST_TO_WALL] = [this](SNSRequestState& r) {
        return OnPostToWall(r);
    };
    m_handlers[sociallib::SNS_REQUEST_TYPE_INIT] = [this](SNSRequestState& r) { return OnInit(r); };
    m_handlers[sociallib::SNS_REQUEST_TYPE_GAME_REQUEST] = [this](SNSRequestState& r) {
        return OnGameRequest(r);
    };
}

SNSHandler::~SNSHandler() {
    m_owner = nullptr;
}

// False has two meanings: no handler took the request, or the handler ran and the request had
// failed.
bool SNSHandler::HandleRequest(SNSRequestState& request) {
    const auto handler = m_handlers.find(request.m_requestType);
    if (handler == m_handlers.end() || m_owner == nullptr) return false;
    return handler->second(request);
}

// The network's code in tracking events; a network without one is reported as 0.
int SNSHandler::TrackingNetworkCode(int network) {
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

// Friend ids are later joined to a credential type as "type:id", so an id holding a colon, such as
// "12:34", is refused because it would read as more than two parts. Empty ids, control characters
// and ids over the byte limit are refused as well.
bool SNSHandler::IsUsableFriendId(const std::string& id) {
    if (id.empty() || id.size() > kMaxFriendIdBytes) return false;
    // Read as unsigned so that UTF-8 bytes from 0x80 up pass; as a signed char they would be
    // negative and fall under 0x20.
    for (const unsigned char c : id)
        if (c < 0x20 || c == 0x7F || c == ':') return false;
    return true;
}

void SNSHandler::Track(int eventId, const std::vector<TrackingValue>& values) const {
    if (m_owner->GetHost().track) m_owner->GetHost().track(eventId, values);
}

// First link of the chain: a good login asks the library for the name, whose answer arrives as a
// request of its own in OnName.
bool SNSHandler::OnLogin(SNSRequestState& request) {
    const int network = request.m_snsType;
    const bool success = Succeeded(request);
    if (success) {
        const SNSManager::Host& host = m_owner->GetHost();
        // The quest event is raised for these two networks and not for a community login.
        if ((network == sociallib::CLIENT_SNS_FACEBOOK || network == sociallib::CLIENT_SNS_SINA_WEIBO) &&
            host.questEvent)
            host.questEvent(kSocialLoginQuestKind, -1, 1);
        m_owner->GetDataCache(network);
        m_owner->Library().getName(network);
    }
    // Raised on failure too, so whoever waits for the login learns that it ended.
    m_owner->RaiseStatus(kEventSocialLogin, success, network);
    return success;
}

// Unlike the login, this raises no status: the host's hook is told, and just when the logout
// succeeded.
bool SNSHandler::OnLogout(SNSRequestState& request) {
    const bool success = Succeeded(request);
    if (success && m_owner->GetHost().loggedOut) m_owner->GetHost().loggedOut(request.m_snsType);
    return success;
}

bool SNSHandler::OnName(SNSRequestState& request) {
    const int network = request.m_snsType;
    const bool success = Succeeded(request);
    if (success) {
        // The name is stored before the user id is asked for, because OnUid reads it back from the
        // cache for its tracking event.
        m_owner->GetDataCache(network)->SetString(TSNSData::kName, request.m_resultString);
        m_owner->Library().getUid(network);
    }
    m_owner->RaiseStatus(kEventSocialIdentity, success, network);
    return success;
}

bool SNSHandler::OnUid(SNSRequestState& request) {
    const int network = request.m_snsType;
    const bool success = Succeeded(request);
    if (success) {
        const std::shared_ptr<SNSDataCache> cache = m_owner->GetDataCache(network);
        cache->SetString(TSNSData::kUserId, request.m_resultString);
        // Weibo's friends are asked for with mode 2, the other networks' with 0. OnFriends treats
        // both of these answers as the list to count and process.
        m_owner->RequestFriends(network, network == sociallib::CLIENT_SNS_SINA_WEIBO ? 2 : 0, {});
        if (m_owner->GetHost().userIdArrived) m_owner->GetHost().userIdArrived(network);
        std::string userId = request.m_resultString;
        // For this network the tracking event carries the community user name in place of the id,
        // or an empty text when the library has no instance. The cache keeps the id that was
        // answered.
        if (network == sociallib::CLIENT_SNS_OVLIVE) {
            const sociallib::OVLiveOVSocialLib* community = sociallib::OVLiveOVSocialLib::GetInstance();
            userId = community != nullptr ? std::string(community->getUserName()) : std::string();
        }
        // Stays empty when no name is cached, since GetString leaves its output untouched then.
        std::string name;
        cache->GetString(TSNSData::kName, name);
        Track(kSignInTrackingEvent,
              {52018, 52014, 0, TrackingNetworkCode(network), userId, name, GetTrackingLevelValue()});
    }
    m_owner->RaiseStatus(kEventSocialUserId, success, network);
    return success;
}

// Hands each usable id to the host, asks for the friends' user data, then compares the list's size
// with the stored count. Growth from 5 to 8 is tracked as 3 gained, 8 now, 0 lost; a drop from 8
// to 5 as 0 gained, 5 now, 3 lost.
void SNSHandler::ProcessFriendIds(int network, const std::vector<std::string>& friends) {
    const int type = CredentialTypeOfNetwork(network);
    const std::string key = std::to_string(type);
    const SNSManager::Host& host = m_owner->GetHost();
    // A negative stored count is taken as 0, so it cannot inflate the number of friends gained.
    const int oldCount = std::max(0, StoredFriendCount(host, key));
    for (const std::string& id : friends) {
        if (!IsUsableFriendId(id)) {
            kesto::LogFormat(kesto::LogLevel::kInfo,
                             "snsmanager: a friend id of network %d (%zu bytes) is skipped", network,
                             id.size());
            continue;
        }
        if (host.readFriendInfo) host.readFriendInfo(type, CredentialTypeName(type) + ":" + id);
    }
    m_owner->RequestUserData(network, friends);
    // Counts the list as answered, so ids skipped above are included.
    const int newCount = static_cast<int>(friends.size());
    const bool counted = network == sociallib::CLIENT_SNS_FACEBOOK ||
                         network == sociallib::CLIENT_SNS_OVLIVE ||
                         network == sociallib::CLIENT_SNS_SINA_WEIBO;
    // An unchanged count is neither tracked nor written, so a repeated friends answer of the same
    // size costs no save.
    if (newCount == oldCount || !counted) return;
    Track(kFriendCountTrackingEvent,
          {std::max(0, newCount - oldCount), newCount, std::max(0, oldCount - newCount),
           TrackingNetworkCode(network), GetTrackingLevelValue()});
    StoreFriendCount(host, key, newCount);
}

bool SNSHandler::OnFriends(SNSRequestState& request) {
    const int network = request.m_snsType;
    const int kind = FriendsKind(request);
    const bool success = Succeeded(request);
    if (success) {
        const std::vector<std::string>& friends = request.m_resultList;
        // The first few ids, for --verbose only.
        std::string shown;
        // The log level is part of the loop condition, so no text is built when the line would not
        // be shown. Ten ids at most are listed, and " ..." marks a longer list.
        for (std::size_t i = 0; kesto::LogShows(kesto::LogLevel::kInfo) && i < friends.size() && i < 10; ++i)
            shown += " " + friends[i];
        kesto::LogFormat(kesto::LogLevel::kInfo, "snsmanager: network %d friends of mode %d: %zu:%s%s",
                         network, kind, friends.size(), shown.c_str(), friends.size() > 10 ? " ..." : "");
        // Mode 2 on other networks lists friends to invite, so it must not reach the count or the
        // tracking.
        if (kind == 0 || (kind == 2 && network == sociallib::CLIENT_SNS_SINA_WEIBO))
            ProcessFriendIds(network, friends);
        // Weibo's mode 2 list is cached here as friends to invite, even though it was also counted
        // above.
        m_owner->GetDataCache(network)->SetList(
            kind == 0 ? TSNSData::kFriendsPlaying : TSNSData::kFriendsToInvite, friends);
    }
    // The kind chooses the event, on failure as well: 0 announces the playing friends, 1 and 2 the
    // others, and another value announces nothing.
    if (kind == 0) m_owner->RaiseStatus(kEventSocialFriendsPlaying, success, network);
    if (kind == 1 || kind == 2) m_owner->RaiseStatus(kEventSocialFriendsOthers, success, network);
    return success;
}

bool SNSHandler::OnUserNames(SNSRequestState& request) {
    const bool success = Succeeded(request);
    // Replaces all cached names, so names from an earlier answer that are absent here are gone.
    if (success) m_owner->GetDataCache(request.m_snsType)->SetUserNames(request.m_userNames);
    m_owner->RaiseStatus(kEventSocialUserNames, success, request.m_snsType);
    return success;
}

bool SNSHandler::OnUserData(SNSRequestState& request) {
    const int network = request.m_snsType;
    const bool success = Succeeded(request);
    if (success) {
        const std::shared_ptr<SNSDataCache> cache = m_owner->GetDataCache(network);
        // Merged user by user, unlike the names: users missing from this answer keep the data they
        // had.
        for (const auto& [id, data] : request.m_userData) cache->SetUserData(id, data);
    }
    // Listeners get just this answer's users, not the whole cache, and an empty map on failure.
    m_owner->RaiseUserData(success, network, success ? request.m_userData : SNSDataCache::UserDataMap());
    return success;
}

// A result does not say which share it belongs to, so it is paired with the oldest one queued.
// With an empty queue the status is still raised.
bool SNSHandler::OnPostToWall(SNSRequestState& request) {
    const bool success = Succeeded(request);
    if (!m_shares.empty()) {
        const ShareInfo& oldest = m_shares.front();
        // Shares whose tracking id is 0 or less are posted without being tracked.
        if (success && oldest.GetTrackingId() > 0)
            Track(kShareTrackingEvent, {oldest.GetTrackingId(), TrackingNetworkCode(oldest.GetNetwork()),
                                        GetTrackingLevelValue()});
        // Removed after a failure too, or later results would be paired with the wrong share. It
        // comes last because `oldest` refers into the queue.
        m_shares.pop_front();
    }
    m_owner->RaiseStatus(kEventSocialShare, success, request.m_snsType);
    return success;
}

bool SNSHandler::OnInit(SNSRequestState& request) {
    // Only a network found logged in is announced: a failed start is no login.
    const int network = request.m_snsType;
    const bool success = Succeeded(request);
    // A start that worked with nobody logged in returns true without raising a status; a failed
    // one returns false.
    if (!success || !m_owner->Library().isLoggedIn(network)) return success;
    m_owner->GetDataCache(network);
    // Joins the chain where OnLogin does, so a login kept from before gets its name, id and
    // friends again. No quest event is raised here.
    m_owner->Library().getName(network);
    m_owner->RaiseStatus(kEventSocialLogin, true, network);
    return success;
}

// Nothing is cached for game requests; the outcome is passed on as a status.
bool SNSHandler::OnGameRequest(SNSRequestState& request) {
    const bool success = Succeeded(request);
    m_owner->RaiseStatus(kEventSocialGameRequest, success, request.m_snsType);
    return success;
}

}  // namespace game::sns
