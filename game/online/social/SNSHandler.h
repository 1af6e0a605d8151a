#pragma once
// SNSHandler: the social layer's handlers of finished social requests, a
// table by request type, and the queue of the posts on the player's own
// wall. Each handler stores what the request brought in the network's data
// cache, chains the next request of a sign-in (login, then the player's
// name, then the user id, then the friends, then their user data) and
// raises its event on the game's event bus (SocialEvents.h):
//   login (17): a social login is a quest event (kind 17) on Facebook and
//     Sina Weibo; the cache is made and the name asked for; 200
//   logout (18): the online session hears of it; no event
//   name (9): kind 0, the user id asked for; 201
//   user id (2): kind 3, the friends asked for (kind 0, kind 2 on Sina
//     Weibo), the account logged in with the network, tracked (51820); 203
//   friends (3): kind 0 (and 2 on Sina Weibo): each friend's "townInfo"
//     read under the federated id (type name, ":", id), their user data
//     asked for, a changed count on Facebook, the community and Sina Weibo
//     tracked (48956) and kept in the friend-count record under the decimal
//     credential type; the list in kind 1 (kind 0) or 2 (others); 204 (kind
//     0), 205 (kinds 1, 2), nothing for other kinds
//   user names (8): the names replaced; 209
//   user data (7): each entry stored; 207 with the entries
//   wall post (16): the oldest queued share leaves the queue, tracked
//     (13049) when the post succeeded and its tracking id is above 0; 202
//   init (22): a network that started logged in gets its cache and its name
//     asked for; 200 (none for a failed start or a network not logged in)
//   game request (44): 210
// A failed request (state 4) changes no data, queues and records nothing;
// its event still says it failed. Friend ids go into federated ids only when
// they are 1 to 128 bytes without control characters or ":". Main thread
// only.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/online/social/RequestDispatcher.h"
#include "game/online/social/ShareInfo.h"
#include "game/onlinecore/TrackingServices.h"

namespace game::sns {

class SNSManager;

class SNSHandler : public ISNSRequestDispatcher {
public:
    static constexpr int kShareTrackingEvent = 13049;
    static constexpr int kSignInTrackingEvent = 51820;
    static constexpr int kFriendCountTrackingEvent = 48956;
    static constexpr int kSocialLoginQuestKind = 17;
    static constexpr std::size_t kMaxFriendIdBytes = 128;

    explicit SNSHandler(SNSManager& manager);
    ~SNSHandler() override;

    // The handler of the request's type; false when it has none.
    bool HandleRequest(sociallib::SNSRequestState& request);
    void Dispatch(sociallib::SNSRequestState& request) override { HandleRequest(request); }
    void QueueShare(const ShareInfo& share) override { m_shares.push_back(share); }
    std::size_t QueuedShares() const { return m_shares.size(); }

    // What a friend id must be to go into a federated id.
    static bool IsUsableFriendId(const std::string& id);
    // The network's code in tracking events (0 for networks without one).
    static int TrackingNetworkCode(int network);

private:
    using Handler = std::function<bool(sociallib::SNSRequestState&)>;

    bool OnLogin(sociallib::SNSRequestState& request);
    bool OnLogout(sociallib::SNSRequestState& request);
    bool OnName(sociallib::SNSRequestState& request);
    bool OnUid(sociallib::SNSRequestState& request);
    bool OnFriends(sociallib::SNSRequestState& request);
    bool OnUserNames(sociallib::SNSRequestState& request);
    bool OnUserData(sociallib::SNSRequestState& request);
    bool OnPostToWall(sociallib::SNSRequestState& request);
    bool OnInit(sociallib::SNSRequestState& request);
    bool OnGameRequest(sociallib::SNSRequestState& request);
    // The friend ids of a kind 0 result (kind 2 on Sina Weibo): town reads, user data, the count.
    void ProcessFriendIds(int network, const std::vector<std::string>& friends);
    void Track(int eventId, const std::vector<TrackingValue>& values) const;

    SNSManager* m_owner;
    std::map<int, Handler> m_handlers;
    std::deque<ShareInfo> m_shares;
};

}  // namespace game::sns
