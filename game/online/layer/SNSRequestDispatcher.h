#pragma once
// SNSRequestDispatcher: the request-result handlers of the social layer, by
// request type, and the queue of the posts on the player's own wall. Each
// handler stores what the request brought in the network's data cache,
// chains the next request of a sign-in (login, then the player's name, then
// the user id, then the friends who play, then their user data) and raises
// its event on the game's event bus (SocialEvents.h):
//   login (17): a social login is a quest event (kind 17) on Facebook and Sina
//     Weibo; the cache is made and the name asked for; 200
//   name (9): kind 0, the user id asked for; 201
//   user id (2): kind 3, the friends asked for (mode 0, all on Sina Weibo); 203
//   friends (3): kind 1 (mode 0) or 2 (modes 1, 2); after mode 0 (and all on
//     Sina Weibo) the friends' user data asked for; 204 (mode 0), 205 (modes
//     1, 2), nothing for other modes
//   user names (8): the names replaced; 209
//   user data (7): each entry stored; 207 with the entries
//   wall post (16): the oldest queued share leaves the queue, tracked
//     (13049) when the post succeeded and its value is above 0; 202
//   init (22): a network that started logged in gets its cache and its name
//     asked for; 200 (none for a failed start or a network not logged in)
//   game request (44): 210
// Success is every end but the failed state. Main thread only.

#include <deque>

#include "game/online/layer/RequestDispatcher.h"
#include "game/online/layer/ShareInfo.h"

namespace game::sns {

class SNSManager;

class SNSRequestDispatcher : public ISNSRequestDispatcher {
public:
    static constexpr int kShareTrackingEvent = 13049;
    static constexpr int kSocialLoginQuestKind = 17;

    explicit SNSRequestDispatcher(SNSManager& manager) : m_manager(manager) {}

    void Dispatch(sociallib::SNSRequestState& request) override;
    void QueueShare(const ShareInfo& share) override { m_shares.push_back(share); }
    std::size_t QueuedShares() const { return m_shares.size(); }

private:
    void OnLogin(sociallib::SNSRequestState& request, bool success);
    void OnName(sociallib::SNSRequestState& request, bool success);
    void OnUserId(sociallib::SNSRequestState& request, bool success);
    void OnFriends(sociallib::SNSRequestState& request, bool success);
    void OnUserNames(sociallib::SNSRequestState& request, bool success);
    void OnUserData(sociallib::SNSRequestState& request, bool success);
    void OnPostToWall(sociallib::SNSRequestState& request, bool success);
    void OnInit(sociallib::SNSRequestState& request, bool success);

    SNSManager& m_manager;
    std::deque<ShareInfo> m_shares;
};

}  // namespace game::sns
